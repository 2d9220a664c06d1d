// The learning store beside a large journal: opening it as the learning window does, one
// answer (one transaction), and reading every card's schedule.
#include <benchmark/benchmark.h>

#include "JournalFixture.h"
#include "learning/LearningStore.h"

namespace {

// A copy of the large journal, so that the answers written here stay out of the one the other
// benchmarks share.
std::filesystem::path LearningJournal() {
  static const std::filesystem::path copy = [] {
    const auto path = BenchJournal().parent_path() / "velanta-bench-learning.sqlite";
    std::filesystem::remove(path);
    TJournal(BenchJournal()).Backup(path);
    return path;
  }();
  return copy;
}

void BM_OpenBesideLargeJournal(benchmark::State& state) {
  const std::filesystem::path path = LearningJournal();
  for (auto _ : state) {
    TLearningStore store(path);
    benchmark::DoNotOptimize(&store);
  }
}
BENCHMARK(BM_OpenBesideLargeJournal)->Unit(benchmark::kMillisecond);

void BM_Answer(benchmark::State& state) {
  TLearningStore store(LearningJournal());
  int64_t now = NowUtcMs();
  int32_t rune = 0;
  for (auto _ : state) {
    store.Answer({rune, TCardKind::Name}, TGrade::Good, rune, now += 1000, true);
    rune = (rune + 1) % RuneCount;
  }
}
BENCHMARK(BM_Answer)->Unit(benchmark::kMicrosecond);

void BM_StatesAndConfusions(benchmark::State& state) {
  TLearningStore store(LearningJournal());
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.States());
    benchmark::DoNotOptimize(store.Confusions());
  }
}
BENCHMARK(BM_StatesAndConfusions)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
