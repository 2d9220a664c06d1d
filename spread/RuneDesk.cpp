#include "spread/RuneDesk.h"

#include <algorithm>

int StdRandDraw() { return std::rand(); }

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
