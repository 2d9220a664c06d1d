// Fuzz target: RtfEscape and the report writer over a fuzzed values table and spread.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "interpret/Report.h"
#include "interpret/RtfText.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/fuzz/TemporaryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const FuzzSpread input(data, size);
  const std::string text = ReportText(input.desk, input.tpl, input.values);
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) std::abort();
  }
  for (const TRuneValue& v : input.values) {
    for (char c : RtfEscape(v.generalText)) {
      if (static_cast<unsigned char>(c) >= 0x80 || (c < 0x20 && c != '\n')) std::abort();
    }
  }
  // Now and then through the file too, and the file must hold the same text.
  if (size % 16 == 0) {
    static const TemporaryFile temporary("velanta-fuzz-report", ".rtf");
    const std::string& file = temporary.Path();
    SaveReport(input.desk, file, input.tpl, input.values);
    std::ifstream in(file, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string expected;
    for (char c : text) {
      if (c == '\n') expected.push_back('\r');
      expected.push_back(c);
    }
    if (saved != expected) std::abort();
  }
  return 0;
}
