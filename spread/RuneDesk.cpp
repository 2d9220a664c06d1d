/*
 * Builds a spread in one of two ways, by casting or by checking runes laid by hand, and either way
 * ends with distinct runes and a table of the numbers in use. Casting marks the runes already
 * lying, then fills the empty slots from a caller-supplied source of numbers. The hand-laid path
 * draws nothing: it checks the count first, then each slot in order, and the first problem found
 * ends it with an exception.
 */
#include "spread/RuneDesk.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "knowledge/Cp1251.h"

int StdRandDraw() { return std::rand(); }

bool RuneLooksAlikeBothWays(int rune) {
  constexpr std::array<int, 10> alike = {3, 5, 7, 8, 9, 10, 11, 15, 19, 23};
  return std::find(alike.begin(), alike.end(), rune) != alike.end();
}

namespace {

// The remainder keeps the sign of the draw, so a negative one is shifted into range: with 25
// runes, -1 gives 24 and 28 gives 3.
int RuneOfDraw(int draw) {
  const int r = draw % RuneCount;
  return r < 0 ? r + RuneCount : r;
}

// The reader counts positions from 1.
std::string Place(std::size_t index) { return "Место " + std::to_string(index + 1); }

// `rune` indexes `values` directly, so the caller must have checked its range.
std::string RuneForMessage(int32_t rune, const TRuneValues& values) {
  const std::string name = Cp1251ToUtf8(values[static_cast<std::size_t>(rune)].name);
  return name.empty() ? "руна " + std::to_string(rune) : "руна «" + name + "»";
}

void CheckCount(std::size_t given, std::size_t expected) {
  const std::string counts =
      " (мест в раскладе: " + std::to_string(expected) + ", рун дано: " + std::to_string(given) + ")";
  // With 3 runes for 5 positions, `Place(3)` names position 4, the first left bare.
  if (given < expected) throw std::invalid_argument(Place(given) + " осталось без руны" + counts);
  if (given > expected && expected == MaxSpreadRunes) {
    throw std::invalid_argument(Place(expected) + ": в раскладе не бывает больше " + std::to_string(RuneCount) + " рун" + counts);
  }
  if (given > expected) throw std::invalid_argument(Place(expected) + " лишнее" + counts);
}

}  // namespace

std::size_t SpreadSize(const TRuneDeskTpl& tpl) {
  return std::min(tpl.positions.size(), MaxSpreadRunes);
}

void CastEmptySlots(std::vector<TRune>& runes, const std::function<int()>& draw) {
  std::array<bool, RuneCount> used{};
  for (const TRune& slot : runes) {
    if (IsRuneNumber(slot.rune)) used[static_cast<std::size_t>(slot.rune)] = true;
  }
  // Checked before the first draw: with no rune free, the redrawing loop below would never end.
  const auto free = static_cast<std::size_t>(std::count(used.begin(), used.end(), false));
  if (static_cast<std::size_t>(std::count_if(runes.begin(), runes.end(), [](const TRune& slot) {
        return slot.rune == -1;
      })) > free) {
    throw std::invalid_argument("В раскладе не бывает больше " + std::to_string(RuneCount) + " рун");
  }
  for (TRune& slot : runes) {
    if (slot.rune != -1) continue;
    int rune = RuneOfDraw(draw());
    while (used[static_cast<std::size_t>(rune)]) rune = RuneOfDraw(draw());
    // Drawn only once the number is settled, so a rejected number uses up no orientation draw; odd
    // means upright.
    const bool upright = draw() % 2 != 0;
    slot = TRune{rune, upright};
    used[static_cast<std::size_t>(rune)] = true;
  }
}

TRuneDesk::TRuneDesk(const TRuneDeskTpl& tpl, const std::function<int()>& draw) {
  runes.assign(SpreadSize(tpl), TRune{});
  CastEmptySlots(runes, draw);
  // Every slot started empty and is now filled, so each number is a valid index.
  for (const TRune& slot : runes) used[static_cast<std::size_t>(slot.rune)] = true;
}

TRuneDesk TRuneDesk::FromRunes(const TRuneDeskTpl& tpl, std::vector<TRune> runes,
                               const TRuneValues& values) {
  CheckCount(runes.size(), SpreadSize(tpl));
  TRuneDesk desk;
  std::array<std::size_t, RuneCount> placeOf{};
  for (std::size_t i = 0; i < runes.size(); ++i) {
    const int32_t rune = runes[i].rune;
    // Tested before the range, which would otherwise report -1 as a nonexistent rune.
    if (rune == -1) throw std::invalid_argument(Place(i) + " осталось без руны");
    if (!IsRuneNumber(rune)) {
      throw std::invalid_argument(Place(i) + ": руны с номером " + std::to_string(rune) +
                                  " нет, номера рун от 0 до " + std::to_string(LastRune));
    }
    const auto n = static_cast<std::size_t>(rune);
    // `placeOf` starts as zeros, so its entry means something only once `used` is set.
    if (desk.used[n]) {
      throw std::invalid_argument(Place(i) + ": " + RuneForMessage(rune, values) +
                                  " уже лежит на месте " + std::to_string(placeOf[n] + 1));
    }
    desk.used[n] = true;
    placeOf[n] = i;
  }
  desk.runes = std::move(runes);
  return desk;
}
