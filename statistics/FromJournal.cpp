/*
 * Passes each reading of a journal query to a StatisticsCounter, refilling one rune buffer between
 * readings, and returns the counter's Result.
 */
#include "statistics/FromJournal.h"

JournalStatistics StatisticsOf(const TJournalRunes& readings, const StatisticsRequest& request) {
  StatisticsCounter counter;
  std::vector<StatRune> runes;
  for (std::size_t i = 0; i < readings.size(); ++i) {
    runes.clear();
    for (const TRune& r : readings.RunesOf(i)) runes.push_back({r.rune, r.upright});
    counter.Add(readings.sources[i] == TReadingSource::Cast, runes);
  }
  return counter.Result(request);
}
