// Fuzz target: the RTF reader over arbitrary documents, and the layout of what it builds at the
// viewer's width, offscreen: a document that lays out slowly or hungrily is a finding too
// (scripts/fuzz sets the time and memory limits).
#include <QAbstractTextDocumentLayout>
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
  doc.setTextWidth(600);
  doc.documentLayout()->documentSize();  // lays out the whole document
  return 0;
}
