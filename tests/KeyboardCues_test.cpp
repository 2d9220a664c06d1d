#include "platform/KeyboardCues.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOption>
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

// The icons that every sub-window and question line ask for are the base style's own, made
// when first drawn and then shared.
TEST_F(CuesFixture, SubWindowAndClearButtonIconsAreTheBaseStylesPictures) {
  QStyle* style = QApplication::style();
  auto* proxy = dynamic_cast<QProxyStyle*>(style);
  ASSERT_NE(proxy, nullptr);
  QStyleOption leftToRight;
  leftToRight.direction = Qt::LeftToRight;
  const struct {
    QStyle::StandardPixmap which;
    const QStyleOption* option;
  } cases[] = {{QStyle::SP_TitleBarCloseButton, nullptr}, {QStyle::SP_TitleBarMinButton, nullptr},
               {QStyle::SP_TitleBarNormalButton, nullptr}, {QStyle::SP_TitleBarMenuButton, nullptr},
               {QStyle::SP_LineEditClearButton, &leftToRight}, {QStyle::SP_DialogOkButton, nullptr}};
  for (const auto& c : cases) {
    const QIcon icon = style->standardIcon(c.which, c.option);
    const QIcon base = proxy->baseStyle()->standardIcon(c.which, c.option);
    ASSERT_FALSE(icon.isNull()) << c.which;
    EXPECT_EQ(icon.availableSizes(), base.availableSizes()) << c.which;
    for (const int side : {16, 32}) {
      EXPECT_EQ(icon.pixmap(side).toImage(), base.pixmap(side).toImage()) << c.which << " at " << side;
    }
    if (c.which != QStyle::SP_DialogOkButton) {
      EXPECT_EQ(style->standardIcon(c.which, c.option).cacheKey(), icon.cacheKey()) << "shared: " << c.which;
    }
  }
}
