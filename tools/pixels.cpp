// Decodes pictures at build time into a C++ source of premultiplied ARGB pixels, which the
// program shows without reading or decoding anything (platform/BuiltInImages.h).
//   velanta-pixels OUTPUT.cpp NAME=FILE ... [masked:NAME=FILE ...]
// NAME is what BuiltInImage finds the picture by; "masked:" applies the rune pictures' rule
// (MaskedByBottomLeft) first. The pixels are laid out in the order given, so that pictures
// shown together lie together; the table is sorted by name.
#include <QFile>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Bitmaps.h"

namespace {

struct TPicture {
  std::string name;
  int width = 0;
  int height = 0;
  std::size_t offset = 0;
};

void AppendEscaped(std::string& out, const uchar* bytes, std::size_t size) {
  out += '"';
  for (std::size_t i = 0; i < size; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "\\%o", bytes[i]);
    out += code;
    if (i % 256 == 255 && i + 1 < size) out += "\"\n\"";
  }
  out += '"';
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: velanta-pixels OUTPUT.cpp NAME=FILE [masked:NAME=FILE] ...\n");
    return 2;
  }
  std::vector<TPicture> pictures;
  std::vector<uchar> pixels;
  for (int i = 2; i < argc; ++i) {
    QString argument = QString::fromLocal8Bit(argv[i]);
    const bool masked = argument.startsWith(QStringLiteral("masked:"));
    if (masked) argument = argument.mid(7);
    const qsizetype equals = argument.indexOf(u'=');
    if (equals <= 0) {
      std::fprintf(stderr, "velanta-pixels: not NAME=FILE: %s\n", argv[i]);
      return 2;
    }
    const QString file = argument.mid(equals + 1);
    QImage image(file);
    if (image.isNull()) {
      std::fprintf(stderr, "velanta-pixels: cannot read %s\n", qPrintable(file));
      return 1;
    }
    if (masked) image = MaskedByBottomLeft(image);
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    TPicture picture{argument.left(equals).toStdString(), image.width(), image.height(), pixels.size()};
    for (int y = 0; y < image.height(); ++y) {
      const uchar* row = image.constScanLine(y);
      pixels.insert(pixels.end(), row, row + std::size_t(image.width()) * 4);
    }
    pictures.push_back(picture);
  }
  std::vector<const TPicture*> sorted;
  for (const TPicture& picture : pictures) sorted.push_back(&picture);
  std::sort(sorted.begin(), sorted.end(), [](const TPicture* a, const TPicture* b) { return a->name < b->name; });
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i]->name == sorted[i - 1]->name) {
      std::fprintf(stderr, "velanta-pixels: %s given twice\n", sorted[i]->name.c_str());
      return 2;
    }
  }

  std::string out =
      "// Made by velanta-pixels (tools/pixels.cpp) from the pictures under resources/; not edited by hand.\n"
      "#include \"platform/BuiltInImages.h\"\n\nnamespace {\n\nalignas(16) const unsigned char Pixels[] =\n";
  AppendEscaped(out, pixels.data(), pixels.size());
  out += ";\n\n}  // namespace\n\nconst TBuiltInPixels BuiltInPixelsTable[] = {\n";
  for (const TPicture* picture : sorted) {
    out += "    {\"" + picture->name + "\", " + std::to_string(picture->width) + ", " +
           std::to_string(picture->height) + ", Pixels + " + std::to_string(picture->offset) + "},\n";
  }
  out += "};\n\nconst std::size_t BuiltInPixelsCount = " + std::to_string(sorted.size()) + ";\n";

  QFile target(QString::fromLocal8Bit(argv[1]));
  if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      target.write(out.data(), qint64(out.size())) != qint64(out.size())) {
    std::fprintf(stderr, "velanta-pixels: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
