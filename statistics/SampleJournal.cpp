/*
 * Casts seeded readings through TRuneDesk, with one generator feeding the template choice, the
 * draws and the by-hand marks, so a change in the number or order of these calls changes the
 * journal a seed gives.
 */
#include "statistics/SampleJournal.h"

#include <random>

#include "spread/RuneDesk.h"

std::vector<StatReading> SampleJournal(const SampleJournalOptions& options) {
  std::mt19937 random(options.seed);
  std::uniform_real_distribution<double> unit(0, 1);
  const auto draw = [&] {
    if (options.favouredRune >= 0 && unit(random) < options.favour) return options.favouredRune;
    // The shift keeps a 32-bit draw within a non-negative int: 4294967295 becomes 2147483647.
    return static_cast<int>(random() >> 1);
  };
  constexpr int sizes[] = {1, 3, 3, 5, 7, 9, 13};
  std::vector<TRuneDeskTpl> templates;
  for (int size : sizes) {
    TRuneDeskTpl tpl;
    tpl.positions.resize(static_cast<std::size_t>(size));
    templates.push_back(tpl);
  }
  std::vector<StatReading> journal;
  journal.reserve(static_cast<std::size_t>(options.readings));
  for (std::int64_t i = 0; i < options.readings; ++i) {
    const TRuneDesk desk(templates[random() % templates.size()], draw);
    StatReading reading;
    reading.castByProgram = !(unit(random) < options.byHandShare);
    for (const TRune& r : desk.runes) reading.runes.push_back({r.rune, r.upright});
    journal.push_back(std::move(reading));
  }
  return journal;
}
