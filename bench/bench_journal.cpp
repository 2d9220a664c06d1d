// Makes the generated bench journal of N readings (JournalFixture.h) in the temporary folder,
// when it is not there yet, and prints its path: scripts/bench starts the program on copies of it.
//   bench_journal [N]   (100,000 unless told)
#include <cstdio>
#include <cstdlib>

#include "JournalFixture.h"

int main(int argc, char* argv[]) {
  const int readings = argc > 1 ? std::atoi(argv[1]) : 100000;
  if (readings < 0) {
    std::fprintf(stderr, "usage: bench_journal [N]\n");
    return 2;
  }
  try {
    std::printf("%s\n", BenchJournal(readings).string().c_str());
  } catch (const TJournalError& error) {
    std::fprintf(stderr, "bench_journal: %s\n", error.what());
    return 1;
  }
  return 0;
}
