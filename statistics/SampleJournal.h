// Journals made up for tests, benchmarks and trying the statistics view: readings cast by the
// program's own casting from a seeded generator, which may be made to favour one rune.
#pragma once

#include <cstdint>
#include <vector>

#include "statistics/JournalStatistics.h"

struct SampleJournalOptions {
  unsigned seed = 1;
  std::int64_t readings = 1000;
  // Of every number the casting draws, this share is replaced by `favouredRune`: that rune comes
  // up more often than chance (and, being a fixed number, with a fixed orientation parity).
  int favouredRune = -1;
  double favour = 0;
  double byHandShare = 0;  // the share of readings marked as entered by hand
};

// Spreads of 1, 3, 5, 7, 9 and 13 positions, as the program's templates have them.
std::vector<StatReading> SampleJournal(const SampleJournalOptions& options);
