// Runes found by the first letters of a name, as a reader types them: each rune's own name from
// the rune values, or one of its usual Latin names (fehu, uruz, ...), in either case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "knowledge/Values.h"

// The runes, in number order, one of whose names begins with `start`; none for an empty start.
std::vector<int> RunesNamed(std::u32string_view start, const TRuneValues& values);

// What the letters typed so far tell: the name being typed, and the rune it names once it
// names one. Letters that go on spelling the name of the rune laid belong to it; a letter that
// cannot go on starts a new name (so does a pause, which the dialog keeps: TRuneTyping{}).
struct TRuneTyping {
  std::u32string typed;         // the letters of the name being typed, in lower case; else empty
  std::vector<int> candidates;  // the runes whose names `typed` begins
  int rune = -1;                // the one rune the letters name, or -1 while they name none yet
  bool lay = false;             // `rune` was named by this very letter: lay it now
  int finished = -1;            // a rune whose whole name the letters before spelled while they
                                // also began another's: laid before the new name begins
  bool unmatched = false;       // the letter began no name, neither after `typed` nor alone
};

// One more `letter` after the letters of `before`.
TRuneTyping TypeRuneLetter(const TRuneTyping& before, std::u32string_view letter, const TRuneValues& values);
// The last letter of `before` taken back; the rune laid stays.
TRuneTyping EraseRuneLetter(const TRuneTyping& before, const TRuneValues& values);
// The rune to lay when the name `typing` ends here (a pause, Enter): the one whose whole name
// it spells while no rune is laid for it yet; else -1.
int FinishRuneName(const TRuneTyping& typing, const TRuneValues& values);
