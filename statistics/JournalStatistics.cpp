#include "statistics/JournalStatistics.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <limits>
#include <numeric>

#include "spread/RuneDesk.h"
#include "statistics/CountTails.h"

namespace {

constexpr int kPairs = kStatRunes * (kStatRunes - 1) / 2;

// A reading's runes as the statistics count them: numbers outside 0..24 and a repeated number
// (which no cast gives, but a damaged record might) are left out.
std::vector<StatRune> ValidRunes(const StatReading& reading) {
  std::array<bool, kStatRunes> seen{};
  std::vector<StatRune> runes;
  for (const StatRune& r : reading.runes) {
    if (r.rune < 0 || r.rune >= kStatRunes || seen[static_cast<std::size_t>(r.rune)]) continue;
    seen[static_cast<std::size_t>(r.rune)] = true;
    runes.push_back(r);
  }
  return runes;
}

int PairIndex(int a, int b) {
  if (a > b) std::swap(a, b);
  // Row a of the upper triangle starts after the pairs of the rows above it.
  return a * (2 * kStatRunes - a - 1) / 2 + (b - a - 1);
}

double LogTwoSided(double logAtLeast, double logAtMost) {
  return std::min(0.0, std::numbers::ln2 + std::min(logAtLeast, logAtMost));
}

// Counts gathered in one pass over the readings.
struct Tally {
  std::array<std::int64_t, kStatRunes + 1> castOfSize{};  // program's readings by number of runes
  std::array<std::int64_t, kPairs> together{}, togetherCast{};
  std::int64_t visibleCast = 0, reversedCast = 0;
};

void CountReading(const StatReading& reading, JournalStatistics& s, Tally& t) {
  const std::vector<StatRune> runes = ValidRunes(reading);
  ++s.readings;
  s.runes += static_cast<std::int64_t>(runes.size());
  if (reading.castByProgram) {
    ++s.castReadings;
    ++t.castOfSize[runes.size()];
  } else {
    ++s.byHandReadings;
  }
  for (std::size_t i = 0; i < runes.size(); ++i) {
    RuneFigures& f = s.perRune[static_cast<std::size_t>(runes[i].rune)];
    ++f.count;
    ++(runes[i].upright ? f.upright : f.reversed);
    if (!reading.castByProgram) ++f.byHand;
    if (reading.castByProgram) {
      ++f.cast;
      f.castReversed += runes[i].upright ? 0 : 1;
      if (!f.looksAlikeBothWays) {
        ++t.visibleCast;
        t.reversedCast += runes[i].upright ? 0 : 1;
      }
    }
    for (std::size_t j = i + 1; j < runes.size(); ++j) {
      const auto pair = static_cast<std::size_t>(PairIndex(runes[i].rune, runes[j].rune));
      ++t.together[pair];
      if (reading.castByProgram) ++t.togetherCast[pair];
    }
  }
}

void TestRunes(JournalStatistics& s, const Tally& t) {
  // In a reading of k runes drawn without repetition from 25, a given rune lies with chance k/25.
  std::vector<TrialClass> classes;
  double expected = 0;
  for (int k = 1; k <= kStatRunes; ++k) {
    const std::int64_t n = t.castOfSize[static_cast<std::size_t>(k)];
    classes.push_back({n, k / static_cast<double>(kStatRunes)});
    expected += static_cast<double>(n) * k / kStatRunes;
  }
  const CountTails tails(classes);
  s.exact = tails.Exact();
  s.bandLow = tails.LowQuantile(0.025);
  s.bandHigh = tails.HighQuantile(0.025);
  std::vector<double> logTwoSided;
  for (RuneFigures& f : s.perRune) {
    f.expected = expected;
    f.ratio = expected > 0 ? static_cast<double>(f.cast) / expected : 0;
    if (!s.tested) continue;
    f.logAtLeast = tails.LogAtLeast(f.cast);
    f.logAtMost = tails.LogAtMost(f.cast);
    logTwoSided.push_back(LogTwoSided(f.logAtLeast, f.logAtMost));
  }
  if (!s.tested) return;
  const std::vector<double> corrected = HolmAdjustedLog(logTwoSided);
  for (std::size_t r = 0; r < s.perRune.size(); ++r) {
    RuneFigures& f = s.perRune[r];
    f.logCorrected = corrected[r];
    if (f.logCorrected <= std::log(kSignificance)) {
      f.deviation = f.logAtLeast < f.logAtMost ? Deviation::TooOften : Deviation::TooRarely;
      s.outstanding.push_back(f.rune);
    }
  }
  std::stable_sort(s.outstanding.begin(), s.outstanding.end(), [&](int a, int b) {
    return s.perRune[static_cast<std::size_t>(a)].logCorrected < s.perRune[static_cast<std::size_t>(b)].logCorrected;
  });
}

void TestReversed(JournalStatistics& s, const Tally& t) {
  ReversedFigures& r = s.reversedShare;
  r.runes = t.visibleCast;
  r.reversed = t.reversedCast;
  r.share = r.runes > 0 ? static_cast<double>(r.reversed) / static_cast<double>(r.runes) : 0;
  if (!s.tested || r.runes == 0) return;
  r.logP = LogTwoSided(BinomialLogAtLeast(r.runes, 0.5, r.reversed), BinomialLogAtMost(r.runes, 0.5, r.reversed));
  if (r.logP <= std::log(kSecondSignificance)) r.deviation = 2 * r.reversed > r.runes ? Deviation::TooOften : Deviation::TooRarely;
}

void TestPairs(JournalStatistics& s, const Tally& t) {
  // Two given runes both lie in a reading of k runes with chance C(23, k-2) / C(25, k), which is
  // k (k - 1) / (25 * 24).
  std::vector<TrialClass> classes;
  for (int k = 2; k <= kStatRunes; ++k) {
    const std::int64_t n = t.castOfSize[static_cast<std::size_t>(k)];
    const double p = k * (k - 1) / static_cast<double>(kStatRunes * (kStatRunes - 1));
    classes.push_back({n, p});
    s.pairExpected += static_cast<double>(n) * p;
  }
  const CountTails tails(classes);
  std::vector<PairFigures> pairs;
  std::vector<double> logTails;
  for (int a = 0; a < kStatRunes; ++a) {
    for (int b = a + 1; b < kStatRunes; ++b) {
      const auto i = static_cast<std::size_t>(PairIndex(a, b));
      PairFigures p{a, b, t.together[i], t.togetherCast[i]};
      if (s.tested) p.logAtLeast = tails.LogAtLeast(p.cast);
      pairs.push_back(p);
      logTails.push_back(p.logAtLeast);
    }
  }
  if (s.tested) {
    const std::vector<double> corrected = HolmAdjustedLog(logTails);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      pairs[i].logCorrected = corrected[i];
      pairs[i].standsOut = corrected[i] <= std::log(kSecondSignificance);
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(), [](const PairFigures& a, const PairFigures& b) {
    if (a.logAtLeast != b.logAtLeast) return a.logAtLeast < b.logAtLeast;
    return a.together > b.together;
  });
  for (const PairFigures& p : pairs) {
    if (s.topPairs.size() == 10) break;
    if (p.together > 0) s.topPairs.push_back(p);
  }
}

}  // namespace

std::vector<double> HolmAdjustedLog(const std::vector<double>& logP) {
  std::vector<std::size_t> order(logP.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return logP[a] < logP[b]; });
  std::vector<double> adjusted(logP.size(), 0.0);
  double running = -std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < order.size(); ++i) {
    const double scaled = std::log(static_cast<double>(order.size() - i)) + logP[order[i]];
    running = std::max(running, std::min(0.0, scaled));
    adjusted[order[i]] = running;
  }
  return adjusted;
}

JournalStatistics ComputeStatistics(const std::vector<StatReading>& readings) {
  JournalStatistics s;
  for (int r = 0; r < kStatRunes; ++r) {
    s.perRune[static_cast<std::size_t>(r)].rune = r;
    s.perRune[static_cast<std::size_t>(r)].looksAlikeBothWays = RuneLooksAlikeBothWays(r);
  }
  Tally t;
  for (const StatReading& reading : readings) CountReading(reading, s, t);
  s.tested = s.castReadings >= 2;
  TestRunes(s, t);
  TestReversed(s, t);
  TestPairs(s, t);
  return s;
}
