#include "knowledge/Templates.h"

#include <limits>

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

}  // namespace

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
        if (trace) trace->templates.push_back(TTemplateLines{lines.LineNumber(), 0, {}, {}, {}});
        state = State::Size;
        break;
      case State::Size:
        ScanTwoInts(line.c_str(), into.items.back().cols, into.items.back().rows);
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
