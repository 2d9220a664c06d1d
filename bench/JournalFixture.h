// A generated journal of mixed spreads (100,000 readings unless told), made once per machine and
// size and kept in the temporary folder for the journal benchmarks and scripts/bench.
#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "journal/Journal.h"
#include "knowledge/Cp1251.h"

inline TRuneDeskTpl BenchTemplate(const std::string& utf8Name, int positions) {
  TRuneDeskTpl tpl;
  Utf8ToCp1251(utf8Name, tpl.name);
  tpl.cols = positions;
  tpl.rows = 1;
  for (int i = 0; i < positions; ++i) {
    tpl.positions.push_back({i, 0, 0});
    std::string meaning;
    Utf8ToCp1251("Значение позиции " + std::to_string(i + 1), meaning);
    tpl.meanings.push_back(meaning);
  }
  return tpl;
}

// A reading of `tpl` with distinct random runes, cast at `castUtcMs`.
inline TJournalReading BenchReading(const TRuneDeskTpl& tpl, int64_t castUtcMs, std::mt19937& random) {
  TJournalReading r;
  r.castUtcMs = castUtcMs;
  r.utcOffsetMin = 180;
  r.tpl = tpl;
  std::vector<int> runes(25);
  for (int i = 0; i < 25; ++i) runes[static_cast<std::size_t>(i)] = i;
  std::shuffle(runes.begin(), runes.end(), random);
  for (std::size_t i = 0; i < tpl.positions.size(); ++i) r.runes.push_back({runes[i], (random() & 1) != 0});
  return r;
}

inline std::filesystem::path BenchJournal(int readings = 100000) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("velanta-bench-journal-" + std::to_string(readings) + ".sqlite");
  if (std::filesystem::exists(path)) {
    try {
      if (TJournal(path).Count({}) == readings) return path;
    } catch (const TJournalError&) {
    }
    std::filesystem::remove(path);
  }
  const std::vector<TRuneDeskTpl> spreads = {BenchTemplate("Одна руна", 1), BenchTemplate("Норны", 3),
                                             BenchTemplate("Крест", 5), BenchTemplate("Ромб", 9),
                                             BenchTemplate("Колесо года", 13)};
  const char* const words[] = {"работа", "любовь", "дом", "дорога", "деньги", "здоровье", "семья", "друг",
                               "ёлка", "учёба", "переезд", "решение", "выбор", "сделка", "встреча", "путь"};
  std::mt19937 random(2026);
  // Made under another name and renamed once whole, so that a generation cut short is never
  // taken for the journal.
  auto making = path;
  making += ".making";
  std::filesystem::remove(making);
  auto journal = std::make_unique<TJournal>(making);
  // One transaction for every 100,000 readings: the batch is all the memory the generation needs.
  constexpr std::size_t Batch = 100000;
  std::vector<TJournalReading> batch;
  batch.reserve(std::min<std::size_t>(Batch, static_cast<std::size_t>(std::max(readings, 0))));
  const int64_t start = 1577836800000;  // 2020-01-01
  for (int i = 0; i < readings; ++i) {
    TJournalReading r = BenchReading(spreads[random() % spreads.size()], start + int64_t{i} * 1800000, random);
    r.question = std::string("Что ждёт ") + words[random() % 16] + " и " + words[random() % 16] + "?";
    if (i % 4 == 0) r.notes = std::string("Заметка о том, как ") + words[random() % 16] + " связан с делом " + std::to_string(i);
    batch.push_back(std::move(r));
    if (batch.size() == Batch) {
      journal->RecordAll(batch);
      batch.clear();
    }
  }
  journal->RecordAll(batch);
  journal.reset();
  std::filesystem::rename(making, path);
  return path;
}
