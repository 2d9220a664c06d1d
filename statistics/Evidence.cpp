#include "statistics/Evidence.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The shifts averaged over: |theta| from 0.02 (odds 2% above chance) to about 3 (twenty times),
// each a quarter above the last, with equal weights. The spread costs ln 23 (or ln 46) of evidence
// against knowing the shift in advance, and reaches biases from barely seen to gross.
std::vector<double> Shifts(CountEvidence::Sides sides) {
  std::vector<double> theta;
  for (double t = 0.02; t < 3.2; t *= 1.25) {
    theta.push_back(t);
    if (sides == CountEvidence::Sides::Both) theta.push_back(-t);
  }
  return theta;
}

}  // namespace

CountEvidence::CountEvidence(const std::vector<TrialClass>& classes, Sides sides) : theta_(Shifts(sides)) {
  for (const TrialClass& t : classes) {
    if (t.trials <= 0 || !(t.p > 0)) continue;
    classes_.push_back({t.trials, std::min(t.p, 1.0)});
    max_ += t.trials;
    if (t.p >= 1) min_ += t.trials;
    mean_ += static_cast<double>(t.trials) * std::min(t.p, 1.0);
  }
  const double logWeight = -std::log(static_cast<double>(theta_.size()));
  for (double t : theta_) {
    double k = 0;
    for (const TrialClass& c : classes_) k += static_cast<double>(c.trials) * BernoulliCgf(t, c.p);
    logWeightMinusK_.push_back(logWeight - k);
  }
}

double CountEvidence::LogEvidence(std::int64_t count) const {
  const double c = static_cast<double>(count);
  double top = -std::numeric_limits<double>::infinity();
  for (std::size_t j = 0; j < theta_.size(); ++j) top = std::max(top, theta_[j] * c + logWeightMinusK_[j]);
  double sum = 0;
  for (std::size_t j = 0; j < theta_.size(); ++j) sum += std::exp(theta_[j] * c + logWeightMinusK_[j] - top);
  return top + std::log(sum);
}

CountEvidence::Range CountEvidence::Unmarked(double logThreshold) const {
  // The evidence is least near the mean and grows to either side.
  std::int64_t middle = std::clamp<std::int64_t>(std::llround(mean_), min_, max_);
  for (std::int64_t c : {middle - 1, middle + 1}) {
    if (c >= min_ && c <= max_ && LogEvidence(c) < LogEvidence(middle)) middle = c;
  }
  if (LogEvidence(middle) >= logThreshold) return {middle + 1, middle};
  auto below = [&](std::int64_t c) { return LogEvidence(c) < logThreshold; };
  std::int64_t lo = min_, hi = middle;  // the first count below the threshold
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (below(mid)) hi = mid;
    else lo = mid + 1;
  }
  Range range{lo, middle};
  lo = middle, hi = max_;  // the last count below it
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo + 1) / 2;
    if (below(mid)) lo = mid;
    else hi = mid - 1;
  }
  range.high = lo;
  return range;
}

double CountEvidence::DetectableRatio(std::int64_t high, double power) const {
  if (high >= max_ || mean_ <= 0) return 0;
  // The z of `power`, by bisection on the normal tail.
  double zlo = -10, zhi = 10;
  for (int i = 0; i < 80; ++i) {
    const double z = (zlo + zhi) / 2;
    (0.5 * std::erfc(z / std::sqrt(2.0)) > power ? zlo : zhi) = z;
  }
  const double z = (zlo + zhi) / 2;
  // The odds of every trial shifted by e^t; the count passes `high` with chance `power` where
  // mean - z sd = high + 1/2.
  auto reach = [&](double t) {
    double mean = 0, variance = 0;
    for (const TrialClass& c : classes_) {
      const double q = 1 / (1 + (1 - c.p) / c.p * std::exp(-t));
      mean += static_cast<double>(c.trials) * q;
      variance += static_cast<double>(c.trials) * q * (1 - q);
    }
    return std::pair{mean, mean + z * std::sqrt(variance)};
  };
  const double target = static_cast<double>(high) + 0.5;
  double tlo = 0, thi = 30;
  if (reach(thi).second < target) return 0;
  for (int i = 0; i < 100; ++i) {
    const double t = (tlo + thi) / 2;
    (reach(t).second < target ? tlo : thi) = t;
  }
  return reach(thi).first / mean_;
}
