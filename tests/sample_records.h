// The made-up journals of statistics/SampleJournal as journal records, for the tests that
// write one into a real journal file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "journal/Journal.h"
#include "statistics/SampleJournal.h"

// A spread of `positions` positions in one row.
inline TRuneDeskTpl OneRowTemplate(int positions) {
  TRuneDeskTpl tpl;
  tpl.name = "spread";
  tpl.cols = positions;
  tpl.rows = 1;
  for (int i = 0; i < positions; ++i) {
    tpl.positions.push_back({i, 0, 0});
    tpl.meanings.push_back("meaning");
  }
  return tpl;
}

// `readings` as journal records, each on a one-row spread of its size, the i-th cast at
// `castUtcMs(i)`.
inline std::vector<TJournalReading> SampleRecords(const std::vector<StatReading>& readings,
                                                  const std::function<int64_t(std::size_t)>& castUtcMs) {
  std::vector<TJournalReading> out;
  for (std::size_t i = 0; i < readings.size(); ++i) {
    TJournalReading r;
    r.castUtcMs = castUtcMs(i);
    r.source = readings[i].castByProgram ? TReadingSource::Cast : TReadingSource::Entered;
    r.tpl = OneRowTemplate(static_cast<int>(readings[i].runes.size()));
    for (const StatRune& rune : readings[i].runes) r.runes.push_back({rune.rune, rune.upright});
    out.push_back(std::move(r));
  }
  return out;
}
