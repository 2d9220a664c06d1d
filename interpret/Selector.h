// The selector of a text group ("{selector:body}"): which runes or which kind of position the
// group's body depends on. The one reader of selectors, for the engine and the checker alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class TSelectorKind {
  RuneList,       // rune numbers separated by spaces: the body shows when one lies in the spread
  PositionKind1,  // "@": the body shows for a position of kind 1
  PositionKind2,  // "!": the body shows for a position of kind 2
  Malformed,      // a would-be rune list from which no number can be read: the body never shows
};

// How a listed rune must lie for the group to take it: a plain number takes it either way,
// "^N" only upright, "_N" only reversed. Readers before the marks read "^N" and "_N" as no
// number at all, so such a word only narrows what an older reader would have shown.
enum class TRuneLie { Either, Upright, Reversed };

inline constexpr char UprightMark = '^';
inline constexpr char ReversedMark = '_';

// What is wrong with one word of a rune list, for an author to fix.
enum class TTokenFault {
  None,
  NotANumber,   // no number could be read from it
  ReadsAsLess,  // a number followed by something else, or longer than RuneNumberLimit
  OutOfRange,   // a number, but not of a rune
  MarkAlone,    // "^" or "_" with no digit after it
};

struct TSelectorToken {
  std::size_t offset = 0;  // where the word starts in the selector
  std::string text;        // the word as written
  TRuneLie lie = TRuneLie::Either;
  bool read = false;       // a number was read from it; the engine looks for that number
  int32_t number = 0;      // the number read ("%d" from its first RuneNumberLimit characters, after the mark)
  TTokenFault fault = TTokenFault::None;
};

struct TSelector {
  TSelectorKind kind = TSelectorKind::Malformed;
  std::vector<TSelectorToken> tokens;  // the words of a rune list, empty ones left out

  // The numbers the engine looks for, in order, however they must lie.
  std::vector<int> Runes() const;
};

TSelector ReadSelector(std::string_view selector);
