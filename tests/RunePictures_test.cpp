#include "spread/RunePictures.h"

#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPoint>

#include <gtest/gtest.h>

#include "platform/Bitmaps.h"

namespace {

TEST(PictureNumber, UprightRunesAreAbove25ReversedOnesUpTo25) {
  struct Case { int rune; bool upright; int picture; };
  const Case cases[] = {{0, true, 26}, {0, false, 1}, {24, false, 25}, {24, true, 50}, {7, true, 33}};
  for (const Case& c : cases) {
    EXPECT_EQ(PictureNumber(TRune{c.rune, c.upright}), c.picture) << c.rune << " " << c.upright;
  }
}

TEST(LoadBitmapResource, EveryRunePictureIsThere) {
  for (int number = 1; number <= BitmapResourceCount; ++number) {
    const QImage picture = LoadBitmapResource(number);
    EXPECT_EQ(picture.size(), QSize(CellWidth, CellHeight)) << number;
  }
}

TEST(LoadBitmapResource, NumberOutsideThePicturesFailsInRussian) {
  for (int number : {0, 51, -1}) {
    try {
      LoadBitmapResource(number);
      ADD_FAILURE() << number;
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(QString::fromUtf8(error.what()),
                QStringLiteral("Невозможно загрузить рисунок руны номер %1").arg(number));
    }
  }
}

TEST(MaskedByBottomLeft, TheBottomLeftColourBecomesTransparent) {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::white);
  image.setPixel(1, 0, qRgb(10, 20, 30));
  const QImage masked = MaskedByBottomLeft(image);
  EXPECT_EQ(qAlpha(masked.pixel(0, 1)), 0);
  EXPECT_EQ(qAlpha(masked.pixel(2, 0)), 0);
  EXPECT_EQ(masked.pixel(1, 0), qRgb(10, 20, 30));
}

// A canvas of green, as the spread window's ground.
QImage Ground(int width, int height) {
  QImage canvas(width, height, QImage::Format_ARGB32);
  canvas.fill(QColor(0, 128, 0));
  return canvas;
}

TEST(DrawRune, DrawsThePictureTransparentlyInItsCell) {
  QImage canvas = Ground(3 * CellWidth, 2 * CellHeight);
  {
    QPainter painter(&canvas);
    DrawRune(painter, TRune{5, true}, 2, 1);
  }
  const QImage picture = LoadBitmapResource(31);
  const QRgb ground = qRgb(0, 128, 0);
  const QPoint cell(2 * CellWidth, CellHeight);
  // The white corners of the picture let the ground show; its middle is the rune's tile.
  EXPECT_EQ(canvas.pixel(cell + QPoint(0, CellHeight - 1)), ground);
  EXPECT_EQ(canvas.pixel(cell + QPoint(CellWidth / 2, CellHeight / 2)),
            picture.pixel(CellWidth / 2, CellHeight / 2));
  EXPECT_EQ(canvas.pixel(QPoint(CellWidth / 2, CellHeight / 2)), ground);  // other cells untouched
}

TEST(PaintDesk, DrawsEveryRuneOfTheSpreadOnItsPosition) {
  TRuneDeskTpl tpl;
  tpl.cols = 2;
  tpl.rows = 1;
  tpl.positions = {{1, 0, 0}, {0, 0, 0}};
  TRuneDesk desk(tpl);
  desk.runes = {TRune{3, true}, TRune{9, false}};
  QImage canvas = Ground(2 * CellWidth, CellHeight);
  {
    QPainter painter(&canvas);
    PaintDesk(painter, desk, tpl);
  }
  const QPoint middle(CellWidth / 2, CellHeight / 2);
  EXPECT_EQ(canvas.pixel(QPoint(CellWidth, 0) + middle), LoadBitmapResource(29).pixel(middle));
  EXPECT_EQ(canvas.pixel(middle), LoadBitmapResource(10).pixel(middle));
}

TEST(PictureScale, TheSmallestScaleAtLeastAsFineAsTheScreen) {
  const std::pair<double, int> cases[] = {{0.5, 1}, {1.0, 1}, {1.0000001, 1}, {1.25, 2}, {1.5, 2},
                                          {2.0, 2}, {2.5, 3}, {3.0, 3}, {4.0, 3}};
  for (const auto& [ratio, scale] : cases) EXPECT_EQ(PictureScale(ratio), scale) << ratio;
}

// The picture of a larger scale shrunk to 73 x 100 by averaging each block of its pixels.
QImage Shrunk(const QImage& large, int scale) {
  const QImage source = large.convertToFormat(QImage::Format_RGB32);
  QImage small(CellWidth, CellHeight, QImage::Format_RGB32);
  for (int y = 0; y < CellHeight; ++y) {
    for (int x = 0; x < CellWidth; ++x) {
      int r = 0, g = 0, b = 0;
      for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
          const QRgb c = source.pixel(x * scale + dx, y * scale + dy);
          r += qRed(c), g += qGreen(c), b += qBlue(c);
        }
      }
      const int n = scale * scale;
      small.setPixel(x, y, qRgb(r / n, g / n, b / n));
    }
  }
  return small;
}

double MeanDifference(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < CellHeight; ++y) {
    for (int x = 0; x < CellWidth; ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  }
  return sum / (CellWidth * CellHeight);
}

// Every larger picture is the same drawing as its bitmap: the right size, on the same white
// ground, and, shrunk, nearer to its own bitmap than to any other (a swapped or misnumbered
// picture lands nearer another one).
TEST(LoadRunePicture, LargerPicturesAreTheirBitmapsDrawnFiner) {
  std::vector<QImage> bitmaps;
  for (int number = 1; number <= BitmapResourceCount; ++number)
    bitmaps.push_back(LoadBitmapResource(number).convertToFormat(QImage::Format_RGB32));
  for (int scale = 2; scale <= MaxPictureScale; ++scale) {
    for (int number = 1; number <= BitmapResourceCount; ++number) {
      const QImage picture = LoadRunePicture(number, scale);
      ASSERT_EQ(picture.size(), QSize(CellWidth * scale, CellHeight * scale)) << number << "@" << scale;
      EXPECT_EQ(picture.devicePixelRatio(), scale);
      EXPECT_EQ(picture.pixel(0, picture.height() - 1), qRgb(255, 255, 255)) << number << "@" << scale;
      const QImage shrunk = Shrunk(picture, scale);
      const double own = MeanDifference(shrunk, bitmaps[number - 1]);
      EXPECT_LT(own, 12.0) << number << "@" << scale;
      for (int other = 1; other <= BitmapResourceCount; ++other) {
        if (other == number) continue;
        EXPECT_LT(own, MeanDifference(shrunk, bitmaps[other - 1])) << number << "@" << scale << " like " << other;
      }
    }
  }
  for (int scale : {0, 4}) EXPECT_THROW(LoadRunePicture(1, scale), std::runtime_error) << scale;
}

// On a canvas of two device pixels per pixel the rune is drawn from the picture of scale 2,
// pixel for pixel, in the same cell.
TEST(DrawRune, DrawsTheFinerPictureOnAHighDensityCanvas) {
  QImage canvas(2 * 2 * CellWidth, 2 * CellHeight, QImage::Format_ARGB32);
  canvas.setDevicePixelRatio(2);
  canvas.fill(QColor(0, 128, 0));
  {
    QPainter painter(&canvas);
    DrawRune(painter, TRune{5, true}, 1, 0);
  }
  const QImage picture = RunePicture(31, 2.0).convertToFormat(QImage::Format_ARGB32);
  int differing = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (qAlpha(picture.pixel(x, y)) == 255 && canvas.pixel(2 * CellWidth + x, y) != picture.pixel(x, y))
        ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(canvas.pixel(2 * CellWidth, 2 * CellHeight - 1), qRgb(0, 128, 0));  // the white corner
}

TEST(CellOrigin, FarOffCellsAreRefused) {
  QPoint origin;
  ASSERT_TRUE(CellOrigin(2, 3, origin));
  EXPECT_EQ(origin, QPoint(146, 300));
  EXPECT_TRUE(CellOrigin(-1, 0, origin));
  EXPECT_EQ(origin, QPoint(-73, 0));
  EXPECT_FALSE(CellOrigin(INT32_MAX, 0, origin));
  EXPECT_FALSE(CellOrigin(0, INT32_MIN, origin));
}

}  // namespace

// The bitmaps as loaded, and the pictures at 1x as shown: pixel for pixel what Qt's reader and
// the masking rule make of the resources, read once a run and then shared.
TEST(RunePicture, AtOneTimesIsTheBitmapAsQtReadsItMasked) {
  for (int number = 1; number <= BitmapResourceCount; ++number) {
    const QString path = QStringLiteral(":/runes/%1.bmp").arg(number, 2, 10, QLatin1Char('0'));
    const QImage qts(path, "BMP");
    ASSERT_FALSE(qts.isNull()) << number;
    EXPECT_EQ(LoadBitmapResource(number).convertToFormat(QImage::Format_RGB32), qts.convertToFormat(QImage::Format_RGB32))
        << number;
    EXPECT_EQ(RunePicture(number, 1.0), MaskedByBottomLeft(qts).convertToFormat(QImage::Format_ARGB32_Premultiplied))
        << number;
    EXPECT_EQ(RunePicture(number, 1.0).constBits(), RunePicture(number, 1.0).constBits()) << number;
  }
}

// The keys that move the choice among the positions: where the positions stop, and what
// moves nothing.
TEST(PositionForKey, MovesWithinThePositionsAndRefusesOtherKeys) {
  TRuneDeskTpl tpl;
  tpl.positions = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {3, 2, 0}};
  struct Case { std::size_t count; int from, key, to; };
  const Case cases[] = {
      {4, 1, Qt::Key_Down, 2},   // the next row, the nearest column in it
      {4, 2, Qt::Key_Down, 3},
      {4, 3, Qt::Key_Down, 3},   // no row below: stays
      {4, 2, Qt::Key_Up, 0},
      {4, 0, Qt::Key_Left, 0},
      {4, 3, Qt::Key_Right, 3},
      {3, 2, Qt::Key_Down, 2},   // only the first three count
      {3, 0, Qt::Key_End, 2},
      {4, 3, Qt::Key_Home, 0},
      {4, 1, Qt::Key_Space, -1},
      {4, 4, Qt::Key_Left, -1},  // no such position
      {0, 0, Qt::Key_Right, -1},
      {9, 3, Qt::Key_End, 3},    // more runes than positions: the positions bound
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PositionForKey(tpl, c.count, c.from, c.key), c.to) << c.count << " " << c.from << " " << c.key;
  }
}
