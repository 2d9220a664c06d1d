#include "platform/Bitmaps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include <QImage>
#include <QString>

namespace {

QString ResourcePath(int number, int scale) {
  const QString name = QStringLiteral(":/runes/%1").arg(number, 2, 10, QLatin1Char('0'));
  return scale == 1 ? name + QStringLiteral(".bmp") : name + QStringLiteral("@%1x.png").arg(scale);
}

[[noreturn]] void CannotLoad(int number) {
  throw std::runtime_error(
      QStringLiteral("Невозможно загрузить рисунок руны номер %1").arg(number).toStdString());
}

// Rune picture `number` at `scale` as stored, or a null image. The format named, so that no
// reader has to guess it from the bytes.
QImage ReadPicture(int number, int scale) {
  return QImage(ResourcePath(number, scale), scale == 1 ? "BMP" : "PNG");
}

}  // namespace

QImage LoadBitmapResource(int number) { return LoadRunePicture(number, 1); }

int PictureScale(double devicePixelRatio) {
  // A ratio a hair above a whole number (1.0000001 from a rounding screen) needs no finer picture.
  const int scale = static_cast<int>(std::ceil(devicePixelRatio - 1e-6));
  return std::clamp(scale, 1, MaxPictureScale);
}

QImage LoadRunePicture(int number, int scale) {
  if (number < 1 || number > BitmapResourceCount || scale < 1 || scale > MaxPictureScale) CannotLoad(number);
  QImage image = ReadPicture(number, scale);
  if (image.isNull()) CannotLoad(number);
  image.setDevicePixelRatio(scale);
  return image;
}

const QImage& RunePicture(int number, double devicePixelRatio) {
  static std::array<std::array<QImage, MaxPictureScale>, BitmapResourceCount> cache;
  if (number < 1 || number > BitmapResourceCount) CannotLoad(number);
  const int scale = PictureScale(devicePixelRatio);
  QImage& picture = cache[static_cast<std::size_t>(number - 1)][static_cast<std::size_t>(scale - 1)];
  if (picture.isNull()) {
    picture = MaskedByBottomLeft(LoadRunePicture(number, scale)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
  }
  return picture;
}

const QImage& LargestRunePicture(int number) { return RunePicture(number, MaxPictureScale); }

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
