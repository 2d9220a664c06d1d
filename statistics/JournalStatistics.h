// The statistics of a set of journal readings: how often each rune fell, how often chance would
// have it fall, and which runes, pairs of runes and orientations chance does not explain. The
// program's casts and the readings entered by hand are tested apart: the first audit the
// program's randomness, the second the reader's own runes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "knowledge/Limits.h"

inline constexpr int kStatRunes = RuneCount;

struct StatRune {
  int rune = 0;  // 0..24
  bool upright = true;
};

struct StatReading {
  bool castByProgram = true;  // false for a reading entered by hand
  std::vector<StatRune> runes;
};

// How the readings were chosen. Only the whole journal is tested: each shorter period is a new
// test at every look, and a search may pick readings by their runes (a rune's name in the notes).
enum class Selection { WholeJournal, Period, Search };

struct StatisticsRequest {
  Selection selection = Selection::WholeJournal;
};

enum class Deviation { None, TooOften, TooRarely };

// Why an audit shows counts only.
enum class Untested {
  No,         // tested
  TooFew,     // fewer than two readings
  Period,     // a period shorter than the whole journal
  Search,     // a searched selection
};

// One rune in one audit.
struct RuneTest {
  std::int64_t count = 0;  // in the audit's readings
  double ratio = 0;        // count / expected; 0 when nothing is expected
  double logEvidence = 0;  // ln of the evidence against chance (see statistics/Evidence.h)
  // ln of the p-value that holds at every look, after the correction for the 25 runes:
  // min(0, ln 25 - logEvidence).
  double logCorrected = 0;
  Deviation deviation = Deviation::None;
};

struct PairFigures {
  int first = 0, second = 0;  // first < second
  std::int64_t together = 0;  // readings of the selection holding both
  std::int64_t tested = 0;    // of those, in the audit's readings
  // How often the second would lie with the first (or the first with the second, whichever
  // explains more) by chance, given the readings that hold the other: the two runes' own counts.
  double expected = 0;
  double logCorrected = 0;  // as for a rune, corrected for the 300 pairs
  bool standsOut = false;
};

struct ReversedFigures {
  // Counting only the runes that can be seen to lie reversed.
  std::int64_t runes = 0, reversed = 0;
  double share = 0;          // reversed / runes; 0 when there are none
  double logCorrected = 0;   // ln p at every look, against one half
  Deviation deviation = Deviation::None;
};

// The test of one kind of readings against chance: in a reading of k runes drawn without
// repetition from 25, a given rune lies with chance k/25.
struct Audit {
  std::int64_t readings = 0;
  bool tested = false;  // marks are given (see `why` when not)
  Untested why = Untested::TooFew;
  // False when no count these readings could give would be marked: too little to test.
  bool canMark = false;
  double expected = 0;  // each rune's count by chance
  std::array<RuneTest, kStatRunes> runes{};
  // The range in which chance puts any one rune's count 95 times out of 100, and the range
  // outside which a count is marked.
  std::int64_t bandLow = 0, bandHigh = 0;
  std::int64_t markLow = 0, markHigh = 0;
  // How many times more often than chance a rune would have to fall to be marked four times in
  // five; 0 when even a rune in every reading would not be.
  double detectableRatio = 0;
  ReversedFigures reversedShare;
  std::vector<PairFigures> topPairs;  // at most ten, the least explained by chance first
  std::vector<int> outstanding;       // marked runes, the strongest first
};

struct RuneFigures {
  int rune = 0;
  // In all the readings of the selection.
  std::int64_t count = 0, upright = 0, reversed = 0;
  std::int64_t byHand = 0;  // of `count`, in readings entered by hand
  std::int64_t cast = 0;    // of `count`, in the program's casts
  std::int64_t castReversed = 0;  // of `cast`, lying reversed
  bool looksAlikeBothWays = false;  // cannot be seen to lie reversed
};

struct JournalStatistics {
  std::int64_t readings = 0;        // in the selection
  std::int64_t byHandReadings = 0;  // of them, entered by hand
  std::int64_t runes = 0;           // runes in all those readings
  std::int64_t castReadings = 0;    // readings cast by the program
  Selection selection = Selection::WholeJournal;
  bool exact = true;  // the program's band was summed exactly (otherwise by the saddlepoint method)
  std::array<RuneFigures, kStatRunes> perRune{};
  Audit program;  // the program's casts: a test of its randomness
  Audit own;      // the readings entered by hand: the reader's own runes
  // The pairs of all the readings of the selection, for the table when nothing is tested.
  std::vector<PairFigures> topPairs;
};

// Over the whole life of a fair journal, however often it is looked at, a rune is marked in at
// most 1 journal of 20; the reversed share and the pairs, which come second, in at most 1 of 100
// each, so that a mark of any kind shows in at most 7 journals of 100.
inline constexpr double kSignificance = 0.05;
inline constexpr double kSecondSignificance = 0.01;

JournalStatistics ComputeStatistics(const std::vector<StatReading>& readings, const StatisticsRequest& request = {});

// The same, for readings kept in another form, given one at a time: ComputeStatistics is Add
// for each reading, then Result.
class StatisticsCounter {
public:
  StatisticsCounter();
  ~StatisticsCounter();
  StatisticsCounter(const StatisticsCounter&) = delete;
  StatisticsCounter& operator=(const StatisticsCounter&) = delete;

  void Add(bool castByProgram, std::span<const StatRune> runes);
  JournalStatistics Result(const StatisticsRequest& request = {}) const;

private:
  struct Counts;
  std::unique_ptr<Counts> counts_;
};
