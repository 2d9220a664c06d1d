#include "knowledge/Templates.h"

#include <limits>

#include "knowledge/Cp1251.h"
#include "knowledge/Scan.h"
#include "knowledge/TextLines.h"

TRuneDeskTpls RuneDeskTpls;

namespace {

enum class State { Header, Size, Grid, Meanings };

void AddPositions(const std::string& line, int32_t row, TRuneDeskTpl& tpl, TTemplateLines* lines,
                  int lineNumber) {
  for (std::size_t k = 0; k < line.size(); ++k) {
    const int8_t kind = PositionKind(line[k]);
    if (kind < 0) continue;
    tpl.positions.push_back(TRunePos{static_cast<int32_t>(k), row, kind});
    if (lines) lines->positions.push_back(lineNumber);
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !IsBlank(line[at])) ++at;
    if (at > start) words.emplace_back(line.substr(start, at - start));
  }
  return words;
}

// A place number written whole ("3", not "3x" or "+3"); 0 for anything else.
int32_t PlaceNumberOf(const std::string& word) {
  if (word.empty() || word.size() > 9) return 0;
  int32_t number = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number;
}

// The size line: two numbers, and after them perhaps the reading order, which readers before
// it never read ("everything after the second number is not read").
void ReadSizeLine(const std::string& line, TRuneDeskTpl& tpl, TTemplateLines* lines) {
  ScanTwoInts(line.c_str(), tpl.cols, tpl.rows);
  std::vector<std::string> words = Words(line);
  if (words.size() < 3 || words[2] != OrderWord) return;
  words.erase(words.begin(), words.begin() + 3);
  for (const std::string& word : words) tpl.order.push_back(PlaceNumberOf(word));
  if (lines) {
    lines->hasOrder = true;
    lines->orderWords = std::move(words);
  }
}

bool IsWholeOrder(const std::vector<int32_t>& order, std::size_t count) {
  if (order.size() != count) return false;
  std::vector<bool> seen(count, false);
  for (int32_t place : order) {
    if (place < 1 || static_cast<std::size_t>(place) > count || seen[static_cast<std::size_t>(place - 1)]) return false;
    seen[static_cast<std::size_t>(place - 1)] = true;
  }
  return true;
}

}  // namespace

std::vector<std::size_t> ReadingOrder(const TRuneDeskTpl& tpl, std::size_t count) {
  std::vector<std::size_t> indices;
  indices.reserve(count);
  if (count == tpl.positions.size() && IsWholeOrder(tpl.order, count)) {
    for (int32_t place : tpl.order) indices.push_back(static_cast<std::size_t>(place - 1));
  } else {
    for (std::size_t i = 0; i < count; ++i) indices.push_back(i);
  }
  return indices;
}

std::vector<std::size_t> ReadingOrder(const TRuneDeskTpl& tpl) { return ReadingOrder(tpl, tpl.positions.size()); }

std::vector<int> ReadingNumbers(const TRuneDeskTpl& tpl, std::size_t count) {
  const std::vector<std::size_t> order = ReadingOrder(tpl, count);
  std::vector<int> numbers(count, 0);
  for (std::size_t k = 0; k < order.size(); ++k) numbers[order[k]] = static_cast<int>(k + 1);
  return numbers;
}

namespace {

bool SamePlaces(const TRuneDeskTpl& a, const TRuneDeskTpl& b) {
  if (a.name != b.name || a.cols != b.cols || a.rows != b.rows || a.meanings != b.meanings) return false;
  if (a.positions.size() != b.positions.size()) return false;
  for (std::size_t i = 0; i < a.positions.size(); ++i) {
    const TRunePos& p = a.positions[i];
    const TRunePos& q = b.positions[i];
    if (p.col != q.col || p.row != q.row || p.kind != q.kind) return false;
  }
  return true;
}

}  // namespace

void TakeReadingOrder(TRuneDeskTpl& stored, const TRuneDeskTpls& known) {
  if (!stored.order.empty()) return;
  for (const TRuneDeskTpl& tpl : known.items) {
    if (!tpl.order.empty() && SamePlaces(stored, tpl)) {
      stored.order = tpl.order;
      return;
    }
  }
}

std::string OrderProblem(const std::vector<std::string>& words, std::size_t places) {
  const std::string count = std::to_string(places);
  if (words.empty()) return "после слова «порядок» нет номеров мест";
  std::vector<int> times(places + 1, 0);
  for (const std::string& word : words) {
    const int32_t place = PlaceNumberOf(word);
    if (place == 0 && word != "0") {
      return "в порядке чтения «" + Cp1251ToUtf8(word) + "» — не номер места";
    }
    if (place < 1 || static_cast<std::size_t>(place) > places) {
      return "в порядке чтения место " + word + ", а мест в раскладе " + count;
    }
    if (++times[static_cast<std::size_t>(place)] == 2) {
      return "в порядке чтения место " + word + " названо дважды";
    }
  }
  for (std::size_t place = 1; place <= places; ++place) {
    if (times[place] == 0) return "в порядке чтения нет места " + std::to_string(place);
  }
  return {};
}

std::string PlaceName(const std::string& meaning) {
  // " — ": the em dash is one byte, 0x97, in code page 1251.
  const std::size_t dash = meaning.find(" \x97 ");
  return dash == std::string::npos ? meaning : meaning.substr(0, dash);
}

int8_t PositionKind(char mark) {
  switch (mark) {
    case 'x': return 0;
    case '@': return 1;
    case '!': return 2;
    default: return -1;
  }
}

void LoadTemplates(const std::filesystem::path& file, TRuneDeskTpls& into, TTemplatesTrace* trace,
                   TReadError* error) {
  std::string content;
  const bool opened = ReadTextFile(file, content, error);
  if (trace) trace->opened = opened;
  if (opened) ReadTemplates(content, into, trace);
}

void LoadTemplates(const std::string& fileName, TRuneDeskTpls& into, TTemplatesTrace* trace,
                   TReadError* error) {
  LoadTemplates(std::filesystem::path(fileName), into, trace, error);
}

void LoadTemplates(const char* fileName, TRuneDeskTpls& into, TTemplatesTrace* trace,
                   TReadError* error) {
  LoadTemplates(std::filesystem::path(fileName), into, trace, error);
}

void ReadTemplates(std::string_view content, TRuneDeskTpls& into, TTemplatesTrace* trace) {
  TextLines lines(content, TemplateLineLimit);
  State state = State::Header;
  int64_t gridLine = 0;
  std::string line;
  while (lines.Next(line)) {
    if (trace && lines.WasCut() && !lines.IsContinuation()) {
      trace->cutLines.push_back(lines.LineNumber());
      trace->cutPieces.push_back(lines.PiecesOfLine());
    }
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == ':') state = State::Header;

    TTemplateLines* traced = trace && state != State::Header && !trace->templates.empty()
                                 ? &trace->templates.back() : nullptr;
    switch (state) {
      case State::Header:
        into.items.push_back(TRuneDeskTpl{});
        into.items.back().name = line.substr(1);
        if (trace) {
          trace->templates.emplace_back();
          trace->templates.back().header = lines.LineNumber();
        }
        state = State::Size;
        break;
      case State::Size:
        ReadSizeLine(line, into.items.back(), traced);
        if (traced) traced->size = lines.LineNumber();
        gridLine = 0;
        state = State::Grid;
        break;
      case State::Grid: {
        const auto row = static_cast<int32_t>(
            gridLine < std::numeric_limits<int32_t>::max() ? gridLine : std::numeric_limits<int32_t>::max());
        AddPositions(line, row, into.items.back(), traced, lines.LineNumber());
        if (traced) traced->grid.push_back(TTemplateLines::Grid{lines.LineNumber(), line});
        ++gridLine;
        if (gridLine == into.items.back().rows) state = State::Meanings;
        break;
      }
      case State::Meanings:
        into.items.back().meanings.push_back(line);
        if (traced) traced->meanings.push_back(lines.LineNumber());
        break;
    }
  }
}
