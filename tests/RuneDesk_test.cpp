#include "spread/RuneDesk.h"

#include <gtest/gtest.h>

#include <set>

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

TEST(RuneDesk, EachSpreadTakesAtLeastTwoDrawsPerPosition) {
  int draws = 0;
  unsigned state = 7;
  const TRuneDesk desk(TemplateOf(10), [&] {
    ++draws;
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 8) & 0x7FFF);
  });
  EXPECT_GE(draws, 20);
  std::set<int> seen;
  for (const TRune& r : desk.runes) seen.insert(r.rune);
  EXPECT_EQ(seen.size(), 10u);
}
