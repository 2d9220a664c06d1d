// The schedule against SM-2's published rules (P. A. Woźniak, "Algorithm SM-2",
// super-memory.com/english/ol/sm2.htm): E-Factor 2.5 at the start; after each answer
// EF' = EF + (0.1 − (5 − q)(0.08 + (5 − q)·0.02)), at least 1.3, which from 2.5 gives
// 2.6, 2.5, 2.36, 2.18, 1.96, 1.7 for q = 5…0; spans I(1) = 1, I(2) = 6, I(n) = I(n−1)·EF;
// below 3 the repetitions start again.
#include <gtest/gtest.h>

#include <vector>

#include "learning/Scheduler.h"

namespace {

constexpr int64_t Start = 1767225600000;  // 2026-01-01 00:00 UTC

// One answer and the card expected after it. Easiness is in thousandths, so 2600 stands for an
// E-Factor of 2.6.
struct TStep {
  TGrade grade;
  int32_t repetitions, easiness, intervalDays;
};

TEST(Scheduler, FollowsTheAlgorithmsPublishedSteps) {
  using G = TGrade;
  // Spans are rounded to whole days, a half upwards: 15·2.5 = 37.5 gives 38. With Easy the factor
  // held before the answer counts: 6·2.7 = 16.2 gives 16, then 16·2.8 = 44.8 gives 45. After a
  // miss the lowered factor stays: 6·1.96 = 11.76 gives 12. A second Blackout would take 1.7 to
  // 0.9, so the floor of 1.3 applies.
  const struct {
    const char* name;
    std::vector<TStep> steps;
  } cases[] = {
      {"the E-Factor after one answer, q = 5…0",
       {{G::Easy, 1, 2600, 1}}},
      {"q = 4", {{G::Good, 1, 2500, 1}}},
      {"q = 3", {{G::Hard, 1, 2360, 1}}},
      {"q = 1", {{G::Wrong, 0, 1960, 1}}},
      {"q = 0", {{G::Blackout, 0, 1700, 1}}},
      {"good every time: 1, 6, 6·2.5, 15·2.5 rounded",
       {{G::Good, 1, 2500, 1}, {G::Good, 2, 2500, 6}, {G::Good, 3, 2500, 15}, {G::Good, 4, 2500, 38}}},
      {"easy every time: the span takes the E-Factor held before the answer",
       {{G::Easy, 1, 2600, 1}, {G::Easy, 2, 2700, 6}, {G::Easy, 3, 2800, 16}, {G::Easy, 4, 2900, 45}}},
      {"hard every time",
       {{G::Hard, 1, 2360, 1}, {G::Hard, 2, 2220, 6}, {G::Hard, 3, 2080, 13}}},
      {"a miss starts the repetitions again, the E-Factor kept as changed",
       {{G::Good, 1, 2500, 1}, {G::Good, 2, 2500, 6}, {G::Wrong, 0, 1960, 1}, {G::Good, 1, 1960, 1},
        {G::Good, 2, 1960, 6}, {G::Good, 3, 1960, 12}}},
      {"the E-Factor stops at 1.3",
       {{G::Blackout, 0, 1700, 1}, {G::Blackout, 0, 1300, 1}, {G::Good, 1, 1300, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A card as constructed must start at 2500, otherwise the first step of every case is off.
    TCardSchedule card;
    int64_t now = Start;
    int32_t lapses = 0;
    for (const TStep& step : c.steps) {
      card = Review(card, step.grade, now);
      // Each answer that Passed() rejects counts as a lapse, even the first one on a new card.
      lapses += Passed(step.grade) ? 0 : 1;
      EXPECT_EQ(card.repetitions, step.repetitions);
      EXPECT_EQ(card.easiness, step.easiness);
      EXPECT_EQ(card.intervalDays, step.intervalDays);
      EXPECT_EQ(card.dueUtcMs, now + step.intervalDays * DayMs);
      EXPECT_EQ(card.lastUtcMs, now);
      EXPECT_EQ(card.lapses, lapses);
      // The next answer comes exactly when the card is due, so no early or late review enters the
      // numbers.
      now = card.dueUtcMs;
    }
  }
}

TEST(Scheduler, NewDueLearnedAndRepeats) {
  TCardSchedule card;
  EXPECT_TRUE(card.New());
  // A card never answered is new, not due: the two states are kept apart.
  EXPECT_FALSE(card.Due(Start));
  card = Review(card, TGrade::Good, Start);
  EXPECT_FALSE(card.New());
  // The due moment itself counts as due, one millisecond before it does not.
  EXPECT_FALSE(card.Due(Start + DayMs - 1));
  EXPECT_TRUE(card.Due(Start + DayMs));
  // Together with the first answer this makes four Good ones: spans of 1, 6, 15 and 38 days.
  for (int i = 0; i < 3; ++i) card = Review(card, TGrade::Good, card.dueUtcMs);
  EXPECT_TRUE(card.Learned());  // 38 days
  // Repeated within the session: below 4, as the algorithm asks.
  EXPECT_TRUE(RepeatInSession(TGrade::Hard));
  EXPECT_TRUE(RepeatInSession(TGrade::Blackout));
  EXPECT_FALSE(RepeatInSession(TGrade::Good));
}

}  // namespace
