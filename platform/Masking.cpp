#include "platform/Bitmaps.h"

#include <QImage>

// Apart from the rest of Bitmaps.cpp: the build's picture tool applies the same rule.
QImage MaskedByBottomLeft(const QImage& image) {
  QImage masked = image.convertToFormat(QImage::Format_ARGB32);
  if (masked.isNull()) return masked;
  const QRgb key = masked.pixel(0, masked.height() - 1);
  for (int y = 0; y < masked.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
    for (int x = 0; x < masked.width(); ++x) {
      if (line[x] == key) line[x] = qRgba(0, 0, 0, 0);
    }
  }
  return masked;
}
