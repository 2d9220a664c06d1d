#include "spread/RunePictures.h"

#include <stdexcept>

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
