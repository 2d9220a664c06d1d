// Evidence against chance that holds however often it is looked at. For a count of successes in
// trials of known chances, the likelihood ratio of a shifted chance (its odds times e^theta)
// against the known one, averaged over a fixed spread of shifts. Under chance this is a
// nonnegative martingale in the trials, whatever decides the next trial's chance, so the chance
// that it ever reaches 1/alpha, at any of however many looks, is at most alpha (Ville).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "statistics/CountTails.h"

class CountEvidence {
public:
  enum class Sides { Both, Upper };  // against a chance shifted either way, or upwards only

  CountEvidence(const std::vector<TrialClass>& classes, Sides sides);

  // ln E for `count` successes; 0 before any uncertain trial.
  double LogEvidence(std::int64_t count) const;

  // The counts from `low` to `high` whose evidence stays below e^logThreshold. Since the evidence
  // is convex in the count, every possible count outside (from MinCount() to MaxCount()) reaches it.
  struct Range {
    std::int64_t low = 0, high = 0;
  };
  Range Unmarked(double logThreshold) const;

  // The ratio of the mean count to the mean by chance at which the count would pass `high` with
  // chance `power` (by the normal approximation): how large a deviation the trials could show.
  // 0 when even a success in every trial would not pass it.
  double DetectableRatio(std::int64_t high, double power) const;

  std::int64_t MinCount() const { return min_; }  // the trials certain to succeed
  std::int64_t MaxCount() const { return max_; }
  double Mean() const { return mean_; }

private:
  std::vector<TrialClass> classes_;
  std::vector<double> theta_, logWeightMinusK_;  // per shift: theta and ln w - K(theta)
  std::int64_t min_ = 0, max_ = 0;
  double mean_ = 0;
};
