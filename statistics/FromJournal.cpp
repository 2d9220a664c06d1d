#include "statistics/FromJournal.h"

std::vector<StatReading> StatReadingsOf(const std::vector<TReadingRunes>& readings) {
  std::vector<StatReading> out;
  out.reserve(readings.size());
  for (const TReadingRunes& r : readings) {
    StatReading reading;
    reading.castByProgram = r.source == TReadingSource::Cast;
    reading.runes.reserve(r.runes.size());
    for (const TRune& rune : r.runes) reading.runes.push_back({rune.rune, rune.upright});
    out.push_back(std::move(reading));
  }
  return out;
}
