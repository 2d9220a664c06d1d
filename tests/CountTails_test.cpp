// The tails of a count of successes in trials of a few kinds: exact sums against hand
// calculations, known tables and brute-force enumeration; the saddlepoint method against the
// exact sums; tails far below the smallest double.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "statistics/CountTails.h"

namespace {

double RelativeError(double logApprox, double logExact) { return std::abs(std::expm1(logApprox - logExact)); }

// P(X >= c) and P(X <= c) by walking through all 2^n outcomes of the trials.
struct Enumerated {
  std::vector<double> atLeast, atMost;
};

Enumerated Enumerate(const std::vector<double>& p) {
  const std::size_t n = p.size();
  std::vector<double> mass(n + 1, 0.0);
  for (unsigned outcome = 0; outcome < (1u << n); ++outcome) {
    double chance = 1;
    int successes = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const bool success = (outcome >> i) & 1u;
      chance *= success ? p[i] : 1 - p[i];
      successes += success;
    }
    mass[static_cast<std::size_t>(successes)] += chance;
  }
  Enumerated e{std::vector<double>(n + 1), std::vector<double>(n + 1)};
  double sum = 0;
  for (std::size_t c = n + 1; c-- > 0;) e.atLeast[c] = sum += mass[c];
  sum = 0;
  for (std::size_t c = 0; c <= n; ++c) e.atMost[c] = sum += mass[c];
  return e;
}

TEST(CountTails, ExactTailsMatchHandCalculationsAndTables) {
  struct Case {
    std::string source;
    std::vector<TrialClass> classes;
    std::int64_t c;
    double atLeast;  // P(X >= c)
    double atMost;   // P(X <= c); negative when not checked
  };
  const std::vector<Case> cases = {
      // C(10,8) + C(10,9) + C(10,10) = 45 + 10 + 1 = 56 of 2^10 outcomes.
      {"binomial(10, 1/2), by hand", {{10, 0.5}}, 8, 56.0 / 1024, -1},
      {"binomial(10, 1/2), by hand", {{10, 0.5}}, 2, 1 - 11.0 / 1024, 56.0 / 1024},
      // The cumulative binomial table gives P(X <= 9) = 0.9974 for n = 20, p = 0.2; the exact
      // sum of the masses from 10 to 20 is 0.0025948274006740175 (rational arithmetic).
      {"binomial(20, 0.2), table", {{20, 0.2}}, 10, 0.0025948274006740175, -1},
      // Readings of 1, 3 and 13 runes: a given rune lies in each with chance 1/25, 3/25, 13/25.
      // In all three: 0.04 * 0.12 * 0.52; in none: 0.96 * 0.88 * 0.48.
      {"1, 3 and 13 runes, by hand", {{1, 0.04}, {1, 0.12}, {1, 0.52}}, 3, 0.002496, -1},
      {"1, 3 and 13 runes, by hand", {{1, 0.04}, {1, 0.12}, {1, 0.52}}, 0, 1, 0.405504},
      {"1, 3 and 13 runes, by hand", {{1, 0.04}, {1, 0.12}, {1, 0.52}}, 1, 0.594496, -1},
      // A reading of all 25 runes always holds the rune; the other trial decides the rest.
      {"one certain trial", {{1, 1.0}, {1, 0.12}}, 2, 0.12, 1},
      {"one certain trial", {{1, 1.0}, {1, 0.12}}, 1, 1, 0.88},
      {"one certain trial", {{1, 1.0}, {1, 0.12}}, 0, 1, 0},
      {"no trials", {}, 0, 1, 1},
      {"no trials", {}, 1, 0, 1},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.source + ", c = " + std::to_string(t.c));
    const CountTails tails(t.classes);
    EXPECT_NEAR(std::exp(tails.LogAtLeast(t.c)), t.atLeast, 1e-12 * std::max(1.0, t.atLeast));
    if (t.atMost >= 0) {
      EXPECT_NEAR(std::exp(tails.LogAtMost(t.c)), t.atMost, 1e-12);
    }
  }
}

TEST(CountTails, ExactTailsMatchBruteForceEnumeration) {
  std::mt19937 random(19);
  for (int round = 0; round < 40; ++round) {
    // Up to 14 trials of up to four kinds, chances as readings of k runes of 25 give them.
    std::vector<TrialClass> classes;
    std::vector<double> p;
    const int kinds = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < kinds; ++k) {
      const TrialClass t{1 + static_cast<std::int64_t>(random() % 4), (1 + random() % 24) / 25.0};
      classes.push_back(t);
      p.insert(p.end(), static_cast<std::size_t>(t.trials), t.p);
    }
    const Enumerated truth = Enumerate(p);
    const CountTails tails(classes, CountTails::Method::Exact);
    for (std::size_t c = 0; c < truth.atLeast.size(); ++c) {
      SCOPED_TRACE("round " + std::to_string(round) + ", c = " + std::to_string(c));
      const auto count = static_cast<std::int64_t>(c);
      EXPECT_LT(RelativeError(tails.LogAtLeast(count), std::log(truth.atLeast[c])), 1e-11);
      EXPECT_LT(RelativeError(tails.LogAtMost(count), std::log(truth.atMost[c])), 1e-11);
    }
  }
}

// Readings of the program's spreads, mixed: how many of each size, with a rune's chance k/25.
std::vector<TrialClass> MixedJournal(std::int64_t scale) {
  std::vector<TrialClass> classes;
  const std::pair<int, int> mix[] = {{1, 4}, {3, 5}, {5, 3}, {7, 3}, {9, 1}, {13, 2}, {24, 1}};
  for (auto [size, share] : mix) classes.push_back({share * scale, size / 25.0});
  return classes;
}

TEST(CountTails, SaddlepointIsWithinOnePercentOfTheExactTailDownTo1e12) {
  // 2,850 readings (near the exact method's limit); for pairs of runes the chances are k(k-1)/600.
  std::vector<TrialClass> pairs;
  for (const TrialClass& t : MixedJournal(150)) pairs.push_back({t.trials, t.p * 25 * (t.p * 25 - 1) / 600});
  for (const auto& classes : {MixedJournal(150), pairs, std::vector<TrialClass>{{40, 0.04}, {60, 0.52}}}) {
    const CountTails exact(classes, CountTails::Method::Exact);
    const CountTails approximate(classes, CountTails::Method::Saddlepoint);
    ASSERT_TRUE(exact.Exact());
    ASSERT_FALSE(approximate.Exact());
    int compared = 0;
    for (std::int64_t c = 0; c <= exact.MaxCount() + 1; ++c) {
      SCOPED_TRACE("c = " + std::to_string(c) + " of " + std::to_string(exact.MaxCount()));
      if (exact.LogAtLeast(c) >= std::log(1e-12)) {
        EXPECT_LT(RelativeError(approximate.LogAtLeast(c), exact.LogAtLeast(c)), 0.01);
        ++compared;
      }
      if (exact.LogAtMost(c) >= std::log(1e-12)) {
        EXPECT_LT(RelativeError(approximate.LogAtMost(c), exact.LogAtMost(c)), 0.01);
      }
    }
    EXPECT_GT(compared, 10);
  }
}

// The exact tails of thousands of trials against the convolution of their masses summed term by
// term, in long double: every count, the far tails included.
TEST(CountTails, ExactTailsOfManyTrialsMatchTheFullConvolution) {
  for (std::int64_t scale : {1, 20, 150}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    const std::vector<TrialClass> classes = MixedJournal(scale);
    std::vector<long double> masses{0.0L};  // ln of the masses
    for (const TrialClass& t : classes) {
      std::vector<long double> binomial(static_cast<std::size_t>(t.trials) + 1);
      for (std::int64_t j = 0; j <= t.trials; ++j) {
        binomial[static_cast<std::size_t>(j)] =
            std::lgamma(static_cast<long double>(t.trials) + 1) - std::lgamma(static_cast<long double>(j) + 1) -
            std::lgamma(static_cast<long double>(t.trials - j) + 1) + j * std::log(static_cast<long double>(t.p)) +
            (t.trials - j) * std::log1p(-static_cast<long double>(t.p));
      }
      std::vector<long double> next(masses.size() + binomial.size() - 1, 0.0L);
      for (std::size_t m = 0; m < next.size(); ++m) {
        long double top = -std::numeric_limits<long double>::infinity(), sum = 0;
        for (std::size_t j = 0; j < masses.size(); ++j)
          if (m >= j && m - j < binomial.size()) top = std::max(top, masses[j] + binomial[m - j]);
        for (std::size_t j = 0; j < masses.size(); ++j)
          if (m >= j && m - j < binomial.size()) sum += std::exp(masses[j] + binomial[m - j] - top);
        next[m] = top + std::log(sum);
      }
      masses = std::move(next);
    }
    const CountTails tails(classes, CountTails::Method::Exact);
    long double atLeast = -std::numeric_limits<long double>::infinity();
    for (std::size_t c = masses.size(); c-- > 1;) {
      const long double big = std::max(atLeast, masses[c]);
      atLeast = big + std::log(std::exp(atLeast - big) + std::exp(masses[c] - big));
      const auto count = static_cast<std::int64_t>(c);
      // Within 1e-11 of the tail, or of its logarithm where that is far below -1.
      const auto truth = static_cast<double>(atLeast);
      ASSERT_NEAR(tails.LogAtLeast(count), truth, 1e-11 * std::max(1.0, -truth)) << "c = " << c;
    }
  }
}

TEST(CountTails, SaddlepointHoldsFarIntoTheTail) {
  // Far beyond 1e-12 the method stays close: at 1e-100 and below it is still within 0.1%.
  const std::vector<TrialClass> classes = MixedJournal(100);
  const CountTails exact(classes, CountTails::Method::Exact);
  for (double depth : {1e-30, 1e-100, 1e-250}) {
    std::int64_t c = static_cast<std::int64_t>(exact.Mean());
    while (exact.LogAtLeast(c) > std::log(depth)) ++c;
    SCOPED_TRACE("c = " + std::to_string(c));
    EXPECT_LT(RelativeError(SaddlepointLogAtLeast(classes, c), exact.LogAtLeast(c)), 1e-3);
  }
}

TEST(CountTails, TailsNear1e300DoNotVanish) {
  // 215 readings of one rune each, the rune in every one: 0.04^215, log10 = 215 log10 0.04.
  const CountTails oneRune({{215, 0.04}});
  EXPECT_NEAR(oneRune.LogAtLeast(215) / std::log(10.0), -300.5571018644880, 1e-9);
  // A large journal (saddlepoint) with a count far out on either side: finite logarithms far
  // below what a double holds, no NaN, and the right order.
  const CountTails large(MixedJournal(5000));
  ASSERT_FALSE(large.Exact());
  const double high = large.LogAtLeast(static_cast<std::int64_t>(large.Mean() * 1.5));
  const double low = large.LogAtMost(static_cast<std::int64_t>(large.Mean() * 0.6));
  for (double tail : {high, low}) {
    EXPECT_TRUE(std::isfinite(tail));
    EXPECT_LT(tail, std::log(1e-300));
  }
  EXPECT_LT(large.LogAtLeast(static_cast<std::int64_t>(large.Mean() * 1.6)), high);
}

TEST(CountTails, LargeJournalsGiveSoundValuesAtEveryEdge) {
  for (const auto& classes : {MixedJournal(5000), std::vector<TrialClass>{{100000, 0.52}}}) {
    const CountTails tails(classes);
    const std::int64_t max = tails.MaxCount();
    const auto mean = static_cast<std::int64_t>(std::llround(tails.Mean()));
    for (std::int64_t c : {std::int64_t{-1}, std::int64_t{0}, std::int64_t{1}, mean - 1, mean, mean + 1, max - 1, max,
                           max + 1}) {
      SCOPED_TRACE("c = " + std::to_string(c));
      const double atLeast = tails.LogAtLeast(c), atMost = tails.LogAtMost(c);
      EXPECT_FALSE(std::isnan(atLeast));
      EXPECT_FALSE(std::isnan(atMost));
      EXPECT_LE(atLeast, 0.0);
      EXPECT_LE(atMost, 0.0);
      // Either tail holds the count itself, so the two add up to at least one.
      if (c >= 0 && c <= max) {
        EXPECT_GE(std::exp(atLeast) + std::exp(atMost), 1 - 1e-9);
      }
    }
    EXPECT_EQ(tails.LogAtLeast(0), 0.0);
    EXPECT_EQ(tails.LogAtLeast(max + 1), -INFINITY);
    EXPECT_EQ(tails.LogAtMost(-1), -INFINITY);
    // The tails near the mean are near one half.
    EXPECT_NEAR(std::exp(tails.LogAtLeast(mean)), 0.5, 0.05);
  }
}

// P(X >= c) + P(X <= c - 1) = 1 and both tails monotone, at every count within four standard
// deviations of the mean and at a few far out, for every method: the exact sums, the
// saddlepoint method forced on a journal the exact sums check, large journals of runes and of
// pairs, one kind of trial (the binomial sum), and a count at its expectation where the
// saddlepoint tail once came out as the smallest double.
TEST(CountTails, TailsAddUpToOneAndFallMonotonicallyOnEveryMethod) {
  std::vector<TrialClass> pairs;  // 100,002 readings of the program's spreads, for a pair of runes
  for (int size : {1, 3, 3, 5, 7, 9, 13}) pairs.push_back({14286, size * (size - 1) / 600.0});
  struct Case {
    std::string name;
    std::vector<TrialClass> classes;
    CountTails::Method method;
  };
  const std::vector<Case> cases = {
      {"exact, 2,850 readings", MixedJournal(150), CountTails::Method::Exact},
      {"saddlepoint, the same readings", MixedJournal(150), CountTails::Method::Saddlepoint},
      {"saddlepoint, 50,036 spreads of 13 and 50,023 of 3", {{50036, 0.52}, {50023, 0.12}}, CountTails::Method::Automatic},
      {"saddlepoint, 95,000 readings", MixedJournal(5000), CountTails::Method::Automatic},
      {"saddlepoint, a pair in 100,000 readings", pairs, CountTails::Method::Automatic},
      {"binomial, 100,000 trials", {{100000, 0.52}}, CountTails::Method::Automatic},
      {"binomial, 40 trials", {{40, 0.3}}, CountTails::Method::Saddlepoint},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    const CountTails tails(t.classes, t.method);
    const double sd = std::sqrt(tails.Variance());
    const auto mean = static_cast<std::int64_t>(tails.Mean());
    std::vector<std::int64_t> counts;
    for (std::int64_t c = mean - static_cast<std::int64_t>(4 * sd); c <= mean + static_cast<std::int64_t>(4 * sd) + 1; ++c) {
      counts.push_back(c);
    }
    for (double far : {-30.0, -10.0, 10.0, 30.0}) counts.push_back(mean + static_cast<std::int64_t>(far * sd));
    for (std::int64_t c : counts) {
      if (c < 1 || c > tails.MaxCount()) continue;
      SCOPED_TRACE("c = " + std::to_string(c));
      const double atLeast = tails.LogAtLeast(c), atMostBelow = tails.LogAtMost(c - 1);
      ASSERT_NEAR(std::exp(atLeast) + std::exp(atMostBelow), 1, 1e-8);
      ASSERT_LE(tails.LogAtLeast(c + 1), atLeast);
      ASSERT_LE(atMostBelow, tails.LogAtMost(c));
    }
  }
  // The count at its expectation of the journal of spreads of 13 and 3 (by exponential tilting,
  // P(X >= 32022) = 0.49984).
  EXPECT_NEAR(std::exp(CountTails({{50036, 0.52}, {50023, 0.12}}).LogAtLeast(32022)), 0.49984, 1e-4);
}

TEST(CountTails, QuantilesBoundTheMiddleOfTheDistribution) {
  // binomial(10, 1/2): P(X <= 1) = 11/1024 < 0.025 <= P(X <= 2) = 56/1024, and symmetrically.
  const CountTails coin({{10, 0.5}});
  EXPECT_EQ(coin.LowQuantile(0.025), 2);
  EXPECT_EQ(coin.HighQuantile(0.025), 8);
  // No uncertainty at all: the band is the one possible count.
  const CountTails certain({{7, 1.0}});
  EXPECT_EQ(certain.LowQuantile(0.025), 7);
  EXPECT_EQ(certain.HighQuantile(0.025), 7);
}

TEST(CountTails, BinomialTailsAreExactForLargeCounts) {
  // binomial(2n, 1/2) is symmetric: P(X >= n + 1) = P(X <= n - 1), and both tails meet at n.
  const std::int64_t n = 350000;
  EXPECT_NEAR(BinomialLogAtLeast(2 * n, 0.5, n + 1), BinomialLogAtMost(2 * n, 0.5, n - 1), 1e-9);
  EXPECT_NEAR(std::exp(BinomialLogAtLeast(2 * n, 0.5, n)) + std::exp(BinomialLogAtMost(2 * n, 0.5, n - 1)), 1, 1e-9);
  // Far out the exact sum agrees with the saddlepoint method for one kind of trial.
  const std::int64_t c = n + 3000;
  EXPECT_LT(RelativeError(SaddlepointLogAtLeast({{2 * n, 0.5}}, c), BinomialLogAtLeast(2 * n, 0.5, c)), 0.01);
}

}  // namespace
