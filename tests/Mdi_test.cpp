/*
 * Checks how the child windows of a QMdiArea are tiled, cascaded, minimised, lined up as icons,
 * shown and added. The fixture shows a 600 by 400 area; Add fills it and records the windows in
 * creation order, so that a test can name them by index. A test then sets states and activation,
 * calls the arranging function and compares geometry, state or the active window. Sizes that
 * depend on the style are read at run time.
 */
#include "platform/Mdi.h"

#include <algorithm>
#include <vector>

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Notes the order in which windows become minimised.
class MinimizeRecorder : public QObject {
public:
  std::vector<QObject*> order;

protected:
  // Qt sets the new state before it sends WindowStateChange, so isMinimized already answers for
  // the state being entered. A window is noted once, however many such events it gets. The cast
  // holds because the filter is installed on sub-windows only.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange &&
        static_cast<QWidget*>(watched)->isMinimized() &&
        std::find(order.begin(), order.end(), watched) == order.end()) {
      order.push_back(watched);
    }
    // False passes the event on to the sub-window, which needs it for its own change of state.
    return false;
  }
};

struct MdiFixture : ::testing::Test {
  MdiFixture() {
    // With no bars or frame the viewport is the full 600 by 400, on which the expected rectangles
    // rest.
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setFrameShape(QFrame::NoFrame);
    area.resize(600, 400);
    area.show();
  }

  QMdiSubWindow* Add() {
    // The area wraps the widget in a sub-window and owns it; children keeps plain pointers.
    QMdiSubWindow* child = area.addSubWindow(new QWidget);
    child->setMinimumSize(10, 10);
    child->show();
    children.push_back(child);
    return child;
  }

  QMdiArea area;
  std::vector<QMdiSubWindow*> children;
};

TEST_F(MdiFixture, TileHorizontallyStacksFullWidthWindowsInTheFramesOrder) {
  for (int i = 0; i < 3; ++i) Add();
  area.setActiveSubWindow(children[0]);
  children[1]->showMaximized();
  TileHorizontally(area);
  // 400 / 3 is 133 with 1 left over, which the last window takes: 133 + 133 + 134. The order is
  // that of creation, although activation has changed the stacking.
  const std::vector<QRect> expected = {QRect(0, 0, 600, 133), QRect(0, 133, 600, 133),
                                       QRect(0, 266, 600, 134)};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(children[i]->geometry(), expected[i]) << i;
  EXPECT_FALSE(children[1]->isMaximized());
}

TEST_F(MdiFixture, TileVerticallyPutsFullHeightWindowsSideBySide) {
  for (int i = 0; i < 2; ++i) Add();
  TileVertically(area);
  EXPECT_EQ(children[0]->geometry(), QRect(0, 0, 300, 400));
  EXPECT_EQ(children[1]->geometry(), QRect(300, 0, 300, 400));
}

TEST_F(MdiFixture, TilingLeavesTheIconRowFree) {
  for (int i = 0; i < 3; ++i) Add();
  children[1]->showMinimized();
  const int iconHeight = children[1]->height();
  TileHorizontally(area);
  // With an icon 25 high, 375 remain: the first window gets 187 and the last 188, ending at 374,
  // since bottom() is y + height - 1.
  EXPECT_EQ(children[0]->geometry(), QRect(0, 0, 600, (400 - iconHeight) / 2));
  EXPECT_EQ(children[2]->geometry().bottom(), 400 - iconHeight - 1);
  EXPECT_TRUE(children[1]->isMinimized());
}

TEST_F(MdiFixture, MinimizeAllGoesFromTheLastWindowToTheFirst) {
  for (int i = 0; i < 3; ++i) Add();
  MinimizeRecorder recorder;
  for (QMdiSubWindow* child : children) child->installEventFilter(&recorder);
  MinimizeAll(area);
  const std::vector<QObject*> expected = {children[2], children[1], children[0]};
  EXPECT_EQ(recorder.order, expected);
  for (QMdiSubWindow* child : children) EXPECT_TRUE(child->isMinimized());
}

TEST_F(MdiFixture, ArrangeIconsLinesTheMinimisedWindowsUpAlongTheBottom) {
  for (int i = 0; i < 3; ++i) Add();
  children[0]->showMinimized();
  children[2]->showMinimized();
  // Puts children[0] to the right of children[2]; the icons must still line up in creation order
  // from the left edge.
  children[0]->move(250, 30);
  children[2]->move(40, 100);
  ArrangeIcons(area);
  const QSize icon = children[0]->size();
  EXPECT_EQ(children[0]->pos(), QPoint(0, 400 - icon.height()));
  EXPECT_EQ(children[2]->pos(), QPoint(icon.width(), 400 - icon.height()));
  EXPECT_FALSE(children[1]->isMinimized());
}

TEST_F(MdiFixture, CascadeOverlapsThreeQuarterWindowsBackToFront) {
  for (int i = 0; i < 3; ++i) Add();
  area.setActiveSubWindow(children[0]);  // now the front window
  CascadeChildren(area);
  // Each window is shifted by one title bar: at 20 pixels the corners lie at 0, 20 and 40, the
  // front window furthest down and right.
  const int step = children[0]->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, children[0]);
  const QList<QMdiSubWindow*> backToFront = area.subWindowList(QMdiArea::StackingOrder);
  ASSERT_EQ(backToFront.size(), 3);
  EXPECT_EQ(backToFront.back(), children[0]);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(backToFront[i]->geometry(), QRect(i * step, i * step, 450, 300)) << i;
  }
}

// A window chosen from the window list comes back from its icon to its place and size; an
// open one is only made active.
TEST_F(MdiFixture, ShowChildRestoresAMinimisedWindowAndMakesItActive) {
  for (int i = 0; i < 3; ++i) Add();
  children[0]->setGeometry(20, 30, 200, 150);
  children[0]->showMinimized();
  children[1]->showMinimized();
  area.setActiveSubWindow(children[2]);
  ShowChild(area, children[0]);
  EXPECT_FALSE(children[0]->isMinimized());
  EXPECT_EQ(children[0]->geometry(), QRect(20, 30, 200, 150));
  EXPECT_EQ(area.activeSubWindow(), children[0]);
  ShowChild(area, children[1]);
  EXPECT_FALSE(children[1]->isMinimized());
  EXPECT_EQ(area.activeSubWindow(), children[1]);
  const QRect open = children[2]->geometry();
  ShowChild(area, children[2]);
  EXPECT_EQ(children[2]->geometry(), open);
  EXPECT_EQ(area.activeSubWindow(), children[2]);
  ShowChild(area, nullptr);  // nothing: the window may have closed meanwhile
  EXPECT_EQ(area.activeSubWindow(), children[2]);
}

TEST_F(MdiFixture, AddChildGivesTheDefaultSizeAndMakesTheWindowActive) {
  auto* first = new QMdiSubWindow;
  first->setWidget(new QWidget);
  AddChild(area, first);
  auto* second = new QMdiSubWindow;
  second->setWidget(new QWidget);
  second->setWindowTitle(QStringLiteral("Руны судьбы"));
  AddChild(area, second);
  EXPECT_EQ(second->windowTitle(), QStringLiteral("Руны судьбы"));
  // Three quarters of 600 by 400 is 450 by 300; the second window starts one title bar further in.
  const int step = first->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, first);
  EXPECT_EQ(first->geometry(), QRect(0, 0, 450, 300));
  EXPECT_EQ(second->geometry(), QRect(step, step, 450, 300));
  EXPECT_EQ(area.activeSubWindow(), second);
}

}  // namespace
