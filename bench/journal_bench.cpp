// Benchmarks of the journal store on a generated journal of 100,000 readings: opening it,
// recording a cast, the window's queries and the statistics' query, a page of the table, the
// CSV export and the backup: what takes longer than a frame runs on the journal window's worker.
#include <benchmark/benchmark.h>

#include "JournalFixture.h"

namespace {

void OpenJournalOf100000(benchmark::State& state) {
  const auto path = BenchJournal();
  for (auto _ : state) benchmark::DoNotOptimize(TJournal(path).Path());
}
BENCHMARK(OpenJournalOf100000)->Unit(benchmark::kMillisecond);

void Record13RuneCast(benchmark::State& state) {
  TJournal journal(BenchJournal());
  const TRuneDeskTpl tpl = BenchTemplate("Колесо года", 13);
  std::mt19937 random(1);
  const TJournalReading reading = BenchReading(tpl, NowUtcMs(), random);
  std::vector<int64_t> added;
  for (auto _ : state) added.push_back(journal.Record(reading));
  journal.Delete(added);
}
BENCHMARK(Record13RuneCast)->Unit(benchmark::kMicrosecond);

// What the window asks for: every id in order, the count, the first screen of rows.
void FirstScreen(benchmark::State& state, const TJournalFilter& filter) {
  TJournal journal(BenchJournal());
  for (auto _ : state) {
    const auto ids = journal.Find(filter);
    benchmark::DoNotOptimize(journal.Count(filter));
    benchmark::DoNotOptimize(journal.Rows(std::span(ids).first(std::min<std::size_t>(ids.size(), 60))));
  }
}
void AllReadingsFirstScreen(benchmark::State& state) { FirstScreen(state, {}); }
BENCHMARK(AllReadingsFirstScreen)->Unit(benchmark::kMillisecond);

// One keystroke more of a word: the search narrows at each letter.
void SearchKeystrokes(benchmark::State& state) {
  const char* const typed[] = {"л", "лю", "люб", "любо", "любов", "любовь"};
  std::size_t at = 0;
  TJournal journal(BenchJournal());
  for (auto _ : state) {
    TJournalFilter filter;
    filter.text = typed[at++ % std::size(typed)];
    const auto ids = journal.Find(filter);
    benchmark::DoNotOptimize(journal.Rows(std::span(ids).first(std::min<std::size_t>(ids.size(), 60))));
  }
}
BENCHMARK(SearchKeystrokes)->Unit(benchmark::kMillisecond);

void RuneFilterFirstScreen(benchmark::State& state) {
  TJournalFilter filter;
  filter.rune = 7;
  filter.lie = TRuneLie::Reversed;
  FirstScreen(state, filter);
}
BENCHMARK(RuneFilterFirstScreen)->Unit(benchmark::kMillisecond);

void PeriodFilterFirstScreen(benchmark::State& state) {
  TJournalFilter filter;
  filter.fromUtcMs = 1577836800000 + int64_t{40000} * 1800000;  // a month of readings in the middle
  filter.toUtcMs = *filter.fromUtcMs + int64_t{30} * 86400000;
  FirstScreen(state, filter);
}
BENCHMARK(PeriodFilterFirstScreen)->Unit(benchmark::kMillisecond);

// What the table reads on the window's thread as it scrolls: one page of rows.
void RowsOfOnePage(benchmark::State& state) {
  TJournal journal(BenchJournal());
  const auto ids = journal.Find({});
  std::size_t at = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(journal.Rows(std::span(ids).subspan(at, 64)));
    at = (at + 6400) % (ids.size() - 64);
  }
}
BENCHMARK(RowsOfOnePage)->Unit(benchmark::kMicrosecond);

void ExportCsvOfAll(benchmark::State& state) {
  TJournal journal(BenchJournal());
  const auto ids = journal.Find({});
  const auto target = std::filesystem::temp_directory_path() / "velanta-bench-export.csv";
  for (auto _ : state) journal.ExportCsv(ids, target);
  std::filesystem::remove(target);
}
BENCHMARK(ExportCsvOfAll)->Unit(benchmark::kMillisecond);

void BackupOfAll(benchmark::State& state) {
  TJournal journal(BenchJournal());
  const auto target = std::filesystem::temp_directory_path() / "velanta-bench-backup.sqlite";
  for (auto _ : state) journal.Backup(target);
  std::filesystem::remove(target);
}
BENCHMARK(BackupOfAll)->Unit(benchmark::kMillisecond);

// The check of the journal's pages on a connection of its own: quick (0) at every opening, full
// (1) once a week and on every backup.
void CheckOfAll(benchmark::State& state) {
  const TJournal journal(BenchJournal(), TJournal::TReadOnly{});
  const TJournalCheck depth = state.range(0) ? TJournalCheck::Full : TJournalCheck::Quick;
  for (auto _ : state) journal.CheckIntegrity(depth);
}
BENCHMARK(CheckOfAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void StatisticsRunesOfAll(benchmark::State& state) {
  TJournal journal(BenchJournal());
  for (auto _ : state) benchmark::DoNotOptimize(journal.Runes({}));
}
BENCHMARK(StatisticsRunesOfAll)->Unit(benchmark::kMillisecond);

void SortBySpread(benchmark::State& state) {
  TJournal journal(BenchJournal());
  for (auto _ : state) benchmark::DoNotOptimize(journal.Find({}, TJournalSort::Spread, false));
}
BENCHMARK(SortBySpread)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
