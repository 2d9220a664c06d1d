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
