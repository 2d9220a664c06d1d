// Rune values: the name and three texts of each of the 25 runes, and the loader of "values.dat".
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge/Limits.h"

struct TRuneValue {
  std::string name, uprightText, reversedText, generalText;
};

using TRuneValues = std::array<TRuneValue, RuneCount>;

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

// Splits `text` at the first `separator`. Returns its index, or npos when absent (then
// *before gets the whole text and *after the empty text). Either output may be null.
std::string::size_type SplitAt(const std::string& text, char separator,
                               std::string* before, std::string* after);
