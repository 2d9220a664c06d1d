// Measures the marks of the journal statistics on journals cast by the program's own casting:
//   statistics_marks looks [JOURNALS] [READINGS]   fair journals looked at after every reading:
//       how many show a mark at some look (a rune; anything: a rune, the reversed share or a pair)
//   statistics_marks oldlooks [JOURNALS] [READINGS] [EVERY]   the same for the test of one look
//       (two-sided tails, Holm's correction at 5%), looked at after every EVERY readings
//   statistics_marks power [JOURNALS]   one rune 1.5 times as likely per draw: how often it is
//       marked at 100, 1,000 and 10,000 readings, by the test of one look and by the marks
// Each look of `looks` recomputes the evidence from the counts so far, as the statistics do; at
// the last look the marks are checked against ComputeStatistics.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <thread>
#include <vector>

#include "statistics/CountTails.h"
#include "statistics/Evidence.h"
#include "statistics/JournalStatistics.h"
#include "statistics/SampleJournal.h"
#include "spread/RuneDesk.h"

namespace {

constexpr int kRunes = kStatRunes;

struct Counts {
  std::array<std::int64_t, kRunes + 1> ofSize{};
  std::array<std::int64_t, kRunes> count{};
  std::array<std::array<std::int64_t, kRunes + 1>, kRunes> ofSizeWith{};
  std::array<std::array<std::int64_t, kRunes>, kRunes> together{};
  std::int64_t visible = 0, reversed = 0;

  void Add(const StatReading& r) {
    const std::size_t k = r.runes.size();
    ++ofSize[k];
    for (std::size_t i = 0; i < k; ++i) {
      const auto a = static_cast<std::size_t>(r.runes[i].rune);
      ++count[a];
      ++ofSizeWith[a][k];
      if (!RuneLooksAlikeBothWays(r.runes[i].rune)) {
        ++visible;
        reversed += r.runes[i].upright ? 0 : 1;
      }
      for (std::size_t j = 0; j < k; ++j) {
        if (j != i) ++together[a][static_cast<std::size_t>(r.runes[j].rune)];
      }
    }
  }
};

std::vector<TrialClass> RuneClasses(const Counts& c) {
  std::vector<TrialClass> classes;
  for (int k = 1; k <= kRunes; ++k) classes.push_back({c.ofSize[static_cast<std::size_t>(k)], k / 25.0});
  return classes;
}

bool RuneMarked(const Counts& c) {
  const CountEvidence e(RuneClasses(c), CountEvidence::Sides::Both);
  const double threshold = std::log(kRunes / kSignificance);
  for (std::int64_t n : c.count) {
    if (e.LogEvidence(n) >= threshold) return true;
  }
  return false;
}

bool SecondMarked(const Counts& c) {
  const double threshold = std::log(1 / kSecondSignificance);
  if (CountEvidence({{c.visible, 0.5}}, CountEvidence::Sides::Both).LogEvidence(c.reversed) >= threshold) return true;
  std::vector<CountEvidence> given;
  for (int a = 0; a < kRunes; ++a) {
    std::vector<TrialClass> classes;
    for (int k = 2; k <= kRunes; ++k) classes.push_back({c.ofSizeWith[static_cast<std::size_t>(a)][static_cast<std::size_t>(k)], (k - 1) / 24.0});
    given.emplace_back(classes, CountEvidence::Sides::Upper);
  }
  const double pairThreshold = std::log(300 / kSecondSignificance);
  for (int a = 0; a < kRunes; ++a) {
    for (int b = a + 1; b < kRunes; ++b) {
      const std::int64_t t = c.together[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
      if (std::min(given[static_cast<std::size_t>(a)].LogEvidence(t), given[static_cast<std::size_t>(b)].LogEvidence(t)) >=
          pairThreshold) {
        return true;
      }
    }
  }
  return false;
}

// The test of one look: two-sided tails doubled, Holm's correction over the 25 runes, at 5%.
bool OldRuneMarked(const Counts& c) {
  if (std::accumulate(c.ofSize.begin(), c.ofSize.end(), std::int64_t{0}) < 2) return false;
  const CountTails tails(RuneClasses(c));
  std::vector<double> logP;
  for (std::int64_t n : c.count) {
    logP.push_back(std::min(0.0, std::log(2.0) + std::min(tails.LogAtLeast(n), tails.LogAtMost(n))));
  }
  std::sort(logP.begin(), logP.end());
  return std::log(static_cast<double>(kRunes)) + logP[0] <= std::log(kSignificance);
}

template <typename Job>
void InParallel(int count, const Job& job) {
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  const int workers = std::max(1, std::min(6, static_cast<int>(std::thread::hardware_concurrency())));
  for (int w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      for (int i; (i = next++) < count;) job(i);
    });
  }
  for (std::thread& t : threads) t.join();
}

int Looks(int journals, std::int64_t readings) {
  std::atomic<int> rune{0}, any{0}, mismatches{0};
  InParallel(journals, [&](int j) {
    const std::vector<StatReading> journal = SampleJournal({.seed = 1000u + static_cast<unsigned>(j), .readings = readings});
    Counts c;
    bool runeSeen = false, anySeen = false;
    for (std::size_t i = 0; i < journal.size(); ++i) {
      c.Add(journal[i]);
      if (i == 0) continue;  // one reading is not tested
      const bool r = RuneMarked(c);
      runeSeen = runeSeen || r;
      anySeen = anySeen || r || SecondMarked(c);
      if (i + 1 == journal.size()) {
        const JournalStatistics s = ComputeStatistics(journal);
        bool pair = false;
        for (const PairFigures& p : s.program.topPairs) pair = pair || p.standsOut;
        const bool second = s.program.reversedShare.deviation != Deviation::None || pair;
        if (r != !s.program.outstanding.empty() || (r || SecondMarked(c)) != (r || second)) ++mismatches;
      }
    }
    rune += runeSeen;
    any += anySeen;
  });
  std::printf("%d fair journals of %lld readings, looked at after every reading:\n", journals,
              static_cast<long long>(readings));
  std::printf("  a rune marked at some look: %d (%.1f %%)\n", rune.load(), 100.0 * rune / journals);
  std::printf("  anything marked at some look: %d (%.1f %%)\n", any.load(), 100.0 * any / journals);
  std::printf("  last looks disagreeing with ComputeStatistics: %d\n", mismatches.load());
  return mismatches == 0 ? 0 : 1;
}

int OldLooks(int journals, std::int64_t readings, std::int64_t every) {
  std::atomic<int> rune{0};
  InParallel(journals, [&](int j) {
    const std::vector<StatReading> journal = SampleJournal({.seed = 1000u + static_cast<unsigned>(j), .readings = readings});
    Counts c;
    bool seen = false;
    for (std::size_t i = 0; i < journal.size() && !seen; ++i) {
      c.Add(journal[i]);
      if ((i + 1) % static_cast<std::size_t>(every) == 0) seen = OldRuneMarked(c);
    }
    rune += seen;
  });
  std::printf("%d fair journals of %lld readings, the test of one look after every %lld readings:\n", journals,
              static_cast<long long>(readings), static_cast<long long>(every));
  std::printf("  a rune marked at some look: %d (%.1f %%)\n", rune.load(), 100.0 * rune / journals);
  return 0;
}

int Power(int journals) {
  // One draw in 48 replaced by the rune: it is drawn 1/48 + (47/48)/25 = 1.5/25 of the time.
  constexpr int kRune = 6;
  for (std::int64_t readings : {100, 1000, 10000}) {
    std::atomic<int> oldFound{0}, newFound{0};
    InParallel(journals, [&](int j) {
      const std::vector<StatReading> journal = SampleJournal(
          {.seed = 5000u + static_cast<unsigned>(j), .readings = readings, .favouredRune = kRune, .favour = 1.0 / 48});
      Counts c;
      for (const StatReading& r : journal) c.Add(r);
      const JournalStatistics s = ComputeStatistics(journal);
      newFound += s.program.runes[kRune].deviation == Deviation::TooOften;
      // The old test found the rune if it was marked, too often.
      const CountTails tails(RuneClasses(c));
      std::vector<double> logP;
      for (std::int64_t n : c.count) logP.push_back(std::min(0.0, std::log(2.0) + std::min(tails.LogAtLeast(n), tails.LogAtMost(n))));
      std::vector<std::size_t> order(kRunes);
      std::iota(order.begin(), order.end(), std::size_t{0});
      std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return logP[a] < logP[b]; });
      double running = -INFINITY;
      for (std::size_t i = 0; i < order.size(); ++i) {
        running = std::max(running, std::min(0.0, std::log(static_cast<double>(kRunes - i)) + logP[order[i]]));
        if (order[i] == kRune) {
          oldFound += running <= std::log(kSignificance) && tails.LogAtLeast(c.count[kRune]) < tails.LogAtMost(c.count[kRune]);
          break;
        }
      }
    });
    std::printf("%6lld readings: test of one look %.1f %%, marks %.1f %% (%d journals)\n", static_cast<long long>(readings),
                100.0 * oldFound / journals, 100.0 * newFound / journals, journals);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto arg = [&](int i, long long fallback) { return argc > i ? std::atoll(argv[i]) : fallback; };
  if (argc > 1 && std::strcmp(argv[1], "looks") == 0) return Looks(static_cast<int>(arg(2, 500)), arg(3, 1000));
  if (argc > 1 && std::strcmp(argv[1], "oldlooks") == 0) {
    return OldLooks(static_cast<int>(arg(2, 500)), arg(3, 1000), arg(4, 10));
  }
  if (argc > 1 && std::strcmp(argv[1], "power") == 0) return Power(static_cast<int>(arg(2, 1000)));
  std::fprintf(stderr, "usage: statistics_marks looks|oldlooks|power [JOURNALS] ...\n");
  return 2;
}
