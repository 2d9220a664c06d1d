#include "spread/RuneDesk.h"

#include <algorithm>

int StdRandDraw() { return std::rand(); }

bool RuneLooksAlikeBothWays(int rune) {
  constexpr std::array<int, 7> alike = {3, 9, 10, 12, 17, 21, 23};
  return std::find(alike.begin(), alike.end(), rune) != alike.end();
}

namespace {

constexpr std::size_t MaxRunes = 25;

int RuneOfDraw(int draw) {
  const int r = draw % 25;
  return r < 0 ? r + 25 : r;
}

}  // namespace

TRuneDesk::TRuneDesk(const TRuneDeskTpl& tpl, const std::function<int()>& draw) {
  runes.assign(std::min(tpl.positions.size(), MaxRunes), TRune{});
  for (TRune& slot : runes) {
    int rune = RuneOfDraw(draw());
    while (used[static_cast<std::size_t>(rune)]) rune = RuneOfDraw(draw());
    const bool upright = draw() % 2 != 0;
    slot = TRune{rune, upright};
    used[static_cast<std::size_t>(rune)] = true;
  }
}
