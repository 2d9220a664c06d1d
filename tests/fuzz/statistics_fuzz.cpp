// Fuzz target: the statistics and their sentences over any set of readings.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "statistics/JournalStatistics.h"
#include "statistics/Summary.h"

// Layout of the input: byte 0 chooses the selection, then each reading is one byte (its size
// in its low five bits, whether the program cast it in the top bit) and a byte per rune (the
// rune mod 25, its orientation in the top bit). Runes may repeat: a damaged journal can hold that.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::size_t pos = 0;
  auto next = [&]() -> int { return pos < size ? data[pos++] : 0; };
  StatisticsRequest request;
  request.selection = static_cast<Selection>(next() % 3);
  std::vector<StatReading> readings;
  while (pos < size) {
    const int head = next();
    StatReading reading;
    reading.castByProgram = (head & 0x80) != 0;
    for (int i = 0, n = head & 0x1F; i < n; ++i) {
      const int rune = next();
      reading.runes.push_back({rune % kStatRunes, (rune & 0x80) == 0});
    }
    readings.push_back(std::move(reading));
  }
  const JournalStatistics stats = ComputeStatistics(readings, request);
  if (stats.readings != static_cast<std::int64_t>(readings.size())) std::abort();
  if (stats.byHandReadings + stats.castReadings != stats.readings) std::abort();
  for (const Audit* audit : {&stats.program, &stats.own}) {
    for (const RuneTest& test : audit->runes) {
      if (std::isnan(test.ratio) || std::isnan(test.logEvidence) || test.logCorrected > 0) std::abort();
    }
    if (audit->topPairs.size() > 10) std::abort();
  }
  RuneNames names;
  for (int i = 0; i < kStatRunes; ++i) names[static_cast<std::size_t>(i)] = "руна " + std::to_string(i);
  if (StatisticsSummary(stats, names, "За всё время").empty()) std::abort();
  return 0;
}
