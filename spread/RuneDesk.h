// A cast spread: one rune per template position, all different, each upright or reversed.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "knowledge/Templates.h"

struct TRune {
  int32_t rune = -1;
  bool upright = true;
};

// The runes whose sign reads the same either way up (3 Дагаз, 9 Ингуз, 10 Иса, 12 Кеназ,
// 17 Перт, 21 Турисаз, 23 Пустая руна): casting gives them an orientation like the others, but
// their two pictures are one and the same, so no reader can tell how they lie.
bool RuneLooksAlikeBothWays(int rune);

// The default source of draws: the standard library's rand(), seeded once at start.
int StdRandDraw();

class TRuneDesk {
public:
  // Casts a spread for `tpl`, taking every number from `draw`. A spread holds at most 25
  // runes: a template with more positions is cast for its first 25 only.
  explicit TRuneDesk(const TRuneDeskTpl& tpl, const std::function<int()>& draw = StdRandDraw);

  std::vector<TRune> runes;
  std::array<bool, 25> used{};
};
