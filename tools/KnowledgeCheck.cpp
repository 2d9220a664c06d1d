/*
 * Reads the spread templates and rune values through the program's own loaders and turns what
 * their traces show into a list of problems, some marked as merely doubtful. One Checker serves
 * one check: it goes through the templates first, because the place groups in the rune texts are
 * judged by the kinds of place the spreads have, and ends by adding notes on what was left out.
 * The user's files are checked through temporary copies converted to CP1251, and the problems
 * found are then moved back to the user's own paths and line numbers. The functions at the end
 * find the folders to check.
 */
#include "tools/KnowledgeCheck.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "interpret/Engine.h"
#include "interpret/Overview.h"
#include "interpret/Selector.h"
#include "knowledge/Cp1251.h"
#include "knowledge/Limits.h"
#include "knowledge/Templates.h"
#include "knowledge/TextLines.h"
#include "knowledge/UserKnowledge.h"
#include "knowledge/Values.h"

namespace {

// Problems of one kind listed per file; the rest are counted in one line after them.
constexpr std::size_t MaxOfOneKind = 50;

// Good for one run only: the run moves result_ out, while kinds_ keeps its counts and its indexes
// into the problems that are gone.
class Checker {
public:
  Checker(const std::string& templatesFile, const std::string& valuesFile)
      : templatesFile_(templatesFile), valuesFile_(valuesFile) {}

  // Keeps the address of `cp1251` instead of a copy, so the string must outlive this call. The
  // values file is not touched.
  TCheckResult RunOnTemplates(const std::string& cp1251) {
    content_ = &cp1251;
    CheckTemplates();
    AddOmitted();
    return std::move(result_);
  }

  // The order matters: CheckValues needs templatesRead_ and placeKinds_, which CheckTemplates
  // fills, and AddOmitted must come last because it shifts the indexes that Report stores.
  TCheckResult Run() {
    CheckTemplates();
    CheckValues();
    AddOmitted();
    return std::move(result_);
  }

private:
  // What was left out of one kind of problem of one file.
  struct Kind {
    std::size_t shown = 0;
    std::size_t omitted = 0;
    // Holds only while problems are appended at the end; the first insertion in the middle makes
    // later indexes stale.
    std::size_t last = 0;  // index of the last one shown
  };

  // `kind` names the kind of problem in the line that counts those left out.
  void Report(const std::string& file, int line, std::string message, const char* kind, bool doubtful = false) {
    // The key joins file and kind, so "файл" for the templates and "файл" for the values are
    // counted apart. The first use creates an entry with zero counts.
    Kind& counted = kinds_[{file, kind}];
    // With 53 problems of a kind, 50 are listed and 3 are only counted.
    if (counted.shown == MaxOfOneKind) {
      ++counted.omitted;
      return;
    }
    ++counted.shown;
    // Taken before the push, so the old size is the index the new problem is about to get.
    counted.last = result_.problems.size();
    result_.problems.push_back(TProblem{file, line, std::move(message), doubtful});
  }

  // "и ещё N таких же" after the last problem shown of each kind that had more.
  void AddOmitted() {
    // Collected first and inserted afterwards, as each note has to land behind the problem at its
    // stored index.
    std::vector<std::pair<std::size_t, TProblem>> notes;
    for (const auto& [key, kind] : kinds_) {
      if (kind.omitted == 0) continue;
      notes.push_back({kind.last, TProblem{key.first, 0,
                                           "и ещё " + std::to_string(kind.omitted) + " таких же (" + key.second + ")"}});
    }
    // From the back to the front, so that an insertion never moves a place still to be used. With
    // notes due after 49 and 120, the one at 121 goes in first and 49 still points to its problem;
    // the other way round, 120 would be one too low.
    std::sort(notes.begin(), notes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [after, note] : notes) {
      result_.problems.insert(result_.problems.begin() + static_cast<std::ptrdiff_t>(after) + 1, std::move(note));
    }
  }

  void CheckTemplates() {
    TRuneDeskTpls tpls;
    TTemplatesTrace trace;
    TReadError error;
    if (content_) {
      // Text handed over directly takes the same reader, after TextModeContent has given it the
      // form of a file read in text mode.
      ReadTemplates(TextModeContent(*content_), tpls, &trace);
      // No file was opened here, yet the test below goes by this flag.
      trace.opened = true;
    } else {
      LoadTemplates(templatesFile_, tpls, &trace, &error);
    }
    // Returning before templatesRead_ is set keeps CheckPlaceGroup silent: with no spreads read,
    // nothing can be said about which places exist.
    if (!trace.opened) {
      result_.unreadable = true;
      Report(templatesFile_, 0, error.reason, "файл");
      return;
    }
    result_.templates = static_cast<int>(tpls.items.size());
    // Set even when the file holds no spread. All kinds of place are then missing, and place
    // groups in the values are reported.
    templatesRead_ = true;
    // cutLines and cutPieces run in parallel: the line that was cut, and the number of pieces it
    // fell into.
    for (std::size_t i = 0; i < trace.cutLines.size(); ++i) {
      Report(templatesFile_, trace.cutLines[i],
             "строка длиннее " + std::to_string(TemplateLineLimit) + " знаков: программа прочтёт её как " + std::to_string(trace.cutPieces[i]) + " строк",
             "длинные строки");
    }
    if (tpls.items.empty()) Report(templatesFile_, 0, "в файле нет ни одного расклада", "файл");
    std::map<std::string, int> named;  // the header line of each name's first spread
    for (std::size_t i = 0; i < tpls.items.size(); ++i) {
      CheckTemplate(tpls.items[i], trace.templates[i]);
      const auto [first, isNew] = named.emplace(tpls.items[i].name, trace.templates[i].header);
      if (isNew) continue;
      Report(templatesFile_, trace.templates[i].header,
             "расклад «" + Cp1251ToUtf8(tpls.items[i].name) + "»: так же назван расклад в строке " +
                 std::to_string(first->second) + "; в списке «Новый» их не различить",
             "расклады с одинаковыми названиями", true);
    }
  }

  // `lines` must be the trace entry of the same spread, since its line numbers and positions are
  // matched to `tpl` by index.
  void CheckTemplate(const TRuneDeskTpl& tpl, const TTemplateLines& lines) {
    const std::string name = "расклад «" + Cp1251ToUtf8(tpl.name) + "»: ";
    const std::size_t count = tpl.positions.size();
    if (lines.size == 0) {
      Report(templatesFile_, lines.header, name + "нет строки размера «столбцы строки»", "расклады без размера");
    }
    if (count == 0) {
      Report(templatesFile_, lines.header, name + "нет ни одного места для руны («x», «@» или «!»)",
             "расклады без позиций");
    }
    // The kind is used as an index without a check, so it must stay within 0 to 2, the size of
    // placeKinds_.
    for (const TRunePos& pos : tpl.positions) placeKinds_[static_cast<std::size_t>(pos.kind)] = true;
    for (const TTemplateLines::Grid& grid : lines.grid) CheckGridLine(grid, name);
    if (count > static_cast<std::size_t>(RuneCount)) {
      // The kind's text is a temporary string. It lives until the call ends, and Report copies it
      // into its key, so the pointer is not used after that.
      Report(templatesFile_, lines.header,
             name + std::to_string(count) + " позиций, а рун всего " + std::to_string(RuneCount) +
                 ": лишние позиции останутся пустыми",
             ("расклады больше " + std::to_string(RuneCount) + " позиций").c_str());
    }
    // A spread without a reading order is no problem. Where there is one, an empty answer from
    // OrderProblem means that it fits the number of positions.
    if (lines.hasOrder) {
      const std::string problem = OrderProblem(lines.orderWords, count);
      if (!problem.empty()) {
        Report(templatesFile_, lines.size,
               name + problem + "; пока порядок не исправлен, места читаются в порядке сетки",
               "ошибки порядка чтения");
      }
    }
    // Only a shortage is reported; more meanings than positions pass without a word.
    if (tpl.meanings.size() < count) {
      Report(templatesFile_, lines.header,
             name + "позиций " + std::to_string(count) + ", а значений позиций только " +
                 std::to_string(tpl.meanings.size()),
             "расклады с недостающими значениями");
    }
    for (std::size_t p = 0; p < count; ++p) {
      const TRunePos& pos = tpl.positions[p];
      // Columns and rows count from 0, so on a field 3 wide the last column is 2. A position with
      // col 3 lies outside and is shown as column 4.
      if (pos.col >= tpl.cols || pos.row >= tpl.rows) {
        Report(templatesFile_, lines.positions[p],
               name + "позиция " + std::to_string(p + 1) + " (столбец " + std::to_string(pos.col + 1) +
                   ", строка " + std::to_string(pos.row + 1) + ") лежит за пределами поля " +
                   std::to_string(tpl.cols) + " × " + std::to_string(tpl.rows),
               "позиции за пределами поля");
      }
    }
  }

  // A grid character that is neither a mark nor "." or a blank leaves its cell empty, as the
  // author may not have meant: "X", the Cyrillic "х", a "0" or "*" for a place.
  void CheckGridLine(const TTemplateLines::Grid& grid, const std::string& name) {
    // The distinct odd characters, in order of appearance: the line "X.x0X" gives "«X», «0»", with
    // the first in column 1. One problem then covers the whole line.
    std::string odd;
    std::size_t first = 0;
    for (std::size_t k = 0; k < grid.text.size(); ++k) {
      const char c = grid.text[k];
      // A negative PositionKind means that the character is not a mark.
      if (c == '.' || c == ' ' || PositionKind(c) >= 0) continue;
      if (odd.empty()) first = k;
      // The quotes belong to the text searched for. Without them an odd comma would seem to be
      // listed already as soon as a separator ", " stood in `odd`.
      const std::string shown = "«" + Cp1251ToUtf8(std::string(1, c)) + "»";
      if (odd.find(shown) == std::string::npos) odd += (odd.empty() ? "" : ", ") + shown;
    }
    if (odd.empty()) return;
    Report(templatesFile_, grid.line,
           name + "в строке сетки " + odd + " (первый — в столбце " + std::to_string(first + 1) +
               "): места отмечают только «x», «@» и «!», пустые клетки — «.» или пробел; такая клетка "
               "останется пустой, возможно, это описка",
           "странные знаки в сетке", true);
  }

  void CheckValues() {
    TRuneValues values;
    TValuesError error;
    TValuesTrace trace;
    const bool loaded = LoadValues(valuesFile_, values, &error, &trace);
    if (!loaded && error.line == 0) {
      result_.unreadable = true;
      Report(valuesFile_, 0, error.reason, "файл");
      return;
    }
    for (std::size_t i = 0; i < trace.cutLines.size(); ++i) {
      Report(valuesFile_, trace.cutLines[i],
             "строка длиннее " + std::to_string(ValueLineLimit) + " знаков, в " + std::to_string(trace.cutPieces[i]) +
                 " частях: программа прочтёт её продолжение как новую строку",
             "длинные строки");
    }
    // After a failed load the values may be incomplete, so the runes and the overview are not
    // judged.
    if (!loaded) {
      Report(valuesFile_, error.line, error.reason + "; программа не запустится с этим файлом", "файл");
      return;
    }
    for (std::size_t rune = 0; rune < values.size(); ++rune) CheckRune(values[rune], trace.runes[rune], rune);
    CheckOverview(values.overview, trace);
  }

  // The overview lines: known keys, and the rune lists of the keys that have one.
  void CheckOverview(const TOverviewTexts& overview, const TValuesTrace& trace) {
    const char* const kind = "ошибки в строках обзора";
    const std::vector<std::string_view> known = OverviewKeys();
    // A banner of stars is a comment; a known key without "=" is a slip.
    for (const auto& [line, text] : trace.overviewWithoutEquals) {
      const std::string name = Cp1251ToUtf8(text);
      // rfind from position 0 can match only at the very start, which makes this a test for a
      // prefix. Other lines without "=" are taken as comments.
      const bool keyed = std::any_of(known.begin(), known.end(),
                                     [&](std::string_view key) { return name.rfind(key, 0) == 0; });
      if (keyed) Report(valuesFile_, line, "в строке обзора («;*») нет знака «=»: программа её пропустит", kind);
    }
    for (const auto& [key, line] : trace.overview) {
      const std::string name = Cp1251ToUtf8(key);
      if (std::find(known.begin(), known.end(), name) == known.end()) {
        Report(valuesFile_, line, "ключ обзора «" + name + "» программе не известен: строка не войдёт в обзор", kind);
        continue;
      }
      if (!IsRuneListKey(name)) continue;
      // at() throws if the key is absent, so a traced key that gets this far must have its entry
      // in `texts`.
      const std::string& text = overview.texts.at(key);
      std::string list, sentence;
      const bool split = SplitAt(text, ':', &list, &sentence) != std::string::npos;
      const TSelector selector = ReadSelector(list);
      const bool clean = split && selector.kind == TSelectorKind::RuneList &&
                         std::all_of(selector.tokens.begin(), selector.tokens.end(), [](const TSelectorToken& token) {
                           // A number with a lie mark, such as ^12, is refused here, although
                           // CheckSelector accepts it in the groups of a rune's text.
                           return token.fault == TTokenFault::None && token.lie == TRuneLie::Either;
                         });
      if (!clean) {
        Report(valuesFile_, line,
               "ключ обзора «" + name + "»: текст начинается с номеров рун от 0 до " + std::to_string(LastRune) +
                   " через пробел и «:»; иначе фраза не войдёт в обзор или войдёт не тогда",
               kind);
      }
    }
  }

  void CheckRune(const TRuneValue& value, const TValuesTrace::Fields& lines, std::size_t rune) {
    const std::string n = std::to_string(rune);
    // `text` is a reference into the rune's value, so the table must not outlive this call. `key`
    // is the sign that opens the field's line: "$" and rune 5 give "$5".
    struct Field { const std::string& text; int line; const char* key; const char* what; };
    const std::array<Field, 4> fields = {{
        {value.name, lines.name, "!", "имени"},
        {value.generalText, lines.general, "$", "общего текста"},
        {value.uprightText, lines.upright, "[", "текста прямого положения"},
        {value.reversedText, lines.reversed, "]", "текста перевёрнутого положения"},
    }};
    for (const Field& field : fields) {
      if (field.text.empty()) {
        // An empty text is reported and not walked.
        Report(valuesFile_, field.line, "у руны " + n + " нет " + field.what + " («" + field.key + n + "=»)",
               "пустые тексты");
      } else if (field.key[0] != '!') {
        // Names are left out, as only the three texts are walked for groups in braces.
        CheckText(field.text, field.line, std::string(field.key) + n);
      }
    }
  }

  // WalkText finds the groups and hands them to CheckSelector. The plain text between them needs
  // no check, so its callback is empty. `at` receives the place of a fault, counted from 0 and
  // shown from 1.
  void CheckText(const std::string& text, int line, const std::string& key) {
    const std::string where = "текст «" + key + "»: ";
    std::size_t at = 0;
    const TextFault fault = WalkText(
        text, [](std::string_view) {},
        [&](const TTextGroup& group) { CheckSelector(group, line, where); }, &at);
    const std::string tail = " (знак " + std::to_string(at + 1) + "); весь текст пропадёт";
    switch (fault) {
      case TextFault::None: break;
      case TextFault::UnclosedGroup: Report(valuesFile_, line, where + "«{» без «}»" + tail, "ошибки скобок"); break;
      case TextFault::StrayClose:
        Report(valuesFile_, line, where + "«}» без «{» перед ней" + tail, "ошибки скобок");
        break;
      case TextFault::NoColon: Report(valuesFile_, line, where + "в группе нет «:»" + tail, "ошибки скобок"); break;
    }
  }

  // A place group needs a place of its kind in some spread of the templates file.
  void CheckPlaceGroup(int kind, int line, const std::string& where) {
    // Without spreads to compare with, the group is left unjudged.
    if (!templatesRead_ || placeKinds_[static_cast<std::size_t>(kind)]) return;
    // `kind` is 1 or 2 here, the same numbers that index placeKinds_.
    const char* mark = kind == 1 ? "@" : "!";
    Report(valuesFile_, line,
           where + "группа {" + mark + ":…} не сработает ни в одном раскладе: в файле раскладов нет места, "
               "отмеченного знаком «" + mark + "»",
           "группы места без своих мест");
  }

  // A selector is either a kind of place or a list of rune numbers. In a list each faulty token
  // gets its own problem, so one group can yield several.
  void CheckSelector(const TTextGroup& group, int line, const std::string& where) {
    const TSelector selector = ReadSelector(group.selector);
    if (selector.kind == TSelectorKind::PositionKind1 || selector.kind == TSelectorKind::PositionKind2) {
      CheckPlaceGroup(selector.kind == TSelectorKind::PositionKind1 ? 1 : 2, line, where);
      return;
    }
    const std::string shown = where + "в группе {" + Cp1251ToUtf8(group.selector) + ":…} ";
    const char* const kind = "ошибки в номерах рун";
    if (selector.tokens.empty()) {
      Report(valuesFile_, line, shown + "нет ни одного номера руны", kind);
      return;
    }
    for (const TSelectorToken& token : selector.tokens) {
      const std::string word = Cp1251ToUtf8(token.text);
      switch (token.fault) {
        case TTokenFault::None: break;
        case TTokenFault::NotANumber: Report(valuesFile_, line, shown + "«" + word + "» — не номер руны", kind); break;
        case TTokenFault::ReadsAsLess:
          Report(valuesFile_, line,
                 shown + "«" + word + "» читается как " + std::to_string(token.number) +
                     "; номера разделяются одними пробелами",
                 kind);
          break;
        case TTokenFault::OutOfRange:
          Report(valuesFile_, line, shown + "номер руны " + word + " " + OutsideRuneNumbers(), kind);
          break;
        case TTokenFault::MarkAlone:
          Report(valuesFile_, line,
                 shown + "«" + word + "»: после знака положения нет номера руны; знак ставят прямо "
                         "перед номером: ^12 — руна лежит прямо, _12 — перевёрнутой",
                 kind);
          break;
      }
    }
  }

  std::string templatesFile_, valuesFile_;
  // Not owned; null makes CheckTemplates load templatesFile_.
  const std::string* content_ = nullptr;  // the templates' content, when not read from the file
  bool templatesRead_ = false;
  // Indexed by TRunePos::kind. Entry 0 is filled too, but CheckPlaceGroup is asked only about 1
  // and 2.
  std::array<bool, 3> placeKinds_{};  // which kinds of place the spreads have
  TCheckResult result_;
  // Counts by file and kind of problem; the two together decide when the limit of MaxOfOneKind is
  // reached.
  std::map<std::pair<std::string, std::string>, Kind> kinds_;
};

}  // namespace

TCheckResult CheckKnowledge(const std::string& templatesFile, const std::string& valuesFile) {
  return Checker(templatesFile, valuesFile).Run();
}

// `file` serves only as the name shown in the problems; it is not opened.
TCheckResult CheckTemplatesText(const std::string& cp1251, const std::string& file) {
  return Checker(file, std::string()).RunOnTemplates(cp1251);
}

std::string FormatProblem(const TProblem& problem) {
  if (problem.line <= 0) return problem.file + ": " + problem.message;
  return problem.file + ":" + std::to_string(problem.line) + ": " + problem.message;
}

namespace {

namespace fs = std::filesystem;

// The overload with an error code does not throw; a path that cannot be examined counts as absent.
bool Exists(const fs::path& file) {
  std::error_code ec;
  return fs::exists(file, ec);
}

// A file of our own in the temporary folder, removed when it goes.
class TTemporaryFile {
 public:
  // Two random numbers make a clash of names unlikely when several checks run at once.
  explicit TTemporaryFile(const std::string& bytes) {
    std::random_device seed;
    path_ = fs::temp_directory_path() / ("velanta-check-" + std::to_string(seed()) + std::to_string(seed()));
    // Binary mode keeps the bytes as they are. The stream is a temporary that closes at the end of
    // this statement, so the content is written out before a loader opens the file by name.
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~TTemporaryFile() {
    // The error is dropped, since an exception must not leave a destructor.
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
  // A copy would share the path, and the first of the two to go would remove the file under the
  // other.
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;
  std::string Name() const { return path_.string(); }

 private:
  fs::path path_;
};

// The user's file as the loaders read it, or a problem saying why it cannot be taken.
bool ReadUserFile(const fs::path& file, std::string& cp1251, TCheckResult& result) {
  std::string raw;
  TReadError error;
  if (!ReadTextFile(file, raw, &error)) {
    result.problems.push_back({file.string(), 0, error.reason});
    result.unreadable = true;
    return false;
  }
  int line = 0;
  std::string reason;
  if (!UserTextToCp1251(raw, cp1251, &line, &reason)) {
    result.problems.push_back({file.string(), line, reason});
    return false;
  }
  return true;
}

}  // namespace

// The shipped files are checked first and their problems stay in the result. The user's files add
// to them, and one that does not exist is passed over.
TCheckResult CheckKnowledgeWithUserFolder(const std::string& shippedFolder, const std::string& userFolder) {
  const fs::path shippedTemplates = fs::path(shippedFolder) / TemplatesFileName;
  const fs::path shippedValues = fs::path(shippedFolder) / ValuesFileName;
  TCheckResult result = CheckKnowledge(shippedTemplates.string(), shippedValues.string());
  std::set<std::string> shippedMessages;
  // Kept for the values below, where problems without a line number can be told from the shipped
  // ones only by their message.
  for (const TProblem& p : result.problems) shippedMessages.insert(p.message);

  const fs::path userTemplates = fs::path(userFolder) / TemplatesFileName;
  std::string bytes;
  if (Exists(userTemplates) && ReadUserFile(userTemplates, bytes, result)) {
    // Must stay alive until the check and the comparison of names below are done, as its
    // destructor removes the file.
    const TTemporaryFile copy(bytes);
    // Only the user's spreads are known to this run, so a shipped text with an {@:…} group may be
    // reported because none of them has such a place. Problems of that sort carry the shipped
    // file's name and are dropped in the loop.
    const TCheckResult user = CheckKnowledge(copy.Name(), shippedValues.string());
    for (TProblem p : user.problems) {
      if (p.file != copy.Name()) continue;  // the shipped values' own, told above
      // The temporary name would mean nothing to the user. The line numbers can stay, as the copy
      // holds nothing but the user's text.
      p.file = userTemplates.string();
      result.problems.push_back(p);
    }
    result.templates += user.templates;
    // A spread of the user's named as one of the program's: both stand in the list.
    TRuneDeskTpls shipped, own;
    // Read again because the check above returned only problems and a count, not the names.
    LoadTemplates(shippedTemplates, shipped);
    TTemplatesTrace trace;
    ReadTemplates(TextModeContent(bytes), own, &trace);
    for (std::size_t i = 0; i < own.items.size(); ++i) {
      // Both names are in CP1251, so their bytes can be compared directly.
      const auto same = [&](const TRuneDeskTpl& tpl) { return tpl.name == own.items[i].name; };
      if (std::none_of(shipped.items.begin(), shipped.items.end(), same)) continue;
      result.problems.push_back({userTemplates.string(), trace.templates[i].header,
                                 "расклад «" + Cp1251ToUtf8(own.items[i].name) +
                                     "» назван так же, как расклад программы: в списке «Новый» будут оба",
                                 true});
    }
  }

  const fs::path userValues = fs::path(userFolder) / ValuesFileName;
  if (Exists(userValues) && ReadUserFile(userValues, bytes, result)) {
    std::string shipped;
    ReadTextFile(shippedValues, shipped);
    // Without a final newline the user's first line would run on from the last shipped one, and
    // the count of newlines below would be one short of the number of shipped lines.
    if (!shipped.empty() && shipped.back() != '\n') shipped += '\n';
    const int offset = static_cast<int>(std::count(shipped.begin(), shipped.end(), '\n'));
    // The user's lines follow the shipped ones, so a file with just a few entries is not blamed
    // for the runes it leaves out.
    const TTemporaryFile laid(shipped + bytes);
    const TCheckResult user = CheckKnowledge(shippedTemplates.string(), laid.Name());
    for (TProblem p : user.problems) {
      if (p.file != laid.Name()) continue;
      if (p.line > offset) {
        p.line -= offset;
      } else if (p.line > 0 || shippedMessages.count(p.message) != 0) {
        continue;  // a problem of the shipped lines, told above
      }
      p.file = userValues.string();
      result.problems.push_back(p);
    }
  }
  return result;
}

std::string ShippedKnowledgeFolder(const std::string& argv0) {
  fs::path program(argv0);
  // A bare name says nothing about the folder, so the PATH is searched as the shell would do it.
  // If nothing is found, the name is later taken as lying in the current folder.
  if (program.parent_path().empty()) {  // found on the PATH
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "";
    // `<=` lets the loop reach the end of the list, and the step past it ends the loop. "a:b"
    // gives 0 to 1, then 2 to 3, then start 4 is beyond size 3.
    for (std::size_t start = 0; start <= list.size();) {
      const std::size_t end = std::min(list.find(':', start), list.size());
      const fs::path candidate = fs::path(list.substr(start, end - start)) / argv0;
      // An empty entry has end equal to start and is skipped.
      if (end > start && Exists(candidate)) {
        program = candidate;
        break;
      }
      start = end + 1;
    }
  }
  std::error_code ec;
  const fs::path folder = fs::absolute(program, ec).parent_path();
  // An installed program has its data in share beside its own folder, one from the build in "run"
  // within it. The first candidate that holds the values file wins.
  for (const fs::path& candidate : {folder / ".." / "share" / "velanta", folder / "run"}) {
    // Removes the "..": /usr/bin/../share/velanta becomes /usr/share/velanta.
    if (Exists(candidate / ValuesFileName)) return fs::weakly_canonical(candidate, ec).string();
  }
  return fs::current_path(ec).string();
}

std::string UserKnowledgeFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // Only an absolute path is accepted; an unset, empty or relative one falls back to the home
  // folder.
  if (data && *data == '/') return (fs::path(data) / "velanta").string();
  const char* home = std::getenv("HOME");
  // Without HOME the path is relative, .local/share/velanta under the current folder.
  return (fs::path(home ? home : "") / ".local" / "share" / "velanta").string();
}
