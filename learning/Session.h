// A learning session: which cards come up and in what order (the due ones, then a few new ones),
// the missed ones again after a few others, and what the session came to. Standard C++ only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "learning/Cards.h"
#include "learning/Scheduler.h"

using TCardStates = std::map<TCardKey, TCardSchedule>;

inline constexpr int32_t DefaultNewPerDay = 5;
// A card to be seen again in the session comes back after this many others (sooner when fewer are left).
inline constexpr std::size_t RepeatAfter = 3;

// The cards of a session: those due at `nowUtcMs`, the longest overdue first, then new ones in
// the order of `cards`, at most `newLeft`. With `onlyRune` (0..LastRune), that rune's cards alone, due or not.
std::vector<TCardKey> PlanSession(const std::vector<TCardKey>& cards, const TCardStates& states, int64_t nowUtcMs,
                                  int32_t newLeft, int32_t onlyRune = -1);

class TLearningSession {
public:
  explicit TLearningSession(std::vector<TCardKey> cards);

  bool Done() const { return queue_.empty(); }
  const TCardKey& Current() const { return queue_.front(); }
  // Whether the current card is being repeated after a miss or a hard answer in this session.
  bool Repeat() const { return repeats_.count(queue_.front()) > 0; }
  // The current card was answered: it goes, or comes back later when the grade asks for it.
  void Answered(TGrade grade);
  // A grade changed after the answer («Легко», «Трудно»): the card's place in the queue follows.
  void Regraded(TGrade grade);

  int32_t Right() const { return right_; }
  int32_t Answers() const { return answers_; }
  const std::set<int32_t>& MissedRunes() const { return missed_; }
  std::size_t Left() const { return queue_.size(); }

private:
  std::deque<TCardKey> queue_;
  std::set<TCardKey> repeats_;
  std::set<int32_t> missed_;
  int32_t right_ = 0, answers_ = 0;
  bool lastRequeued_ = false;
  bool lastFirst_ = false;
  TCardKey last_{};
};
