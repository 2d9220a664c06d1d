// Rune values: the name and three texts of each of the 25 runes, and the loader of "values.dat".
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "knowledge/Limits.h"

struct TRuneValue {
  std::string name, uprightText, reversedText, generalText;
};

// The texts of a reading's opening overview, by key (CP1251 keys and texts), from the lines
// of values.dat that begin with OverviewPrefix. Readers before the overview take those lines
// for comments; a file without them has no overview.
struct TOverviewTexts {
  std::map<std::string, std::string> texts;
  // The text of `key` (a UTF-8 key, as the program names it), empty when the file has none.
  const std::string& Text(std::string_view utf8Key) const;
};

inline constexpr std::string_view OverviewPrefix = ";*";

// The 25 runes, indexed by rune number, and the overview texts of the same file.
struct TRuneValues : std::array<TRuneValue, RuneCount> {
  TOverviewTexts overview;
};

extern TRuneValues RuneValues;

// Why a load failed: the 1-based file line (0 when the file could not be opened) and the
// reason, in Russian (UTF-8).
struct TValuesError {
  int line = 0;
  std::string reason;
};

// Where each field of each rune was last set (1-based file lines, 0 for never), for tools
// that report on the file.
struct TValuesTrace {
  struct Fields { int name = 0, upright = 0, reversed = 0, general = 0; };
  std::array<Fields, RuneCount> runes{};
  std::map<std::string, int> overview;  // the line of each overview key (CP1251), last set
  // Overview lines with no "=", which the program skips: their line and what follows ";*".
  std::vector<std::pair<int, std::string>> overviewWithoutEquals;
  std::vector<int> cutLines;       // file lines longer than the piece limit
  std::vector<std::size_t> cutPieces;  // how many pieces each of them comes in
};

// Reads the file into `into`. Returns false when the file cannot be opened or a line is
// malformed (no "=", an unknown key, a missing rune number or one outside 0..LastRune); the lines
// before it stay loaded and no later line is read.
// The 8-bit name is the system's own encoding of it; the program passes paths.
bool LoadValues(const std::string& fileName, TRuneValues& into = RuneValues,
                TValuesError* error = nullptr, TValuesTrace* trace = nullptr);
bool LoadValues(const std::filesystem::path& file, TRuneValues& into,
                TValuesError* error = nullptr, TValuesTrace* trace = nullptr);
bool LoadValues(const char* fileName, TRuneValues& into = RuneValues,
                TValuesError* error = nullptr, TValuesTrace* trace = nullptr);

// The same, from content already read with the text-mode rules.
bool ReadValues(std::string_view content, TRuneValues& into, TValuesError* error = nullptr,
                TValuesTrace* trace = nullptr);

// The name of a rune number; the empty text for -1 (a slot without a rune).
std::string RuneName(int rune, const TRuneValues& values = RuneValues);

// Splits `text` at the first `separator`. Returns its index, or npos when absent (then
// *before gets the whole text and *after the empty text). Either output may be null.
std::string::size_type SplitAt(const std::string& text, char separator,
                               std::string* before, std::string* after);
