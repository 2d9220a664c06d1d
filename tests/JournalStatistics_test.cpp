// The statistics of journal readings: counts, expectations, the marks against chance and how
// often a fair journal shows one however often it is looked at, the reversed share, pairs given
// their runes' own counts, readings entered by hand tested apart, selections shown as counts
// only, and journals made by the program's own casting from a fair and from a biased source.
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

bool AnyPairStandsOut(const Audit& a) {
  for (const PairFigures& p : a.topPairs) {
    if (p.standsOut) return true;
  }
  return false;
}

bool AnythingMarked(const Audit& a) {
  return !a.outstanding.empty() || a.reversedShare.deviation != Deviation::None || AnyPairStandsOut(a);
}

// Every figure a view could show is a number: no NaN, no infinity.
void ExpectSound(const JournalStatistics& s) {
  for (const Audit* a : {&s.program, &s.own}) {
    EXPECT_TRUE(std::isfinite(a->expected));
    EXPECT_TRUE(std::isfinite(a->detectableRatio));
    for (const RuneTest& f : a->runes) {
      EXPECT_TRUE(std::isfinite(f.ratio));
      EXPECT_TRUE(std::isfinite(f.logEvidence));
      EXPECT_TRUE(std::isfinite(f.logCorrected));
      EXPECT_LE(f.logCorrected, 0.0);
    }
    EXPECT_TRUE(std::isfinite(a->reversedShare.share));
    EXPECT_TRUE(std::isfinite(a->reversedShare.logCorrected));
    for (const PairFigures& p : a->topPairs) {
      EXPECT_TRUE(std::isfinite(p.logCorrected));
      EXPECT_TRUE(std::isfinite(p.expected));
    }
  }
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
  EXPECT_TRUE(s.program.tested);
  EXPECT_EQ(s.program.readings, 3);
  EXPECT_EQ(s.own.readings, 1);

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
    EXPECT_EQ(s.program.runes[static_cast<std::size_t>(row.rune)].count, row.cast);
    EXPECT_EQ(s.own.runes[static_cast<std::size_t>(row.rune)].count, row.byHand);
  }
  // The program's casts held 3, 1 and 2 runes: 6/25 of a rune each by chance; the reading by
  // hand 2 runes: 2/25.
  EXPECT_DOUBLE_EQ(s.program.expected, 6.0 / 25);
  EXPECT_DOUBLE_EQ(s.own.expected, 2.0 / 25);
  EXPECT_DOUBLE_EQ(s.program.runes[kFehu].ratio, 3 / (6.0 / 25));
  // Ansuz and Fehu lie together in two casts and the reading by hand. Given Ansuz (in a cast of 3
  // and one of 2), Fehu would lie with it 2/24 + 1/24 times by chance; given Fehu (in casts of
  // 3, 1 and 2) Ansuz as often: 2/24 + 0 + 1/24.
  ASSERT_FALSE(s.program.topPairs.empty());
  const PairFigures& pair = s.program.topPairs[0];
  EXPECT_EQ(pair.first, kAnsuz);
  EXPECT_EQ(pair.second, kFehu);
  EXPECT_EQ(pair.together, 2);
  EXPECT_EQ(pair.tested, 2);
  EXPECT_DOUBLE_EQ(pair.expected, 3.0 / 24);
  ExpectSound(s);
}

TEST(JournalStatistics, ReversedShareCountsOnlyRunesThatCanBeSeenReversed) {
  // Casts of Fehu, `reversed` of them reversed, each with Isa (whose sign looks alike both ways)
  // "reversed" too, and a reading by hand all reversed: only the Fehu of the casts count.
  struct Case {
    int casts, reversed;
    Deviation deviation;
  };
  for (const Case& c : {Case{12, 12, Deviation::None},  // too few to mark even all reversed
                        Case{30, 15, Deviation::None}, Case{30, 30, Deviation::TooOften},
                        Case{30, 0, Deviation::TooRarely}, Case{200, 120, Deviation::None},
                        Case{400, 250, Deviation::TooOften}}) {
    SCOPED_TRACE(std::to_string(c.reversed) + " of " + std::to_string(c.casts) + " reversed");
    std::vector<StatReading> journal;
    for (int i = 0; i < c.casts; ++i) journal.push_back(Cast({{kFehu, i >= c.reversed}, {kIsa, false}}));
    journal.push_back(ByHand({{kAnsuz, false}, {kFehu, false}}));
    const ReversedFigures& r = ComputeStatistics(journal).program.reversedShare;
    EXPECT_EQ(r.runes, c.casts);
    EXPECT_EQ(r.reversed, c.reversed);
    EXPECT_DOUBLE_EQ(r.share, static_cast<double>(c.reversed) / c.casts);
    EXPECT_EQ(r.deviation, c.deviation);
    EXPECT_EQ(r.deviation != Deviation::None, r.logCorrected <= std::log(kSecondSignificance));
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
      // Two readings of one rune: not even a rune in both could be marked.
      {"two readings of one rune", {Cast({{kFehu, true}}), Cast({{kFehu, true}})}, 2, true},
      // Every rune in every reading: nothing is left to chance, nothing stands out.
      {"three spreads of all 25 runes", allRunes, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const JournalStatistics s = ComputeStatistics(c.journal);
    EXPECT_EQ(s.readings, c.readings);
    EXPECT_EQ(s.program.tested, c.tested);
    EXPECT_FALSE(s.program.canMark);
    EXPECT_FALSE(AnythingMarked(s.program));
    EXPECT_FALSE(AnythingMarked(s.own));
    ExpectSound(s);
  }
  const JournalStatistics one = ComputeStatistics(cases[1].journal);
  EXPECT_EQ(one.perRune[kFehu].count, 1);
  EXPECT_EQ(one.program.why, Untested::TooFew);
  const JournalStatistics full = ComputeStatistics(allRunes);
  EXPECT_DOUBLE_EQ(full.program.expected, 3);
  EXPECT_EQ(full.program.bandLow, 3);
  EXPECT_EQ(full.program.bandHigh, 3);
}

TEST(JournalStatistics, ReadingsByHandAreTestedApartFromTheProgramsCasts) {
  // Sixty readings typed in, all holding Fehu with two other runes in turn; the program's own
  // casts are fair.
  std::vector<StatReading> journal = SampleJournal({.seed = 5, .readings = 300});
  const auto other = [](int i) { return i % 24 < kFehu ? i % 24 : i % 24 + 1; };
  for (int i = 0; i < 60; ++i) journal.push_back(ByHand({{kFehu, true}, {other(2 * i), true}, {other(2 * i + 1), true}}));
  const JournalStatistics s = ComputeStatistics(journal);
  const RuneFigures& fehu = s.perRune[kFehu];
  EXPECT_EQ(fehu.count - fehu.byHand, fehu.cast);
  EXPECT_EQ(fehu.byHand, 60);
  EXPECT_EQ(s.byHandReadings, 60);
  EXPECT_EQ(s.own.readings, 60);
  EXPECT_DOUBLE_EQ(s.own.expected, 60 * 3 / 25.0);
  // Not a mark on the program, which cast fairly, but one on the reader's own runes; Fehu's
  // pairs, each in five readings by hand where an even share would give under one, are
  // explained by its own count.
  EXPECT_FALSE(AnythingMarked(s.program));
  EXPECT_EQ(s.own.runes[kFehu].deviation, Deviation::TooOften);
  EXPECT_EQ(s.own.outstanding, std::vector<int>{kFehu});
  EXPECT_FALSE(AnyPairStandsOut(s.own));
  EXPECT_EQ(s.own.runes[kFehu].count, 60);
}

TEST(JournalStatistics, APairCastTogetherTooOftenLeadsThePairs) {
  // 200 casts; in 40 of them Ansuz and Fehu lie together, where chance would have them together
  // about six times.
  std::vector<StatReading> journal = SampleJournal({.seed = 3, .readings = 200});
  for (int i = 0; i < 40; ++i) {
    const int third = i % 25 == kAnsuz || i % 25 == kFehu ? 0 : i % 25;
    journal[static_cast<std::size_t>(i)] = Cast({{kAnsuz, true}, {kFehu, true}, {third, true}});
  }
  const std::vector<PairFigures>& pairs = ComputeStatistics(journal).program.topPairs;
  ASSERT_EQ(pairs.size(), 10u);
  EXPECT_EQ(pairs[0].first, kAnsuz);
  EXPECT_EQ(pairs[0].second, kFehu);
  EXPECT_TRUE(pairs[0].standsOut);
  for (std::size_t i = 1; i < pairs.size(); ++i) EXPECT_LE(pairs[i - 1].logCorrected, pairs[i].logCorrected);
}

// One rune favoured strongly: it lies in so many readings that its pairs, against an even share
// of every rune, would all stand out; given its count they do not.
TEST(JournalStatistics, PairsOfAFavouredRuneAreExplainedByItsCount) {
  const JournalStatistics s =
      ComputeStatistics(SampleJournal({.seed = 21, .readings = 2000, .favouredRune = kFehu, .favour = 0.2}));
  ASSERT_EQ(s.program.runes[kFehu].deviation, Deviation::TooOften);
  ASSERT_FALSE(s.program.topPairs.empty());
  // As chance would have them for a rune no more frequent than the others, k (k - 1) / 600.
  double even = 0;
  for (const PairFigures& p : s.program.topPairs) {
    if (p.first != kFehu && p.second != kFehu) continue;
    const double pairsByChance = 2000 * (0 + 6 + 6 + 20 + 42 + 72 + 156) / 7.0 / 600;
    even = std::max(even, (static_cast<double>(p.tested) - pairsByChance) / std::sqrt(pairsByChance));
  }
  EXPECT_GT(even, 6);  // standard deviations above an even share
  EXPECT_FALSE(AnyPairStandsOut(s.program));
}

// The acceptance of the whole: journals cast by the program's own casting (TRuneDesk) from a
// seeded generator, 200 of each kind.
TEST(JournalStatistics, ABiasedSourceIsFoundAndAFairOneFlagsNothing) {
  int fairRuneFlags = 0, fairSecondFlags = 0, fairAnyFlag = 0, biasedFound = 0;
  for (unsigned seed = 1; seed <= 200; ++seed) {
    const JournalStatistics fair = ComputeStatistics(SampleJournal({.seed = seed, .readings = 500}));
    fairRuneFlags += !fair.program.outstanding.empty();
    fairSecondFlags += fair.program.reversedShare.deviation != Deviation::None || AnyPairStandsOut(fair.program);
    fairAnyFlag += AnythingMarked(fair.program);

    // One draw in thirty replaced by Isa's number.
    const JournalStatistics biased =
        ComputeStatistics(SampleJournal({.seed = seed, .readings = 500, .favouredRune = kIsa, .favour = 1.0 / 30}));
    biasedFound += !biased.program.outstanding.empty() && biased.program.outstanding[0] == kIsa &&
                   biased.program.runes[kIsa].deviation == Deviation::TooOften;
  }
  EXPECT_LE(fairAnyFlag, 14);  // the bound is 7 in 100 over a journal's whole life
  EXPECT_LE(fairRuneFlags, 10);
  EXPECT_LE(fairSecondFlags, 4);
  EXPECT_GE(biasedFound, 150);
  RecordProperty("biased journals with Isa found", biasedFound);
  RecordProperty("fair journals with anything marked", fairAnyFlag);
}

// Fair journals looked at after every reading: the marks hold their promise over the whole life
// of the journal, where a test of one look, repeated, marks some rune in most of them.
TEST(JournalStatistics, FairJournalsLookedAtAfterEveryReadingRarelyShowAMark) {
  constexpr int kJournals = 30;
  int runeMarked = 0, anyMarked = 0;
  for (unsigned seed = 1; seed <= kJournals; ++seed) {
    const std::vector<StatReading> journal = SampleJournal({.seed = 900 + seed, .readings = 200});
    bool rune = false, any = false;
    for (std::size_t n = 2; n <= journal.size() && !any; ++n) {
      const JournalStatistics s =
          ComputeStatistics(std::vector<StatReading>(journal.begin(), journal.begin() + static_cast<std::ptrdiff_t>(n)));
      rune = rune || !s.program.outstanding.empty();
      any = any || AnythingMarked(s.program);
    }
    runeMarked += rune;
    anyMarked += any;
  }
  // At most 1 in 20 and 7 in 100 by the bound; a test of one look, so repeated, marks a rune in
  // about a third of such journals.
  EXPECT_LE(runeMarked, 3);
  EXPECT_LE(anyMarked, 5);
  RecordProperty("fair journals with a rune marked at some look", runeMarked);
}

// Readings picked by a search over the notes, where the reader names the runes that came up:
// every reading with Isa. As a whole journal Isa would be marked; as a search it is counted only.
TEST(JournalStatistics, ASearchOrAPeriodIsCountedButNotTested) {
  const std::vector<StatReading> fair = SampleJournal({.seed = 17, .readings = 300});
  std::vector<StatReading> found;
  for (const StatReading& r : fair) {
    for (const StatRune& rune : r.runes) {
      if (rune.rune == kIsa) found.push_back(r);
    }
  }
  ASSERT_GT(found.size(), 20u);
  EXPECT_EQ(ComputeStatistics(found).program.runes[kIsa].deviation, Deviation::TooOften);
  for (Selection selection : {Selection::Search, Selection::Period}) {
    SCOPED_TRACE(selection == Selection::Search ? "search" : "period");
    const JournalStatistics s = ComputeStatistics(found, {selection});
    EXPECT_EQ(s.selection, selection);
    EXPECT_FALSE(s.program.tested);
    EXPECT_EQ(s.program.why, selection == Selection::Search ? Untested::Search : Untested::Period);
    EXPECT_FALSE(AnythingMarked(s.program));
    EXPECT_EQ(s.program.runes[kIsa].deviation, Deviation::None);
    // The counts, the expectation and the band are still there.
    EXPECT_EQ(s.program.runes[kIsa].count, static_cast<std::int64_t>(found.size()));
    EXPECT_GT(s.program.expected, 0);
    EXPECT_LT(s.program.bandLow, s.program.bandHigh);
  }
}

TEST(JournalStatistics, LargeJournalsUseTheSaddlepointMethodAndStaySound) {
  const JournalStatistics s = ComputeStatistics(SampleJournal({.seed = 11, .readings = 20000}));
  EXPECT_FALSE(s.exact);
  // The band of 95 in 100 lies inside the bounds of the marks, around the expectation.
  const Audit& a = s.program;
  EXPECT_LT(a.markLow, a.bandLow);
  EXPECT_LT(a.bandLow, static_cast<std::int64_t>(a.expected));
  EXPECT_GT(a.bandHigh, static_cast<std::int64_t>(a.expected));
  EXPECT_GT(a.markHigh, a.bandHigh);
  EXPECT_GT(a.detectableRatio, 1);
  EXPECT_LT(a.detectableRatio, 1.1);
  ExpectSound(s);
  const JournalStatistics biased =
      ComputeStatistics(SampleJournal({.seed = 11, .readings = 20000, .favouredRune = kFehu, .favour = 0.2}));
  ASSERT_FALSE(biased.program.outstanding.empty());
  EXPECT_EQ(biased.program.outstanding[0], kFehu);
  // Evidence far beyond what a double holds as a number, kept as its logarithm.
  EXPECT_GT(biased.program.runes[kFehu].logEvidence, 1000);
  EXPECT_LT(biased.program.runes[kFehu].logCorrected, std::log(1e-300));
  ExpectSound(biased);
}

}  // namespace
