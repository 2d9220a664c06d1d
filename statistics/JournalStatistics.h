// The statistics of a set of journal readings: how often each rune fell, how often chance would
// have it fall, and which runes, pairs of runes and orientations chance does not explain.
#pragma once

#include <array>
#include <cstdint>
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

enum class Deviation { None, TooOften, TooRarely };

struct RuneFigures {
  int rune = 0;
  // In all the readings of the selection.
  std::int64_t count = 0, upright = 0, reversed = 0;
  std::int64_t byHand = 0;  // of `count`, in readings entered by hand
  // In the readings cast by the program, which alone test its randomness.
  std::int64_t cast = 0;
  std::int64_t castReversed = 0;  // of `cast`, lying reversed
  double expected = 0;   // how often chance would have it fall there
  double ratio = 0;      // cast / expected; 0 when nothing is expected
  double logAtLeast = 0;  // ln P(count >= cast) by chance
  double logAtMost = 0;   // ln P(count <= cast) by chance
  // ln of the two-sided test's p-value after Holm's correction for the 25 runes.
  double logCorrected = 0;
  Deviation deviation = Deviation::None;
  bool looksAlikeBothWays = false;  // cannot be seen to lie reversed
};

struct PairFigures {
  int first = 0, second = 0;  // first < second
  std::int64_t together = 0;  // readings of the selection holding both
  std::int64_t cast = 0;      // of those, cast by the program
  double logAtLeast = 0;      // ln P(together >= cast) by chance
  double logCorrected = 0;    // ln p after Holm's correction for the 300 pairs
  bool standsOut = false;
};

struct ReversedFigures {
  // Over the program's casts, counting only the runes that can be seen to lie reversed.
  std::int64_t runes = 0, reversed = 0;
  double share = 0;   // reversed / runes; 0 when there are none
  double logP = 0;    // ln p of the exact two-sided binomial test against one half
  Deviation deviation = Deviation::None;
};

struct JournalStatistics {
  std::int64_t readings = 0;        // in the selection
  std::int64_t byHandReadings = 0;  // of them, entered by hand
  std::int64_t runes = 0;           // runes in all those readings
  std::int64_t castReadings = 0;    // readings cast by the program
  // False when the program's casts are too few to test (fewer than two readings): counts only.
  bool tested = false;
  bool exact = true;  // the tails were summed exactly (otherwise by the saddlepoint method)
  std::array<RuneFigures, kStatRunes> perRune{};
  // The range in which chance puts any one rune's count 95 times out of 100.
  std::int64_t bandLow = 0, bandHigh = 0;
  ReversedFigures reversedShare;
  double pairExpected = 0;              // how often chance would put a given pair together
  std::vector<PairFigures> topPairs;    // at most ten, the least explained by chance first
  std::vector<int> outstanding;         // runes that chance does not explain, the strongest first
};

// The runes are marked at 5% after Holm's correction. The reversed share and the pairs, which
// come second, are marked at 1% each, so that a fair program's journal shows a mark of any kind
// in at most about 7 cases of 100 (at 5% each it was about 12).
inline constexpr double kSignificance = 0.05;
inline constexpr double kSecondSignificance = 0.01;

JournalStatistics ComputeStatistics(const std::vector<StatReading>& readings);

// Holm's step-down correction, in natural logarithms: the adjusted ln p of each of `logP`, in the
// same order.
std::vector<double> HolmAdjustedLog(const std::vector<double>& logP);
