// The statistics of journal readings: counts, expectations, the tests against chance with
// Holm's correction, the reversed share, pairs, readings entered by hand, and journals made by the
// program's own casting from a fair and from a biased source.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "spread/RuneDesk.h"
#include "statistics/JournalStatistics.h"
#include "statistics/SampleJournal.h"

namespace {

constexpr int kIsa = 10;     // looks alike both ways
constexpr int kFehu = 6;     // can be seen reversed
constexpr int kAnsuz = 1;

StatReading Cast(std::vector<StatRune> runes) { return {true, std::move(runes)}; }
StatReading ByHand(std::vector<StatRune> runes) { return {false, std::move(runes)}; }

// Every figure a view could show is a number: no NaN, no infinity but a log tail's -infinity.
void ExpectSound(const JournalStatistics& s) {
  for (const RuneFigures& f : s.perRune) {
    SCOPED_TRACE("rune " + std::to_string(f.rune));
    EXPECT_TRUE(std::isfinite(f.expected));
    EXPECT_TRUE(std::isfinite(f.ratio));
    for (double log : {f.logAtLeast, f.logAtMost, f.logCorrected}) {
      EXPECT_FALSE(std::isnan(log));
      EXPECT_LE(log, 0.0);
    }
  }
  EXPECT_TRUE(std::isfinite(s.reversedShare.share));
  EXPECT_FALSE(std::isnan(s.reversedShare.logP));
  EXPECT_TRUE(std::isfinite(s.pairExpected));
  for (const PairFigures& p : s.topPairs) EXPECT_FALSE(std::isnan(p.logCorrected));
}

TEST(JournalStatistics, CountsAndExpectationsOfASmallJournal) {
  const std::vector<StatReading> journal = {
      Cast({{kFehu, true}, {kIsa, false}, {kAnsuz, true}}),
      Cast({{kFehu, false}}),
      // A damaged record: a number out of range and a repeated rune count for nothing.
      Cast({{kFehu, true}, {25, true}, {-1, false}, {kFehu, false}, {kAnsuz, false}}),
      ByHand({{kFehu, true}, {kIsa, true}}),
  };
  const JournalStatistics s = ComputeStatistics(journal);
  EXPECT_EQ(s.readings, 4);
  EXPECT_EQ(s.byHandReadings, 1);
  EXPECT_EQ(s.castReadings, 3);
  EXPECT_EQ(s.runes, 8);
  EXPECT_TRUE(s.tested);

  struct Row {
    int rune;
    std::int64_t count, upright, reversed, byHand, cast, castReversed;
  };
  for (const Row& row : {Row{kFehu, 4, 3, 1, 1, 3, 1}, Row{kIsa, 2, 1, 1, 1, 1, 1}, Row{kAnsuz, 2, 1, 1, 0, 2, 1},
                         Row{0, 0, 0, 0, 0, 0, 0}}) {
    SCOPED_TRACE("rune " + std::to_string(row.rune));
    const RuneFigures& f = s.perRune[static_cast<std::size_t>(row.rune)];
    EXPECT_EQ(f.count, row.count);
    EXPECT_EQ(f.upright, row.upright);
    EXPECT_EQ(f.reversed, row.reversed);
    EXPECT_EQ(f.byHand, row.byHand);
    EXPECT_EQ(f.cast, row.cast);
    EXPECT_EQ(f.castReversed, row.castReversed);
    // The program's casts held 3, 1 and 2 runes: 6/25 of a rune each by chance.
    EXPECT_DOUBLE_EQ(f.expected, 6.0 / 25);
  }
  EXPECT_DOUBLE_EQ(s.perRune[kFehu].ratio, 3 / (6.0 / 25));
  // Pairs come from the casts of two runes or more: 3*2/600 + 2*1/600.
  EXPECT_DOUBLE_EQ(s.pairExpected, 8.0 / 600);
  ASSERT_FALSE(s.topPairs.empty());
  EXPECT_EQ(s.topPairs[0].first, kAnsuz);
  EXPECT_EQ(s.topPairs[0].second, kFehu);
  EXPECT_EQ(s.topPairs[0].together, 2);
  EXPECT_EQ(s.topPairs[0].cast, 2);
  ExpectSound(s);
}

TEST(JournalStatistics, HolmCorrectionStepsDown) {
  // By hand: sorted 0.005, 0.01, 0.03, 0.04 are multiplied by 4, 3, 2, 1 (0.02, 0.03, 0.06,
  // 0.04) and kept from falling (0.02, 0.03, 0.06, 0.06); a product above one is one.
  const std::vector<double> p = {0.01, 0.04, 0.03, 0.005};
  std::vector<double> logP;
  for (double v : p) logP.push_back(std::log(v));
  const std::vector<double> adjusted = HolmAdjustedLog(logP);
  const std::vector<double> expected = {0.03, 0.06, 0.06, 0.02};
  for (std::size_t i = 0; i < p.size(); ++i) EXPECT_NEAR(std::exp(adjusted[i]), expected[i], 1e-12);
  EXPECT_EQ(HolmAdjustedLog({std::log(0.6), std::log(0.7)})[0], 0.0);
  // Far below the smallest double the order and the factor survive: ln(2 * 1e-400).
  const std::vector<double> tiny = HolmAdjustedLog({-400 * std::log(10.0), 0.0});
  EXPECT_NEAR(tiny[0], std::log(2.0) - 400 * std::log(10.0), 1e-9);
}

TEST(JournalStatistics, ReversedShareCountsOnlyRunesThatCanBeSeenReversed) {
  // Casts of Fehu, all but `upright` of them reversed, each with Isa (whose sign looks alike both
  // ways) "reversed" too, and a reading by hand all reversed: only the Fehu of the casts count.
  // Two-sided exact binomial, by hand: 9 of 10 gives 2 (C(10,9) + C(10,10)) / 2^10 = 22/1024,
  // above the 1% at which the share is marked; 12 of 12 gives 2 / 2^12.
  struct Case {
    int casts, upright;
    double p;
    Deviation deviation;
  };
  for (const Case& c : {Case{10, 1, 22.0 / 1024, Deviation::None}, Case{12, 0, 2.0 / 4096, Deviation::TooOften},
                        Case{12, 12, 2.0 / 4096, Deviation::TooRarely}}) {
    SCOPED_TRACE(std::to_string(c.casts - c.upright) + " of " + std::to_string(c.casts) + " reversed");
    std::vector<StatReading> journal;
    for (int i = 0; i < c.casts; ++i) journal.push_back(Cast({{kFehu, i < c.upright}, {kIsa, false}}));
    journal.push_back(ByHand({{kAnsuz, false}, {kFehu, false}}));
    const JournalStatistics s = ComputeStatistics(journal);
    EXPECT_EQ(s.reversedShare.runes, c.casts);
    EXPECT_EQ(s.reversedShare.reversed, c.casts - c.upright);
    EXPECT_DOUBLE_EQ(s.reversedShare.share, static_cast<double>(c.casts - c.upright) / c.casts);
    EXPECT_NEAR(std::exp(s.reversedShare.logP), c.p, 1e-12);
    EXPECT_EQ(s.reversedShare.deviation, c.deviation);
  }
  EXPECT_TRUE(RuneLooksAlikeBothWays(kIsa));
  EXPECT_FALSE(RuneLooksAlikeBothWays(kFehu));
}

TEST(JournalStatistics, ThinSelectionsGiveCountsWithoutTests) {
  struct Case {
    std::string name;
    std::vector<StatReading> journal;
    std::int64_t readings;
    bool tested;
  };
  std::vector<StatReading> allRunes;
  for (int i = 0; i < 3; ++i) {
    StatReading r;
    for (int rune = 0; rune < kStatRunes; ++rune) r.runes.push_back({rune, (rune + i) % 2 == 0});
    allRunes.push_back(r);
  }
  const std::vector<Case> cases = {
      {"empty selection", {}, 0, false},
      {"one reading", {Cast({{kFehu, true}, {kIsa, true}})}, 1, false},
      {"only readings by hand", {ByHand({{kFehu, true}}), ByHand({{kFehu, true}})}, 2, false},
      {"readings without runes", {Cast({}), Cast({})}, 2, true},
      // Every rune in every reading: nothing is left to chance, nothing stands out.
      {"three spreads of all 25 runes", allRunes, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const JournalStatistics s = ComputeStatistics(c.journal);
    EXPECT_EQ(s.readings, c.readings);
    EXPECT_EQ(s.tested, c.tested);
    EXPECT_TRUE(s.outstanding.empty());
    EXPECT_EQ(s.reversedShare.deviation, Deviation::None);
    for (const PairFigures& p : s.topPairs) EXPECT_FALSE(p.standsOut);
    ExpectSound(s);
  }
  const JournalStatistics one = ComputeStatistics(cases[1].journal);
  EXPECT_EQ(one.perRune[kFehu].count, 1);
  EXPECT_EQ(one.perRune[kFehu].logCorrected, 0.0);
  const JournalStatistics full = ComputeStatistics(allRunes);
  EXPECT_DOUBLE_EQ(full.perRune[0].expected, 3);
  EXPECT_EQ(full.bandLow, 3);
  EXPECT_EQ(full.bandHigh, 3);
}

TEST(JournalStatistics, ReadingsByHandAreCountedButNotTested) {
  // Sixty readings typed in, all holding Fehu; the program's own casts are fair.
  std::vector<StatReading> journal = SampleJournal({.seed = 5, .readings = 300});
  for (int i = 0; i < 60; ++i) journal.push_back(ByHand({{kFehu, true}, {kAnsuz, true}}));
  const JournalStatistics s = ComputeStatistics(journal);
  const RuneFigures& fehu = s.perRune[kFehu];
  EXPECT_EQ(fehu.count - fehu.byHand, fehu.cast);
  EXPECT_EQ(fehu.byHand, 60);
  EXPECT_EQ(s.byHandReadings, 60);
  EXPECT_EQ(fehu.deviation, Deviation::None);
  for (const PairFigures& p : s.topPairs) EXPECT_FALSE(p.standsOut);
}

TEST(JournalStatistics, APairCastTogetherTooOftenLeadsThePairs) {
  // 200 casts; in 40 of them Ansuz and Fehu lie together, where chance would have them together
  // about six times.
  std::vector<StatReading> journal = SampleJournal({.seed = 3, .readings = 200});
  for (int i = 0; i < 40; ++i) {
    const int third = i % 25 == kAnsuz || i % 25 == kFehu ? 0 : i % 25;
    journal[static_cast<std::size_t>(i)] = Cast({{kAnsuz, true}, {kFehu, true}, {third, true}});
  }
  const JournalStatistics s = ComputeStatistics(journal);
  ASSERT_EQ(s.topPairs.size(), 10u);
  EXPECT_EQ(s.topPairs[0].first, kAnsuz);
  EXPECT_EQ(s.topPairs[0].second, kFehu);
  EXPECT_TRUE(s.topPairs[0].standsOut);
  for (std::size_t i = 1; i < s.topPairs.size(); ++i) EXPECT_LE(s.topPairs[i - 1].logAtLeast, s.topPairs[i].logAtLeast);
}

// The acceptance of the whole: journals cast by the program's own casting (TRuneDesk) from a
// seeded generator, 200 of each kind.
TEST(JournalStatistics, ABiasedSourceIsFoundAndAFairOneFlagsNothing) {
  int fairRuneFlags = 0, fairReversedFlags = 0, fairPairFlags = 0, fairAnyFlag = 0, biasedFound = 0;
  for (unsigned seed = 1; seed <= 200; ++seed) {
    const JournalStatistics fair = ComputeStatistics(SampleJournal({.seed = seed, .readings = 500}));
    const bool rune = !fair.outstanding.empty();
    const bool reversed = fair.reversedShare.deviation != Deviation::None;
    bool pair = false;
    for (const PairFigures& p : fair.topPairs) pair = pair || p.standsOut;
    fairRuneFlags += rune;
    fairReversedFlags += reversed;
    fairPairFlags += pair;
    fairAnyFlag += rune || reversed || pair;

    // One draw in thirty replaced by Isa's number.
    const JournalStatistics biased =
        ComputeStatistics(SampleJournal({.seed = seed, .readings = 500, .favouredRune = kIsa, .favour = 1.0 / 30}));
    biasedFound += !biased.outstanding.empty() && biased.outstanding[0] == kIsa &&
                   biased.perRune[kIsa].deviation == Deviation::TooOften;
  }
  EXPECT_LE(fairAnyFlag, 20);  // nothing marked in at least 90% of the fair journals
  EXPECT_GE(biasedFound, 190);
  // Each test keeps near its level: 5% for the runes, 1% for the reversed share and the pairs.
  EXPECT_LE(fairRuneFlags, 16);
  EXPECT_LE(fairReversedFlags, 6);
  EXPECT_LE(fairPairFlags, 6);
  RecordProperty("biased journals with Isa found", biasedFound);
  RecordProperty("fair journals with anything marked", fairAnyFlag);
  RecordProperty("fair journals with a rune marked", fairRuneFlags);
  RecordProperty("fair journals with the reversed share marked", fairReversedFlags);
  RecordProperty("fair journals with a pair marked", fairPairFlags);
}

TEST(JournalStatistics, LargeJournalsUseTheSaddlepointMethodAndStaySound) {
  const JournalStatistics s = ComputeStatistics(SampleJournal({.seed = 11, .readings = 20000}));
  EXPECT_FALSE(s.exact);
  EXPECT_LT(s.bandLow, static_cast<std::int64_t>(s.perRune[0].expected));
  EXPECT_GT(s.bandHigh, static_cast<std::int64_t>(s.perRune[0].expected));
  ExpectSound(s);
  const JournalStatistics biased =
      ComputeStatistics(SampleJournal({.seed = 11, .readings = 20000, .favouredRune = kFehu, .favour = 0.2}));
  ASSERT_FALSE(biased.outstanding.empty());
  EXPECT_EQ(biased.outstanding[0], kFehu);
  // A count this far out has a tail far below the smallest double, and keeps it.
  EXPECT_LT(biased.perRune[kFehu].logAtLeast, std::log(1e-300));
  EXPECT_TRUE(std::isfinite(biased.perRune[kFehu].logCorrected));
  ExpectSound(biased);
}

}  // namespace
