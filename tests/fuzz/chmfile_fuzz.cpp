// Fuzz target: the help viewer's file reader over arbitrary (mostly broken) help files.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "help/ChmFile.h"
#include "tests/fuzz/TemporaryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ParseSystemRecords(std::string_view(reinterpret_cast<const char*>(data), size));
  static const TemporaryFile temporary("velanta-fuzz", ".chm");
  const std::string& file = temporary.Path();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const auto chm = ChmFile::Open(file);
  if (!chm) return 0;
  std::string object;
  for (const std::string& path : {chm->ContentsPath(), chm->IndexPath(), chm->DefaultTopic(),
                                  std::string("/#SYSTEM"), std::string("/index.html")}) {
    if (!path.empty()) chm->Read(path, object);
  }
  return 0;
}
