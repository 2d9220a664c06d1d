// Benchmarks of the RTF reader: large reports, many format runs in one paragraph, and the
// hostile inputs it must read in linear time.
#include <benchmark/benchmark.h>

#include <QTextDocument>

#include <cstdint>
#include <string>

#include "bench/BenchText.h"
#include "platform/RichEdit.h"

namespace {

// A report of `runes` runes as the program writes it, with Cyrillic text.
std::string Report(std::int64_t runes) {
  // Both paragraphs of a rune use this text, one in italics and one plain, so a rune carries 80 of
  // the escaped words.
  const std::string text = Repeat("\\'d2\\'e5\\'ea\\'f1\\'f2 ", 40);
  return "{\\rtf1\\ansi\\fs20{\\fonttbl{\\f0\\fswiss Arial Cyr;}}" +
         Repeat("{\\fs24\\b \\'d0\\'f3\\'ed\\'e0\\b0\r\n. \\'cf\\'f0\\'ee\\'f8\\'eb\\'ee\\'e5\\par}\r\n"
                "{\\fs20\\ql {\\i " + text + "\\line}" + text + "\\par}\r\n",
                runes) +
         "}";
}

// Call it after the timing loop, when iterations() holds the final count. The rate makes sizes
// comparable: a linear reader keeps it about level as the input grows.
void SetBytes(benchmark::State& state, const std::string& rtf) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(rtf.size()));
}

void ReadReportIntoDocument(benchmark::State& state) {
  const std::string rtf = Report(state.range(0));
  for (auto _ : state) {
    // A fresh document each pass, so its construction and destruction are timed along with the
    // reading.
    QTextDocument doc;
    RtfToDocument(rtf, doc);
    benchmark::DoNotOptimize(doc.characterCount());
  }
  SetBytes(state, rtf);
}
BENCHMARK(ReadReportIntoDocument)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The editor lays the document out; the reader must not make that a pass per insertion.
void LoadManyRunsIntoEditor(benchmark::State& state) {
  // Bold and plain letters alternate, so 1000 repeats make 2000 one-letter runs in a single
  // paragraph.
  const std::string rtf = "{\\rtf1 " + Repeat("{\\b x}y", state.range(0)) + "}";
  // One editor serves every pass, which keeps its construction out of the figure.
  RichEdit edit;
  edit.resize(500, 300);
  for (auto _ : state) {
    edit.LoadRtf(rtf);
    benchmark::DoNotOptimize(edit.document()->characterCount());
  }
  SetBytes(state, rtf);
}
BENCHMARK(LoadManyRunsIntoEditor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void ReadRepeatedParagraphWords(benchmark::State& state) {
  // No text stands between the words: 100,000 repeats put 200,000 control words before the single
  // x.
  const std::string rtf = "{\\rtf1 " + Repeat("\\pard\\qc", state.range(0)) + " x}";
  for (auto _ : state) {
    QTextDocument doc;
    RtfToDocument(rtf, doc);
    benchmark::DoNotOptimize(doc.blockCount());
  }
  SetBytes(state, rtf);
}
BENCHMARK(ReadRepeatedParagraphWords)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void ReadDeepGroups(benchmark::State& state) {
  // Every group opens before the first one closes, so the nesting is as deep as the argument, plus
  // the outer group. A reader that recursed would need a stack frame for each level.
  const std::string rtf =
      "{\\rtf1 " + Repeat("{\\*\\x", state.range(0)) + Repeat("}", state.range(0)) + "}";
  for (auto _ : state) {
    QTextDocument doc;
    RtfToDocument(rtf, doc);
    benchmark::DoNotOptimize(doc.characterCount());
  }
  SetBytes(state, rtf);
}
BENCHMARK(ReadDeepGroups)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void ReadLargeTables(benchmark::State& state) {
  std::string rtf = "{\\rtf1{\\fonttbl";
  for (std::int64_t i = 0; i < state.range(0); ++i) rtf += "{\\f" + std::to_string(i) + " Font;}";
  rtf += "}{\\colortbl;" + Repeat("\\red1\\green2\\blue3;", state.range(0)) + "}";
  // Font switches spread over the whole table: with 100,000 fonts, 1031 of them, from \f0 to
  // \f99910. A lookup that scanned the table each time would show here.
  for (std::int64_t i = 0; i < state.range(0); i += 97) rtf += "\\f" + std::to_string(i) + " x";
  rtf += "}";
  for (auto _ : state) {
    QTextDocument doc;
    RtfToDocument(rtf, doc);
    benchmark::DoNotOptimize(doc.characterCount());
  }
  SetBytes(state, rtf);
}
BENCHMARK(ReadLargeTables)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
