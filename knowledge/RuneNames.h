// Runes found by the first letters of a name, as a reader types them: each rune's own name from
// the rune values, or one of its usual Latin names (fehu, uruz, ...), in either case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "knowledge/Values.h"

// The runes, in number order, one of whose names begins with `start`; none for an empty start.
std::vector<int> RunesNamed(std::u32string_view start, const TRuneValues& values);

// What the letters typed so far tell.
struct TRuneTyping {
  std::u32string typed;         // the letters kept, in lower case, while they begin more than one
                                // rune's name; else empty
  std::vector<int> candidates;  // the runes whose names `typed` begins
  int rune = -1;                // the one rune the letters name, or -1
  bool unmatched = false;       // the letter began no name, neither after `typed` nor alone
};

// One more `letter` (none: `typed` shortened) after the letters `typed`. The letters gather
// until they begin the name of one rune only; a letter that begins no name with those before
// it starts a new name.
TRuneTyping TypeRuneLetter(std::u32string_view typed, std::u32string_view letter, const TRuneValues& values);
