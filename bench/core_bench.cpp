// Benchmarks of the core: loading a large values file and many templates, expanding a large text, casting, and
// writing a report.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "interpret/Engine.h"
#include "interpret/Report.h"
#include "knowledge/Templates.h"
#include "knowledge/Values.h"
#include "spread/RuneDesk.h"

namespace {

// Only builds a path and creates nothing. The same name gives the same path, so each benchmark
// here uses a name of its own and removes the file when done.
std::filesystem::path BenchFile(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("velanta-bench-" + name);
}

// Positions stay default-constructed and the grid size is not set; what matters is that there is
// one meaning for each position. For 12 it makes "Position meaning 0" to "Position meaning 11".
TRuneDeskTpl TemplateOf(std::size_t positions) {
  TRuneDeskTpl tpl;
  tpl.positions.resize(positions);
  for (std::size_t i = 0; i < positions; ++i) tpl.meanings.push_back("Position meaning " + std::to_string(i));
  return tpl;
}

void LoadValuesOf10MB(benchmark::State& state) {
  const auto file = BenchFile("values.dat");
  {
    // The inner block closes the stream, so that the whole file is written out before it is loaded
    // and measured.
    std::ofstream out(file, std::ios::binary);
    const std::string text(2000, '\xE0');
    std::size_t written = 0;
    // The size, not the line count, ends the loop. A line takes 2005 bytes with a one-digit number
    // and 2006 with two, so it stops after 5229 lines, at 10,487,280 bytes, and each number from 0
    // to 24 comes up over 200 times.
    for (int i = 0; written < 10u * 1024 * 1024; ++i) {
      std::string line = "$";
      line.append(std::to_string(i % 25)).append("=").append(text).append("\r\n");
      out << line;
      written += line.size();
    }
  }
  TRuneValues values;
  for (auto _ : state) benchmark::DoNotOptimize(LoadValues(file.string(), values));
  // The size is read from the file itself, so this must come before the file is removed.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(file)));
  std::filesystem::remove(file);
}
BENCHMARK(LoadValuesOf10MB)->Unit(benchmark::kMillisecond);

// 300,000 small templates (5 MB): loading must grow with the file, not with its square.
void LoadTemplatesOf300000(benchmark::State& state) {
  const auto file = BenchFile("templates.dat");
  {
    std::ofstream out(file, std::ios::binary);
    // Names repeat after T999, so each of the 1000 names occurs 300 times.
    for (int i = 0; i < 300000; ++i) out << ":T" << i % 1000 << "\r\n1 1\r\nx\r\nm\r\n";
  }
  // A new list for each pass keeps one load from adding to another; making and freeing it is part
  // of the measured time.
  for (auto _ : state) {
    TRuneDeskTpls tpls;
    LoadTemplates(file.string(), tpls);
    benchmark::DoNotOptimize(tpls.items.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(file)));
  std::filesystem::remove(file);
}
BENCHMARK(LoadTemplatesOf300000)->Unit(benchmark::kMillisecond);

void ExpandTextOf1MBWith10000Groups(benchmark::State& state) {
  TRuneValues values;
  for (int r = 0; r < 25; ++r) values[static_cast<std::size_t>(r)].name = "Name" + std::to_string(r);
  const TRuneDeskTpl tpl = TemplateOf(12);
  std::srand(1);
  const TRuneDesk desk(tpl);
  std::string text;
  const std::string filler(80, 'a');
  // The first number of a group runs over 0 to 24, matching the 25 names set above. The groups
  // with their filler come to 966,000 bytes, and 1033 more fillers bring the text to 1,048,640,
  // just past 1 MB.
  for (int g = 0; g < 10000; ++g) text += filler + "{" + std::to_string(g % 25) + " 3 17:% and %}";
  while (text.size() < 1024 * 1024) text += filler;
  for (auto _ : state) benchmark::DoNotOptimize(ExpandText(desk, text, 0, tpl, values));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(ExpandTextOf1MBWith10000Groups)->Unit(benchmark::kMillisecond);

// Seeded once, outside the loop: passes continue one sequence of std::rand instead of repeating
// its start. The temporary desk lives until the end of the full expression, so the pointer to its
// runes is valid while it is used.
void Cast25Positions(benchmark::State& state) {
  const TRuneDeskTpl tpl = TemplateOf(25);
  std::srand(1);
  for (auto _ : state) benchmark::DoNotOptimize(TRuneDesk(tpl).runes.data());
}
BENCHMARK(Cast25Positions);

void SaveReportOf25RunesWithLongTexts(benchmark::State& state) {
  TRuneValues values;
  const std::string longText(1500, '\xEE');
  for (auto& v : values) {
    v.name = "\xD0\xF3\xED\xE0";
    v.generalText = longText + "{3 5 7:%}";
    // Both texts get the same 3001 bytes, so the length does not depend on which way a rune lies.
    v.uprightText = v.reversedText = longText + "\n" + longText;
  }
  const TRuneDeskTpl tpl = TemplateOf(25);
  std::srand(1);
  const TRuneDesk desk(tpl);
  const auto file = BenchFile("report.rtf");
  // Each pass writes the same desk to the same path, so the size of the file left at the end
  // stands for every pass.
  for (auto _ : state) SaveReport(desk, file.string(), tpl, values);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(file)));
  std::filesystem::remove(file);
}
BENCHMARK(SaveReportOf25RunesWithLongTexts)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace; it runs the benchmarks that the
// BENCHMARK lines registered during static initialisation.
BENCHMARK_MAIN();
