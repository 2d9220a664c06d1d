#include "platform/Icons.h"

#include <QDir>
#include <QImage>
#include <QPixmap>

#include <utility>

#include <gtest/gtest.h>

namespace {

QImage Argb(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

// The tool bar's and the icon's pictures are read from the resources as they are: each
// tool-bar image at 16 pixels with its drawings at 32 and 48, each icon size at its size.
TEST(ProgramPictures, EveryToolBarImageAtThreeSizesAndEveryIconSize) {
  const QStringList buttons =
      QDir(QStringLiteral(":/buttons")).entryList({QStringLiteral("??.png")}, QDir::Files, QDir::Name);
  ASSERT_FALSE(buttons.isEmpty());
  for (int i = 0; i < buttons.size(); ++i) {
    const QString name = QStringLiteral(":/buttons/%1").arg(i, 2, 10, QLatin1Char('0'));
    for (const auto& [suffix, side] : {std::pair{".png", 16}, {"@2x.png", 32}, {"@3x.png", 48}})
      EXPECT_EQ(QImage(name + QString::fromLatin1(suffix)).size(), QSize(side, side)) << name.toStdString() << suffix;
  }
  for (int side : {16, 22, 24, 32, 48, 64, 128, 256})
    EXPECT_EQ(QImage(QStringLiteral(":/icons/%1x%1/velanta.png").arg(side)).size(), QSize(side, side)) << side;
}

// A request takes the smallest picture at least as large (the largest beyond them all), as Qt
// reads the file; the window system is offered only the sizes up to the limit.
TEST(LazyIcon, DrawsTheFittingPictureAndOffersTheSmallSizes) {
  const QString small = QStringLiteral(":/icons/16x16/velanta.png"), middle = QStringLiteral(":/icons/32x32/velanta.png"),
                large = QStringLiteral(":/icons/64x64/velanta.png");
  const QIcon icon = LazyIcon({large, small, middle}, {QSize(64, 64), QSize(16, 16), QSize(32, 32)}, 32);
  struct Case { int asked; QString file; };
  for (const Case& c : {Case{16, small}, Case{20, middle}, Case{32, middle}, Case{64, large}}) {
    const QImage shown = icon.pixmap(QSize(c.asked, c.asked)).toImage();
    const QPixmap read(c.file);
    EXPECT_EQ(Argb(shown), Argb(read.scaled(c.asked, c.asked, Qt::KeepAspectRatio, Qt::SmoothTransformation).toImage()))
        << c.asked;
  }
  EXPECT_EQ(icon.pixmap(QSize(128, 128)).size(), QSize(128, 128)) << "the largest, scaled up";
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
  EXPECT_TRUE(LazyIcon(QStringLiteral(":/buttons/99.png"), QSize(16, 16)).pixmap(QSize(16, 16)).isNull());
}

}  // namespace
