// Benchmarks of the journal store on a generated journal of 100,000 readings: opening it,
// recording a cast, the window's queries and the statistics' query, the pages of the table, the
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

// What the window asks for: the count and the first page of rows.
void FirstScreen(benchmark::State& state, const TJournalFilter& filter) {
  TJournal journal(BenchJournal());
  for (auto _ : state) {
    const int64_t passing = journal.Count(filter);
    benchmark::DoNotOptimize(journal.Page(filter, TJournalSort::Date, true, {}, 0, 64, passing));
  }
}
void AllReadingsFirstScreen(benchmark::State& state) { FirstScreen(state, {}); }
BENCHMARK(AllReadingsFirstScreen)->Unit(benchmark::kMillisecond);

// One keystroke more of a word: the search narrows at each letter.
const char* const Typed[] = {"л", "лю", "люб", "любо", "любов", "любовь"};
void SearchKeystrokes(benchmark::State& state) {
  std::size_t at = 0;
  TJournal journal(BenchJournal());
  for (auto _ : state) {
    TJournalFilter filter;
    filter.text = Typed[at++ % std::size(Typed)];
    const int64_t passing = journal.Count(filter);
    benchmark::DoNotOptimize(journal.Page(filter, TJournalSort::Date, true, {}, 0, 64, passing));
  }
}
BENCHMARK(SearchKeystrokes)->Unit(benchmark::kMillisecond);

// The first letter of words that many readings hold (дом, дорога, деньги, друг, дело: more
// than half of them), where the text index merges several words' lists.
void SearchFirstLetterOfMany(benchmark::State& state) {
  TJournal journal(BenchJournal());
  TJournalFilter filter;
  filter.text = "д";
  for (auto _ : state) {
    const int64_t passing = journal.Count(filter);
    benchmark::DoNotOptimize(journal.Page(filter, TJournalSort::Date, true, {}, 0, 64, passing));
  }
}
BENCHMARK(SearchFirstLetterOfMany)->Unit(benchmark::kMillisecond);

// The two halves of a keystroke, by the letters typed (range: how many).
void SearchCountOnly(benchmark::State& state) {
  TJournal journal(BenchJournal());
  TJournalFilter filter;
  filter.text = Typed[state.range(0) - 1];
  for (auto _ : state) benchmark::DoNotOptimize(journal.Count(filter));
}
BENCHMARK(SearchCountOnly)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);
void SearchPageOnly(benchmark::State& state) {
  TJournal journal(BenchJournal());
  TJournalFilter filter;
  filter.text = Typed[state.range(0) - 1];
  const int64_t passing = journal.Count(filter);
  for (auto _ : state) benchmark::DoNotOptimize(journal.Page(filter, TJournalSort::Date, true, {}, 0, 64, passing));
}
BENCHMARK(SearchPageOnly)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);

void RuneFilterFirstScreen(benchmark::State& state) {
  TJournalFilter filter;
  filter.rune = 7;
  filter.lie = TRuneLie::Reversed;
  FirstScreen(state, filter);
}
BENCHMARK(RuneFilterFirstScreen)->Unit(benchmark::kMillisecond);

// A word and a rune together, as the user narrows a search.
void WordAndRuneFirstScreen(benchmark::State& state) {
  TJournalFilter filter;
  filter.text = "любовь";
  filter.rune = 6;
  FirstScreen(state, filter);
}
BENCHMARK(WordAndRuneFirstScreen)->Unit(benchmark::kMillisecond);

void PeriodFilterFirstScreen(benchmark::State& state) {
  TJournalFilter filter;
  filter.fromUtcMs = 1577836800000 + int64_t{40000} * 1800000;  // a month of readings in the middle
  filter.toUtcMs = *filter.fromUtcMs + int64_t{30} * 86400000;
  FirstScreen(state, filter);
}
BENCHMARK(PeriodFilterFirstScreen)->Unit(benchmark::kMillisecond);

// What the table reads on the worker as it scrolls: the next page after a known one, and a
// jump from the first page to the middle and to the last page (read backwards from the end).
void NextPage(benchmark::State& state) {
  TJournal journal(BenchJournal());
  TRowKey after;
  for (auto _ : state) {
    TReadingPage page = journal.Page({}, TJournalSort::Date, true, after);
    after = page.rows.size() < 64 ? TRowKey{} : std::move(page.last);
  }
}
BENCHMARK(NextPage)->Unit(benchmark::kMicrosecond);

void JumpToTheMiddle(benchmark::State& state) {
  TJournal journal(BenchJournal());
  const TReadingPage first = journal.Page({}, TJournalSort::Date, true);
  for (auto _ : state) benchmark::DoNotOptimize(journal.Page({}, TJournalSort::Date, true, first.last, 50000 - 64));
}
BENCHMARK(JumpToTheMiddle)->Unit(benchmark::kMillisecond);

void LastPage(benchmark::State& state) {
  TJournal journal(BenchJournal());
  for (auto _ : state) benchmark::DoNotOptimize(journal.Page({}, TJournalSort::Date, false));
}
BENCHMARK(LastPage)->Unit(benchmark::kMicrosecond);

// The first page in each of the other orders (range: the sort), which must sort every reading.
void FirstPageSorted(benchmark::State& state) {
  TJournal journal(BenchJournal());
  const auto sort = static_cast<TJournalSort>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(journal.Page({}, sort, false));
}
BENCHMARK(FirstPageSorted)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);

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
