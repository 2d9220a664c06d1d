#include "platform/Bitmaps.h"

#include <array>
#include <stdexcept>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QString>

namespace {

QString ResourcePath(int number, const QString& ending = QStringLiteral(".bmp")) {
  return QStringLiteral(":/runes/%1").arg(number, 2, 10, QLatin1Char('0')) + ending;
}

[[noreturn]] void CannotLoad(int number) {
  throw std::runtime_error(
      QStringLiteral("Невозможно загрузить рисунок руны номер %1").arg(number).toStdString());
}

}  // namespace

QImage LoadBitmapResource(int number) {
  if (number < 1 || number > BitmapResourceCount) CannotLoad(number);
  QImage image(ResourcePath(number));
  if (image.isNull()) CannotLoad(number);
  return image;
}

const QImage& RunePicture(int number) {
  static std::array<QImage, BitmapResourceCount> cache;
  if (number < 1 || number > BitmapResourceCount) CannotLoad(number);
  QImage& picture = cache[static_cast<std::size_t>(number - 1)];
  if (picture.isNull()) {
    picture = MaskedByBottomLeft(LoadBitmapResource(number))
                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  return picture;
}

const QImage& LargestRunePicture(int number) {
  static std::array<QImage, BitmapResourceCount> cache;
  if (number < 1 || number > BitmapResourceCount) CannotLoad(number);
  QImage& picture = cache[static_cast<std::size_t>(number - 1)];
  if (!picture.isNull()) return picture;
  for (const int scale : {3, 2}) {
    const QString path = ResourcePath(number, QStringLiteral("@%1x.png").arg(scale));
    if (!QFile::exists(path)) continue;
    const QImage image(path);
    if (image.isNull()) continue;
    picture = MaskedByBottomLeft(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return picture;
  }
  return RunePicture(number);
}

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

void DrawTransparent(QPainter& painter, const QPoint& topLeft, const QImage& image) {
  painter.drawImage(topLeft, MaskedByBottomLeft(image));
}
