// Spread templates: the records, the global list and the loader of "templates.dat".
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "files/FileReader.h"
#include "knowledge/Limits.h"

struct TRunePos {
  int32_t col = 0;
  int32_t row = 0;
  int8_t kind = 0;
};

struct TRuneDeskTpl {
  std::vector<TRunePos> positions;
  std::vector<std::string> meanings;
  int32_t cols = 0;
  int32_t rows = 0;
  std::string name;
  // The order in which the places are read, as the size line writes it: place numbers from 1,
  // counted in grid order (0 for a word that is no number). Empty: read in grid order.
  std::vector<int32_t> order;
};

struct TRuneDeskTpls {
  std::vector<TRuneDeskTpl> items;
};

extern TRuneDeskTpls RuneDeskTpls;

// The kind of position a grid character marks: "x" an ordinary place (0), "@" a place of trial (1),
// "!" a place of counsel (2); -1 for every other character, which leaves the cell empty.
int8_t PositionKind(char mark);

// "порядок" in code page 1251: the word on the size line after which the reading order stands.
inline constexpr std::string_view OrderWord = "\xEF\xEE\xF0\xFF\xE4\xEE\xEA";

// The indices of a spread's `count` places in the order they are read: the template's order
// when it names each of them once, else grid order (0, 1, 2…). Casting and the slots of a
// spread keep grid order; only the reading follows this.
std::vector<std::size_t> ReadingOrder(const TRuneDeskTpl& tpl, std::size_t count);
std::vector<std::size_t> ReadingOrder(const TRuneDeskTpl& tpl);  // count: the template's places

// The number (from 1) each of the `count` places has in the reading order, by grid index:
// what the windows, the report and the print call the place.
std::vector<int> ReadingNumbers(const TRuneDeskTpl& tpl, std::size_t count);

// A stored copy of a template (the journal keeps the places and meanings, not the order) takes
// the reading order of the template of `known` that is the same in everything else; it keeps
// grid order when none is.
void TakeReadingOrder(TRuneDeskTpl& stored, const TRuneDeskTpls& known);

// What is wrong with a written order, for an author to fix; empty when it is right. `words`
// are the words after OrderWord as written (CP1251); the text is Russian, in UTF-8.
std::string OrderProblem(const std::vector<std::string>& words, std::size_t places);

// The place's own name: its meaning up to the first " — " ("Январь" of "Январь — с чем вы…"),
// the whole meaning when it has no dash.
std::string PlaceName(const std::string& meaning);

// Where each part of a loaded template came from, for tools that report on the file.
// Line numbers are 1-based file lines; one entry per appended template, in the same order.
struct TTemplateLines {
  int header = 0;
  int size = 0;                    // 0 when the template has no size line
  std::vector<int> positions;      // the grid line of each position
  std::vector<int> meanings;       // the line of each meaning
  struct Grid { int line = 0; std::string text; };
  std::vector<Grid> grid;          // each grid line as read, with its line number
  std::vector<std::string> orderWords;  // the words of the reading order as written
  bool hasOrder = false;           // the size line holds OrderWord
};
struct TTemplatesTrace {
  bool opened = false;
  std::vector<TTemplateLines> templates;
  std::vector<int> cutLines;       // file lines longer than the piece limit
  std::vector<std::size_t> cutPieces;  // how many pieces each of them comes in
};

// Appends the templates of the file to `into`, in file order. A file that cannot be read
// (missing, no regular file, larger than the knowledge file cap) adds no templates; `error`,
// when given, then says why. The 8-bit name is the system's own encoding of it; a path holds
// any name the system can (on Windows, one in any script), and the program passes paths.
void LoadTemplates(const std::string& fileName, TRuneDeskTpls& into = RuneDeskTpls,
                   TTemplatesTrace* trace = nullptr, TReadError* error = nullptr);
void LoadTemplates(const std::filesystem::path& file, TRuneDeskTpls& into,
                   TTemplatesTrace* trace = nullptr, TReadError* error = nullptr);
void LoadTemplates(const char* fileName, TRuneDeskTpls& into = RuneDeskTpls,
                   TTemplatesTrace* trace = nullptr, TReadError* error = nullptr);

// The same, from content already read with the text-mode rules.
void ReadTemplates(std::string_view content, TRuneDeskTpls& into, TTemplatesTrace* trace = nullptr);
