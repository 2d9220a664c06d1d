// The evidence against chance that holds at every look: its mean under chance is one (what makes
// it a martingale), the range of counts it leaves unmarked, and the deviation it could show.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "statistics/Evidence.h"

namespace {

// The law of the count, P(X = c) for every c, by convolving the classes' binomial laws.
std::vector<double> Law(const std::vector<TrialClass>& classes) {
  std::vector<double> law{1.0};
  for (const TrialClass& t : classes) {
    for (std::int64_t trial = 0; trial < t.trials; ++trial) {
      std::vector<double> next(law.size() + 1, 0.0);
      for (std::size_t c = 0; c < law.size(); ++c) {
        next[c] += law[c] * (1 - t.p);
        next[c + 1] += law[c] * t.p;
      }
      law = next;
    }
  }
  return law;
}

TEST(Evidence, AveragesOneUnderChance) {
  // Summed over the exact law of the count: a mixture of likelihood ratios has mean one, for
  // either kind of mixture, with certain trials among the uncertain ones and without trials.
  const std::vector<std::vector<TrialClass>> cases = {
      {{30, 0.04}},
      {{12, 0.04}, {20, 0.12}, {9, 0.2}, {6, 0.52}},
      {{50, 0.5}},
      {{5, 1.0}, {40, 0.12}},
      {},
  };
  for (const auto& classes : cases) {
    const std::vector<double> law = Law(classes);
    for (CountEvidence::Sides sides : {CountEvidence::Sides::Both, CountEvidence::Sides::Upper}) {
      SCOPED_TRACE(std::to_string(classes.size()) + " classes, " + (sides == CountEvidence::Sides::Both ? "both" : "upper"));
      const CountEvidence evidence(classes, sides);
      double mean = 0;
      for (std::size_t c = 0; c < law.size(); ++c) mean += law[c] * std::exp(evidence.LogEvidence(static_cast<std::int64_t>(c)));
      EXPECT_NEAR(mean, 1, 1e-9);
    }
  }
}

TEST(Evidence, MarksEveryCountOutsideItsRange) {
  const std::vector<TrialClass> classes = {{300, 0.04}, {300, 0.12}, {200, 0.28}, {100, 0.52}};
  const CountEvidence both(classes, CountEvidence::Sides::Both), upper(classes, CountEvidence::Sides::Upper);
  const double threshold = std::log(25 / 0.05);
  for (const CountEvidence* evidence : {&both, &upper}) {
    const CountEvidence::Range range = evidence->Unmarked(threshold);
    ASSERT_LT(range.low, range.high);
    for (std::int64_t c = 0; c <= evidence->MaxCount(); ++c) {
      SCOPED_TRACE("c = " + std::to_string(c));
      ASSERT_EQ(evidence->LogEvidence(c) < threshold, c >= range.low && c <= range.high);
    }
  }
  EXPECT_GT(both.Unmarked(threshold).low, 0);
  EXPECT_EQ(upper.Unmarked(threshold).low, 0);  // a low count is no evidence of a high chance
  // Evidence far beyond a double's range stays a finite logarithm.
  EXPECT_GT(CountEvidence({{100000, 0.04}}, CountEvidence::Sides::Both).LogEvidence(100000), 1e5);
  // Nothing possible can be marked where every trial is certain.
  const CountEvidence certain({{4, 1.0}}, CountEvidence::Sides::Both);
  const CountEvidence::Range all = certain.Unmarked(threshold);
  EXPECT_LE(all.low, certain.MinCount());
  EXPECT_GE(all.high, certain.MaxCount());
}

TEST(Evidence, TheDetectableDeviationShrinksAsTrialsGrow) {
  const double threshold = std::log(25 / 0.05);
  double last = INFINITY;
  for (std::int64_t n : {100, 1000, 10000, 100000}) {
    const CountEvidence evidence({{n, 0.2}}, CountEvidence::Sides::Both);
    const double ratio = evidence.DetectableRatio(evidence.Unmarked(threshold).high, 0.8);
    SCOPED_TRACE(n);
    EXPECT_GT(ratio, 1);
    EXPECT_LT(ratio, last);
    last = ratio;
  }
  // Three trials of chance 0.04 cannot reach the mark even all together.
  const CountEvidence few({{3, 0.04}}, CountEvidence::Sides::Both);
  EXPECT_EQ(few.DetectableRatio(few.Unmarked(threshold).high, 0.8), 0);
}

}  // namespace
