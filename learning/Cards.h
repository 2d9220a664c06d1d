// The learning cards, drawn from the loaded knowledge: for each rune its picture → name, name →
// keyword, reversed picture → reversed meaning, picture → ætt and place; and the choices a card
// offers, the other runes' answers of the same kind. Standard C++ only; texts are UTF-8.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "knowledge/Values.h"

enum class TCardKind : int32_t { Name = 0, Meaning = 1, Reversed = 2, Aett = 3 };
inline constexpr int CardKindCount = 4;

struct TCardKey {
  int32_t rune = 0;
  TCardKind kind = TCardKind::Name;
  auto operator<=>(const TCardKey&) const = default;
};

// What a card shows and offers.
struct TCardFace {
  TCardKey key;
  bool picture = true;          // the rune's picture is shown with the question
  bool upright = true;          // and how it lies
  std::string prompt;           // the question
  std::vector<std::string> choices;
  std::vector<int32_t> choiceRunes;  // whose answer each choice is
  int correct = 0;              // the index of the rune's own answer
};

// The three ætts of the Elder Futhark, each a list of rune numbers in its order: from the
// overview's «атт.1»…«атт.3» lists when the knowledge has all three, else the program's own.
std::vector<std::vector<int32_t>> Aetts(const TRuneValues& values);

// The answer of `key` (UTF-8), empty when the card does not fit the rune: a nameless rune, a
// reversal that cannot be seen, a rune in no ætt, a rune with neither keyword nor text.
std::string CardAnswer(const TCardKey& key, const TRuneValues& values);
// The rune's upright keyword, else its general text's first sentence (UTF-8).
std::string ShortMeaning(int32_t rune, const TRuneValues& values);

// Every card the knowledge fits: the runes in Futhark order (the ætts one after another, then
// any rune in none, such as the blank), each rune's kinds in order.
std::vector<TCardKey> LearningCards(const TRuneValues& values);

// How often the learner took one rune's answer for another's: (rune, taken for) → times.
using TConfusions = std::map<std::pair<int32_t, int32_t>, int32_t>;

// Runes whose pictures are easily taken for each other.
bool LookAlike(int32_t a, int32_t b);

// The card's face with up to four choices: its own answer and others' of the same kind, each
// answer once. `level` (right answers in a row) raises the odds of the runes that look alike
// or that the learner has confused with this one. `draw` gives uniformly random numbers.
TCardFace MakeFace(const TCardKey& key, const TRuneValues& values, const TConfusions& confusions, int32_t level,
                   const std::function<uint32_t()>& draw);
