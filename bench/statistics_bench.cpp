// Benchmarks of the journal statistics: the whole computation (counts, tests, pairs) over
// generated journals, also as read from a journal file, and the two ways of summing a tail. The saddlepoint benchmark also reports
// the method's largest relative error against the exact sums, for tails down to 1e-12 and to
// 1e-300.
#include <benchmark/benchmark.h>

#include <cmath>

#include "JournalFixture.h"
#include "statistics/CountTails.h"
#include "statistics/FromJournal.h"
#include "statistics/JournalStatistics.h"
#include "statistics/SampleJournal.h"

namespace {

void StatisticsOfJournal(benchmark::State& state) {
  const std::vector<StatReading> journal =
      SampleJournal({.seed = 7, .readings = state.range(0), .favouredRune = 10, .favour = 0.01});
  for (auto _ : state) benchmark::DoNotOptimize(ComputeStatistics(journal));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StatisticsOfJournal)->Arg(1000)->Arg(3000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// What the statistics tab waits for: the journal's query for all 100,000 readings of the
// generated journal file, and the statistics of what it returns.
void StatisticsOfJournalFile(benchmark::State& state) {
  const TJournal journal(BenchJournal());
  for (auto _ : state) benchmark::DoNotOptimize(StatisticsOf(journal.Runes({})));
}
BENCHMARK(StatisticsOfJournalFile)->Unit(benchmark::kMillisecond);

std::vector<TrialClass> MixedClasses(std::int64_t scale) {
  std::vector<TrialClass> classes;
  for (int size : {1, 3, 5, 7, 9, 13}) classes.push_back({scale, size / 25.0});
  return classes;
}

void ExactTails(benchmark::State& state) {
  const std::vector<TrialClass> classes = MixedClasses(state.range(0) / 6);
  for (auto _ : state) benchmark::DoNotOptimize(CountTails(classes, CountTails::Method::Exact).LogAtLeast(1));
}
BENCHMARK(ExactTails)->Arg(600)->Arg(3000)->Unit(benchmark::kMillisecond);

void SaddlepointTailAndItsError(benchmark::State& state) {
  const std::vector<TrialClass> classes = MixedClasses(state.range(0) / 6);
  const CountTails exact(classes, CountTails::Method::Exact);
  double worst12 = 0, worst300 = 0;
  for (std::int64_t c = 1; c < exact.MaxCount(); ++c) {
    for (bool upper : {true, false}) {
      const double truth = upper ? exact.LogAtLeast(c) : exact.LogAtMost(c);
      if (truth < std::log(1e-300)) continue;
      const double approx = upper ? SaddlepointLogAtLeast(classes, c) : [&] {
        std::vector<TrialClass> flipped;
        for (const TrialClass& t : classes) flipped.push_back({t.trials, 1 - t.p});
        return SaddlepointLogAtLeast(flipped, exact.MaxCount() - c);
      }();
      const double error = std::abs(std::expm1(approx - truth));
      worst300 = std::max(worst300, error);
      if (truth >= std::log(1e-12)) worst12 = std::max(worst12, error);
    }
  }
  const auto c = static_cast<std::int64_t>(exact.Mean() * 1.3);
  for (auto _ : state) benchmark::DoNotOptimize(SaddlepointLogAtLeast(classes, c));
  state.counters["worst_rel_error_to_1e-12"] = worst12;
  state.counters["worst_rel_error_to_1e-300"] = worst300;
}
BENCHMARK(SaddlepointTailAndItsError)->Arg(600)->Arg(3000);

}  // namespace

BENCHMARK_MAIN();
