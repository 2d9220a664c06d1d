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

// What is wrong with one word of a rune list, for an author to fix.
enum class TTokenFault {
  None,
  NotANumber,   // no number could be read from it
  ReadsAsLess,  // a number followed by something else, or longer than RuneNumberLimit
  OutOfRange,   // a number, but not of a rune
};

struct TSelectorToken {
  std::size_t offset = 0;  // where the word starts in the selector
  std::string text;        // the word as written
  bool read = false;       // a number was read from it; the engine looks for that number
  int32_t number = 0;      // the number read ("%d" from its first RuneNumberLimit characters)
  TTokenFault fault = TTokenFault::None;
};

struct TSelector {
  TSelectorKind kind = TSelectorKind::Malformed;
  std::vector<TSelectorToken> tokens;  // the words of a rune list, empty ones left out

  // The numbers the engine looks for, in order.
  std::vector<int> Runes() const;
};

TSelector ReadSelector(std::string_view selector);
