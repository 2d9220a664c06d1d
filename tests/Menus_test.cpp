#include "platform/Menus.h"

#include <QAction>
#include <QMenu>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList Texts(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions()) texts << action->text();
  return texts;
}

// Entry i captioned with its number from 1.
void AddNumbered(QMenu& into, std::size_t i) { into.addAction(QString::number(i + 1)); }

}  // namespace

// At the edges of a page and of a page of pages: a list that fits one menu stays whole, one
// entry more splits it, and a submenu's last group may be short.
TEST(Menus, ListsLongerThanAMenuAreSplitAtTheEdges) {
  struct Row { std::size_t count; QStringList top; };
  QStringList forty;
  for (int i = 1; i <= 40; ++i) forty << QString::number(i);
  QStringList pages;
  for (int i = 0; i < 40; ++i) pages << QStringLiteral("%1–%2").arg(40 * i + 1).arg(40 * i + 40);
  const Row rows[] = {
      {0, {}},
      {1, {QStringLiteral("1")}},
      {40, forty},
      {41, {QStringLiteral("1–40"), QStringLiteral("41–41")}},
      {1600, pages},
      {1601, {QStringLiteral("1–1600"), QStringLiteral("1601–1601")}},
  };
  for (const Row& row : rows) {
    QMenu menu;
    FillPagedMenu(menu, row.count, QStringLiteral("%1–%2"), AddNumbered);
    EXPECT_EQ(Texts(menu), row.top) << row.count;
  }
}

TEST(Menus, ASubmenuIsFilledWhenItFirstOpensAndOnlyThen) {
  QMenu menu;
  std::size_t added = 0;
  FillPagedMenu(menu, 1601, QStringLiteral("%1–%2"), [&added](QMenu& into, std::size_t i) {
    ++added;
    AddNumbered(into, i);
  });
  EXPECT_EQ(added, 0u);
  QMenu* first = menu.actions()[0]->menu();
  emit first->aboutToShow();
  emit first->aboutToShow();
  ASSERT_EQ(first->actions().size(), 40);
  EXPECT_EQ(first->actions()[39]->text(), QStringLiteral("1561–1600"));
  EXPECT_EQ(added, 0u);
  QMenu* last = menu.actions()[1]->menu();
  emit last->aboutToShow();
  EXPECT_EQ(Texts(*last), QStringList{QStringLiteral("1601")});
  EXPECT_EQ(added, 1u);
}
