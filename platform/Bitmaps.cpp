#include "platform/Bitmaps.h"

#include "platform/BuiltInImages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include <QImage>
#include <QPainter>
#include <QPoint>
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
  if (picture.isNull() && scale == 1) {
    // Masked by the build (platform/BuiltInImages.h); a picture it did not decode is made below.
    picture = BuiltInImage(QStringLiteral("masked/runes/%1.bmp").arg(number, 2, 10, QLatin1Char('0')));
  }
  if (picture.isNull()) {
    picture = MaskedByBottomLeft(LoadRunePicture(number, scale)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
  }
  return picture;
}

const QImage& LargestRunePicture(int number) { return RunePicture(number, MaxPictureScale); }

void DrawTransparent(QPainter& painter, const QPoint& topLeft, const QImage& image) {
  painter.drawImage(topLeft, MaskedByBottomLeft(image));
}
