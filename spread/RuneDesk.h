// A spread: one rune per template position, all different, each upright or reversed; cast by
// the program or laid out by the reader from the runes they cast by hand.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "knowledge/Limits.h"
#include "knowledge/Templates.h"
#include "knowledge/Values.h"

struct TRune {
  int32_t rune = -1;
  bool upright = true;
};

// The runes whose sign reads the same turned a half-turn, as a reversed stone or tile lies
// (3 Дагаз, 5 Эйваз, 7 Гебо, 8 Хагалаз, 9 Ингуз, 10 Иса, 11 Йера, 15 Наутиз, 19 Соулу, and
// 23 Пустая руна, which has no sign): casting gives them an orientation like the others, but no
// reader can tell how they lie by the sign; a reversed draw gives such a rune its shadow reading.
bool RuneLooksAlikeBothWays(int rune);

// The default source of draws: the standard library's rand(), seeded once at start.
int StdRandDraw();

// A spread holds at most RuneCount runes, one of each.
inline constexpr std::size_t MaxSpreadRunes = RuneCount;

// How many runes a spread of `tpl` holds: one per position, at most MaxSpreadRunes.
std::size_t SpreadSize(const TRuneDeskTpl& tpl);

// Casts a rune onto every slot of `runes` that holds none (rune -1), slot by slot in order,
// exactly as a cast takes them: rune numbers drawn until one is free, then one draw for the
// orientation. The runes already lying there are left as they are and never drawn again.
// Slots that hold a number outside 0..LastRune are left alone. Throws std::invalid_argument when
// more slots are empty than runes are free.
void CastEmptySlots(std::vector<TRune>& runes, const std::function<int()>& draw = StdRandDraw);

class TRuneDesk {
public:
  // Casts a spread for `tpl`, taking every number from `draw`. A template with more than
  // MaxSpreadRunes positions is cast for its first MaxSpreadRunes only.
  explicit TRuneDesk(const TRuneDeskTpl& tpl, const std::function<int()>& draw = StdRandDraw);

  // The spread the reader laid out: runes[i] lies on position i of `tpl`. Throws
  // std::invalid_argument, its message in Russian (UTF-8) naming the position, when the
  // number of runes is not that of a cast of `tpl`, a rune number lies outside 0..LastRune or a
  // rune is given twice. Rune names for the message come from `values`.
  static TRuneDesk FromRunes(const TRuneDeskTpl& tpl, std::vector<TRune> runes,
                             const TRuneValues& values = RuneValues);

  std::vector<TRune> runes;
  std::array<bool, RuneCount> used{};

private:
  TRuneDesk() = default;
};
