// Fuzz target: the RTF reader over arbitrary documents.
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/RichEdit.h"
#include "tests/fuzz/QtOnce.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  EnsureGuiApplication();
  QTextDocument doc;
  RtfToDocument(std::string_view(reinterpret_cast<const char*>(data), size), doc);
  doc.toPlainText();
  return 0;
}
