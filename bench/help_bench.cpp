// Benchmarks of the help engine's text work: the sitemap parser on a large contents file and on
// hostile inputs it must read in linear time, and link resolution.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/BenchText.h"
#include "help/Sitemap.h"

namespace {

void Parse(benchmark::State& state, const std::string& text) {
  for (auto _ : state) benchmark::DoNotOptimize(ParseSitemap(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// A contents file of sections of ten pages each, as the help compiler's input looks.
void ParseContents(benchmark::State& state) {
  const std::string entry =
      "<LI><OBJECT type=\"text/sitemap\">\n  <param name=\"Name\" value=\"Толкование рун\">\n"
      "  <param name=\"Local\" value=\"spreads/interpret.html\">\n  </OBJECT>\n";
  Parse(state, "<UL>" + Repeat(entry + "<UL>" + Repeat(entry, 10) + "</UL>", state.range(0)) +
                   "</UL>");
}
BENCHMARK(ParseContents)->Arg(100)->Arg(10000);

// Quotes that never close, and tags that never end: each must cost one pass, not one per tag.
void ParseUnclosedQuotes(benchmark::State& state) {
  Parse(state, Repeat("<param name=\"Name value=\"", state.range(0)));
}
BENCHMARK(ParseUnclosedQuotes)->Arg(1000)->Arg(100000);

void ParseUnendedTags(benchmark::State& state) {
  Parse(state, "<param value=\"" + Repeat("x", state.range(0)) + Repeat("<p a", state.range(0)));
}
BENCHMARK(ParseUnendedTags)->Arg(1000)->Arg(100000);

// Ampersands without a semicolon in a value.
void ParseAmpersands(benchmark::State& state) {
  Parse(state, "<param name=\"Name\" value=\"" + Repeat("&", state.range(0)) + "\">");
}
BENCHMARK(ParseAmpersands)->Arg(1000)->Arg(1000000);

// A thousand nested lists, past the depth the parser keeps.
void ParseDeepNesting(benchmark::State& state) {
  const std::string entry = "<OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"E\"></OBJECT>";
  Parse(state, Repeat("<UL>" + entry, state.range(0)) + Repeat("</UL>", state.range(0)));
}
BENCHMARK(ParseDeepNesting)->Arg(1000)->Arg(100000);

void ResolveLinks(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(ResolveHelpLink("/spreads/wheel.html", "../images/runes/06.png", "Velanta.chm"));
    benchmark::DoNotOptimize(ResolveHelpLink("/a.html", "ms-its:Velanta.chm::/b/c.html#x", "Velanta.chm"));
  }
}
BENCHMARK(ResolveLinks);

}  // namespace

BENCHMARK_MAIN();
