#include "spread/ChildWin.h"

#include <stdexcept>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QFileDialog>
#include <QMdiArea>
#include <QPaintEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "gui_helpers.h"
#include "helpers.h"
#include "interpret/RtfText.h"
#include "interpret/interpret.h"
#include "knowledge/Cp1251.h"
#include "platform/Bitmaps.h"
#include "spread/RunePictures.h"

namespace {

std::string Cp1251(const char* utf8) {
  std::string bytes;
  Utf8ToCp1251(utf8, bytes);
  return bytes;
}

TRuneDeskTpl Template(int32_t cols, int32_t rows, std::vector<TRunePos> positions) {
  TRuneDeskTpl tpl;
  tpl.cols = cols;
  tpl.rows = rows;
  tpl.positions = std::move(positions);
  tpl.meanings.assign(tpl.positions.size(), "meaning");
  tpl.name = Cp1251("Три норны");
  return tpl;
}

struct ChildFixture : ::testing::Test {
  ChildFixture() {
    for (int i = 0; i < RuneCount; ++i) {
      TRuneValue& value = knowledge->values[static_cast<std::size_t>(i)];
      value.name = Cp1251("Руна ") + std::to_string(i);
      value.uprightText = value.reversedText = value.generalText = "text";
    }
    area.resize(900, 700);
    area.show();
  }

  TMDIChild* Open(const TRuneDeskTpl& tpl, TSpreadHooks hooks = {}) {
    return Show(new TMDIChild(tpl, knowledge, std::move(hooks)));
  }
  TMDIChild* Show(TMDIChild* child) {
    area.addSubWindow(child);
    child->show();
    return child;
  }

  std::shared_ptr<TKnowledge> knowledge = std::make_shared<TKnowledge>();
  QMdiArea area;
  TRuneDeskTpl threeNorns = Template(3, 1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
};

// A new window takes its spread's size: a tall spread whole where the workspace holds it, or
// the workspace's height with its top left corner moved up; a small one a third of it.
TEST_F(ChildFixture, FitSpreadShowsTheWholeSpreadWhereTheWorkspaceAllows) {
  const QRect workspace = area.viewport()->rect();
  struct Case {
    TRuneDeskTpl tpl;
    QPoint at;
    bool whole;
  };
  const Case cases[] = {
      {Template(5, 5, {{0, 0, 0}, {4, 4, 0}}), {40, 40}, true},
      {Template(3, 9, {{0, 0, 0}, {2, 8, 0}}), {40, 40}, false},  // 900 px tall: cut, and scrolls
      {threeNorns, {300, 300}, true},
  };
  for (const Case& c : cases) {
    TMDIChild* child = Open(c.tpl);
    child->move(c.at);
    child->FitSpread(workspace);
    EXPECT_TRUE(workspace.contains(child->geometry())) << c.tpl.rows;
    const QSize grid = GridSize(c.tpl);
    EXPECT_EQ(child->ClientSize().width() >= grid.width() && child->ClientSize().height() >= grid.height(), c.whole)
        << c.tpl.rows;
    EXPECT_GE(child->width(), workspace.width() / 3);
    if (!c.whole) {
      EXPECT_EQ(child->geometry().top(), workspace.top());
    }
    child->close();
  }
}

TEST_F(ChildFixture, OpensWithTheTemplatesNameAndItsCastSpread) {
  TMDIChild* child = Open(threeNorns);
  threeNorns.positions.clear();  // the window keeps its own copy of the template
  EXPECT_EQ(child->windowTitle(), QStringLiteral("Три норны"));
  EXPECT_EQ(child->tpl.positions.size(), 3u);
  EXPECT_EQ(child->desk.runes.size(), 3u);
  EXPECT_TRUE(child->testAttribute(Qt::WA_DeleteOnClose));
}

// A spread made elsewhere (a saved reading, runes given by hand) is shown as it is, under the
// title its maker gives; one that does not fit its template is refused before anything shows.
TEST_F(ChildFixture, ShowsAGivenSpreadUnderAGivenTitle) {
  TRuneDesk desk(threeNorns);
  desk.runes = {{4, false}, {0, true}, {24, true}};
  TMDIChild* child =
      Show(new TMDIChild(threeNorns, desk, QStringLiteral("Чтение от 1 мая"), knowledge));
  EXPECT_EQ(child->windowTitle(), QStringLiteral("Чтение от 1 мая"));
  ASSERT_EQ(child->desk.runes.size(), 3u);
  EXPECT_EQ(child->desk.runes[0].rune, 4);
  EXPECT_FALSE(child->desk.runes[0].upright);
  EXPECT_EQ(child->desk.runes[2].rune, 24);
  EXPECT_EQ(child->PaintBox->findChildren<QWidget*>().size(), 3);

  struct Misfit { const char* name; std::vector<TRune> runes; };
  const Misfit misfits[] = {
      {"more runes than positions", {{1, true}, {2, true}, {3, true}, {5, true}}},
      {"no rune", {{-1, true}}},
      {"rune number 25", {{25, true}}},
  };
  for (const Misfit& m : misfits) {
    desk.runes = m.runes;
    const auto open = [&] { TMDIChild refused(threeNorns, desk, QString(), knowledge); };
    EXPECT_THROW(open(), std::runtime_error) << m.name;
  }
}

TEST_F(ChildFixture, PaintBoxIsCentredInALargerClientArea) {
  TMDIChild* child = Open(threeNorns);
  child->SetClientSize(QSize(600, 400));
  EXPECT_EQ(child->ClientSize(), QSize(600, 400));
  EXPECT_EQ(child->PaintBox->geometry(), QRect(190, 150, 219, 100));
}

TEST_F(ChildFixture, PaintBoxKeepsItsEdgesWhereTheClientAreaIsNotLarger) {
  TMDIChild* child = Open(threeNorns);
  struct Step { QSize client; QPoint topLeft; };
  const Step steps[] = {
      {{600, 400}, {190, 150}},
      {{219, 100}, {190, 150}},  // exactly the paint box's size: the edges stay
      {{220, 400}, {0, 150}},    // one pixel wider: centred again
      {{600, 101}, {190, 0}},
      {{100, 60}, {190, 0}},     // smaller: kept, and the spread is reached by scrolling
  };
  for (const Step& step : steps) {
    child->SetClientSize(step.client);
    EXPECT_EQ(child->PaintBox->pos(), step.topLeft) << step.client.width() << "x" << step.client.height();
  }
}

TEST_F(ChildFixture, ScrollBarsReachTheWholeSpreadAfterShrinking) {
  TMDIChild* child = Open(threeNorns);
  child->SetClientSize(QSize(600, 400));
  child->SetClientSize(QSize(150, 80));
  auto* scroll = child->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->widget()->size(), QSize(190 + 219, 150 + 100));
  EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
}

// Enlarged, then shrunk below the spread's size, the window keeps the spread's edges but
// scrolls so that the spread is not wholly out of view; one still partly in view stays put.
TEST_F(ChildFixture, ASpreadLeftWhollyOutOfViewIsScrolledBackIntoIt) {
  struct Step { QSize client; QPoint topLeft; bool scrolled; };
  const Step steps[] = {
      {{1200, 900}, {490, 400}, false},
      {{150, 80}, {490, 400}, true},    // wholly beyond both scroll bars' starts
      {{1200, 900}, {490, 400}, false},
      {{200, 1000}, {490, 450}, true},  // beyond the right edge only
  };
  TMDIChild* child = Open(threeNorns);
  auto* scroll = child->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  for (const Step& step : steps) {
    const std::string name = std::to_string(step.client.width()) + "x" + std::to_string(step.client.height());
    scroll->horizontalScrollBar()->setValue(0);
    scroll->verticalScrollBar()->setValue(0);
    child->SetClientSize(step.client);
    EXPECT_EQ(child->PaintBox->pos(), step.topLeft) << name;
    const QRect inView(QPoint(0, 0), child->ClientSize());
    const QRect spread(child->PaintBox->mapTo(scroll->viewport(), QPoint(0, 0)), child->PaintBox->size());
    EXPECT_TRUE(inView.intersects(spread)) << name;
    const bool moved = scroll->horizontalScrollBar()->value() != 0 || scroll->verticalScrollBar()->value() != 0;
    EXPECT_EQ(moved, step.scrolled) << name;
  }
  // Partly in view: the view is left as the user scrolled it.
  child->SetClientSize(QSize(1200, 900));
  child->SetClientSize(QSize(600, 450));
  child->SetClientSize(QSize(200, 90));
  EXPECT_EQ(child->PaintBox->pos(), QPoint(190, 175));
  scroll->horizontalScrollBar()->setValue(100);
  scroll->verticalScrollBar()->setValue(100);
  child->SetClientSize(QSize(200, 95));
  EXPECT_EQ(scroll->horizontalScrollBar()->value(), 100);
  EXPECT_EQ(scroll->verticalScrollBar()->value(), 100);
}

TEST_F(ChildFixture, NegativeOrZeroGridShowsAnEmptyPaintBox) {
  struct Case { int32_t cols, rows; QSize size; };
  const Case cases[] = {{-2, 3, {0, 300}}, {3, -1, {219, 0}}, {0, 0, {0, 0}},
                        {INT32_MIN, INT32_MIN, {0, 0}}};
  for (const Case& c : cases) {
    const TRuneDeskTpl tpl = Template(c.cols, c.rows, {{0, 0, 0}});
    TMDIChild* child = Open(tpl);
    EXPECT_EQ(child->PaintBox->size(), c.size) << c.cols << " " << c.rows;
    EXPECT_TRUE(child->PaintBox->visibleRegion().isEmpty());
    delete child;
  }
}

TEST_F(ChildFixture, HugeGridStaysWithinWhatAWidgetCanBe) {
  const TRuneDeskTpl tpl = Template(INT32_MAX, INT32_MAX, {{0, 0, 0}});
  TMDIChild* child = Open(tpl);
  EXPECT_EQ(child->PaintBox->size(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

TEST_F(ChildFixture, PaintsTheRunesOnTheGreenGround) {
  TMDIChild* child = Open(threeNorns);
  child->SetClientSize(QSize(600, 400));
  // The spread's ground: the scroll area below the question line.
  const QImage shot = child->findChild<QScrollArea*>()->grab().toImage();
  EXPECT_EQ(shot.pixel(5, 5), qRgb(0, 128, 0));
  const QPoint middle(CellWidth / 2, CellHeight / 2);
  const QImage first = LoadBitmapResource(PictureNumber(child->desk.runes[0]));
  EXPECT_EQ(shot.pixel(child->PaintBox->pos() + middle), first.pixel(middle));
}

// A picture that cannot be loaded: its cell stays empty, the other runes are drawn, and the
// message comes once for the window however often it paints.
TEST_F(ChildFixture, PaintFailureIsShownOnceAndTheOtherRunesArePainted) {
  TMDIChild* child = Open(threeNorns);
  child->SetClientSize(QSize(600, 400));
  const int missing = PictureNumber(child->desk.runes[1]);
  child->UsePictures([missing](int number, double ratio) {
    if (number == missing) throw std::runtime_error("Невозможно загрузить рисунок руны");
    return RunePicture(number, ratio);
  });
  ModalGuard guard;
  QImage shot;
  for (int i = 0; i < 5; ++i) {
    shot = child->PaintBox->grab().toImage();
    child->PaintBox->repaint();
    RunEventLoop(20);
  }
  EXPECT_EQ(guard.closed, 1);
  const QPoint middle(CellWidth / 2, CellHeight / 2);
  const QImage first = LoadBitmapResource(PictureNumber(child->desk.runes[0]));
  const QImage third = LoadBitmapResource(PictureNumber(child->desk.runes[2]));
  EXPECT_EQ(shot.pixel(middle), first.pixel(middle));
  EXPECT_EQ(shot.pixel(QPoint(2 * CellWidth, 0) + middle), third.pixel(middle));
  EXPECT_NE(shot.pixel(QPoint(CellWidth, 0) + middle),
            LoadBitmapResource(missing).pixel(middle));

  TMDIChild* other = Open(threeNorns);  // another window tells of its own failure
  other->UsePictures([](int, double) -> QImage { throw std::runtime_error("Нет рисунков"); });
  other->PaintBox->grab();
  other->PaintBox->grab();
  RunEventLoop(20);
  EXPECT_EQ(guard.closed, 2);
}

// The tooltip says the place first, its number and meaning, then the rune and how it lies.
TEST_F(ChildFixture, EachRuneTellsItsPlaceNameAndHowItLies) {
  TMDIChild* child = Open(threeNorns);
  const QList<QWidget*> labels =
      child->PaintBox->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_EQ(labels.size(), 3);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(child->PaintBox)->childCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const TRune rune = child->desk.runes[i];
    const QString lies = rune.upright ? QStringLiteral("прямая")
                         : RuneLooksAlikeBothWays(rune.rune) ? QStringLiteral("перевёрнутая, теневое толкование")
                                                             : QStringLiteral("перевёрнутая");
    const QString expected = QStringLiteral("Руна %1 — %2").arg(rune.rune).arg(lies);
    EXPECT_TRUE(labels[i]->toolTip().startsWith(QStringLiteral("Место %1 из 3").arg(i + 1))) << i;
    EXPECT_TRUE(labels[i]->toolTip().endsWith(u'\n' + expected)) << i;
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(labels[i]);
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->text(QAccessible::Name), expected);
    EXPECT_EQ(labels[i]->geometry(), QRect(i * CellWidth, 0, CellWidth, CellHeight));
  }
}

// Notes the regions of the paint events that a widget receives.
struct TPaintRecorder : QObject {
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(event)->region());
    return false;
  }
  std::vector<QRegion> regions;
};

// A cross of four runes: three in a row, the fourth below the middle one.
struct RuneKeysFixture : ChildFixture {
  RuneKeysFixture() {
    cross = Template(3, 2, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}});
    cross.meanings = {Cp1251("Прошлое"), Cp1251("Настоящее"), Cp1251("Будущее"), Cp1251("Совет")};
    hooks.interpret = [this](TMDIChild&, int first) { opened.push_back(first); };
    child = Open(cross, hooks);
    area.activateWindow();
    for (int i = 0; i < 100 && QApplication::activeWindow() != &area; ++i) RunEventLoop(10);
  }
  QWidget* Focused() const { return QApplication::focusWidget(); }
  TRuneDeskTpl cross;
  TSpreadHooks hooks;
  std::vector<int> opened;
  TMDIChild* child = nullptr;
};

// Tab goes from the question line through the runes in position order and back; the arrow
// keys move among the runes as they lie.
TEST_F(RuneKeysFixture, TabAndTheArrowKeysMoveAmongTheRunesInPositionOrder) {
  ASSERT_EQ(QApplication::activeWindow(), &area);
  child->QuestionEdit->setFocus(Qt::TabFocusReason);
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(Focused(), Qt::Key_Tab);
    EXPECT_EQ(Focused(), child->RuneCell(i)) << i;
  }
  QTest::keyClick(Focused(), Qt::Key_Tab);
  EXPECT_EQ(Focused(), static_cast<QWidget*>(child->QuestionEdit)) << "round within the window";
  QTest::keyClick(Focused(), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(Focused(), child->RuneCell(3));
  QTest::keyClick(Focused(), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(Focused(), child->RuneCell(2));
  for (int i = 0; i < 3; ++i) QTest::keyClick(Focused(), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(Focused(), static_cast<QWidget*>(child->QuestionEdit)) << "the question line stands before the runes";

  struct Step { int key; int to; };
  const Step steps[] = {{Qt::Key_Left, 0},  {Qt::Key_Right, 1}, {Qt::Key_Down, 3}, {Qt::Key_Down, 3},
                        {Qt::Key_Up, 1},    {Qt::Key_End, 3},   {Qt::Key_Right, 3}, {Qt::Key_Home, 0},
                        {Qt::Key_Up, 0}};
  child->RuneCell(0)->setFocus(Qt::TabFocusReason);
  for (const Step& step : steps) {
    QTest::keyClick(Focused(), static_cast<Qt::Key>(step.key));
    EXPECT_EQ(Focused(), child->RuneCell(step.to)) << step.key << " to " << step.to;
  }
}

// Enter, the menu key and a keyboard context-menu request open the interpretation on the
// focused rune; a screen reader's press does too.
TEST_F(RuneKeysFixture, EnterOrTheMenuKeyOpensTheFocusedRunesInterpretation) {
  child->RuneCell(2)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(Focused(), Qt::Key_Return);
  QTest::keyClick(child->RuneCell(2), Qt::Key_Right);  // at the last of its row: stays
  QTest::keyClick(child->RuneCell(2), Qt::Key_Down);
  QTest::keyClick(Focused(), Qt::Key_Enter);
  QTest::keyClick(Focused(), Qt::Key_Menu);
  QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(5, 5), QPoint(5, 5));
  QCoreApplication::sendEvent(child->RuneCell(1), &request);
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
  QCoreApplication::sendEvent(child->RuneCell(1), &click);  // the mouse's right button: nothing
  QAccessibleInterface* told = QAccessible::queryAccessibleInterface(child->RuneCell(0));
  ASSERT_NE(told, nullptr);
  ASSERT_NE(told->actionInterface(), nullptr);
  told->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(opened, (std::vector<int>{2, 3, 3, 1, 0}));
}

// The focused rune shows a frame; a screen reader hears its name, how it lies, and its place
// with the place's meaning.
TEST_F(RuneKeysFixture, TheFocusedRuneIsFramedAndTellsItsPlace) {
  child->SetClientSize(QSize(400, 300));
  QWidget* cell = child->RuneCell(1);
  const QImage plain = child->PaintBox->grab(cell->geometry()).toImage();
  cell->setFocus(Qt::TabFocusReason);
  const QImage framed = child->PaintBox->grab(cell->geometry()).toImage();
  int yellow = 0;
  for (int x = 0; x < framed.width(); ++x) {
    const QColor c = framed.pixelColor(x, framed.height() / 2);
    if (c.red() > 200 && c.green() > 180 && c.blue() < 80) ++yellow;
  }
  EXPECT_GE(yellow, 4) << "a frame on both sides of the cell";
  EXPECT_NE(plain, framed);

  // When the focus moves on, the window paints the rune beneath again, and the frame is gone.
  TPaintRecorder painted;
  child->PaintBox->installEventFilter(&painted);
  RunEventLoop(20);
  painted.regions.clear();
  child->RuneCell(2)->setFocus(Qt::TabFocusReason);
  RunEventLoop(20);
  QRegion repainted;
  for (const QRegion& region : painted.regions) repainted += region;
  EXPECT_TRUE(repainted.contains(cell->geometry())) << "the left cell drawn again";
  EXPECT_EQ(child->PaintBox->grab(cell->geometry()).toImage(), plain);
  cell->setFocus(Qt::TabFocusReason);

  QAccessibleInterface* told = QAccessible::queryAccessibleInterface(cell);
  ASSERT_NE(told, nullptr);
  EXPECT_EQ(told->role(), QAccessible::Button);
  EXPECT_EQ(told->text(QAccessible::Name), RuneText(child->desk.runes[1], child->Values()));
  EXPECT_EQ(told->text(QAccessible::Description), QStringLiteral("Место 2 из 4: Настоящее"));
  EXPECT_TRUE(told->state().focusable);
  EXPECT_TRUE(told->state().focused);
}

// In a window smaller than the spread, the rune that takes the focus is scrolled into view.
TEST_F(RuneKeysFixture, TheFocusedRuneIsScrolledIntoView) {
  child->SetClientSize(QSize(100, 90));
  auto* scroll = child->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->focusPolicy(), Qt::NoFocus) << "the runes take the keyboard";
  for (int position : {3, 2, 0}) {
    child->RuneCell(position)->setFocus(Qt::TabFocusReason);
    const QRect inView(QPoint(0, 0), child->ClientSize());
    const QWidget* cell = child->RuneCell(position);
    EXPECT_TRUE(inView.intersects(QRect(cell->mapTo(scroll->viewport(), QPoint(0, 0)), cell->size())))
        << position;
  }
}

TEST_F(ChildFixture, ClosingDestroysTheWindow) {
  QPointer<TMDIChild> child = Open(threeNorns);
  child->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(child.isNull());
  EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(ChildFixture, SaveDialogAsksForAnRtfFileInTheWorkingDirectory) {
  TMDIChild* child = Open(threeNorns);
  QFileDialog* dialog = child->SaveDlg();
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("rtf"));
  EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Файлы RTF (*.rtf)")});
  EXPECT_EQ(dialog->directory().absolutePath(), QDir::current().absolutePath());
  EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_TRUE(dialog->isSizeGripEnabled());
}

TEST_F(ChildFixture, SaveWritesTheReportAndEachWindowRemembersItsFile) {
  TempDir dir;
  const QString file = QString::fromStdString(dir.File("spread.rtf"));
  TMDIChild* child = Open(threeNorns);
  TMDIChild* other = Open(threeNorns);
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    dialog->selectFile(file);
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept checks the name
  });
  child->QuestionEdit->setText(QStringLiteral("Что дальше?"));
  child->SaveInterpretation();
  // The saved report opens with the reading's title block: spread, date, question.
  const std::string bytes = ReadBytes(file.toStdString());
  EXPECT_NE(bytes.find("{\\fs32\\b " + RtfEscape(child->tpl.name) + "\\b0\\par}\r\n{\\fs20\\ql " +
                       RtfEscape(Cp1251("Расклад от ") +
                                 Cp1251(LongDateText(child->Details.cast).toStdString().c_str()))),
            std::string::npos);
  EXPECT_NE(bytes.find(RtfEscape(Cp1251("Вопрос: Что дальше?"))), std::string::npos);

  QStringList offered, offeredByOther;
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    offered = dialog->selectedFiles();
    dialog->reject();
  });
  child->SaveInterpretation();
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    offeredByOther = dialog->selectedFiles();
    dialog->reject();
  });
  other->SaveInterpretation();
  EXPECT_EQ(offered, QStringList{file});
  EXPECT_NE(offeredByOther, QStringList{file});
}

// The name the user chose reaches the file system whole, whatever its script.
TEST_F(ChildFixture, SavesUnderACyrillicNameWithSpaces) {
  TempDir dir;
  const std::filesystem::path folder = dir.Path() / std::filesystem::path(u8"Мои расклады");
  std::filesystem::create_directory(folder);
  const QString file = QString::fromStdString(dir.Path().string()) +
                       QStringLiteral("/Мои расклады/Три норны.rtf");
  TMDIChild* child = Open(threeNorns);
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    dialog->selectFile(file);
    static_cast<QDialog*>(dialog)->accept();
  });
  child->SaveInterpretation();
  EXPECT_FALSE(ReadBytes((folder / std::filesystem::path(u8"Три норны.rtf")).string()).empty());
}

TEST_F(ChildFixture, DoubleClickOnARuneOpensItsInterpretation) {
  TInterpretForm form;
  TSpreadHooks hooks;
  hooks.interpret = [&form, this](TMDIChild& child, int first) {
    form.ShowInterpretation(child.desk, child.tpl, knowledge, first);
  };
  const TRuneDeskTpl gap = Template(3, 1, {{0, 0, 0}, {2, 0, 0}});  // the middle cell is empty
  TMDIChild* child = Open(gap, hooks);
  // As the user does it: on the widget under the pointer, the rune's label where there is one.
  const auto doubleClick = [child](int col, Qt::MouseButton button) {
    const QPoint point(col * CellWidth + CellWidth / 2, CellHeight / 2);
    QWidget* target = child->PaintBox->childAt(point);
    if (!target) target = child->PaintBox;
    QTest::mouseDClick(target, button, {}, target->mapFrom(child->PaintBox, point));
  };
  int shown = -1;
  WhenModal<TInterpretForm>([&](TInterpretForm* dialog) {
    shown = dialog->Runes->currentIndex();
    dialog->accept();
  });
  doubleClick(2, Qt::LeftButton);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(form.Desk()->runes.size(), child->desk.runes.size());
  EXPECT_EQ(form.Desk()->runes[1].rune, child->desk.runes[1].rune);
  {
    ModalGuard guard;
    doubleClick(1, Qt::LeftButton);
    doubleClick(0, Qt::RightButton);
    RunEventLoop(50);
    EXPECT_EQ(guard.closed, 0);
  }
}

TEST_F(ChildFixture, FailedSaveThrowsForTheErrorDisplayAndHarmsNothing) {
  // The chosen name is that of a folder with a file in it: the report cannot take its place.
  TempDir dir;
  std::filesystem::create_directory(dir.Path() / "spread.rtf");
  const std::string inside = dir.Write("spread.rtf/keep.txt", "kept");
  TMDIChild* child = Open(threeNorns);
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    dialog->selectFile(QString::fromStdString(dir.File("spread.rtf")));
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);  // as if the user insisted
  });
  EXPECT_THROW(child->SaveInterpretation(), std::runtime_error);
  EXPECT_EQ(ReadBytes(inside), "kept");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()), 1);
}

}  // namespace
