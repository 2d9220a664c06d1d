#include "platform/Actions.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "gui_helpers.h"

namespace {

// A window with one action on Ctrl+K whose rule and runs the test controls.
struct ActionFixture : ::testing::Test {
  ActionFixture() {
    window.resize(200, 100);
    action = new QAction(&window);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    window.addAction(action);
    list = new TActionList(&window);
    list->Add(action, [this] { ++runs; }, [this] { ++updates; return allowed; });
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  QWidget window;
  QAction* action = nullptr;
  TActionList* list = nullptr;
  bool allowed = true;
  int runs = 0;
  int updates = 0;
};

TEST_F(ActionFixture, RulesRunWhenTheEventLoopGoesIdle) {
  allowed = false;
  const int before = updates;
  RunEventLoop();
  EXPECT_GT(updates, before);
  EXPECT_FALSE(action->isEnabled());
  allowed = true;
  RunEventLoop();
  EXPECT_TRUE(action->isEnabled());
}

TEST_F(ActionFixture, DisabledActionNeverRunsNotEvenByItsShortcut) {
  allowed = false;
  list->UpdateAll();
  action->trigger();
  QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(runs, 0);

  allowed = true;
  list->UpdateAll();
  QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(runs, 1);
}

TEST_F(ActionFixture, RuleIsAskedAgainJustBeforeRunning) {
  list->UpdateAll();
  ASSERT_TRUE(action->isEnabled());
  allowed = false;  // the state changed since the last idle update
  action->trigger();
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(action->isEnabled());
}

TEST_F(ActionFixture, ErrorOfACommandIsShownAndTheProgramGoesOn) {
  auto* failing = new QAction(&window);
  list->Add(failing, [] { throw std::runtime_error("Сбой команды"); }, [] { return true; });
  QString shown;
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    shown = box->text();
    box->accept();
  });
  failing->trigger();
  ASSERT_TRUE(WaitUntil([&] { return !shown.isEmpty(); }));
  EXPECT_EQ(shown, QStringLiteral("Сбой команды."));
  action->trigger();
  EXPECT_EQ(runs, 1);
}

// The list may grow or shrink while a command runs: a command that adds actions (a menu rebuilt
// from a reloaded file) or destroys its own must neither crash nor lose the other entries.
TEST_F(ActionFixture, CommandsMayAddActionsOrDestroyTheirOwn) {
  std::vector<QAction*> added;
  std::string seen;  // what the command still reads of its own entry after the list has grown
  auto* growing = new QAction(&window);
  list->Add(growing, [&, growing] {
    for (int i = 0; i < 100; ++i) {
      added.push_back(new QAction(&window));
      list->Add(added.back(), [this] { ++runs; }, [] { return true; });
    }
    seen = growing->isEnabled() ? "enabled" : "disabled";
  }, [] { return true; });
  growing->trigger();
  EXPECT_EQ(seen, "enabled");
  ASSERT_EQ(added.size(), 100u);
  added.back()->trigger();
  EXPECT_EQ(runs, 1);

  auto* selfDestroying = new QAction(&window);
  list->Add(selfDestroying, [selfDestroying] { delete selfDestroying; }, [] { return true; });
  selfDestroying->trigger();
  list->UpdateAll();  // the destroyed action's entry is gone
  action->trigger();
  EXPECT_EQ(runs, 2);
}

TEST(WindowRules, FollowTheChildWindows) {
  QMdiArea area;
  area.resize(400, 300);
  area.show();
  EXPECT_FALSE(HasChildren(area));
  EXPECT_FALSE(HasActiveChild(area));

  QMdiSubWindow* first = area.addSubWindow(new QWidget);
  first->show();
  area.setActiveSubWindow(first);
  EXPECT_TRUE(HasChildren(area));
  EXPECT_TRUE(HasActiveChild(area));

  delete first;
  EXPECT_FALSE(HasChildren(area));
  EXPECT_FALSE(HasActiveChild(area));
}

}  // namespace
