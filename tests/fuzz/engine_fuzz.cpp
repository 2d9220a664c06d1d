// Fuzz target: the text engine, InterpretRune over a fuzzed values table and spread.
#include <cstdlib>

#include "interpret/Engine.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const FuzzSpread input(data, size);
  if (input.desk.runes.size() > 25) std::abort();
  for (std::size_t i = 0; i < input.desk.runes.size(); ++i) {
    const TInterpret first = InterpretRune(input.desk, static_cast<int>(i), input.tpl, input.values);
    const TInterpret again = InterpretRune(input.desk, static_cast<int>(i), input.tpl, input.values);
    if (first.general != again.general || first.specific != again.specific) std::abort();
  }
  return 0;
}
