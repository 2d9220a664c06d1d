/*
 * Checks which cards a learning session takes and in what order it asks them. PlanSession picks
 * cards from the saved schedules, and TLearningSession then works as a queue: Current() is the
 * card asked, Answered() moves on and may put the card back, and Regraded() corrects the answer
 * just given. Times are fixed numbers, so nothing depends on the clock.
 */
#include <gtest/gtest.h>

#include "learning/Session.h"

namespace {

constexpr int64_t Now = 1767225600000;

// A card answered once, with a one-day span that ends at `due`, so its fields agree with each
// other.
TCardSchedule DueAt(int64_t due) {
  TCardSchedule s;
  s.repetitions = 1;
  s.intervalDays = 1;
  s.lastUtcMs = due - DayMs;
  s.dueUtcMs = due;
  return s;
}

TEST(Session, PlansDueCardsFirstThenAFewNew) {
  const std::vector<TCardKey> cards = {{0, TCardKind::Name}, {1, TCardKind::Name}, {2, TCardKind::Name},
                                       {3, TCardKind::Name}, {4, TCardKind::Name}, {4, TCardKind::Meaning}};
  const TCardStates states = {{{3, TCardKind::Name}, DueAt(Now - 5)},
                              {{1, TCardKind::Name}, DueAt(Now - 9)},
                              {{4, TCardKind::Name}, DueAt(Now + 1)}};
  // Rune 1 is overdue by 9 ms and rune 3 by 5, so rune 1 comes first. The name of rune 4 has a
  // schedule but is due a millisecond later, so it is neither due nor new. The new cards follow in
  // the order given, and the limit of 2 leaves out the meaning of rune 4.
  EXPECT_EQ(PlanSession(cards, states, Now, 2),
            (std::vector<TCardKey>{{1, TCardKind::Name}, {3, TCardKind::Name}, {0, TCardKind::Name},
                                   {2, TCardKind::Name}}));
  // The limit holds for new cards alone: with 0 the two due ones remain.
  EXPECT_EQ(PlanSession(cards, states, Now, 0).size(), 2u);
  // One rune alone: all its cards, due or not.
  EXPECT_EQ(PlanSession(cards, states, Now, 0, 4),
            (std::vector<TCardKey>{{4, TCardKind::Meaning}, {4, TCardKind::Name}}));
}

TEST(Session, MissedCardsComeBackUntilKnown) {
  std::vector<TCardKey> cards;
  for (int32_t r = 0; r < 5; ++r) cards.push_back({r, TCardKind::Name});
  TLearningSession session(cards);
  std::vector<int32_t> seen;
  const auto answer = [&](TGrade grade) {
    // Read before Answered(), which moves the session to the next card.
    seen.push_back(session.Current().rune);
    session.Answered(grade);
  };
  // The queue goes from 0 1 2 3 4 to 1 2 3 0 4.
  answer(TGrade::Wrong);  // 0 comes back after three others
  answer(TGrade::Good);
  answer(TGrade::Good);
  answer(TGrade::Good);
  EXPECT_TRUE(session.Repeat());
  answer(TGrade::Hard);  // still below 4: again, after the one card left
  answer(TGrade::Good);
  answer(TGrade::Good);
  EXPECT_TRUE(session.Done());
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3, 0, 4, 0}));
  EXPECT_EQ(session.Answers(), 7);
  // Hard brings the card back but counts as right, so of the seven answers only the Wrong one is
  // missing here.
  EXPECT_EQ(session.Right(), 6);
  EXPECT_EQ(session.MissedRunes(), (std::set<int32_t>{0}));
}

TEST(Session, AGradeChangedAfterwardsMovesTheCard) {
  TLearningSession session({{0, TCardKind::Name}, {1, TCardKind::Name}});
  session.Answered(TGrade::Good);
  EXPECT_EQ(session.Left(), 1u);
  session.Regraded(TGrade::Hard);  // «Трудно»: once more in this session
  EXPECT_EQ(session.Left(), 2u);
  session.Regraded(TGrade::Easy);  // changed again: gone
  EXPECT_EQ(session.Left(), 1u);
  // Moving rune 0 in and out of the queue must not disturb the card being asked.
  EXPECT_EQ(session.Current().rune, 1);
}

}  // namespace
