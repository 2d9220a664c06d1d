/*
 * Converts spreads between the designer's form (UTF-8, places in reading order) and template lines
 * (CP1251, places in grid order), checks them, and edits the file line by line. FromBytes splits
 * the bytes into lines, looks for a fault and, finding none, fills blocks_ and spreads_ in
 * parallel: block i gives the lines that hold spread i. Replace, Append and Remove must keep
 * lines, blocks and spreads in step, so later blocks are shifted when lines come or go. Bytes
 * joins the lines and reads them back through FromBytes, throwing when the result differs from
 * spreads_.
 */
#include "designer/TemplatesFile.h"

#include <algorithm>
#include <stdexcept>

#include "knowledge/Cp1251.h"
#include "knowledge/TextLines.h"
#include "knowledge/UserKnowledge.h"
#include "tools/KnowledgeCheck.h"

namespace {

constexpr const char* NewFileComment =
    "; Свои расклады «Веланты»: программа добавляет их в конец списка «Новый».\n"
    "; Файл ведёт конструктор раскладов («Руны», «Свои расклады…»); его можно править и вручную.\n";

bool HasNonAscii(std::string_view text) {
  // Plain char may be signed; without the cast, bytes from 0x80 up would compare as negative
  // numbers and never match.
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The UTF-8 character at `offset`.
std::string CharacterAt(std::string_view text, std::size_t offset) {
  // Continuation bytes of UTF-8 have the form 10xxxxxx, so the end moves on while they follow. For
  // «—» (E2 80 94) it stops at offset + 3, and the message shows a whole character instead of a
  // broken one.
  std::size_t end = offset + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return std::string(text.substr(offset, end - offset));
}

// The text in CP1251, or the message naming the character that has no byte there.
bool ToCp1251(const std::string& utf8, std::string& cp1251, const std::string& where, std::string* why) {
  std::size_t bad = 0;
  // On failure `bad` is used as the byte offset in the UTF-8 text where the offending character
  // starts.
  if (Utf8ToCp1251(utf8, cp1251, &bad)) return true;
  if (why) *why = where + " знак «" + CharacterAt(utf8, bad) + "» нельзя записать в кодировке Windows-1251";
  return false;
}

// Each piece keeps its line feed, so joining the pieces gives back the same bytes. "a\nb" becomes
// "a\n" and "b"; empty input gives no lines at all, and a final line feed adds no empty line after
// it.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find('\n', at);
    const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
    lines.push_back(bytes.substr(at, next - at));
    at = next;
  }
  return lines;
}

// A line without its line end.
std::string_view TextOf(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

// Blank lines and comments. Only the very first character counts: a line that starts with a space
// is neither, even if a semicolon follows.
bool IsSkipped(std::string_view line) {
  const std::string_view text = TextOf(line);
  return text.empty() || text[0] == ';';
}

// The places' indices in grid order: row by row, left to right.
std::vector<std::size_t> GridOrder(const TDesignSpread& spread) {
  std::vector<std::size_t> order(spread.places.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts indices, not places, so the caller can go from a grid position back to the reading-order
  // index. Places at (col 1, row 0) and (col 0, row 0), in that reading order, give {1, 0}.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const TDesignPlace& p = spread.places[a];
    const TDesignPlace& q = spread.places[b];
    return p.row != q.row ? p.row < q.row : p.col < q.col;
  });
  return order;
}

// Any kind other than 1 or 2 is written as an ordinary place.
char MarkOf(int8_t kind) { return kind == 1 ? '@' : kind == 2 ? '!' : 'x'; }

// Turns the 0-based index into the number the reader sees: index 0 is place 1.
std::string PlaceWord(std::size_t place) { return "места " + std::to_string(place + 1); }

// "расклад «…»: " before a checker's message, which the designer shows at the spread's field.
std::string WithoutSpreadName(const std::string& message) {
  const std::string start = "расклад «";
  if (message.rfind(start, 0) != 0) return message;
  const std::size_t end = message.find("»: ");
  // The closing quote takes two bytes in UTF-8 and the colon and space one each, hence 4. A
  // message without this ending is returned whole.
  return end == std::string::npos ? message : message.substr(end + 4);
}

}  // namespace

int TDesignSpread::PlaceAt(int32_t col, int32_t row) const {
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (places[i].col == col && places[i].row == row) return static_cast<int>(i);
  }
  return -1;
}

TDesignSpread DesignOf(const TRuneDeskTpl& tpl) {
  TDesignSpread spread;
  spread.name = Cp1251ToUtf8(tpl.name);
  spread.cols = tpl.cols;
  spread.rows = tpl.rows;
  // Walks the positions in reading order, while `i` still indexes the template's own grid order,
  // which its meanings share. A place beyond the last meaning gets an empty one.
  for (std::size_t i : ReadingOrder(tpl)) {
    const TRunePos& pos = tpl.positions[i];
    spread.places.push_back({pos.col, pos.row, pos.kind, i < tpl.meanings.size() ? Cp1251ToUtf8(tpl.meanings[i]) : ""});
  }
  return spread;
}

// Puts the places into grid order and records the reading order separately in `order`. Stops at
// the first text that CP1251 cannot hold; `why` may be null when the caller needs no message.
std::optional<TRuneDeskTpl> TemplateOf(const TDesignSpread& spread, std::string* why) {
  TRuneDeskTpl tpl;
  tpl.cols = spread.cols;
  tpl.rows = spread.rows;
  if (!ToCp1251(spread.name, tpl.name, "В названии", why)) return std::nullopt;
  const std::vector<std::size_t> grid = GridOrder(spread);
  std::vector<int32_t> numberOf(spread.places.size());
  for (std::size_t k = 0; k < grid.size(); ++k) {
    const TDesignPlace& place = spread.places[grid[k]];
    tpl.positions.push_back({place.col, place.row, place.kind});
    std::string meaning;
    if (!ToCp1251(place.meaning, meaning, "В значении " + PlaceWord(grid[k]), why)) return std::nullopt;
    tpl.meanings.push_back(meaning);
    // The order lists, for each place in reading order, its 1-based number in the grid. If the
    // place read first stands at column 1 and the second at column 0 of the same row, `grid` is
    // {1, 0} and the order becomes 2 1.
    numberOf[grid[k]] = static_cast<int32_t>(k + 1);
  }
  tpl.order = numberOf;
  return tpl;
}

std::string SpreadText(const TDesignSpread& spread) {
  const std::optional<TRuneDeskTpl> tpl = TemplateOf(spread);
  if (!tpl) throw std::runtime_error("Расклад «" + spread.name + "» нельзя записать в кодировке Windows-1251");
  std::string text = ":" + tpl->name + "\n" + std::to_string(tpl->cols) + " " + std::to_string(tpl->rows);
  if (!tpl->order.empty()) {
    text += " " + std::string(OrderWord);
    for (int32_t number : tpl->order) text += " " + std::to_string(number);
  }
  text += "\n";
  // Starts with every cell empty. Negative sizes are taken as 0, since a cast to size_t would turn
  // them into huge lengths.
  std::vector<std::string> grid(static_cast<std::size_t>(std::max(tpl->rows, 0)),
                                std::string(static_cast<std::size_t>(std::max(tpl->cols, 0)), '.'));
  for (const TRunePos& pos : tpl->positions) {
    // The editor's data is not checked yet when CheckSpread comes here, so a place outside the
    // grid must not index past a line.
    if (pos.row >= 0 && pos.row < tpl->rows && pos.col >= 0 && pos.col < tpl->cols) {
      grid[static_cast<std::size_t>(pos.row)][static_cast<std::size_t>(pos.col)] = MarkOf(pos.kind);
    }
  }
  for (const std::string& line : grid) text += line + "\n";
  // Meanings follow in grid order, the same order as `positions`, so the k-th meaning line belongs
  // to the k-th mark. CheckSpread relies on this to trace a line back to its place.
  for (const std::string& meaning : tpl->meanings) text += meaning + "\n";
  return text;
}

// Works in two passes: the fields are checked directly, then a corrected copy is turned into file
// lines and given to the file checker, whose line numbers are mapped back to fields and places.
// `spread` itself is left alone, and the indices reported are its own.
std::vector<TDesignProblem> CheckSpread(const TDesignSpread& spread, const std::vector<std::string>& ownNames,
                                        const std::vector<std::string>& shippedNames) {
  std::vector<TDesignProblem> problems;
  // What the fields themselves must hold; the checker below is given a stand-in for a field
  // found wrong here, so that each fault is told once, at its field.
  TDesignSpread checked = spread;
  std::string cp1251, why;
  if (spread.name.empty()) {
    problems.push_back({TDesignField::Name, -1, "Дайте раскладу название", false});
  } else if (!ToCp1251(spread.name, cp1251, "В названии", &why)) {
    problems.push_back({TDesignField::Name, -1, why, false});
    checked.name = "-";
  } else if (std::find(ownNames.begin(), ownNames.end(), spread.name) != ownNames.end()) {
    problems.push_back({TDesignField::Name, -1, "Расклад «" + spread.name + "» у вас уже есть: дайте другое название", false});
  } else if (std::find(shippedNames.begin(), shippedNames.end(), spread.name) != shippedNames.end()) {
    problems.push_back({TDesignField::Name, -1,
                        "Так же называется расклад программы: в списке «Новый» будут два «" + spread.name + "»", true});
  }
  for (std::size_t i = 0; i < spread.places.size(); ++i) {
    const std::string& meaning = spread.places[i].meaning;
    const int place = static_cast<int>(i);
    std::string problem;
    if (meaning.empty()) {
      // At most one problem is told for each meaning, and the empty case comes first because the
      // next test looks at meaning[0].
      problem = "У " + PlaceWord(i) + " нет значения";
    } else if (meaning[0] == ':' || meaning[0] == ';') {
      problem = "Значение " + PlaceWord(i) + " не может начинаться с «" + meaning.substr(0, 1) +
                "»: программа прочтёт такую строку иначе";
    } else if (!ToCp1251(meaning, cp1251, "В значении " + PlaceWord(i), &why)) {
      problem = why;
    }
    if (problem.empty()) continue;
    problems.push_back({TDesignField::Meaning, place, problem, false});
    checked.places[i].meaning = "-";
  }
  if (spread.places.empty()) {
    // Told in the designer's words; the checker's would name the file's marks.
    problems.push_back({TDesignField::Places, -1,
                        "В раскладе нет ни одного места: щёлкните клетку сетки или нажмите на ней пробел", false});
    checked.places.push_back({0, 0, 0, "-"});
  }

  // The rules of the file, as velanta-check applies them to the lines this spread becomes.
  const std::vector<std::size_t> grid = GridOrder(checked);
  const std::string text = SpreadText(checked);
  const int firstMeaning = 3 + checked.rows;
  for (const TProblem& problem : CheckTemplatesText(text, TemplatesFileName).problems) {
    TDesignProblem shown{TDesignField::Places, -1, WithoutSpreadName(problem.message), problem.doubtful};
    if (problem.line == 1) {
      // The position of the first line feed is the length of the header, one byte per character in
      // CP1251. The leading colon counts towards the limit, so the name itself may have one
      // character less.
      const bool longName = text.find('\n') > TemplateLineLimit;
      shown.field = longName ? TDesignField::Name : TDesignField::Places;
      if (longName) shown.message = "Название длиннее " + std::to_string(TemplateLineLimit - 1) + " знаков";
    } else if (problem.line == 2) {
      shown.field = TDesignField::Size;
    } else if (problem.line > 2 && problem.line < firstMeaning) {
      shown.field = TDesignField::Grid;
    } else if (problem.line >= firstMeaning) {
      // The k-th meaning line belongs to the k-th place in grid order; `grid` turns that into the
      // reading-order index the designer uses. With `grid` {1, 0}, a problem on the first meaning
      // line is shown at place 1.
      const auto k = static_cast<std::size_t>(problem.line - firstMeaning);
      shown.field = TDesignField::Meaning;
      if (k < grid.size()) {
        shown.place = static_cast<int>(grid[k]);
        // A message that mentions the line limit is reworded for the reader; other messages keep
        // the checker's text.
        if (problem.message.find(std::to_string(TemplateLineLimit)) != std::string::npos) {
          shown.message = "Значение " + PlaceWord(grid[k]) + " длиннее " + std::to_string(TemplateLineLimit) + " знаков";
        }
      }
    }
    problems.push_back(shown);
  }
  // Fields sort by their order in TDesignField. The sort must be stable, so that problems of one
  // field stay in the order they were found.
  std::stable_sort(problems.begin(), problems.end(), [](const TDesignProblem& a, const TDesignProblem& b) {
    if (a.warning != b.warning) return !a.warning;
    return a.field < b.field;
  });
  return problems;
}

TTemplatesFile::TTemplatesFile() : lines_(SplitLines(NewFileComment)) {}

// Checks run from the coarsest to the finest: the end-of-file mark, the encoding, the checker's
// rules, then what the designer can represent. A file with a fault keeps its lines but offers no
// spreads.
TTemplatesFile TTemplatesFile::FromBytes(std::string bytes) {
  TTemplatesFile file;
  file.lines_ = SplitLines(bytes);
  for (const std::string& line : file.lines_) {
    // The first line with both text and a line feed decides the line end for written lines. A lone
    // "\n" at the top is passed over, and a file without such a line keeps the default "\n".
    if (line.size() >= 2 && line.back() == '\n') {
      file.lineEnd_ = line[line.size() - 2] == '\r' ? "\r\n" : "\n";
      break;
    }
  }
  const std::size_t stop = bytes.find('\x1A');
  if (stop != std::string::npos) {
    file.fault_ = TFileFault{1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(stop), '\n')),
                             "в строке знак конца файла (Ctrl+Z): программа не читает того, что за ним"};
    return file;
  }
  std::string cp1251, reason;
  int line = 0;
  if (!UserTextToCp1251(bytes, cp1251, &line, &reason)) {
    file.fault_ = TFileFault{line, reason};
    return file;
  }
  // A file of plain ASCII counts as UTF-8, so Cyrillic text added to it later is written in UTF-8.
  file.encoding_ = HasNonAscii(bytes) && !IsUtf8(bytes) ? TFileEncoding::Cp1251 : TFileEncoding::Utf8;

  for (const TProblem& problem : CheckTemplatesText(cp1251, TemplatesFileName).problems) {
    // Keeps the earliest faulty line, since the checker's order is not relied on. Doubtful
    // problems and those without a line number do not stop editing.
    if (problem.line > 0 && !problem.doubtful && (!file.fault_ || problem.line < file.fault_->line)) {
      file.fault_ = TFileFault{problem.line, problem.message};
    }
  }
  TRuneDeskTpls tpls;
  TTemplatesTrace trace;
  ReadTemplates(TextModeContent(cp1251), tpls, &trace);
  for (std::size_t i = 0; i < tpls.items.size() && !file.fault_; ++i) {
    const TRuneDeskTpl& tpl = tpls.items[i];
    const TTemplateLines& lines = trace.templates[i];
    const std::string name = "расклад «" + Cp1251ToUtf8(tpl.name) + "»: ";
    if (tpl.cols < 1 || tpl.rows < 1 || tpl.cols > DesignMaxCols || tpl.rows > DesignMaxRows) {
      file.fault_ = TFileFault{lines.size, name + "в сетке должно быть от 1 до " + std::to_string(DesignMaxCols) +
                                               " столбцов и от 1 до " + std::to_string(DesignMaxRows) + " строк"};
    } else if (tpl.meanings.size() > tpl.positions.size()) {
      // The first meaning beyond the places is the one reported: with 3 places it is meanings[3],
      // the fourth.
      file.fault_ = TFileFault{lines.meanings[tpl.positions.size()],
                               name + "значений больше, чем мест: это значение не относится ни к одному месту"};
    }
    if (file.fault_) break;
    Block block{static_cast<std::size_t>(lines.header - 1), static_cast<std::size_t>(lines.header - 1)};
    for (int at : {lines.size, lines.grid.empty() ? 0 : lines.grid.back().line,
                   lines.meanings.empty() ? 0 : lines.meanings.back()}) {
      // A 0 means there is no such line. Taking the greatest keeps trailing comments and blank
      // lines outside the block, so they survive Replace and Remove.
      if (at > 0) block.last = std::max(block.last, static_cast<std::size_t>(at - 1));
    }
    file.blocks_.push_back(block);
    file.spreads_.push_back(DesignOf(tpl));
  }
  // A fault may turn up after some spreads were already taken, so both lists are emptied together.
  if (file.fault_) {
    file.blocks_.clear();
    file.spreads_.clear();
  }
  return file;
}

std::vector<std::string> TTemplatesFile::LinesOf(const TDesignSpread& spread) const {
  std::string text = SpreadText(spread);
  // SpreadText always gives CP1251; only a UTF-8 file needs the text converted back.
  if (encoding_ == TFileEncoding::Utf8) text = Cp1251ToUtf8(text);
  std::vector<std::string> lines = SplitLines(text);
  for (std::string& line : lines) line = std::string(TextOf(line)) + lineEnd_;
  return lines;
}

void TTemplatesFile::Replace(std::size_t index, const TDesignSpread& spread) {
  Block& block = blocks_.at(index);
  // LinesOf may throw, so it runs before anything in the file changes.
  std::vector<std::string> lines = LinesOf(spread);
  // The comments and blank lines among the spread's own stay with it, after its header.
  std::vector<std::string> kept;
  for (std::size_t i = block.first + 1; i < block.last; ++i) {
    if (IsSkipped(lines_[i])) kept.push_back(lines_[i]);
  }
  lines.insert(lines.begin() + 1, kept.begin(), kept.end());
  // The file's last line keeps its lack of a line end.
  const std::string& oldLast = lines_[block.last];
  // Must be looked up before the erase below, which destroys the line `oldLast` refers to.
  if (block.last + 1 == lines_.size() && (oldLast.empty() || oldLast.back() != '\n')) {
    lines.back() = std::string(TextOf(lines.back()));
  }
  const auto first = lines_.begin() + static_cast<std::ptrdiff_t>(block.first);
  lines_.erase(first, lines_.begin() + static_cast<std::ptrdiff_t>(block.last + 1));
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(block.first), lines.begin(), lines.end());
  const std::ptrdiff_t grown = static_cast<std::ptrdiff_t>(lines.size()) -
                               static_cast<std::ptrdiff_t>(block.last + 1 - block.first);
  block.last = block.first + lines.size() - 1;
  for (std::size_t i = index + 1; i < blocks_.size(); ++i) {
    blocks_[i].first = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(blocks_[i].first) + grown);
    blocks_[i].last = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(blocks_[i].last) + grown);
  }
  spreads_[index] = spread;
}

void TTemplatesFile::Append(const TDesignSpread& spread) {
  std::vector<std::string> lines = LinesOf(spread);
  if (!lines_.empty()) {
    // Without a line end on the old last line, the new header would be glued to it.
    if (lines_.back().empty() || lines_.back().back() != '\n') lines_.back() += lineEnd_;
    // A blank line is added only when the file does not already end in one.
    if (!TextOf(lines_.back()).empty()) lines_.push_back(lineEnd_);
  }
  // Recorded before the insertion, while lines_.size() is still the index of the new header.
  blocks_.push_back({lines_.size(), lines_.size() + lines.size() - 1});
  lines_.insert(lines_.end(), lines.begin(), lines.end());
  spreads_.push_back(spread);
}

void TTemplatesFile::Remove(std::size_t index) {
  // A copy, because the entry is erased from blocks_ below. Comments above the header are not part
  // of the block and stay in the file.
  const Block block = blocks_.at(index);
  std::size_t first = block.first;
  // The blank line that set the spread apart goes with it.
  if (first > 0 && TextOf(lines_[first - 1]).empty()) --first;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(first), lines_.begin() + static_cast<std::ptrdiff_t>(block.last + 1));
  const std::size_t removed = block.last + 1 - first;
  for (std::size_t i = index + 1; i < blocks_.size(); ++i) {
    blocks_[i].first -= removed;
    blocks_[i].last -= removed;
  }
  blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(index));
  spreads_.erase(spreads_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::string TTemplatesFile::Bytes() const {
  std::string bytes;
  for (const std::string& line : lines_) bytes += line;
  // The proof is a full second reading: a fault or any difference in names, sizes, places or
  // meanings stops the write.
  const TTemplatesFile back = FromBytes(bytes);
  if (back.fault_) {
    throw std::runtime_error("Файл своих раскладов не записан: строка " + std::to_string(back.fault_->line) +
                             " не прочлась бы («" + back.fault_->reason + "»)");
  }
  if (back.spreads_ != spreads_) {
    throw std::runtime_error("Файл своих раскладов не записан: программа прочла бы его не так, как он задуман");
  }
  return bytes;
}
