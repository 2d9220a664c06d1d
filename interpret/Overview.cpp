#include "interpret/Overview.h"

#include <array>

#include "interpret/Selector.h"
#include "knowledge/Values.h"

namespace {

constexpr const char* AndWord = " \xE8 ";       // " и " in code page 1251
constexpr const char* Dash = " \x97 ";          // " — "
constexpr std::size_t AettLeast = 3;  // in a smaller spread no ætt is said to lead or to fail to

// Lower case of the first letter, in code page 1251: А–Я, Ё, and Latin.
std::string LowerFirst(std::string text) {
  if (text.empty()) return text;
  auto byte = static_cast<unsigned char>(text[0]);
  if ((byte >= 0xC0 && byte <= 0xDF) || (byte >= 'A' && byte <= 'Z')) byte = static_cast<unsigned char>(byte + 0x20);
  else if (byte == 0xA8) byte = 0xB8;
  text[0] = static_cast<char>(byte);
  return text;
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// "A", "A и B", "A, B и C".
std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += i + 1 == parts.size() ? AndWord : ", ";
    out += parts[i];
  }
  return out;
}

// The text with every `mark` replaced by `with`.
std::string Replaced(const std::string& text, char mark, const std::string& with) {
  std::string out;
  for (char c : text) {
    if (c == mark) out += with;
    else out.push_back(c);
  }
  return out;
}

// The count as the knowledge writes it ("две"), else in digits.
std::string NumberText(int count, const TOverviewTexts& texts) {
  const std::string& words = texts.Text(OverviewKey::NumberWords);
  int index = 1;
  for (std::size_t start = 0; start <= words.size() && !words.empty(); ++index) {
    const std::size_t bar = std::min(words.find('|', start), words.size());
    if (index == count && bar > start) return words.substr(start, bar - start);
    start = bar + 1;
  }
  return std::to_string(count);
}

// A "runes:text" entry: the runes it lists and its text; no runes when it is malformed.
struct TListed {
  std::vector<int> runes;
  std::string text;
};

TListed Listed(const std::string& entry) {
  std::string list, text;
  if (SplitAt(entry, ':', &list, &text) == std::string::npos) return {};
  return {ReadSelector(list).Runes(), text};
}

bool Lies(const TRuneDesk& desk, int rune) {
  for (const TRune& r : desk.runes) {
    if (r.rune == rune) return true;
  }
  return false;
}

void AddSentence(std::string& summary, const std::string& sentence) {
  if (sentence.empty()) return;
  if (!summary.empty()) summary += ' ';
  summary += sentence;
}

std::string CountSentence(int runes, const TOverviewTexts& texts) {
  const int form = NumberForm(runes);
  const std::string_view key = form == 1 ? OverviewKey::CountOne : form == 2 ? OverviewKey::CountFew : OverviewKey::CountMany;
  return Replaced(texts.Text(key), '#', NumberText(runes, texts));
}

std::string ReversedSentence(int reversed, const TOverviewTexts& texts) {
  if (reversed == 0) return texts.Text(OverviewKey::NoneReversed);
  return Replaced(texts.Text(OverviewKey::Reversed), '#', NumberText(reversed, texts));
}

// The text of the ætt that holds the most runes, when one holds more than each other and at
// least two; the text for no leader when the spread is large enough for one to be looked for.
std::string AettSentence(const TRuneDesk& desk, const TOverviewTexts& texts) {
  const std::array<std::string_view, 3> keys = {OverviewKey::Aett1, OverviewKey::Aett2, OverviewKey::Aett3};
  std::array<int, 3> counts{};
  std::array<std::string, 3> sentences;
  for (std::size_t a = 0; a < keys.size(); ++a) {
    const TListed aett = Listed(texts.Text(keys[a]));
    if (aett.runes.empty()) return {};  // the knowledge names no ætts
    sentences[a] = aett.text;
    for (int rune : aett.runes) counts[a] += Lies(desk, rune) ? 1 : 0;
  }
  std::size_t leader = 0;
  for (std::size_t a = 1; a < counts.size(); ++a) {
    if (counts[a] > counts[leader]) leader = a;
  }
  int equal = 0;
  for (int count : counts) equal += count == counts[leader] ? 1 : 0;
  if (equal == 1 && counts[leader] >= 2) return sentences[leader];
  return desk.runes.size() >= AettLeast ? texts.Text(OverviewKey::NoAettLeads) : std::string();
}

// "Наутиз (Февраль)" for each rune on a place of `kind`, in reading order.
std::string OnPlacesOf(int kind, const std::string& text, const TRuneDesk& desk, const TRuneDeskTpl& tpl,
                       const TRuneValues& values) {
  if (text.empty()) return {};
  std::vector<std::string> parts;
  for (std::size_t i : ReadingOrder(tpl, desk.runes.size())) {
    const int rune = desk.runes[i].rune;
    if (!IsRuneNumber(rune) || i >= tpl.positions.size() || tpl.positions[i].kind != kind) continue;
    std::string part = RuneName(rune, values);
    const std::string place = i < tpl.meanings.size() ? PlaceName(tpl.meanings[i]) : std::string();
    if (!place.empty()) part += " (" + place + ")";
    parts.push_back(part);
  }
  return parts.empty() ? std::string() : Replaced(text, '%', Joined(parts));
}

std::string PlaceLine(std::size_t index, const TRune& rune, const TRuneDeskTpl& tpl, const TRuneValues& values) {
  const TRuneValue& value = values[static_cast<std::size_t>(rune.rune)];
  const std::string place = index < tpl.meanings.size() ? PlaceName(tpl.meanings[index]) : std::string();
  std::string line = place.empty() ? value.name : place + Dash + value.name;
  const std::string keyword = Keyword(rune.upright ? value.uprightText : value.reversedText);
  if (!keyword.empty()) line += ": " + keyword;
  return line;
}

}  // namespace

std::vector<std::string_view> OverviewKeys() {
  using namespace OverviewKey;
  return {Heading, NumberWords, CountOne, CountFew, CountMany, NoneReversed, Reversed,
          Aett1, Aett2, Aett3, NoAettLeads, Blank, Trial, Counsel};
}

bool IsRuneListKey(std::string_view key) {
  using namespace OverviewKey;
  return key == Aett1 || key == Aett2 || key == Aett3 || key == Blank;
}

int NumberForm(int count) {
  const int lastTwo = count % 100;
  const int last = count % 10;
  if (last == 1 && lastTwo != 11) return 1;
  if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return 2;
  return 5;
}

std::string Keyword(const std::string& text) {
  constexpr std::string_view open = "\\b ";
  constexpr std::string_view close = "\\b0";
  if (text.compare(0, open.size(), open) != 0) return {};
  const std::size_t end = text.find(close, open.size());
  if (end == std::string::npos) return {};
  std::string keyword = Trimmed(std::string_view(text).substr(open.size(), end - open.size()));
  while (!keyword.empty() && (keyword.back() == '.' || keyword.back() == ' ')) keyword.pop_back();
  return LowerFirst(keyword);
}

TOverview ComposeOverview(const TRuneDesk& desk, const TRuneDeskTpl& tpl, const TRuneValues& values) {
  const TOverviewTexts& texts = values.overview;
  TOverview overview;
  overview.heading = texts.Text(OverviewKey::Heading);
  if (overview.heading.empty()) return {};

  int runes = 0, reversed = 0;
  for (const TRune& rune : desk.runes) {
    if (!IsRuneNumber(rune.rune)) continue;
    ++runes;
    // A rune that looks the same either way shows no reversal to count.
    if (!rune.upright && !RuneLooksAlikeBothWays(rune.rune)) ++reversed;
  }
  if (runes == 0) return {};

  AddSentence(overview.summary, CountSentence(runes, texts));
  AddSentence(overview.summary, ReversedSentence(reversed, texts));
  AddSentence(overview.summary, AettSentence(desk, texts));
  const TListed blank = Listed(texts.Text(OverviewKey::Blank));
  for (int rune : blank.runes) {
    if (Lies(desk, rune)) {
      AddSentence(overview.summary, blank.text);
      break;
    }
  }
  AddSentence(overview.summary, OnPlacesOf(1, texts.Text(OverviewKey::Trial), desk, tpl, values));
  AddSentence(overview.summary, OnPlacesOf(2, texts.Text(OverviewKey::Counsel), desk, tpl, values));

  for (std::size_t i : ReadingOrder(tpl, desk.runes.size())) {
    const TRune& rune = desk.runes[i];
    if (IsRuneNumber(rune.rune)) overview.lines.push_back(PlaceLine(i, rune, tpl, values));
  }
  return overview;
}
