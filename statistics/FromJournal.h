// The journal's readings as the statistics take them: whether the program cast each one, and
// its runes with their orientation. Kept apart from the arithmetic, which knows no database.
#pragma once

#include <vector>

#include "journal/Journal.h"
#include "statistics/JournalStatistics.h"

inline std::vector<StatReading> StatReadingsOf(const std::vector<TReadingRunes>& readings) {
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
