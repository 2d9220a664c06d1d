// The limits of the knowledge and of a spread, named once: the loaders, the casting, the
// pictures, the text language and the checker's messages all take them from here.
#pragma once

#include <cstddef>
#include <string>

// Rune numbers run from 0 to LastRune; a spread holds at most RuneCount runes, all different.
inline constexpr int RuneCount = 25;
inline constexpr int LastRune = RuneCount - 1;

inline constexpr bool IsRuneNumber(long long number) { return number >= 0 && number <= LastRune; }

// Each rune has two pictures: reversed, numbered 1..RuneCount, and upright, after them.
inline constexpr int RunePictureCount = 2 * RuneCount;

// Templates file lines are read in pieces of at most this many characters.
inline constexpr std::size_t TemplateLineLimit = 255;
// Values file lines are read in pieces of at most this many characters.
inline constexpr std::size_t ValueLineLimit = 2047;
// A rune number in a text's selector is read from at most this many characters of its token.
inline constexpr std::size_t RuneNumberLimit = 10;

// "вне пределов от 0 до 24", the end of the messages about a rune number out of range.
inline std::string OutsideRuneNumbers() {
  return "вне пределов от 0 до " + std::to_string(LastRune);
}
