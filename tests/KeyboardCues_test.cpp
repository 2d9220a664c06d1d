#include "platform/KeyboardCues.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include "gui_helpers.h"

namespace {

bool Underlined() { return QApplication::style()->styleHint(QStyle::SH_UnderlineShortcut) != 0; }

struct CuesFixture : ::testing::Test {
  CuesFixture() {
    ShowMnemonicsWithAlt(*qApp);
    menu = window.menuBar()->addMenu(QStringLiteral("&Руны"));
    menu->addAction(QStringLiteral("&Открыть"));
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  ~CuesFixture() override {
    QTest::keyRelease(&window, Qt::Key_Alt);
    RunEventLoop(10);
  }
  QMainWindow window;
  QMenu* menu = nullptr;
};

// The letters are underlined while Alt is held, not before and not after; the style stays
// the one the application had.
TEST_F(CuesFixture, UnderlinedOnlyWhileAltIsHeld) {
  EXPECT_FALSE(Underlined());
  EXPECT_FALSE(MnemonicsShown());
  QTest::keyPress(&window, Qt::Key_Alt, Qt::AltModifier);
  EXPECT_TRUE(Underlined());
  QTest::keyRelease(&window, Qt::Key_Alt);
  EXPECT_FALSE(Underlined());
  ShowMnemonicsWithAlt(*qApp);  // a second call changes nothing
  QTest::keyPress(&window, Qt::Key_Alt, Qt::AltModifier);
  EXPECT_TRUE(Underlined());
  QTest::keyRelease(&window, Qt::Key_Alt);
  EXPECT_FALSE(Underlined());
  const auto* proxy = qobject_cast<const QProxyStyle*>(QApplication::style());
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->baseStyle()->name(), QStringLiteral("fusion"));
}

// Alt and a letter open a menu: its letters stay underlined after Alt is let go, until the
// menu closes.
TEST_F(CuesFixture, AMenuOpenedFromTheKeyboardKeepsThemUntilItCloses) {
  QTest::keyPress(&window, Qt::Key_Alt, Qt::AltModifier);
  menu->popup(window.mapToGlobal(QPoint(0, 0)));
  RunEventLoop(10);
  ASSERT_EQ(QApplication::activePopupWidget(), menu);
  QTest::keyRelease(&window, Qt::Key_Alt);
  EXPECT_TRUE(Underlined());
  menu->close();
  RunEventLoop(10);
  EXPECT_FALSE(Underlined());
}

// A menu opened with the mouse shows no underlined letters.
TEST_F(CuesFixture, AMenuOpenedWithTheMouseShowsNone) {
  menu->popup(window.mapToGlobal(QPoint(0, 0)));
  RunEventLoop(10);
  EXPECT_FALSE(Underlined());
  menu->close();
}

}  // namespace
