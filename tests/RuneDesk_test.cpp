#include "spread/RuneDesk.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "helpers.h"
#include "interpret/Engine.h"
#include "interpret/Report.h"

namespace {

TRuneDeskTpl TemplateOf(std::size_t positions) {
  TRuneDeskTpl tpl;
  tpl.positions.resize(positions);
  return tpl;
}

// A draw source that hands out a fixed sequence and counts the draws taken.
struct Sequence {
  std::vector<int> values;
  std::size_t taken = 0;
  int operator()() { return values.at(taken++); }
};

}  // namespace

TEST(RuneDesk, ForcedDrawsInOrder) {
  Sequence draws{{3, 5, 3, 28, 7, 4}};
  const TRuneDesk desk(TemplateOf(2), std::ref(draws));
  ASSERT_EQ(desk.runes.size(), 2u);
  EXPECT_EQ(desk.runes[0].rune, 3);
  EXPECT_TRUE(desk.runes[0].upright);
  EXPECT_EQ(desk.runes[1].rune, 7);
  EXPECT_FALSE(desk.runes[1].upright);
  EXPECT_EQ(draws.taken, 6u);
  for (int r = 0; r < 25; ++r) EXPECT_EQ(desk.used[static_cast<std::size_t>(r)], r == 3 || r == 7);
}

TEST(RuneDesk, EmptyTemplateTakesNoDraw) {
  Sequence draws;
  const TRuneDesk desk(TemplateOf(0), std::ref(draws));
  EXPECT_TRUE(desk.runes.empty());
  EXPECT_EQ(draws.taken, 0u);
  for (bool flag : desk.used) EXPECT_FALSE(flag);
}

TEST(RuneDesk, FullAndOversizedTemplatesHoldEveryRuneOnce) {
  std::srand(12345);
  for (std::size_t positions : {25u, 26u, 40u}) {
    const TRuneDesk desk(TemplateOf(positions));
    ASSERT_EQ(desk.runes.size(), 25u) << positions;
    std::set<int> seen;
    for (const TRune& r : desk.runes) {
      EXPECT_GE(r.rune, 0);
      EXPECT_LT(r.rune, 25);
      seen.insert(r.rune);
    }
    EXPECT_EQ(seen.size(), 25u);
    for (bool flag : desk.used) EXPECT_TRUE(flag);
  }
}

// ---- spreads laid out from the runes the reader cast by hand -------------------------------

namespace {

// Draws that make a cast lay exactly `runes`: each rune's number, then its orientation.
std::vector<int> DrawsFor(const std::vector<TRune>& runes) {
  std::vector<int> draws;
  for (const TRune& r : runes) {
    draws.push_back(r.rune);
    draws.push_back(r.upright ? 1 : 0);
  }
  return draws;
}

std::string RefusalOf(const TRuneDeskTpl& tpl, const std::vector<TRune>& runes,
                      const TRuneValues& values) {
  try {
    TRuneDesk::FromRunes(tpl, runes, values);
  } catch (const std::invalid_argument& refusal) {
    return refusal.what();
  }
  return "accepted";
}

}  // namespace

TEST(RuneDesk, GivenRunesLieAsGivenAndMarkTheUsedOnes) {
  const std::vector<TRune> given = {{6, true}, {24, false}, {0, false}};
  const TRuneDesk desk = TRuneDesk::FromRunes(TemplateOf(3), given);
  ASSERT_EQ(desk.runes.size(), 3u);
  for (std::size_t i = 0; i < given.size(); ++i) {
    EXPECT_EQ(desk.runes[i].rune, given[i].rune);
    EXPECT_EQ(desk.runes[i].upright, given[i].upright);
  }
  for (int r = 0; r < 25; ++r) {
    EXPECT_EQ(desk.used[static_cast<std::size_t>(r)], r == 6 || r == 24 || r == 0) << r;
  }
  EXPECT_TRUE(TRuneDesk::FromRunes(TemplateOf(0), {}).runes.empty());
}

TEST(RuneDesk, GivenRunesOfATemplateBeyond25PositionsAreAllTwentyFive) {
  std::vector<TRune> all;
  for (int r = 24; r >= 0; --r) all.push_back(TRune{r, r % 2 == 0});
  EXPECT_EQ(TRuneDesk::FromRunes(TemplateOf(30), all).runes.size(), 25u);
}

TEST(RuneDesk, InvalidGivenRunesAreRefusedNamingThePosition) {
  TRuneValues values;
  values[6].name = "\xD4\xE5\xF5\xF3";  // Феху, in the knowledge files' code page
  std::vector<TRune> twentySix(26, TRune{});
  for (int r = 0; r < 25; ++r) twentySix[static_cast<std::size_t>(r)] = TRune{r, true};
  struct Case {
    const char* name;
    std::size_t positions;
    std::vector<TRune> runes;
    std::string message;
  };
  const Case cases[] = {
      {"fewer runes than positions", 3, {{1, true}, {2, true}},
       "Место 3 осталось без руны (мест в раскладе: 3, рун дано: 2)"},
      {"no runes at all", 2, {}, "Место 1 осталось без руны (мест в раскладе: 2, рун дано: 0)"},
      {"more runes than positions", 2, {{1, true}, {2, true}, {3, true}},
       "Место 3 лишнее (мест в раскладе: 2, рун дано: 3)"},
      {"a 26th rune on a template of 30 positions", 30, twentySix,
       "Место 26: в раскладе не бывает больше 25 рун (мест в раскладе: 25, рун дано: 26)"},
      {"an empty slot", 3, {{1, true}, {-1, true}, {2, true}}, "Место 2 осталось без руны"},
      {"a number above 24", 2, {{1, true}, {25, false}},
       "Место 2: руны с номером 25 нет, номера рун от 0 до 24"},
      {"a negative number", 1, {{-7, true}}, "Место 1: руны с номером -7 нет, номера рун от 0 до 24"},
      {"a named rune twice", 4, {{3, true}, {6, true}, {8, true}, {6, false}},
       "Место 4: руна «Феху» уже лежит на месте 2"},
      {"a rune without a name twice", 2, {{9, true}, {9, true}},
       "Место 2: руна 9 уже лежит на месте 1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RefusalOf(TemplateOf(c.positions), c.runes, values), c.message) << c.name;
  }
}

TEST(RuneDesk, CastingTheEmptySlotsKeepsTheGivenRunesAndDrawsAsACast) {
  // Slot 0 holds rune 3, so the draw of 3 for slot 1 is rejected as it is in a cast.
  std::vector<TRune> runes = {{3, false}, {}, {}};
  Sequence draws{{3, 7, 2, 28, 10, 5}};
  CastEmptySlots(runes, std::ref(draws));
  EXPECT_EQ(draws.taken, 6u);
  EXPECT_EQ(runes[0].rune, 3);
  EXPECT_FALSE(runes[0].upright);
  EXPECT_EQ(runes[1].rune, 7);
  EXPECT_FALSE(runes[1].upright);
  EXPECT_EQ(runes[2].rune, 10);  // 28 is 3 again
  EXPECT_TRUE(runes[2].upright);

  std::vector<TRune> tooMany(26, TRune{});
  EXPECT_THROW(CastEmptySlots(tooMany, [] { return 0; }), std::invalid_argument);
}

TEST(RuneDesk, AnEnteredSpreadReadsAndReportsAsTheSameCastOne) {
  TRuneValues values;
  for (int r = 0; r < 25; ++r) {
    auto& v = values[static_cast<std::size_t>(r)];
    v.name = "R" + std::to_string(r);
    v.generalText = "general " + std::to_string(r) + "{6 24:, with %}";
    v.uprightText = "up{@:, kind one}";
    v.reversedText = "down{3 0:, beside %}";
  }
  TRuneDeskTpl tpl = TemplateOf(4);
  tpl.positions[2].kind = 1;
  tpl.meanings = {"first", "second", "third", "fourth"};
  const std::vector<TRune> given = {{6, true}, {24, false}, {0, true}, {3, false}};

  Sequence draws{DrawsFor(given)};
  const TRuneDesk cast(tpl, std::ref(draws));
  const TRuneDesk entered = TRuneDesk::FromRunes(tpl, given, values);
  EXPECT_EQ(entered.used, cast.used);
  for (int i = 0; i < 4; ++i) {
    const TInterpret a = InterpretRune(entered, i, tpl, values);
    const TInterpret b = InterpretRune(cast, i, tpl, values);
    EXPECT_EQ(a.general, b.general) << i;
    EXPECT_EQ(a.specific, b.specific) << i;
    EXPECT_FALSE(a.general.empty());
  }
  EXPECT_EQ(InterpretRune(entered, 1, tpl, values).specific, "down, beside R3 \xE8 R0");

  TempDir dir;
  SaveReport(entered, dir.File("entered.rtf"), tpl, values);
  SaveReport(cast, dir.File("cast.rtf"), tpl, values);
  EXPECT_EQ(ReadBytes(dir.File("entered.rtf")), ReadBytes(dir.File("cast.rtf")));
}
