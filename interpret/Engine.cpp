#include "interpret/Engine.h"

#include "interpret/Selector.h"

namespace {

// " и " in code page 1251: the names join the CP1251 texts they are put into.
constexpr const char* LastJoin = " \xE8 ";

int KindAt(const TRuneDeskTpl& tpl, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= tpl.positions.size()) return 0;
  return tpl.positions[static_cast<std::size_t>(index)].kind;
}

// The listed runes that lie in the spread as their words ask, in list order.
std::vector<int> Matching(const TSelector& selector, const TRuneDesk& desk) {
  std::vector<int> matching;
  for (const TSelectorToken& token : selector.tokens) {
    if (!token.read) continue;
    const int at = FindRune(desk, token.number);
    if (at == -1) continue;
    const bool upright = desk.runes[static_cast<std::size_t>(at)].upright;
    if (token.lie == TRuneLie::Either || upright == (token.lie == TRuneLie::Upright)) {
      matching.push_back(token.number);
    }
  }
  return matching;
}

// The body with every "%" replaced by `names`; the names are not scanned again.
void AppendWithNames(std::string& out, const std::string& body, const std::string& names) {
  for (char c : body) {
    if (c == '%') out += names;
    else out.push_back(c);
  }
}

// Appends what one group yields.
void ExpandGroup(std::string& out, const TTextGroup& group, const TRuneDesk& desk, int kind,
                 const TRuneValues& values) {
  const TSelector selector = ReadSelector(group.selector);
  switch (selector.kind) {
    case TSelectorKind::PositionKind1:
      if (kind == 1) out += group.body;
      return;
    case TSelectorKind::PositionKind2:
      if (kind == 2) out += group.body;
      return;
    case TSelectorKind::Malformed:
      return;
    case TSelectorKind::RuneList: {
      // Only the runes that matched are named; for a list of plain numbers these are the
      // listed runes that lie in the spread, as JoinRuneNames would take them from the list.
      const std::vector<int> matching = Matching(selector, desk);
      if (!matching.empty()) AppendWithNames(out, group.body, JoinRuneNames(matching, desk, values));
      return;
    }
  }
}

}  // namespace

TInterpret InterpretRune(const TRuneDesk& desk, int index, const TRuneDeskTpl& tpl,
                         const TRuneValues& values) {
  if (index < 0 || static_cast<std::size_t>(index) >= desk.runes.size()) return {};
  const TRune& rune = desk.runes[static_cast<std::size_t>(index)];
  if (!IsRuneNumber(rune.rune)) return {};
  const TRuneValue& value = values[static_cast<std::size_t>(rune.rune)];
  return TInterpret{
      ExpandText(desk, value.generalText, index, tpl, values),
      ExpandText(desk, rune.upright ? value.uprightText : value.reversedText, index, tpl, values)};
}

std::string ExpandText(const TRuneDesk& desk, std::string text, int index, const TRuneDeskTpl& tpl,
                       const TRuneValues& values) {
  const int kind = KindAt(tpl, index);
  std::string out;
  const TextFault fault = WalkText(
      text, [&](std::string_view literal) { out.append(literal); },
      [&](const TTextGroup& group) { ExpandGroup(out, group, desk, kind, values); });
  if (fault != TextFault::None) return {};
  return out;
}

TextFault WalkText(const std::string& text, const std::function<void(std::string_view)>& literal,
                   const std::function<void(const TTextGroup&)>& group, std::size_t* at) {
  const std::string_view view(text);
  TTextGroup current;
  std::size_t pos = 0;
  auto fail = [at](TextFault fault, std::size_t offset) {
    if (at) *at = offset;
    return fault;
  };
  for (;;) {
    const std::size_t open = view.find('{', pos);
    const std::size_t close = view.find('}', pos);
    if (open == std::string_view::npos && close == std::string_view::npos) {
      literal(view.substr(pos));
      return TextFault::None;
    }
    // A "}" ahead of the next "{" is as faulty as an unmatched brace.
    if (close == std::string_view::npos) return fail(TextFault::UnclosedGroup, open);
    if (open == std::string_view::npos || close < open) return fail(TextFault::StrayClose, close);
    literal(view.substr(pos, open - pos));
    const std::string inside(view.substr(open + 1, close - open - 1));
    if (SplitAt(inside, ':', &current.selector, &current.body) == std::string::npos) {
      return fail(TextFault::NoColon, open);
    }
    group(current);
    pos = close + 1;
  }
}

std::string JoinRuneNames(const std::vector<int>& list, const TRuneDesk& desk,
                          const TRuneValues& values) {
  std::string joined, pending;
  for (int rune : list) {
    if (FindRune(desk, rune) == -1) continue;
    if (!pending.empty()) {
      if (!joined.empty()) joined += ", ";
      joined += pending;
    }
    pending = values[static_cast<std::size_t>(rune)].name;
  }
  if (!pending.empty()) {
    if (!joined.empty()) joined += LastJoin;
    joined += pending;
  }
  return joined;
}

// Only the words followed by a blank are read: what follows the last blank is no number. A
// marked word ("^12") is no number to "%d" and is left out, as it always was.
int ParseNumbers(const char* text, std::vector<int>& list) {
  const std::string_view view(text);
  const std::size_t lastBlank = view.rfind(' ');
  if (lastBlank != std::string_view::npos) {
    for (const TSelectorToken& token : ReadSelector(view.substr(0, lastBlank)).tokens) {
      if (token.read && token.lie == TRuneLie::Either) list.push_back(token.number);
    }
  }
  return static_cast<int>(list.size());
}

int FindRune(const TRuneDesk& desk, int rune) {
  for (std::size_t i = 0; i < desk.runes.size(); ++i) {
    if (desk.runes[i].rune == rune) return static_cast<int>(i);
  }
  return -1;
}
