/*
 * Plans a session's cards and runs its queue. Answered takes the front card off and counts it,
 * then leaves requeueing to Regraded, which can be called again for the same answer.
 */
#include "learning/Session.h"

#include <algorithm>

std::vector<TCardKey> PlanSession(const std::vector<TCardKey>& cards, const TCardStates& states, int64_t nowUtcMs,
                                  int32_t newLeft, int32_t onlyRune) {
  std::vector<std::pair<int64_t, TCardKey>> due;
  std::vector<TCardKey> fresh;
  for (const TCardKey& key : cards) {
    if (onlyRune >= 0 && key.rune != onlyRune) continue;
    const auto at = states.find(key);
    const bool isNew = at == states.end() || at->second.New();
    // With `onlyRune` nothing reaches `fresh`, so `newLeft` has no effect, and new cards sort
    // first with 0.
    if (onlyRune >= 0 || (!isNew && at->second.Due(nowUtcMs))) due.emplace_back(isNew ? 0 : at->second.dueUtcMs, key);
    else if (isNew) fresh.push_back(key);
  }
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TCardKey> plan;
  for (const auto& d : due) plan.push_back(d.second);
  for (std::size_t i = 0; i < fresh.size() && static_cast<int32_t>(i) < newLeft; ++i) plan.push_back(fresh[i]);
  return plan;
}

TLearningSession::TLearningSession(std::vector<TCardKey> cards) : queue_(cards.begin(), cards.end()) {}

void TLearningSession::Answered(TGrade grade) {
  if (queue_.empty()) return;
  last_ = queue_.front();
  queue_.pop_front();
  // Must be read before Regraded, which may add the card to `repeats_`.
  lastFirst_ = repeats_.count(last_) == 0;
  ++answers_;
  if (Passed(grade)) ++right_;
  else missed_.insert(last_.rune);
  lastRequeued_ = false;
  Regraded(grade);
}

void TLearningSession::Regraded(TGrade grade) {
  // Takes back the place given for the previous grade, so the card is not queued twice.
  if (lastRequeued_) {
    const auto at = std::find(queue_.begin(), queue_.end(), last_);
    if (at != queue_.end()) queue_.erase(at);
    lastRequeued_ = false;
  }
  if (RepeatInSession(grade)) {
    // With fewer than three cards left it goes to the end.
    queue_.insert(queue_.begin() + static_cast<std::ptrdiff_t>(std::min(RepeatAfter, queue_.size())), last_);
    repeats_.insert(last_);
    lastRequeued_ = true;
  } else if (lastFirst_) {
    // A card repeated earlier keeps its mark.
    repeats_.erase(last_);
  }
}
