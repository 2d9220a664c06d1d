// Fuzz target: the templates loader over arbitrary file bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "knowledge/Templates.h"
#include "knowledge/TextLines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  TRuneDeskTpls tpls;
  TTemplatesTrace trace;
  ReadTemplates(TextModeContent(raw), tpls, &trace);
  if (trace.templates.size() != tpls.items.size()) std::abort();
  for (std::size_t i = 0; i < tpls.items.size(); ++i) {
    if (trace.templates[i].positions.size() != tpls.items[i].positions.size()) std::abort();
    if (trace.templates[i].meanings.size() != tpls.items[i].meanings.size()) std::abort();
    for (const std::string& meaning : tpls.items[i].meanings) {
      if (meaning.size() > TemplateLineLimit) std::abort();
    }
  }
  return 0;
}
