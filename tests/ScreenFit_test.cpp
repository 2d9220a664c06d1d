// Run twice by ctest on small screens (1024×600, and 1366×768 at twice the scale: 683×384
// pixels): every window and dialog of the program opens within the screen's available area.
#include "platform/ScreenFit.h"

#include <memory>

#include <QApplication>
#include <QRect>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "app/about.h"
#include "designer/DesignerForm.h"
#include "gui_helpers.h"
#include "helpers.h"
#include "interpret/ReportViewer.h"
#include "interpret/interpret.h"
#include "print/PrintJob.h"
#include "print/Printer.h"
#include "spread/RuneDesk.h"
#include "spread/RuneEntry.h"
#ifdef VELANTA_TEST_HELP_VIEWER
#include "help/ChmFile.h"
#include "help/HelpViewer.h"
#endif

namespace {

TEST(FitSize, BoundsByTheShareButNotBelowTheLeast) {
  struct Case { QSize wanted, available; double share; QSize least, fitted; };
  const Case cases[] = {
      {{980, 700}, {1366, 768}, 0.9, {0, 0}, {980, 691}},
      {{980, 700}, {1024, 600}, 0.9, {0, 0}, {921, 540}},
      {{980, 700}, {683, 384}, 0.9, {0, 0}, {614, 345}},
      {{300, 200}, {1024, 600}, 1.0, {0, 0}, {300, 200}},
      {{640, 480}, {512, 300}, 1.0, {200, 320}, {512, 320}},  // the least wins over the room
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitSize(c.wanted, c.available, c.share, c.least), c.fitted)
        << c.wanted.width() << "x" << c.wanted.height() << " in " << c.available.width();
  }
}

TEST(FitRect, MovesAsLittleAsNeededAndKeepsTheTopLeftOfWhatIsTooLarge) {
  const QRect screen(0, 0, 1024, 600);
  struct Case { QRect frame, placed; };
  const Case cases[] = {
      {{100, 100, 300, 200}, {100, 100, 300, 200}},  // inside: left alone
      {{900, 500, 300, 200}, {724, 400, 300, 200}},  // past the bottom right
      {{-50, -20, 300, 200}, {0, 0, 300, 200}},      // past the top left
      {{200, 100, 1100, 700}, {0, 0, 1100, 700}},    // larger: its title bar stays in view
  };
  for (const Case& c : cases) EXPECT_EQ(FitRect(c.frame, screen), c.placed);
  EXPECT_EQ(FitRect(QRect(0, 0, 100, 100), QRect(50, 30, 500, 400)), QRect(50, 30, 100, 100));
}

QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// The frame of `window` lies within the available area, and within `share` of its size.
void ExpectWithinScreen(const QWidget& window, const char* name, double share = 1.0) {
  const QRect frame = window.frameGeometry();
  EXPECT_TRUE(Available().contains(frame)) << name << ": " << frame.x() << "," << frame.y() << " "
                                           << frame.width() << "x" << frame.height();
  EXPECT_LE(frame.width(), Available().width() * share) << name;
  EXPECT_LE(frame.height(), Available().height() * share) << name;
}

TEST(SmallScreen, IsAsCtestGivesIt) {
  ASSERT_LE(Available().width(), 1024);  // else the tests below prove little
  ASSERT_LE(Available().height(), 600);
}

struct Spread {
  Spread() {
    tpl.cols = 12;
    tpl.rows = 6;  // a grid larger than the screen
    for (int i = 0; i < 20; ++i) tpl.positions.push_back({i % 12, i / 12 * 3, 0});
    tpl.meanings.assign(tpl.positions.size(), "Место");
    tpl.name = "big";
    for (TRuneValue& value : values) value.name = value.uprightText = value.reversedText = value.generalText = "x";
    desk = std::make_unique<TRuneDesk>(tpl);
  }
  TRuneDeskTpl tpl;
  TRuneValues values;
  std::unique_ptr<TRuneDesk> desk;
};

TEST(SmallScreen, DialogsOpenWithinTheScreen) {
  Spread spread;
  TAboutBox about(nullptr, QStringLiteral("https://velanta-runes.example.net/o-programme"),
                  QStringLiteral("velanta.avtor@example.net"));
  about.show();
  ExpectWithinScreen(about, "About box");

  TReportViewer viewer(QStringLiteral("report.rtf"), "{\\rtf1 text}");
  viewer.show();
  ExpectWithinScreen(viewer, "report viewer");

  TRuneEntryForm entry(spread.tpl, KnowledgeOf(spread.values));
  entry.show();
  ExpectWithinScreen(entry, "entry dialog", 0.9);

  // A folder that is not there: the designer starts a new file, nothing is read or written.
  TDesignerForm designer(std::filesystem::temp_directory_path() / "velanta-no-such-folder" / "templates.dat",
                         {spread.tpl}, {});
  designer.show();
  ExpectWithinScreen(designer, "spread designer");

  TPreviewDialog preview(ReadingJob(TPrintedReading{*spread.desk, spread.tpl, spread.values, {}}));
  preview.show();
  ExpectWithinScreen(preview, "print preview", 0.9);
}

// Centred on a main window that reaches past the screen, the interpretation comes back into it.
TEST(SmallScreen, InterpretationStaysOnTheScreenWhateverItsOwner) {
  Spread spread;
  QWidget owner;
  owner.setGeometry(Available().width() / 2, Available().height() / 2, 1400, 900);
  owner.show();
  TInterpretForm form(&owner);
  bool inspected = false;
  WhenModal<TInterpretForm>([&](TInterpretForm* shown) {
    inspected = true;
    ExpectWithinScreen(*shown, "interpretation");
    shown->accept();
  });
  form.ShowInterpretation(*spread.desk, spread.tpl, KnowledgeOf(spread.values), 0);
  EXPECT_TRUE(inspected);
}

#ifdef VELANTA_TEST_HELP_VIEWER
TEST(SmallScreen, HelpTakesAtMostNineTenthsOfTheScreen) {
  std::unique_ptr<HelpViewer> help(HelpViewer::Create(
      ChmFile::Open(VELANTA_SOURCE_DIR "/resources/Velanta.chm"), "Velanta.chm", nullptr));
  ASSERT_TRUE(help);
  help->setAttribute(Qt::WA_DeleteOnClose, false);
  help->ShowContents();
  ExpectWithinScreen(*help, "help", 0.9);
  EXPECT_GE(help->width(), Available().width() * 0.8) << "as large as it may be";
}
#endif

}  // namespace
