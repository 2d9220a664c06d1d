#include "spread/RuneEntry.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "gui_helpers.h"
#include "helpers.h"
#include "spread/RunePictures.h"

namespace {

// A cross: the five positions of a 3 × 3 grid, in reading order.
TRuneDeskTpl Cross() {
  TRuneDeskTpl tpl;
  tpl.name = Cp1251("Крест");
  tpl.cols = 3;
  tpl.rows = 3;
  tpl.positions = {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {1, 2, 0}};
  for (const char* meaning : {"Что помогает — силы", "Прошлое: что уходит", "Что мешает: препятствие",
                              "Будущее — что: приходит", "Суть дела"}) {
    tpl.meanings.push_back(Cp1251(meaning));
  }
  return tpl;
}

// Types `text` on `widget` key by key, Russian letters too (QTest::keyClicks knows ASCII only).
void Type(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    QTest::sendKeyEvent(QTest::Click, widget, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c),
                        Qt::NoModifier);
  }
}

// A draw source that hands out a fixed sequence.
struct Sequence {
  std::vector<int> values;
  std::size_t taken = 0;
  int operator()() { return values.at(taken++); }
};

// Each position's rune number and whether it lies upright.
using Slots = std::vector<std::pair<int, bool>>;

struct EntryFixture : ::testing::Test {
  EntryFixture() : values(RuneNamesAsShipped()), tpl(Cross()), form(tpl, KnowledgeOf(values)) {}

  void ShowActive() {
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Grid->setFocus();
  }

  // The palette's item of `rune` clicked in the middle.
  void ClickPalette(int rune) {
    const QRect box = form.Palette->visualItemRect(form.PaletteItem(rune));
    QTest::mouseClick(form.Palette->viewport(), Qt::LeftButton, {}, box.center());
  }

  QPoint CellCenter(int position) const {
    const TRunePos& pos = tpl.positions[static_cast<std::size_t>(position)];
    return QPoint(pos.col * CellWidth + CellWidth / 2, pos.row * CellHeight + CellHeight / 2);
  }

  void ClickCell(int position) { QTest::mouseClick(form.Grid, Qt::LeftButton, {}, CellCenter(position)); }

  Slots Laid() const {
    Slots laid;
    for (const TRune& r : form.Runes()) laid.emplace_back(r.rune, r.upright);
    return laid;
  }

  TRuneValues values;
  TRuneDeskTpl tpl;
  TRuneEntryForm form;
};

TEST_F(EntryFixture, StartsEmptyWithTheFirstPositionSelectedAndOkDisabled) {
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Руны расклада — Крест"));
  EXPECT_EQ(form.Runes().size(), 5u);
  EXPECT_EQ(form.EmptyCount(), 5);
  EXPECT_EQ(form.Selected(), 0);
  EXPECT_FALSE(form.OkButton->isEnabled());
  EXPECT_FALSE(form.TurnButton->isEnabled());
  EXPECT_TRUE(form.RandomButton->isEnabled());
  EXPECT_EQ(form.Palette->count(), 25);
  // The palette in the Futhark's order: its ætts in rows of eight, the blank rune on its own.
  EXPECT_EQ(form.Palette->item(0)->text(), QStringLiteral("Феху"));
  EXPECT_EQ(form.Palette->item(8)->text(), QStringLiteral("Хагалаз"));
  EXPECT_EQ(form.Palette->item(24)->text(), QStringLiteral("Пустая руна"));
  EXPECT_TRUE(form.Meaning->text().contains(QStringLiteral("Место 1 из 5. Что помогает — силы")));
  // A position's title is its meaning up to the first colon or dash.
  const char* titles[] = {"Что помогает", "Прошлое", "Что мешает", "Будущее", "Суть дела"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(form.PositionTitle(i), QString::fromUtf8(titles[i])) << i;
  EXPECT_EQ(form.Grid->size(), QSize(3 * CellWidth, 3 * CellHeight));
}

TEST_F(EntryFixture, FillsAFivePositionSpreadByKeyboardAlone) {
  ShowActive();
  QWidget* grid = form.Grid;
  QTest::keyClick(grid, Qt::Key_Return);  // nothing laid yet: Enter does not accept
  EXPECT_TRUE(form.isVisible());

  Type(grid, QStringLiteral("ф"));  // only Феху begins so: laid at once
  EXPECT_EQ(form.Selected(), 1);
  Type(grid, QStringLiteral("u"));  // Latin names serve too: Уруз
  Type(grid, QStringLiteral("e"));  // ehwaz, eihwaz, eiwaz: not yet one rune
  EXPECT_EQ(form.Runes()[2].rune, -1);
  EXPECT_TRUE(form.Typed->text().contains(QStringLiteral("Эваз, Эйваз"))) << form.Typed->text().toStdString();
  Type(grid, QStringLiteral("i"));
  EXPECT_EQ(form.Runes()[2].rune, 5);
  EXPECT_TRUE(form.Typed->text().isEmpty());

  QTest::keyClick(grid, Qt::Key_Left);  // back to Эйваз, and turn it over
  QTest::keyClick(grid, Qt::Key_Space);
  QTest::keyClick(grid, Qt::Key_Down);  // the cross's foot, position 5
  EXPECT_EQ(form.Selected(), 4);
  Type(grid, QStringLiteral("Ту"));  // Тейваз or Турисаз until the second letter
  EXPECT_EQ(form.Runes()[4].rune, 21);
  EXPECT_EQ(form.Selected(), 3);  // the next empty position, from the start again
  Type(grid, QStringLiteral("эв"));
  EXPECT_TRUE(form.IsFull());
  EXPECT_TRUE(form.OkButton->isEnabled());

  // Уруз laid again on the first position moves there; its old position is left empty and
  // selected next.
  QTest::keyClick(grid, Qt::Key_Home);
  Type(grid, QStringLiteral("у"));
  EXPECT_EQ(form.Selected(), 1);
  EXPECT_FALSE(form.OkButton->isEnabled());
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_TRUE(form.isVisible());
  Type(grid, QStringLiteral("f"));
  EXPECT_EQ(form.Runes()[1].rune, 6);

  EXPECT_EQ(Laid(), (Slots{{22, true}, {6, true}, {5, false}, {4, true}, {21, true}}));
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
  const TRuneDesk desk = TRuneDesk::FromRunes(tpl, form.Runes(), values);
  EXPECT_EQ(desk.runes.size(), 5u);
}

// Whole names typed one after another lay one rune each, a space between them; the letters
// after those that told a rune belong to it.
TEST_F(EntryFixture, WholeNamesTypedInARowLayTheirRunes) {
  ShowActive();
  Type(form.Grid, QStringLiteral("uruz ansuz raido kenaz gebo"));
  EXPECT_EQ(Laid(), (Slots{{22, true}, {1, true}, {18, true}, {12, true}, {7, true}}));
  EXPECT_TRUE(form.Typed->text().isEmpty());
  QTest::keyClick(form.Grid, Qt::Key_Return);  // the name is done: Enter finishes at once
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(EntryFixture, KeysOnTheGridSelectTurnAndEmpty) {
  ShowActive();
  QWidget* grid = form.Grid;
  struct Step {
    Qt::Key key;
    int selected;
  };
  // Right and Left go in position order, Up and Down to the nearest position of the next row.
  const Step steps[] = {{Qt::Key_End, 4},  {Qt::Key_Up, 2},   {Qt::Key_Up, 0},   {Qt::Key_Up, 0},
                        {Qt::Key_Down, 2}, {Qt::Key_Left, 1}, {Qt::Key_Down, 4}, {Qt::Key_Right, 4},
                        {Qt::Key_Home, 0}, {Qt::Key_Left, 0}, {Qt::Key_Right, 1}};
  for (const Step& step : steps) {
    QTest::keyClick(grid, step.key);
    EXPECT_EQ(form.Selected(), step.selected) << step.key;
  }
  Type(grid, QStringLiteral("и"));  // Ингуз or Иса
  QTest::keyClick(grid, Qt::Key_Backspace);    // takes back the letter, not the position
  Type(grid, QStringLiteral("иc"));  // a Latin letter after a Russian one begins anew
  EXPECT_EQ(form.Runes()[1].rune, -1);
  Type(grid, QStringLiteral("и"));
  QTest::keyClick(grid, Qt::Key_Escape);  // forgets the letters; the dialog stays
  EXPECT_TRUE(form.Typed->text().isEmpty());
  EXPECT_TRUE(form.isVisible());
  Type(grid, QStringLiteral("ис"));
  EXPECT_EQ(form.Runes()[1].rune, 10);
  EXPECT_EQ(form.Selected(), 2);

  QTest::keyClick(grid, Qt::Key_Left);
  QTest::keyClick(grid, Qt::Key_Left);
  EXPECT_EQ(form.Selected(), 0);
  QTest::keyClick(grid, Qt::Key_Right);
  QTest::keyClick(grid, Qt::Key_Space);
  EXPECT_FALSE(form.Runes()[1].upright);
  QTest::keyClick(grid, Qt::Key_Space);
  EXPECT_TRUE(form.Runes()[1].upright);
  QTest::keyClick(grid, Qt::Key_Delete);
  EXPECT_EQ(form.Runes()[1].rune, -1);
  QTest::keyClick(grid, Qt::Key_Space);  // an empty position has nothing to turn
  EXPECT_EQ(form.Runes()[1].rune, -1);
  Type(grid, QStringLiteral("f"));
  EXPECT_EQ(form.Runes()[1].rune, 6);
  QTest::keyClick(grid, Qt::Key_Left);
  QTest::keyClick(grid, Qt::Key_Backspace);
  EXPECT_EQ(form.Runes()[1].rune, -1);
  EXPECT_EQ(form.EmptyCount(), 5);
}

TEST_F(EntryFixture, TabGoesFromTheGridToThePaletteAndTheButtons) {
  ShowActive();
  std::vector<QWidget*> visited;
  for (int i = 0; i < 3; ++i) {
    visited.push_back(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  // Перевернуть and Убрать wait for a rune, so the random fill comes next.
  EXPECT_EQ(visited, (std::vector<QWidget*>{form.Grid, form.Palette, form.RandomButton}));

  // Space on the palette lays its current rune, as a click does.
  form.Palette->setFocus();
  form.Palette->setCurrentItem(form.PaletteItem(13));
  QTest::keyClick(form.Palette, Qt::Key_Space);
  EXPECT_EQ(form.Runes()[0].rune, 13);
  EXPECT_EQ(form.Selected(), 1);
}

TEST_F(EntryFixture, MouseLaysMovesAndTurnsRunes) {
  ShowActive();
  ClickPalette(6);
  ClickPalette(7);
  EXPECT_EQ(Laid(), (Slots{{6, true}, {7, true}, {-1, true}, {-1, true}, {-1, true}}));
  EXPECT_EQ(form.Selected(), 2);
  EXPECT_EQ(form.PaletteText(6), QStringLiteral("Феху — на месте 1, прямая"));
  EXPECT_EQ(form.PaletteText(8), QStringLiteral("Хагалаз"));
  EXPECT_TRUE(form.PaletteItem(6)->font().italic());

  ClickCell(1);  // a click selects
  EXPECT_EQ(form.Selected(), 1);
  EXPECT_TRUE(form.Runes()[1].upright);
  QTest::mouseDClick(form.Grid, Qt::LeftButton, {}, CellCenter(1));  // a double click turns
  EXPECT_EQ(form.Selected(), 1);
  EXPECT_FALSE(form.Runes()[1].upright);
  EXPECT_EQ(form.PaletteText(7), QStringLiteral("Гебо — на месте 2, перевёрнутая"));

  ClickCell(4);
  ClickPalette(6);  // Феху moves to the foot of the cross, and the dialog says so
  EXPECT_EQ(Laid(), (Slots{{-1, true}, {7, false}, {-1, true}, {-1, true}, {6, true}}));
  EXPECT_EQ(form.Typed->text(), QStringLiteral("Феху перенесена с места 1 на место 5; место 1 теперь пусто."));
  EXPECT_EQ(form.Selected(), 0);
  EXPECT_EQ(form.PaletteText(6), QStringLiteral("Феху — на месте 5, прямая"));

  ClickPalette(7);  // a rune laid again lies upright
  EXPECT_EQ(Laid(), (Slots{{7, true}, {-1, true}, {-1, true}, {-1, true}, {6, true}}));
  form.Select(0);
  form.ClearButton->click();
  form.TurnButton->click();
  EXPECT_EQ(form.EmptyCount(), 4);
  EXPECT_FALSE(form.PaletteItem(7)->font().italic());
}

// The random fill by keyboard: Space on the button, then Enter accepts the full spread.
TEST_F(EntryFixture, AfterTheRandomFillEnterAccepts) {
  ShowActive();
  form.RandomButton->setFocus();
  QTest::keyClick(form.RandomButton, Qt::Key_Space);
  EXPECT_TRUE(form.IsFull());
  EXPECT_EQ(QApplication::focusWidget(), form.OkButton);
  ModalGuard guard;  // «Отмена» in its place would ask whether to give up
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(guard.closed, 0);
}

TEST_F(EntryFixture, RandomFillCastsTheEmptyPositionsAroundTheRunesLaid) {
  form.Select(1);
  form.PlaceRune(3);
  form.Select(4);
  form.PlaceRune(5);
  // Draws 3 and 30 (= 5) meet runes already laid and are drawn again, as in a cast.
  Sequence draws{{3, 30, 2, 11, 4, 8, 9, 6}};
  form.FillRest(std::ref(draws));
  EXPECT_EQ(draws.taken, 8u);
  EXPECT_EQ(Laid(), (Slots{{2, true}, {3, true}, {4, false}, {9, false}, {5, true}}));
  EXPECT_TRUE(form.OkButton->isEnabled());
  EXPECT_FALSE(form.RandomButton->isEnabled());
  EXPECT_EQ(form.PaletteText(4), QStringLiteral("Эваз — на месте 3, перевёрнутая"));
}

TEST_F(EntryFixture, EscapeAsksOnlyOnceARuneIsLaid) {
  ShowActive();
  form.PlaceRune(0);
  int asked = 0;
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    ++asked;
    EXPECT_TRUE(box->text().contains(QStringLiteral("Прервать ввод?")));
    for (QAbstractButton* b : box->buttons()) {
      if (b->text() == QStringLiteral("Продолжить ввод")) b->click();
    }
  });
  QTest::keyClick(form.Grid, Qt::Key_Escape);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(form.isVisible());

  WhenModal<QMessageBox>([&](QMessageBox* box) {
    ++asked;
    for (QAbstractButton* b : box->buttons()) {
      if (b->text() == QStringLiteral("Прервать")) b->click();
    }
  });
  QTest::keyClick(form.Grid, Qt::Key_Escape);
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Rejected);

  TRuneEntryForm untouched(tpl, KnowledgeOf(values));
  untouched.show();
  {
    ModalGuard guard;
    QTest::keyClick(untouched.Grid, Qt::Key_Escape);
    EXPECT_EQ(guard.closed, 0);
  }
  EXPECT_FALSE(untouched.isVisible());
}

TEST_F(EntryFixture, CellsAndPaletteRunesHaveNamesAndChangesAreAnnounced) {
  QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(form.Grid);
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->childCount(), 5);
  EXPECT_EQ(grid->child(2)->text(QAccessible::Name), QStringLiteral("Место 3: Что мешает — пусто"));
  EXPECT_EQ(grid->child(2)->text(QAccessible::Description), QStringLiteral("Что мешает: препятствие"));
  EXPECT_EQ(grid->indexOfChild(grid->child(3)), 3);

  // Every change is told to assistive technology as a new name of the cell. (Qt's offscreen
  // platform has no accessibility bridge to hear it, so the dialog's own signal stands in.)
  std::vector<QString> heard;
  QObject::connect(&form, &TRuneEntryForm::RuneChanged, [&](int position) {
    heard.push_back(grid->child(position)->text(QAccessible::Name));
  });
  form.Select(2);
  form.PlaceRune(6);
  form.Select(2);
  form.TurnSelected();
  form.ClearSelected();
  EXPECT_EQ(heard, (std::vector<QString>{QStringLiteral("Место 3: Что мешает — Феху — прямая"),
                                         QStringLiteral("Место 3: Что мешает — Феху — перевёрнутая"),
                                         QStringLiteral("Место 3: Что мешает — пусто")}));

  form.PlaceRune(6);
  EXPECT_EQ(form.PaletteItem(6)->data(Qt::AccessibleTextRole).toString(),
            QStringLiteral("Феху — на месте 3, прямая"));
  EXPECT_EQ(form.PaletteItem(0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("Вуньо"));
}

TEST_F(EntryFixture, RunesThatLookTheSameEitherWaySayItInTheirTooltip) {
  for (int rune = 0; rune < RuneCount; ++rune) {
    const bool says = form.PaletteItem(rune)->toolTip().contains(QStringLiteral("выглядит одинаково"));
    EXPECT_EQ(says, RuneLooksAlikeBothWays(rune)) << rune;
  }
  // Turned a half-turn, Gebo's X, Hagalaz's H and Sowilo's bolt read the same, as Isa's stave
  // does; Kenaz's angle, Berkano's and Perthro's bows and Thurisaz's thorn turn to face the other way.
  for (int rune : {7, 8, 10, 19}) EXPECT_TRUE(RuneLooksAlikeBothWays(rune)) << rune;
  for (int rune : {2, 6, 12, 17, 21, 22}) EXPECT_FALSE(RuneLooksAlikeBothWays(rune)) << rune;
}

TEST(RuneEntry, TheLargestSpreadFitsTheScreenAndItsGridScrolls) {
  TRuneDeskTpl wheel;
  wheel.name = "wheel";
  wheel.cols = 5;
  wheel.rows = 7;
  for (int32_t row = 0; row < 7; ++row) {
    for (int32_t col = 0; col < 5; col += 2) wheel.positions.push_back({col, row, 0});
  }
  wheel.meanings.assign(wheel.positions.size(), "meaning");
  const TRuneValues values = RuneNamesAsShipped();
  TRuneEntryForm form(wheel, KnowledgeOf(values));
  form.show();
  RunEventLoop();
  const QSize screen = form.screen()->availableGeometry().size();
  EXPECT_LE(form.frameGeometry().width(), screen.width());
  EXPECT_LE(form.frameGeometry().height(), screen.height());
  EXPECT_GT(form.GridArea->verticalScrollBar()->maximum(), 0);

  form.Select(static_cast<int>(wheel.positions.size()) - 1);  // the last row scrolled into view
  const QRect shown = form.Grid->visibleRegion().boundingRect();
  EXPECT_TRUE(shown.contains(QPoint(4 * CellWidth + CellWidth / 2, 6 * CellHeight + CellHeight / 2)));
}

}  // namespace

// A template read from the middle out: the places are numbered, chosen first and filled in
// that order.
TEST(RuneEntryOrder, PlacesAreNumberedAndFilledInReadingOrder) {
  const TRuneValues values = RuneNamesAsShipped();
  TRuneDeskTpl tpl = Cross();
  tpl.order = {3, 2, 4, 1, 5};
  TRuneEntryForm form(tpl, KnowledgeOf(values));
  EXPECT_EQ(form.Selected(), 2);
  EXPECT_EQ(form.CellText(2), QStringLiteral("Место 1: Что мешает — пусто"));
  EXPECT_EQ(form.CellText(0), QStringLiteral("Место 4: Что помогает — пусто"));
  EXPECT_TRUE(form.Meaning->text().startsWith(QStringLiteral("Место 1 из 5. Что мешает")));
  std::vector<int> filled;
  for (int rune : {6, 7, 8, 9, 10}) {
    filled.push_back(form.Selected());
    form.PlaceRune(rune);
  }
  EXPECT_EQ(filled, (std::vector<int>{2, 1, 3, 0, 4}));
  EXPECT_EQ(form.PaletteText(8), QStringLiteral("Хагалаз — на месте 3, прямая"));
}
