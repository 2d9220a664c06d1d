// Fuzz target: the values loader over arbitrary file bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "knowledge/TextLines.h"
#include "knowledge/Values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  TRuneValues values;
  TValuesError error;
  if (!ReadValues(TextModeContent(raw), values, &error)) {
    if (error.line <= 0 || error.reason.empty()) std::abort();
  }
  for (const TRuneValue& v : values) {
    if (v.name.size() > ValueLineLimit || v.generalText.size() > ValueLineLimit) std::abort();
  }
  return 0;
}
