// At twice the scale (ctest sets QT_SCALE_FACTOR=2) the windows show the pictures drawn at twice
// the size, pixel for pixel, rather than the small ones blown up.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QPixmap>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/Main.h"
#include "app/about.h"
#include "gui_helpers.h"
#include "helpers.h"
#include "interpret/interpret.h"
#include "platform/Bitmaps.h"
#include "knowledge/Knowledge.h"
#include "spread/ChildWin.h"
#include "spread/RunePictures.h"

namespace {

QImage Argb(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

// The opaque pixels of `picture` that `shot` does not show at `origin` (device pixels).
// The pixels of `picture` that differ in `shot` at `origin`, those within `skip` of the top
// left and the bottom right corner (a place's number, how the rune lies, drawn over them) left out.
int Differing(const QImage& shot, const QPoint& origin, const QImage& picture, int skip = 0) {
  int differing = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if ((x < skip && y < skip) || (x >= picture.width() - skip && y >= picture.height() - skip)) continue;
      const QRgb p = picture.pixel(x, y);
      if (qAlpha(p) == 255 && shot.pixel(origin + QPoint(x, y)) != p) ++differing;
    }
  }
  return differing;
}

TRuneValues NamedValues() {
  TRuneValues values;
  for (int i = 0; i < RuneCount; ++i) {
    values[i].name = "Rune " + std::to_string(i);
    values[i].uprightText = values[i].reversedText = values[i].generalText = "text";
  }
  return values;
}

TRuneDeskTpl ThreeInARow() {
  TRuneDeskTpl tpl;
  tpl.cols = 3;
  tpl.rows = 1;
  tpl.positions = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  tpl.meanings = {"a", "b", "c"};
  tpl.name = "three";
  return tpl;
}

TEST(HighDensity, TheScreenHasTwoDevicePixelsPerPixel) {
  ASSERT_EQ(qApp->devicePixelRatio(), 2.0);  // else the tests below prove nothing
}

TEST(HighDensity, SpreadWindowPaintsTheFinerPictures) {
  const TRuneValues values = NamedValues();
  const TRuneDeskTpl tpl = ThreeInARow();
  QMdiArea area;
  area.resize(900, 700);
  area.show();
  auto knowledge = std::make_shared<TKnowledge>();
  knowledge->values = values;
  auto* child = new TMDIChild(tpl, knowledge);
  area.addSubWindow(child);
  child->show();
  child->SetClientSize(QSize(600, 400));
  const QImage shot = Argb(child->widget()->grab().toImage());
  ASSERT_EQ(shot.devicePixelRatio(), 2.0);
  for (int i = 0; i < 3; ++i) {
    const QImage picture = Argb(RunePicture(PictureNumber(child->desk.runes[i]), 2.0));
    const QPoint origin = (child->PaintBox->mapTo(child->widget(), QPoint(i * CellWidth, 0))) * 2;
    EXPECT_EQ(Differing(shot, origin, picture, 2 * 24), 0) << i;  // past the marks in the corners
  }
}

TEST(HighDensity, InterpretationShowsTheFinerPicture) {
  const TRuneValues values = NamedValues();
  const TRuneDeskTpl tpl = ThreeInARow();
  TRuneDesk desk(tpl);
  desk.runes = {{3, true}, {7, false}, {24, true}};
  TInterpretForm form;
  bool inspected = false;
  WhenModal<TInterpretForm>([&](TInterpretForm* dialog) {
    const QPixmap shown = dialog->Image->pixmap();
    EXPECT_EQ(shown.devicePixelRatio(), 2.0);
    EXPECT_EQ(Argb(shown.toImage()), Argb(RunePicture(29, 2.0)));
    inspected = true;
    dialog->BitBtn1->click();
  });
  form.ShowInterpretation(desk, tpl, KnowledgeOf(values), 0);
  EXPECT_TRUE(inspected);
}

TEST(HighDensity, AboutBoxShowsTheFinerPicture) {
  TAboutBox box;
  const QPixmap shown = box.ProgramIcon->pixmap();
  EXPECT_EQ(shown.devicePixelRatio(), 2.0);
  EXPECT_EQ(Argb(shown.toImage()), Argb(RunePicture(24, 2.0)));
}

// The tool bar's 16-pixel images and the window icon come from their pictures drawn at 32.
TEST(HighDensity, ToolBarImagesAndWindowIconAreDrawnAtTwiceTheSize) {
  const std::string run = VELANTA_RUN_DIR;
  std::unique_ptr<TMainForm> form =
      CreateMainForm(TKnowledgeFiles{run + "/templates.dat", run + "/values.dat"});
  ASSERT_TRUE(form);
  for (int image : {5, 8, 12, 20}) {
    const QPixmap pixmap = form->Buttons[static_cast<std::size_t>(image)].pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(pixmap.size(), QSize(32, 32)) << image;
    EXPECT_EQ(Argb(pixmap.toImage()),
              Argb(QImage(QStringLiteral(":/buttons/%1@2x.png").arg(image, 2, 10, QLatin1Char('0')))))
        << image;
  }
  SetUpApplication(*qApp);
  const QPixmap icon = QApplication::windowIcon().pixmap(QSize(32, 32), 2.0);
  EXPECT_EQ(icon.size(), QSize(64, 64));
  EXPECT_EQ(Argb(icon.toImage()), Argb(QImage(QStringLiteral(":/icons/64x64/velanta.png"))));
}

}  // namespace
