// How often a thing happens in a set of independent trials of a few kinds: the number of
// successes when there are n_i trials of probability p_i (a Poisson-binomial count, grouped by
// kind). Gives both tails in natural logarithms, so that tails far below 1e-300 keep their value.
#pragma once

#include <cstdint>
#include <vector>

struct TrialClass {
  std::int64_t trials = 0;
  double p = 0;  // the chance of success of each of these trials, 0..1
};

class CountTails {
public:
  // Counts up to this many uncertain trials (0 < p < 1) are summed exactly; larger ones by the
  // saddlepoint approximation.
  static constexpr std::int64_t kExactLimit = 3000;

  enum class Method { Automatic, Exact, Saddlepoint };

  explicit CountTails(const std::vector<TrialClass>& classes, Method method = Method::Automatic);

  double Mean() const { return mean_; }
  double Variance() const { return variance_; }
  std::int64_t MaxCount() const { return fixed_ + uncertain_; }
  bool Exact() const { return exact_; }

  // ln P(X >= c) and ln P(X <= c); -infinity where the probability is 0, never NaN.
  double LogAtLeast(std::int64_t c) const;
  double LogAtMost(std::int64_t c) const;

  // The smallest c with P(X <= c) >= q and the largest c with P(X >= c) >= q: the counts between
  // them hold the middle 1 - 2q of the distribution.
  std::int64_t LowQuantile(double q) const;
  std::int64_t HighQuantile(double q) const;

private:
  double UncertainLogAtLeast(std::int64_t y) const;
  double UncertainLogAtMost(std::int64_t y) const;
  double UpperBySaddlepoint(std::int64_t y) const;
  double LowerBySaddlepoint(std::int64_t y) const;

  std::vector<TrialClass> uncertain_classes_;  // 0 < p < 1 only
  std::vector<TrialClass> flipped_classes_;    // the same with p -> 1 - p, for the lower tail
  std::int64_t fixed_ = 0;      // trials with p = 1: always a success
  std::int64_t uncertain_ = 0;  // trials with 0 < p < 1
  double mean_ = 0;
  double variance_ = 0;
  bool exact_ = true;
  std::vector<double> log_at_least_;  // exact: index c in 0..uncertain_
  std::vector<double> log_at_most_;
};

// ln P(X >= c) for X binomial(n, p), summed exactly; fast for any n.
double BinomialLogAtLeast(std::int64_t n, double p, std::int64_t c);
double BinomialLogAtMost(std::int64_t n, double p, std::int64_t c);

// ln(1 - p + p e^s), one trial's cumulant generating function, without the loss of digits that
// ln(p + (1 - p) e^-s) suffers for small s.
double BernoulliCgf(double s, double p);

// The saddlepoint approximation of ln P(X >= c) alone (Lugannani and Rice's formula with the
// second continuity correction for a count), for trials with 0 < p < 1 and 0 < c <= total trials.
double SaddlepointLogAtLeast(const std::vector<TrialClass>& classes, std::int64_t c);
