#include "platform/Bitmaps.h"

#include "platform/BuiltInImages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include <QImage>
#include <QtEndian>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include <QPainter>
#include <QPoint>
#include <QResource>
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

std::uint32_t Le32(const uchar* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// One row of stored pixels (blue, green, red) into opaque image pixels. A stored pixel read as four bytes in
// little-endian order has the image's 0xRRGGBB in its low three bytes; the fourth belongs to the
// next pixel or to the row's padding, except after the row's last pixel, read byte by byte.
void CopyRowPlain(const uchar* from, QRgb* to, int width, int x = 0) {
  from += 3 * x;
  for (; x < width - 1; ++x, from += 3) {
    std::uint32_t v;
    std::memcpy(&v, from, sizeof v);
    to[x] = (qFromLittleEndian(v) & 0x00FFFFFFu) | 0xFF000000u;
  }
  if (x < width) to[x] = qRgb(from[2], from[1], from[0]);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same, four pixels at a time with one byte shuffle: the row's first pixels while sixteen
// bytes can be read within it, the rest as above.
__attribute__((target("ssse3"))) void CopyRowShuffled(const uchar* from, QRgb* to, int width) {
  const __m128i order = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int x = 0;
  for (; (x + 4) * 3 + 4 <= width * 3; x += 4) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 3 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_or_si128(_mm_shuffle_epi8(bytes, order), alpha));
  }
  CopyRowPlain(from, to, width, x);
}

void CopyRow(const uchar* from, QRgb* to, int width) {
  static const bool shuffles = __builtin_cpu_supports("ssse3");
  if (shuffles) {
    CopyRowShuffled(from, to, width);
  } else {
    CopyRowPlain(from, to, width);
  }
}
#else
void CopyRow(const uchar* from, QRgb* to, int width) { CopyRowPlain(from, to, width); }
#endif

// The rune pictures are uncompressed 24-bit bitmaps stored bottom row first. Such a bitmap is
// copied into an image row by row here, several times faster than the general reader; any
// other kind of bitmap gives a null image, and the general reader takes it.
QImage PlainBitmap(const uchar* data, qint64 size) {
  if (size < 54 || data[0] != 'B' || data[1] != 'M') return {};
  const std::uint32_t offset = Le32(data + 10);
  const auto width = static_cast<std::int32_t>(Le32(data + 18));
  const auto height = static_cast<std::int32_t>(Le32(data + 22));
  const bool plain = Le32(data + 14) == 40 && data[26] == 1 && data[27] == 0 && data[28] == 24 &&
                     data[29] == 0 && Le32(data + 30) == 0;
  if (!plain || width <= 0 || width > 4096 || height <= 0 || height > 4096) return {};
  const qint64 stride = (qint64{width} * 3 + 3) / 4 * 4;
  if (qint64{offset} + stride * height > size) return {};
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) return image;
  const uchar* pixels = data + offset;  // the first stored row is the bottom one
  uchar* bits = image.bits();
  const qsizetype line = image.bytesPerLine();
  for (int y = 0; y < height; ++y) {
    CopyRow(pixels + stride * (height - 1 - y), reinterpret_cast<QRgb*>(bits + line * y), width);
  }
  return image;
}

// What MaskedByBottomLeft and a conversion to premultiplied pixels make of an opaque image,
// in one pass: an opaque pixel is premultiplied as it is, a masked one is all zero.
QImage OpaqueMasked(const QImage& opaque) {
  QImage out(opaque.size(), QImage::Format_ARGB32_Premultiplied);
  out.setDevicePixelRatio(opaque.devicePixelRatio());
  if (out.isNull()) return out;
  const QRgb key = opaque.pixel(0, opaque.height() - 1);
  for (int y = 0; y < opaque.height(); ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(opaque.constScanLine(y));
    auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < opaque.width(); ++x) to[x] = from[x] == key ? 0 : from[x];
  }
  return out;
}

// Rune picture `number` at `scale` as stored, or a null image.
QImage ReadPicture(int number, int scale) {
  const QString path = ResourcePath(number, scale);
  if (scale == 1) {
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression) {
      QImage image = PlainBitmap(resource.data(), resource.size());
      if (!image.isNull()) return image;
    }
  }
  // The format named, so that no reader has to guess it from the bytes.
  return QImage(path, scale == 1 ? "BMP" : "PNG");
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
    const QImage stored = LoadRunePicture(number, scale);
    picture = stored.format() == QImage::Format_RGB32
                  ? OpaqueMasked(stored)
                  : MaskedByBottomLeft(stored).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
  }
  return picture;
}

const QImage& LargestRunePicture(int number) { return RunePicture(number, MaxPictureScale); }

void DrawTransparent(QPainter& painter, const QPoint& topLeft, const QImage& image) {
  painter.drawImage(topLeft, MaskedByBottomLeft(image));
}
