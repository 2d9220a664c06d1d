/*
 * Counting and testing are separate stages. Add drops unusable runes, updates the figures of the
 * whole selection and has CountReading fill one of two tallies, for casts or for readings by hand.
 * Result copies the figures and runs Test on each tally, so it can be called between Adds. Test
 * first decides whether marks may be given, then compares rune counts, reversals and pairs with
 * chance; an untested audit still gets its numbers, but no marks.
 */
#include "statistics/JournalStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "spread/RuneDesk.h"
#include "statistics/CountTails.h"
#include "statistics/Evidence.h"

namespace {

constexpr int kPairs = kStatRunes * (kStatRunes - 1) / 2;

// The index of each pair of different runes in the upper triangle, row by row.
constexpr auto kPairIndex = [] {
  // With 25 runes, (0,1) gets 0, (0,24) gets 23, (1,2) gets 24 and (23,24) gets 299. The diagonal
  // stays 0, which is also the index of (0,1), so a rune must not be looked up with itself.
  std::array<std::array<std::uint16_t, kStatRunes>, kStatRunes> index{};
  int next = 0;
  for (int a = 0; a < kStatRunes; ++a) {
    for (int b = a + 1; b < kStatRunes; ++b) {
      index[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = static_cast<std::uint16_t>(next);
      index[static_cast<std::size_t>(b)][static_cast<std::size_t>(a)] = static_cast<std::uint16_t>(next);
      ++next;
    }
  }
  return index;
}();

int PairIndex(int a, int b) { return kPairIndex[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)]; }

// ln of the p-value that holds at every look, corrected for `tests` tests: min(1, tests / E).
double LogCorrected(double logEvidence, int tests) {
  // With E = 2000 and 25 tests this is ln(25 / 2000) = ln 0.0125, about -4.38. The cap at 0 keeps
  // p from exceeding 1 when the evidence is weak.
  return std::min(0.0, std::log(static_cast<double>(tests)) - logEvidence);
}

// Counts gathered in one pass over one kind of readings.
struct Tally {
  std::int64_t readings = 0;
  // Index 0 holds readings left without a valid rune; TestRunes starts at size 1, so they add
  // nothing to the expected count.
  std::array<std::int64_t, kStatRunes + 1> ofSize{};  // readings by number of runes
  std::array<std::int64_t, kStatRunes> count{};
  // Of the readings of each size, those holding each rune: the pairs are tested given them.
  std::array<std::array<std::int64_t, kStatRunes + 1>, kStatRunes> ofSizeWith{};
  std::array<std::int64_t, kPairs> together{};
  std::int64_t visible = 0, reversed = 0;
};

// The runes must be distinct and within 0..24, as Add leaves them, because they index the arrays
// unchecked.
void CountReading(std::span<const StatRune> runes, const JournalStatistics& s, Tally& t) {
  ++t.readings;
  const std::size_t size = runes.size();
  ++t.ofSize[size];
  for (std::size_t i = 0; i < size; ++i) {
    const auto rune = static_cast<std::size_t>(runes[i].rune);
    ++t.count[rune];
    ++t.ofSizeWith[rune][size];
    if (!s.perRune[rune].looksAlikeBothWays) {
      ++t.visible;
      t.reversed += runes[i].upright ? 0 : 1;
    }
    const auto& row = kPairIndex[rune];
    // j starts after i, so each pair of the reading is counted once: runes 7, 2, 9 give (7,2),
    // (7,9) and (2,9).
    for (std::size_t j = i + 1; j < size; ++j) ++t.together[row[static_cast<std::size_t>(runes[j].rune)]];
  }
}

// A reading of a given size gives each rune the same chance, so one distribution and one evidence
// object serve all 25. Ten readings of three runes give an expected count of 10 * 3 / 25 = 1.2.
void TestRunes(Audit& a, const Tally& t, JournalStatistics& s, bool program) {
  std::vector<TrialClass> classes;
  for (int k = 1; k <= kStatRunes; ++k) {
    const std::int64_t n = t.ofSize[static_cast<std::size_t>(k)];
    classes.push_back({n, k / static_cast<double>(kStatRunes)});
    a.expected += static_cast<double>(n) * k / kStatRunes;
  }
  const CountTails tails(classes);
  if (program) s.exact = tails.Exact();
  a.bandLow = tails.LowQuantile(0.025);
  a.bandHigh = tails.HighQuantile(0.025);
  const CountEvidence evidence(classes, CountEvidence::Sides::Both);
  // ln(25 / 0.05) = ln 500, about 6.21: evidence at or above it means a corrected p of at most
  // 0.05.
  const double threshold = std::log(kStatRunes / kSignificance);
  const CountEvidence::Range unmarked = evidence.Unmarked(threshold);
  a.markLow = unmarked.low;
  a.markHigh = unmarked.high;
  a.canMark = unmarked.low > evidence.MinCount() || unmarked.high < evidence.MaxCount();
  a.detectableRatio = evidence.DetectableRatio(unmarked.high, 0.8);
  for (int r = 0; r < kStatRunes; ++r) {
    RuneTest& f = a.runes[static_cast<std::size_t>(r)];
    f.count = t.count[static_cast<std::size_t>(r)];
    f.ratio = a.expected > 0 ? static_cast<double>(f.count) / a.expected : 0;
    f.logEvidence = evidence.LogEvidence(f.count);
    f.logCorrected = LogCorrected(f.logEvidence, kStatRunes);
    // Evidence and ranges are filled in even without a test; the deviation and the place in
    // outstanding are not.
    if (!a.tested || f.logEvidence < threshold) continue;
    f.deviation = static_cast<double>(f.count) > a.expected ? Deviation::TooOften : Deviation::TooRarely;
    a.outstanding.push_back(r);
  }
  std::stable_sort(a.outstanding.begin(), a.outstanding.end(), [&](int x, int y) {
    return a.runes[static_cast<std::size_t>(x)].logEvidence > a.runes[static_cast<std::size_t>(y)].logEvidence;
  });
}

void TestReversed(Audit& a, const Tally& t) {
  ReversedFigures& r = a.reversedShare;
  r.runes = t.visible;
  r.reversed = t.reversed;
  r.share = r.runes > 0 ? static_cast<double>(r.reversed) / static_cast<double>(r.runes) : 0;
  const double logEvidence = CountEvidence({{r.runes, 0.5}}, CountEvidence::Sides::Both).LogEvidence(r.reversed);
  r.logCorrected = LogCorrected(logEvidence, 1);
  if (a.tested && r.logCorrected <= std::log(kSecondSignificance)) {
    // Doubling compares with one half in whole numbers: 30 reversed of 50 gives 60 > 50, too
    // often.
    r.deviation = 2 * r.reversed > r.runes ? Deviation::TooOften : Deviation::TooRarely;
  }
}

// A pair is tested given the readings that hold one of its runes: in a reading of k runes that
// holds the first, the second lies with chance (k - 1) / 24 however often the first comes up.
// The pair stands out only when it does so both ways, so that a favoured rune's count does not
// make its pairs stand out with it.
void TestPairs(Audit& a, const Tally& t, const Tally& all) {
  std::vector<CountEvidence> given;  // the other rune of a pair given this one
  std::vector<double> expectedGiven;
  for (int r = 0; r < kStatRunes; ++r) {
    std::vector<TrialClass> classes;
    double expected = 0;
    // A reading of one rune cannot hold a pair, so sizes start at 2. In a reading of three, p = 2
    // / 24.
    for (int k = 2; k <= kStatRunes; ++k) {
      const std::int64_t n = t.ofSizeWith[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)];
      const double p = (k - 1) / static_cast<double>(kStatRunes - 1);
      classes.push_back({n, p});
      expected += static_cast<double>(n) * p;
    }
    given.emplace_back(classes, CountEvidence::Sides::Upper);
    expectedGiven.push_back(expected);
  }
  struct Scored {
    PairFigures figures;
    double logEvidence;
  };
  std::vector<Scored> pairs;
  for (int x = 0; x < kStatRunes; ++x) {
    for (int y = x + 1; y < kStatRunes; ++y) {
      const auto i = static_cast<std::size_t>(PairIndex(x, y));
      PairFigures p{x, y, all.together[i], t.together[i]};
      const double yGivenX = given[static_cast<std::size_t>(x)].LogEvidence(p.tested);
      const double xGivenY = given[static_cast<std::size_t>(y)].LogEvidence(p.tested);
      // The smaller evidence decides, so both directions have to be strong. The expected count is
      // taken from the same direction, to match the corrected p.
      const double logEvidence = std::min(yGivenX, xGivenY);
      p.expected = expectedGiven[static_cast<std::size_t>(yGivenX <= xGivenY ? x : y)];
      p.logCorrected = LogCorrected(logEvidence, kPairs);
      // A mark needs E of at least 300 / 0.01 = 30000.
      p.standsOut = a.tested && p.logCorrected <= std::log(kSecondSignificance);
      pairs.push_back({p, logEvidence});
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(), [](const Scored& u, const Scored& v) {
    if (u.logEvidence != v.logEvidence) return u.logEvidence > v.logEvidence;
    return u.figures.together > v.figures.together;
  });
  for (const Scored& p : pairs) {
    if (a.topPairs.size() == 10) break;
    // together counts casts and readings by hand alike, so a listed pair may have none in this
    // audit. Pairs with no reading at all are passed over, which can leave fewer than ten.
    if (p.figures.together > 0) a.topPairs.push_back(p.figures);
  }
}

Audit Test(const Tally& t, const Tally& all, JournalStatistics& s, const StatisticsRequest& request, bool program) {
  Audit a;
  a.readings = t.readings;
  if (t.readings < 2) a.why = Untested::TooFew;
  else if (request.selection == Selection::Period) a.why = Untested::Period;
  else if (request.selection == Selection::Search) a.why = Untested::Search;
  else a.why = Untested::No;
  // Set before the three tests, which read it before giving a mark.
  a.tested = a.why == Untested::No;
  TestRunes(a, t, s, program);
  TestReversed(a, t);
  TestPairs(a, t, all);
  return a;
}

}  // namespace

struct StatisticsCounter::Counts {
  JournalStatistics s;
  Tally cast, byHand;
};

StatisticsCounter::StatisticsCounter() : counts_(std::make_unique<Counts>()) {
  for (int r = 0; r < kStatRunes; ++r) {
    counts_->s.perRune[static_cast<std::size_t>(r)].rune = r;
    // CountReading uses this flag to pick the runes whose orientation counts, so it is set before
    // any Add.
    counts_->s.perRune[static_cast<std::size_t>(r)].looksAlikeBothWays = RuneLooksAlikeBothWays(r);
  }
}

// Defined here, where Counts is complete, because unique_ptr needs the full type to delete it.
StatisticsCounter::~StatisticsCounter() = default;

// A reading's runes are counted without numbers outside 0..24 and without a repeated number
// (which no cast gives, but a damaged record might).
void StatisticsCounter::Add(bool castByProgram, std::span<const StatRune> given) {
  JournalStatistics& s = counts_->s;
  std::array<StatRune, kStatRunes> valid;
  std::array<bool, kStatRunes> seen{};
  std::size_t size = 0;
  for (const StatRune& r : given) {
    if (r.rune < 0 || r.rune >= kStatRunes || seen[static_cast<std::size_t>(r.rune)]) continue;
    seen[static_cast<std::size_t>(r.rune)] = true;
    // At most 25 distinct numbers pass the check above, so valid cannot overflow.
    valid[size++] = r;
  }
  const std::span<const StatRune> runes(valid.data(), size);
  ++s.readings;
  s.runes += static_cast<std::int64_t>(size);
  (castByProgram ? s.castReadings : s.byHandReadings) += 1;
  for (const StatRune& r : runes) {
    RuneFigures& f = s.perRune[static_cast<std::size_t>(r.rune)];
    ++f.count;
    ++(r.upright ? f.upright : f.reversed);
    if (castByProgram) {
      ++f.cast;
      f.castReversed += r.upright ? 0 : 1;
    } else {
      ++f.byHand;
    }
  }
  CountReading(runes, s, castByProgram ? counts_->cast : counts_->byHand);
}

JournalStatistics StatisticsCounter::Result(const StatisticsRequest& request) const {
  JournalStatistics s = counts_->s;
  s.selection = request.selection;
  Tally all;
  // Only together is summed, as TestPairs reads nothing else from this tally.
  for (std::size_t i = 0; i < all.together.size(); ++i)
    all.together[i] = counts_->cast.together[i] + counts_->byHand.together[i];
  s.program = Test(counts_->cast, all, s, request, true);
  s.own = Test(counts_->byHand, all, s, request, false);
  return s;
}

JournalStatistics ComputeStatistics(const std::vector<StatReading>& readings, const StatisticsRequest& request) {
  StatisticsCounter counter;
  for (const StatReading& reading : readings) counter.Add(reading.castByProgram, reading.runes);
  return counter.Result(request);
}
