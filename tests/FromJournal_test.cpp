// The statistics of readings kept in a real journal file: what the journal's query returns for
// a filter, taken over into the statistics, readings entered by hand marked as such.
#include "statistics/FromJournal.h"

#include <gtest/gtest.h>

#include <random>

#include "helpers.h"
#include "sample_records.h"
#include "statistics/SampleJournal.h"

namespace {

// The made-up journal's readings as journal records, a day apart from 2026-01-01.
std::vector<TJournalReading> Records(const std::vector<StatReading>& readings) {
  const int64_t day = 24 * 3600 * 1000LL, start = 1767225600000;
  return SampleRecords(readings, [&](std::size_t i) { return start + static_cast<int64_t>(i) * day; });
}

TEST(FromJournal, StatisticsOfAJournalFileMatchThoseOfItsReadings) {
  TempDir dir;
  const std::vector<StatReading> readings =
      SampleJournal({.seed = 12, .readings = 120, .favouredRune = 6, .favour = 0.05, .byHandShare = 0.1});
  {
    TJournal journal(dir.Path() / "journal.sqlite");
    journal.RecordAll(Records(readings));
  }
  TJournal journal(dir.Path() / "journal.sqlite");

  const JournalStatistics fromFile = StatisticsOf(journal.Runes({}));
  const JournalStatistics direct = ComputeStatistics(readings);
  EXPECT_EQ(fromFile.readings, 120);
  EXPECT_GT(fromFile.byHandReadings, 0);
  EXPECT_EQ(fromFile.byHandReadings, direct.byHandReadings);
  EXPECT_EQ(fromFile.runes, direct.runes);
  for (int r = 0; r < kStatRunes; ++r) {
    SCOPED_TRACE("rune " + std::to_string(r));
    const RuneFigures &a = fromFile.perRune[static_cast<std::size_t>(r)], &b = direct.perRune[static_cast<std::size_t>(r)];
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.reversed, b.reversed);
    EXPECT_EQ(a.byHand, b.byHand);
    EXPECT_DOUBLE_EQ(fromFile.program.runes[static_cast<std::size_t>(r)].logCorrected,
                     direct.program.runes[static_cast<std::size_t>(r)].logCorrected);
  }
  EXPECT_EQ(fromFile.program.outstanding, direct.program.outstanding);

  // The same filter as the readings table: the first thirty days, and then one rune.
  TJournalFilter firstMonth;
  firstMonth.toUtcMs = 1767225600000 + 30 * 24 * 3600 * 1000LL;
  EXPECT_EQ(StatisticsOf(journal.Runes(firstMonth)).readings, 30);
  TJournalFilter withFehu;
  withFehu.rune = 6;
  const JournalStatistics fehu = StatisticsOf(journal.Runes(withFehu));
  EXPECT_EQ(fehu.readings, direct.perRune[6].count);
  EXPECT_EQ(fehu.perRune[6].count, fehu.readings);
}

}  // namespace
