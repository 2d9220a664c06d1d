#include "app/Main.h"
#include "app/StartUp.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QFileSystemModel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QFileInfo>
#include <QRegularExpression>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/about.h"
#include "interpret/ReportViewer.h"
#include "interpret/interpret.h"
#include "platform/QtText.h"
#include "gui_helpers.h"
#include "helpers.h"
#include "journal/JournalKeeper.h"
#include "knowledge/Cp1251.h"
#include "knowledge/TextLines.h"
#include "platform/RichEdit.h"
#include "platform/Folders.h"
#include "platform/HelpPages.h"
#include "platform/RecentFiles.h"
#include "platform/QtText.h"
#include "platform/Settings.h"
#include "spread/ChildWin.h"
#include "spread/RuneEntry.h"
#include "UrlRecorder.h"

namespace {

const std::string TemplatesFile = Cp1251(
    ":&Руна дня\n1 1\nx\nРуна дня\n"
    ":Двойная\n2 1\nxx\nПервая\nВторая\n"
    ":-\n1 1\nx\nРазделитель\n"
    ":Двойная\n1 2\nx\nx\nВерхняя\nНижняя\n");

const std::string ValuesFile = Cp1251("!0=Вуньо\n[0=Прямо.\n]0=Перевёрнуто.\n$0=Вообще.\n");

void SetUpOnce() {
  static bool done = false;
  if (!done) SetUpApplication(*qApp);
  done = true;
}

struct MainFixture : ::testing::Test {
  MainFixture() {
    SetUpOnce();
    files.templates = dir.Write("templates.dat", TemplatesFile);
    files.values = dir.Write("values.dat", ValuesFile);
  }

  // Builds the main window over the fixture files and shows it active.
  std::unique_ptr<TMainForm> Start() {
    std::unique_ptr<TMainForm> form = CreateMainForm(files);
    if (!form) return form;
    form->show();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return form;
  }

  TempDir dir;
  TKnowledgeFiles files;
};

// The main windows that exist now.
QList<TMainForm*> MainWindows() {
  QList<TMainForm*> found;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* form = qobject_cast<TMainForm*>(widget)) found << form;
  }
  return found;
}

// The captions of a menu's items as read (without their mnemonics), "|" for a separator.
QStringList Captions(const QMenu* menu) {
  QStringList captions;
  for (const QAction* action : menu->actions()) {
    captions << (action->isSeparator() ? QStringLiteral("|") : WithoutMnemonics(action->text()));
  }
  return captions;
}

// The captions of the "Новый" list: the templates', then the commands that follow them.
QStringList Afterwards(const QString& templates) {
  return {templates, QStringLiteral("|"), QStringLiteral("Ввести вручную…")};
}

TEST_F(MainFixture, ListsTheTemplatesUnderNewInFileOrder) {
  std::unique_ptr<TMainForm> form = Start();
  ASSERT_TRUE(form);
  EXPECT_EQ(Captions(form->New2), (QStringList{QStringLiteral("Руна дня"), QStringLiteral("Двойная"),
                                               QStringLiteral("|"), QStringLiteral("Двойная"),
                                               QStringLiteral("|"), QStringLiteral("Ввести вручную…")}));
  const QList<QAction*> entries = form->New2->actions();
  EXPECT_EQ(entries[0]->text(), QStringLiteral("&Руна дня")) << "the name as loaded, its accelerator kept";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(entries[i]->data().toInt(), i);
  EXPECT_TRUE(entries[2]->text().isEmpty()) << "a separator shows no \"-\"";
  EXPECT_TRUE(entries[4]->text().isEmpty());
  EXPECT_EQ(entries[5], form->ManualEntryItem);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Веланта"));
  EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(form->Knowledge()->values[0].name, Cp1251("Вуньо"));
}

// Thousands of templates: submenus of at most 40 entries, each filled when it opens, so that the
// start takes time in proportion to the templates, not to their square.
TEST_F(MainFixture, ManyTemplatesAreListedInSubmenusFilledWhenOpened) {
  std::string many;
  for (int i = 1; i <= 2000; ++i) many += ":T" + std::to_string(i) + "\n1 1\nx\nm\n";
  files.templates = dir.Write("templates.dat", many);
  std::unique_ptr<TMainForm> form = Start();
  ASSERT_TRUE(form);
  EXPECT_EQ(Captions(form->New2), (QStringList{QStringLiteral("Расклады 1–1600"), QStringLiteral("Расклады 1601–2000"),
                                               QStringLiteral("|"), QStringLiteral("Ввести вручную…")}));
  QMenu* upper = form->New2->actions()[1]->menu();
  ASSERT_TRUE(upper);
  EXPECT_TRUE(upper->isEmpty()) << "filled only when it opens";
  emit upper->aboutToShow();
  ASSERT_EQ(upper->actions().size(), 10);
  EXPECT_EQ(upper->actions()[9]->text(), QStringLiteral("Расклады 1961–2000"));
  QMenu* last = upper->actions()[9]->menu();
  emit last->aboutToShow();
  emit last->aboutToShow();  // a second opening adds nothing
  ASSERT_EQ(last->actions().size(), 40);
  EXPECT_EQ(last->actions()[0]->text(), QStringLiteral("T1961"));
  EXPECT_EQ(last->actions()[39]->data().toInt(), 1999);
  last->actions()[39]->trigger();
  ASSERT_NE(form->ActiveChild(), nullptr);
  EXPECT_EQ(form->ActiveChild()->tpl.name, "T2000");
}

TEST_F(MainFixture, EntriesOfTheSameNameOpenTheirOwnTemplates) {
  std::unique_ptr<TMainForm> form = Start();
  const QList<QAction*> entries = form->New2->actions();
  entries[1]->trigger();
  ASSERT_NE(form->ActiveChild(), nullptr);
  EXPECT_EQ(form->ActiveChild()->tpl.meanings, (std::vector<std::string>{Cp1251("Первая"), Cp1251("Вторая")}));
  entries[3]->trigger();
  EXPECT_EQ(form->ActiveChild()->tpl.meanings, (std::vector<std::string>{Cp1251("Верхняя"), Cp1251("Нижняя")}));
  entries[3]->trigger();  // again: another window with its own cast
  EXPECT_EQ(form->MdiArea->subWindowList().size(), 3);
  EXPECT_EQ(form->ActiveChild()->windowTitle(), QStringLiteral("Двойная"));
}

TEST_F(MainFixture, MissingTemplatesGiveAnEmptyNewMenu) {
  files.templates = dir.File("absent.dat");
  std::unique_ptr<TMainForm> form = Start();
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->New2->actions().isEmpty());
  RunEventLoop();
  EXPECT_FALSE(form->ManualEntry1->isEnabled());
}

struct ValuesFailureCase {
  const char* name;
  std::string content;  // empty: no file at all
  QString detail;       // after the file's path
};

TEST_F(MainFixture, UnreadableValuesStopTheStartWithTheMessage) {
  const ValuesFailureCase cases[] = {
      {"missing file", "", QStringLiteral(": файл не найден")},
      {"line without =", Cp1251("!0=Вуньо\n; note\nбез знака\n"),
       QStringLiteral(", строка 3: в строке нет знака «=»")},
  };
  for (const ValuesFailureCase& c : cases) {
    files.values = c.content.empty() ? dir.File("none.dat") : dir.Write("bad.dat", c.content);
    QString title, text, detail;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
      title = box->windowTitle();
      text = box->text();
      detail = box->informativeText();
      box->accept();
    });
    EXPECT_EQ(CreateMainForm(files), nullptr) << c.name;
    EXPECT_EQ(title, QStringLiteral("Веланта")) << c.name;
    EXPECT_EQ(text, QStringLiteral("Невозможно загрузить значения рун")) << c.name;
    EXPECT_EQ(detail, QString::fromStdString(files.values.string()) + c.detail) << c.name;
  }
}

// A folder, a FIFO, a link to /dev/zero or an oversized file in place of a knowledge file:
// the start says so at once (nothing waits, nothing reads without end).
TEST_F(MainFixture, KnowledgeFilesThatAreNoRegularFilesOrTooLargeGetAMessage) {
  for (const HostileFile& bad : HostileFiles(dir, "values.dat", KnowledgeFileCap)) {
    files.values = bad.path;
    QString text, detail;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
      text = box->text();
      detail = box->informativeText();
      box->accept();
    });
    EXPECT_EQ(CreateMainForm(files), nullptr) << bad.name;
    EXPECT_EQ(text, QStringLiteral("Невозможно загрузить значения рун")) << bad.name;
    EXPECT_TRUE(detail.startsWith(QString::fromStdString(bad.path) + QStringLiteral(": "))) << bad.name;
    EXPECT_TRUE(detail.contains(QString::fromStdString(bad.reasonPart))) << bad.name << ": " << detail.toStdString();
  }
  files.values = dir.Write("values.dat", ValuesFile);
  for (const HostileFile& bad : HostileFiles(dir, "templates.dat", KnowledgeFileCap)) {
    files.templates = bad.path;
    QString text, informative;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
      text = box->text();
      informative = box->informativeText();
      box->accept();
    });
    std::unique_ptr<TMainForm> form = CreateMainForm(files);
    ASSERT_TRUE(form) << bad.name << ": the start goes on without templates";
    EXPECT_TRUE(form->New2->actions().isEmpty()) << bad.name;
    EXPECT_EQ(text, QStringLiteral("Не удалось загрузить расклады: список «Новый» пуст")) << bad.name;
    EXPECT_TRUE(informative.contains(QString::fromStdString(bad.path))) << bad.name;
    EXPECT_TRUE(informative.contains(QString::fromStdString(bad.reasonPart))) << bad.name;
  }
}

TEST_F(MainFixture, AbandonedStartEndsWithStatusOneWithoutALoop) {
  files.values = dir.File("none.dat");
  WhenModal<QMessageBox>([](QMessageBox* box) { box->accept(); });
  EXPECT_EQ(RunProgram(files), 1);
  EXPECT_TRUE(MainWindows().isEmpty());
}

// The dialogs are the main window's own, made when first used: none at start.
TEST_F(MainFixture, RunShowsTheMainWindowMaximisedAndReturnsZero) {
  bool maximised = false, noDialogs = false;
  QTimer::singleShot(100, [&] {
    const QList<TMainForm*> forms = MainWindows();
    if (forms.size() != 1) return;
    TMainForm* form = forms.front();
    maximised = form->isVisible() && form->isMaximized();
    noDialogs = form->findChildren<QDialog*>().isEmpty();
    form->close();
  });
  EXPECT_EQ(RunProgram(files, TProgramOptions{dir.Path() / "journal.sqlite"}), 0);
  EXPECT_TRUE(maximised);
  EXPECT_TRUE(noDialogs);
  EXPECT_TRUE(MainWindows().isEmpty());
}

// Each main window has knowledge of its own: two windows over the same files list every
// template once, and so they do after a reload; a window opened before the reload keeps the
// template and the values it was built with and paints them.
TEST_F(MainFixture, TwoMainWindowsAndAReloadListEachSpreadOnce) {
  std::unique_ptr<TMainForm> first = Start();
  std::unique_ptr<TMainForm> second = Start();
  ASSERT_TRUE(first && second);
  // The four templates, then a separator and «Ввести вручную…».
  EXPECT_EQ(first->New2->actions().size(), 6);
  EXPECT_EQ(second->New2->actions().size(), 6);

  first->New2->actions()[1]->trigger();
  QPointer<TMDIChild> open = first->ActiveChild();
  ASSERT_TRUE(open);
  const TKnowledgePtr before = first->Knowledge();
  dir.Write("templates.dat", Cp1251(":Одна\n1 1\nx\nЕдинственная\n"));
  dir.Write("values.dat", Cp1251("!0=Феху\n"));
  first->ReloadKnowledge();
  second->ReloadKnowledge();
  EXPECT_EQ(Captions(first->New2), Afterwards(QStringLiteral("Одна")));
  EXPECT_EQ(Captions(second->New2), Afterwards(QStringLiteral("Одна")));
  EXPECT_EQ(Captions(first->ManualEntryMenu), QStringList{QStringLiteral("Одна")});
  EXPECT_NE(first->Knowledge(), before);

  ASSERT_TRUE(open);
  EXPECT_EQ(open->tpl.meanings, (std::vector<std::string>{Cp1251("Первая"), Cp1251("Вторая")}));
  EXPECT_EQ(open->Values()[0].name, Cp1251("Вуньо"));
  ModalGuard guard;  // a paint that failed would show a message box
  open->PaintBox->grab();
  RunEventLoop(20);
  EXPECT_EQ(guard.closed, 0);

  first->New2->actions()[0]->trigger();
  EXPECT_EQ(first->ActiveChild()->tpl.meanings, std::vector<std::string>{Cp1251("Единственная")});
  EXPECT_EQ(first->MdiArea->subWindowList().size(), 2);

  dir.Write("values.dat", Cp1251("без знака\n"));  // a failed reload keeps what was there
  EXPECT_THROW(first->ReloadKnowledge(), TStartError);
  EXPECT_EQ(Captions(first->New2), Afterwards(QStringLiteral("Одна")));
}

TEST_F(MainFixture, CommandsFollowTheSpreadWindows) {
  std::unique_ptr<TMainForm> form = Start();
  const QList<QAction*> needActive = {form->FileClose1, form->FileSave1, form->FileSaveAsItem,
                                      form->Interpret1, form->FilePrint1, form->FilePreview1,
                                      form->FileExportPdf1, form->WholeReading1};
  const QList<QAction*> needAny = {form->WindowCascade1, form->WindowTileHorizontal1,
                                   form->WindowTileItem2, form->WindowMinimizeAll1,
                                   form->WindowArrangeAll1};
  const QList<QAction*> always = {form->FileOpen1, form->FileExit1, form->HelpAbout1,
                                  form->HelpContents1};
  const auto expectEnabled = [&](bool active, bool any, const char* when) {
    RunEventLoop();
    for (QAction* a : needActive) EXPECT_EQ(a->isEnabled(), active) << when << " " << a->text().toStdString();
    for (QAction* a : needAny) EXPECT_EQ(a->isEnabled(), any) << when << " " << a->text().toStdString();
    for (QAction* a : always) EXPECT_TRUE(a->isEnabled()) << when << " " << a->text().toStdString();
  };
  expectEnabled(false, false, "none");
  form->New2->actions()[0]->trigger();
  expectEnabled(true, true, "one");
  form->New2->actions()[1]->trigger();
  expectEnabled(true, true, "two");
  form->FileClose1->trigger();
  expectEnabled(true, true, "one left");
  form->FileClose1->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form->MdiArea->subWindowList().isEmpty());
  expectEnabled(false, false, "after the last closed");
}

TEST_F(MainFixture, F9AndCtrlSDoNothingWithoutASpreadWindow) {
  std::unique_ptr<TMainForm> form = Start();
  QSignalSpy interpretations(form->Interpret1, &QAction::triggered);
  RunEventLoop();
  {
    ModalGuard guard;
    QTest::keyClick(form.get(), Qt::Key_F9);
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    RunEventLoop(50);
    EXPECT_EQ(guard.closed, 0);
  }
  EXPECT_EQ(interpretations.count(), 0);
  form->New2->actions()[0]->trigger();
  RunEventLoop();
  std::vector<int> shown;
  TKnowledgePtr knowledge;
  QObject* owner = nullptr;
  WhenModal<TInterpretForm>([&](TInterpretForm* dialog) {
    for (const TRune& r : dialog->Desk()->runes) shown.push_back(r.rune);
    knowledge = dialog->Knowledge();
    owner = dialog->parent();
    dialog->accept();
  });
  QTest::keyClick(form.get(), Qt::Key_F9);
  EXPECT_EQ(interpretations.count(), 1);
  std::vector<int> cast;
  for (const TRune& r : form->ActiveChild()->desk.runes) cast.push_back(r.rune);
  EXPECT_EQ(shown, cast);
  EXPECT_EQ(knowledge, form->Knowledge());
  EXPECT_EQ(owner, form.get());
  EXPECT_EQ(form->InterpretDialog(), form->findChild<TInterpretForm*>());  // one, kept
  form->activateWindow();  // the offscreen platform leaves the closed dialog the active window
  for (int i = 0; i < 100 && QApplication::activeWindow() != form.get(); ++i) RunEventLoop(10);
  bool saveDialog = false;
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    saveDialog = dialog->parent() == form->ActiveChild();
    dialog->reject();
  });
  QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(saveDialog);
}

TEST_F(MainFixture, CtrlNAndTheNewButtonsFaceDropDownTheTemplates) {
  std::unique_ptr<TMainForm> form = Start();
  int shown = 0;
  const auto expectTemplates = [&] {
    WhenPopup<QMenu>([&](QMenu* menu) {
      if (menu == form->New2) ++shown;
      menu->close();
    });
  };
  expectTemplates();
  QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_TRUE(WaitUntil([&] { return shown == 1; }));
  expectTemplates();
  QTest::mouseClick(form->ToolButton9, Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_TRUE(WaitUntil([&] { return shown == 2; }));
}

// Ctrl+Shift+N drops the templates down; the one chosen by keyboard opens the entry dialog, and
// the runes laid there open as a spread window marked as entered by hand.
TEST_F(MainFixture, RunesEnteredByHandOpenAsASpreadWindowMarkedSo) {
  std::unique_ptr<TMainForm> form = Start();
  RunEventLoop();  // the idle update enables the command
  QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
  RunEventLoop();
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_EQ(popup, form->ManualEntryMenu);
  EXPECT_EQ(Captions(form->ManualEntryMenu), Captions(form->New2).mid(0, 4));

  std::vector<TRune> laid;
  QString title;
  WhenModal<TRuneEntryForm>([&](TRuneEntryForm* dialog) {
    title = dialog->windowTitle();
    QTest::sendKeyEvent(QTest::Click, dialog->Grid, Qt::Key_unknown, QStringLiteral("в"), Qt::NoModifier);
    QTest::keyClick(dialog->Grid, Qt::Key_Space);  // Вуньо has moved on: nothing to turn here
    QTest::keyClick(dialog->Grid, Qt::Key_Left);
    QTest::keyClick(dialog->Grid, Qt::Key_Space);
    dialog->RandomButton->click();
    laid = dialog->Runes();
    QTest::keyClick(dialog->Grid, Qt::Key_Return);
  });
  QTest::keyClick(popup, Qt::Key_Down);
  QTest::keyClick(popup, Qt::Key_Down);
  QTest::keyClick(popup, Qt::Key_Return);
  RunEventLoop();

  EXPECT_EQ(title, QStringLiteral("Руны расклада — Двойная"));
  TMDIChild* child = form->ActiveChild();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->windowTitle(), QStringLiteral("Двойная (вручную)"));
  EXPECT_TRUE(child->Reading().details.enteredByHand);  // printed and recorded as entered
  ASSERT_EQ(child->desk.runes.size(), 2u);
  ASSERT_EQ(laid.size(), 2u);
  EXPECT_EQ(child->desk.runes[0].rune, 0);
  EXPECT_FALSE(child->desk.runes[0].upright);
  EXPECT_EQ(child->desk.runes[1].rune, laid[1].rune);
  EXPECT_EQ(child->desk.runes[1].upright, laid[1].upright);
  EXPECT_TRUE(child->desk.used[0]);
  RunEventLoop();  // its commands are those of any spread window
  for (QAction* command : {form->Interpret1, form->FileSave1, form->FilePrint1, form->FileExportPdf1}) {
    EXPECT_TRUE(command->isEnabled()) << command->text().toStdString();
  }
}

TEST_F(MainFixture, TheEntryUnderNewDropsTheTemplatesAndCancellingOpensNothing) {
  std::unique_ptr<TMainForm> form = Start();
  RunEventLoop();  // the idle update enables the command
  form->ManualEntryItem->trigger();
  RunEventLoop();
  ASSERT_EQ(QApplication::activePopupWidget(), form->ManualEntryMenu);
  form->ManualEntryMenu->close();
  WhenModal<TRuneEntryForm>([](TRuneEntryForm* dialog) { dialog->CancelButton->click(); });
  form->ManualEntryMenu->actions()[0]->trigger();
  EXPECT_TRUE(form->MdiArea->subWindowList().isEmpty());
}

TEST_F(MainFixture, WindowMenuEndsWithTheOpenSpreadsTheActiveOneChecked) {
  std::unique_ptr<TMainForm> form = Start();
  form->New2->actions()[0]->trigger();
  form->New2->actions()[1]->trigger();
  emit form->Window1->aboutToShow();
  const QList<QAction*> items = form->Window1->actions();
  ASSERT_EQ(items.size(), 8);
  EXPECT_TRUE(items[5]->isSeparator());
  EXPECT_EQ(items[6]->text(), QStringLiteral("&1 &&Руна дня"));
  EXPECT_EQ(items[7]->text(), QStringLiteral("&2 Двойная"));
  EXPECT_FALSE(items[6]->isChecked());
  EXPECT_TRUE(items[7]->isChecked());
  QMdiSubWindow* first = form->MdiArea->subWindowList()[0];
  first->showMinimized();  // chosen from the list, a minimised window comes back
  items[6]->trigger();
  EXPECT_EQ(form->ActiveChild(), first);
  EXPECT_FALSE(first->isMinimized());
}

// Every command has a caption and a hint, no two share a shortcut, and each shortcut runs its
// command (with a spread window open, so that all are enabled).
TEST_F(MainFixture, EveryActionHasACaptionAndItsShortcutRunsIt) {
  std::unique_ptr<TMainForm> form = Start();
  form->New2->actions()[0]->trigger();
  RunEventLoop();
  QPointer<TMDIChild> spread = form->ActiveChild();
  QList<QKeySequence> shortcuts;
  for (QAction* action : form->actions()) {
    // A command before may have opened a window of its own (the journal): the spread comes
    // first again, so that the commands on it are enabled.
    if (spread) form->MdiArea->setActiveSubWindow(spread);
    RunEventLoop(10);  // the commands' enabled state follows at the next idle moment
    const std::string caption = action->text().toStdString();
    EXPECT_FALSE(caption.empty());
    if (action != form->FileSaveAsItem && action != form->WindowTileItem2) {
      EXPECT_FALSE(action->toolTip().isEmpty()) << caption;
    }
    if (action->shortcut().isEmpty()) continue;
    EXPECT_FALSE(shortcuts.contains(action->shortcut())) << caption;
    shortcuts << action->shortcut();
    QSignalSpy runs(action, &QAction::triggered);
    {
      ModalGuard guard;  // closes what the command opens
      const QKeyCombination key = action->shortcut()[0];
      QTest::keyClick(form.get(), key.key(), key.keyboardModifiers());
      RunEventLoop(50);
    }
    EXPECT_EQ(runs.count(), 1) << caption;
    EXPECT_TRUE(action->toolTip().endsWith(QStringLiteral(" (") + action->shortcut().toString(QKeySequence::NativeText) + u')'))
        << caption << ": the tool tip says the key";
    form->show();  // Ctrl+Q closed it
    form->activateWindow();
    for (int i = 0; i < 100 && QApplication::activeWindow() != form.get(); ++i) RunEventLoop(10);
    if (action == form->FileClose1) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(spread.isNull()) << "Ctrl+W closed the spread";
      form->New2->actions()[0]->trigger();  // for the commands after it
      RunEventLoop();
      spread = form->ActiveChild();
    }
  }
  // Ctrl+N, Ctrl+Shift+N, Ctrl+O, Ctrl+W, Ctrl+S, Ctrl+Shift+S, F9, Ctrl+J, Ctrl+P, Ctrl+Shift+E,
  // Ctrl+Shift+D, Ctrl+L, Ctrl+Q, F1
  EXPECT_EQ(shortcuts.size(), 14);
  EXPECT_EQ(form->ToolButton9->toolTip(), QStringLiteral("Разложить руны (Ctrl+N)"));
  EXPECT_EQ(form->FileClose1->shortcuts(),
            (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+W")), QKeySequence(QStringLiteral("Ctrl+F4"))}));
  EXPECT_EQ(form->Buttons.size(), 21u);
  EXPECT_FALSE(form->FileClose1->icon().isNull());  // the tool button's cross
  EXPECT_FALSE(form->FileClose1->isIconVisibleInMenu());
}

// The menu bar's menus and every item of theirs have a mnemonic, none shared within its menu
// (the window list numbers its entries); the templates under «Новый» keep their names' own.
TEST_F(MainFixture, MenusAndTheirItemsHaveUniqueMnemonics) {
  std::unique_ptr<TMainForm> form = Start();
  form->New2->actions()[0]->trigger();
  form->New2->actions()[1]->trigger();
  emit form->Window1->aboutToShow();
  const auto expectUnique = [](const QList<QAction*>& items, const QString& where) {
    QList<QKeySequence> taken;
    for (const QAction* item : items) {
      if (item->isSeparator()) continue;
      const QKeySequence key = QKeySequence::mnemonic(item->text());
      EXPECT_FALSE(key.isEmpty()) << where.toStdString() << ": " << item->text().toStdString();
      if (key.isEmpty()) continue;
      EXPECT_FALSE(taken.contains(key)) << where.toStdString() << ": " << item->text().toStdString();
      taken << key;
    }
  };
  const QList<QAction*> menus = form->menuBar()->actions();
  ASSERT_EQ(menus.size(), 3);
  EXPECT_EQ(QList<QMenu*>({menus[0]->menu(), menus[1]->menu(), menus[2]->menu()}),
            QList<QMenu*>({form->File1, form->Window1, form->Help1}));
  expectUnique(menus, QStringLiteral("menu bar"));
  for (const QMenu* menu : {form->File1, form->Window1, form->Help1}) {
    expectUnique(menu->actions(), menu->title());
  }
  EXPECT_EQ(form->Window1->actions().size(), 8);  // the commands, a separator, two windows
  EXPECT_EQ(WithoutMnemonics(form->FileSave1->text()), QStringLiteral("Сохранить"));
}

TEST_F(MainFixture, RunesMenuHoldsThePrintCommandsBeforeExit) {
  std::unique_ptr<TMainForm> form = Start();
  const QStringList captions = Captions(form->File1);
  const qsizetype print = captions.indexOf(QStringLiteral("Печать…"));
  ASSERT_GT(print, captions.indexOf(QStringLiteral("Сохранить как…"))) << captions.join(u',').toStdString();
  EXPECT_EQ(captions.mid(print - 1, 4),
            (QStringList{QStringLiteral("|"), QStringLiteral("Печать…"), QStringLiteral("Предварительный просмотр…"),
                         QStringLiteral("Экспорт в PDF…")}));
  EXPECT_EQ(captions.last(), QStringLiteral("Выход"));
}

// «Весь расклад» shows the active spread whole, its places and its question.
TEST_F(MainFixture, WholeReadingShowsTheActiveSpread) {
  std::unique_ptr<TMainForm> form = Start();
  form->New2->actions()[0]->trigger();
  RunEventLoop();
  TMDIChild* child = form->ActiveChild();
  ASSERT_NE(child, nullptr);
  child->QuestionEdit->setText(QStringLiteral("Что дальше?"));
  QString title, text;
  WhenModal<TReportViewer>([&](TReportViewer* viewer) {
    title = viewer->windowTitle();
    text = viewer->Edit->toPlainText();
    viewer->reject();
  });
  form->WholeReading1->trigger();
  EXPECT_EQ(title, QStringLiteral("Весь расклад — ") + FromCp1251(child->tpl.name));
  EXPECT_TRUE(text.contains(QStringLiteral("Что дальше?"))) << text.toStdString();
  for (const std::string& meaning : child->tpl.meanings) {
    EXPECT_TRUE(text.contains(FromCp1251(meaning))) << meaning;
  }
}

// Ctrl+Shift+E exports the active spread: the save dialog belongs to its window and the PDF
// written holds its rune; Ctrl+P opens the print dialog over it.
TEST_F(MainFixture, ShortcutsPrintAndExportTheActiveSpread) {
  std::unique_ptr<TMainForm> form = Start();
  form->New2->actions()[0]->trigger();
  RunEventLoop();
  const QString file = QString::fromStdString(dir.File("spread.pdf"));
  bool fromChild = false;
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    fromChild = dialog->parent() == form->ActiveChild();
    dialog->selectFile(file);
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept checks the name
  });
  QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(fromChild);
  EXPECT_TRUE(ReadBytes(file.toStdString()).starts_with("%PDF-"));

  form->activateWindow();  // the offscreen platform leaves the closed dialog the active window
  for (int i = 0; i < 100 && QApplication::activeWindow() != form.get(); ++i) RunEventLoop(10);
  bool printDialog = false;
  WhenModal<QPrintDialog>([&](QPrintDialog* dialog) {
    printDialog = true;
    dialog->reject();
  });
  QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier);
  EXPECT_TRUE(printDialog);
}

TEST_F(MainFixture, ToolBarButtonsStandInTheirOrder) {
  std::unique_ptr<TMainForm> form = Start();
  const QList<QAction*> items = form->ToolBar2->actions();
  ASSERT_EQ(items.size(), 12);
  EXPECT_EQ(form->ToolBar2->widgetForAction(items[0]), form->ToolButton9);
  const QList<QAction*> rest = {form->FileClose1, form->FileSave1, nullptr,
                                form->Interpret1, form->Journal1, nullptr, form->WindowCascade1,
                                form->WindowTileHorizontal1, nullptr, form->HelpAbout1,
                                form->HelpContents1};
  for (int i = 0; i < rest.size(); ++i) {
    if (rest[i]) EXPECT_EQ(items[i + 1], rest[i]) << i;
    else EXPECT_TRUE(items[i + 1]->isSeparator()) << i;
  }
}

TEST_F(MainFixture, OpenDialogOffersEveryFileAlsoWithoutADot) {
  std::unique_ptr<TMainForm> form = Start();
  dir.Write("README", "text");
  dir.Write("report.rtf", "text");
  const QString folder = QString::fromStdString(dir.Path().string());
  bool plain = false, dotted = false;
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    dialog->setDirectory(folder);
    auto* model = dialog->findChild<QFileSystemModel*>();
    for (int i = 0; i < 100 && !(plain && dotted); ++i) {
      RunEventLoop(10);
      plain = model->index(folder + QStringLiteral("/README")).isValid();
      dotted = model->index(folder + QStringLiteral("/report.rtf")).isValid();
    }
    dialog->reject();
  });
  form->FileOpen1->trigger();
  EXPECT_TRUE(plain);
  EXPECT_TRUE(dotted);
  EXPECT_EQ(form->OpenDialog()->nameFilters().size(), 1);
}

TEST_F(MainFixture, FailedSaveShowsTheReasonAndLeavesTheFileThere) {
  // The chosen folder is a regular file: no report can be written into it, also not as root.
  std::unique_ptr<TMainForm> form = Start();
  const std::string blocker = dir.Write("notes.txt", "kept");
  const QString target = QString::fromStdString(blocker + "/spread.rtf");
  form->New2->actions()[0]->trigger();
  RunEventLoop();
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    dialog->selectFile(target);
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);  // past the dialog's own checks
  });
  QString title, text;
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    title = box->windowTitle();
    text = box->text();
    box->accept();
  });
  form->FileSave1->trigger();
  for (int i = 0; i < 100 && text.isEmpty(); ++i) RunEventLoop(10);
  EXPECT_EQ(title, QStringLiteral("Веланта"));
  EXPECT_TRUE(text.startsWith(QStringLiteral("Не удалось сохранить отчёт в файл «") + target +
                              QStringLiteral("»:")))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith(u'.'));
  EXPECT_EQ(ReadBytes(blocker), "kept");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()), 3);  // the knowledge files and notes
}

TEST_F(MainFixture, OpenShowsTheChosenReportOrSaysWhyNot) {
  const QString report = QString::fromStdString(dir.Write("report.rtf", "{\\rtf1 \\'D4\\'E5\\'F5\\'F3}"));
  const QString notes = QString::fromStdString(dir.Write("notes.txt", "plain"));
  const auto open = [&](const QString& file) {
    std::unique_ptr<TMainForm> form = Start();  // an open dialog that has chosen nothing yet
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
      dialog->selectFile(file);
      static_cast<QDialog*>(dialog)->accept();
    });
    QString shown;
    WhenModal<QDialog>([&](QDialog* dialog) {
      if (auto* viewer = qobject_cast<TReportViewer*>(dialog)) {
        shown = viewer->windowTitle() + QStringLiteral(": ") + viewer->Edit->toPlainText();
      } else if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        shown = box->text();
      }
      dialog->reject();
    });
    form->FileOpen1->trigger();
    return shown;
  };
  EXPECT_EQ(open(report), QStringLiteral("report.rtf: Феху"));
  EXPECT_EQ(open(notes), QStringLiteral("Файл «") + QDir::toNativeSeparators(notes) +
                             QStringLiteral("» не похож на документ RTF."));
}

}  // namespace

namespace {

// F1 asks for the page of what is in front: a shipped spread's own page, the spreads page for
// a spread of the user's own, the dialogs' pages, the start page over an empty frame.
TEST_F(MainFixture, F1ChoosesThePageOfWhatIsInFront) {
  files.templates = dir.Write("templates.dat", Cp1251(":Три норны\n3 1\nxxx\nA\nB\nC\n:Мой\n1 1\nx\nM\n"));
  std::unique_ptr<TMainForm> form = Start();
  EXPECT_EQ(HelpPageFor(form.get()), QStringLiteral("index.html"));
  form->New2->actions()[0]->trigger();
  EXPECT_EQ(HelpPageFor(form.get()), QStringLiteral("spreads/norns.html"));
  EXPECT_EQ(HelpPageFor(form->ActiveChild()->PaintBox), QStringLiteral("spreads/norns.html"));
  form->New2->actions()[1]->trigger();
  EXPECT_EQ(HelpPageFor(form->MdiArea), QStringLiteral("spreads.html"));
  EXPECT_EQ(HelpPageFor(form->InterpretDialog()), QStringLiteral("interpret.html"));
  TRuneEntryForm entry(form->Knowledge()->templates.items[0], form->Knowledge());
  EXPECT_EQ(HelpPageFor(&entry), QStringLiteral("manual.html"));
}

// A report dropped on the window opens in the viewer; a drag of anything but local files is
// refused at the door.
TEST_F(MainFixture, ADroppedReportOpensInTheViewer) {
  const QString report = QString::fromStdString(dir.Write("report.rtf", "{\\rtf1 \\'D4\\'E5\\'F5\\'F3}"));
  std::unique_ptr<TMainForm> form = Start();
  EXPECT_TRUE(form->acceptDrops());
  QMimeData web;
  web.setUrls({QUrl(QStringLiteral("https://example.org/report.rtf"))});
  QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.get(), &refused);
  EXPECT_FALSE(refused.isAccepted());

  QMimeData local;
  local.setUrls({QUrl::fromLocalFile(report)});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &local, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QString shown;
  WhenModal<QDialog>([&](QDialog* dialog) {
    if (auto* viewer = qobject_cast<TReportViewer*>(dialog)) shown = viewer->Edit->toPlainText();
    dialog->reject();
  });
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &local, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.get(), &drop);
  EXPECT_TRUE(WaitUntil([&] { return !shown.isEmpty(); }));
  EXPECT_EQ(shown, QStringLiteral("Феху"));
}

// A remembered folder under /proc (where a file dialog hangs the program) gives way to the
// documents folder, and the save dialog proposes «<spread> <date time>.rtf».
TEST_F(MainFixture, SaveDialogNeverOpensInARememberedProcFolder) {
  ProgramSettings().setValue(QStringLiteral("folders/reports"), QStringLiteral("/proc/self"));
  std::unique_ptr<TMainForm> form = Start();
  form->New2->actions()[1]->trigger();
  QString folder, proposed;
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    folder = dialog->directory().absolutePath();
    if (auto* name = dialog->findChild<QLineEdit*>()) proposed = name->text();
    dialog->reject();
  });
  form->ActiveChild()->SaveInterpretation();
  EXPECT_EQ(folder, QDir(DocumentsFolder()).absolutePath());
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Двойная \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d\\.rtf$")).match(proposed).hasMatch())
      << proposed.toStdString();
}

// «Недавние отчёты» lists what was saved, newest first, and drops what is gone with a word.
TEST_F(MainFixture, RecentReportsListSavedReportsAndDropMissingOnes) {
  const QString kept = QString::fromStdString(dir.Write("kept.rtf", "{\\rtf1 x}"));
  const QString gone = QString::fromStdString(dir.File("gone.rtf"));
  ProgramSettings().remove(QStringLiteral("recent/reports"));  // what the tests before saved
  AddRecentReport(gone);
  AddRecentReport(kept);
  std::unique_ptr<TMainForm> form = Start();
  emit form->RecentReports1->aboutToShow();
  const QStringList captions = Captions(form->RecentReports1);
  ASSERT_GE(captions.size(), 1);
  EXPECT_EQ(captions[0], QStringLiteral("1 kept.rtf"));
  EXPECT_EQ(form->RecentReports1->actions()[0]->text(), QStringLiteral("&1 kept.rtf")) << "numbered for the keyboard";
  EXPECT_TRUE(captions.last().startsWith(QStringLiteral("Убраны из списка: 1"))) << captions.join(u',').toStdString();
  EXPECT_EQ(RecentReports(), QStringList{QFileInfo(kept).absoluteFilePath()});
}

}  // namespace

// «Открыть папку своих раскладов» makes the user's folder and shows it, with an example
// templates.dat of comments only: nothing changes until the user uncomments its spread, which
// then loads. A templates.dat the user already has is left as it is.
TEST_F(MainFixture, TheOwnFolderGetsAnExampleThatLoadsOnceUncommented) {
  UrlRecorder shown;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &shown, "Open");
  std::unique_ptr<TMainForm> form = Start();
  const QString folder = UserDataFolder();
  QDir(folder).removeRecursively();
  ModalGuard guard;  // a message would say the example could not be made
  form->OwnKnowledge1->trigger();
  EXPECT_EQ(guard.closed, 0);
  EXPECT_EQ(shown.opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
  const std::filesystem::path example = ToPath(folder) / TemplatesFileName;
  const std::string text = ReadBytes(example.string());
  EXPECT_NE(text.find("; :Мой расклад\n"), std::string::npos) << text;

  TRuneDeskTpls tpls;
  TRuneValues values;
  EXPECT_TRUE(AddUserKnowledge(ToPath(folder), tpls, values).empty());
  EXPECT_TRUE(tpls.items.empty());
  // The six lines after «Пример:» uncommented, as the example says.
  std::string uncommented = text.substr(0, text.find("; :Мой"));
  for (std::size_t at = text.find("; :Мой"); at < text.size();) {
    const std::size_t end = text.find('\n', at) + 1;
    uncommented += text.substr(at + 2, end - at - 2);
    at = end;
  }
  std::ofstream(example, std::ios::binary) << uncommented;
  EXPECT_TRUE(AddUserKnowledge(ToPath(folder), tpls, values).empty());
  ASSERT_EQ(tpls.items.size(), 1u);
  EXPECT_EQ(tpls.items[0].name, Cp1251("Мой расклад"));
  EXPECT_EQ(tpls.items[0].positions.size(), 3u);
  EXPECT_EQ(tpls.items[0].meanings.back(), Cp1251("Что делать"));

  form->OwnKnowledge1->trigger();
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  EXPECT_EQ(ReadBytes(example.string()), uncommented);
  EXPECT_EQ(shown.opened.size(), 2);
  EXPECT_EQ(guard.closed, 0);
}

// «Подписи мест» writes the places' titles on every desk open and on those opened later, and is
// remembered for the next run.
TEST_F(MainFixture, PlaceCaptionsAreFollowedByEveryDeskAndRemembered) {
  std::unique_ptr<TMainForm> form = Start();
  ASSERT_FALSE(form->PlaceCaptions1->isChecked());
  form->New2->actions()[1]->trigger();
  TMDIChild* first = form->ActiveChild();
  ASSERT_NE(first, nullptr);
  const QImage plain = first->PaintBox->grab().toImage();
  form->PlaceCaptions1->trigger();
  EXPECT_TRUE(first->PlaceCaptions());
  EXPECT_NE(first->PaintBox->grab().toImage(), plain);  // the titles are drawn
  form->New2->actions()[1]->trigger();
  EXPECT_TRUE(form->ActiveChild()->PlaceCaptions());
  EXPECT_TRUE(ProgramSettings().value(QLatin1String(PlaceCaptionsKey)).toBool());
  form->PlaceCaptions1->trigger();
  EXPECT_FALSE(first->PlaceCaptions());
  EXPECT_FALSE(ProgramSettings().value(QLatin1String(PlaceCaptionsKey)).toBool());
}

namespace {

// Counts the paint events of one widget.
class TPaintCount : public QObject {
public:
  explicit TPaintCount(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
  int paints = 0;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

// A new spread is given to the journal once its window is painted; until then the window holds
// it, and however the window ends (closed or never painted, the program quit at once) the
// reading is recorded once, with the question typed before it had an id.
TEST_F(MainFixture, ACastIsRecordedAfterItsFirstPaintAndNeverLost) {
  enum class TEnd { Painted, ClosedUnpainted, NeverShown, ProgramQuit };
  for (const TEnd end : {TEnd::Painted, TEnd::ClosedUnpainted, TEnd::NeverShown, TEnd::ProgramQuit}) {
    SCOPED_TRACE(static_cast<int>(end));
    const std::filesystem::path path = dir.Path() / ("journal" + std::to_string(static_cast<int>(end)) + ".sqlite");
    std::unique_ptr<TMainForm> form = CreateMainForm(files);
    ASSERT_TRUE(form);
    QStringList messages;
    form->Journal->ShowMessage = [&messages](const QString& message) { messages << message; };
    form->Journal->SetRecording(true);
    form->Journal->OpenNow(path);
    ASSERT_NE(form->Journal->Journal(), nullptr);
    if (end != TEnd::NeverShown) {
      form->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    form->New2->actions()[1]->trigger();
    QPointer<TMDIChild> child = form->ActiveChild();
    ASSERT_TRUE(child);
    const TPaintCount* painted = new TPaintCount(child->PaintBox);
    const std::vector<TRune> runes = child->desk.runes;
    EXPECT_FALSE(form->Journal->Writing());  // nothing is written before the window is painted
    const QString question = QStringLiteral("Что скажут руны?");
    for (const QChar c : question) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(child->QuestionEdit, &press);
    }

    switch (end) {
      case TEnd::Painted:
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->Journal->Writing() || child->ReadingId() != 0; }, 10000));
        EXPECT_GT(painted->paints, 0);
        break;
      case TEnd::ClosedUnpainted:
        EXPECT_EQ(painted->paints, 0);
        child->close();
        break;
      case TEnd::NeverShown:
        // Not painted within its wait, it is given all the same.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->Journal->Writing() || child->ReadingId() != 0; },
                                    TMDIChild::PaintWaitMs + 10000));
        EXPECT_EQ(painted->paints, 0);
        break;
      case TEnd::ProgramQuit:
        form.reset();
        break;
    }
    if (form) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Journal->Writing(); }, 10000));
      if (child) {
        EXPECT_NE(child->ReadingId(), 0);
        child->close();  // once recorded, closing records nothing more
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Journal->Writing(); }, 10000));
      }
      form.reset();
    }
    TJournal journal(path);
    ASSERT_EQ(journal.Count({}), 1);
    const std::optional<TJournalReading> reading = journal.Load(journal.Find({}).at(0));
    ASSERT_TRUE(reading);
    EXPECT_EQ(QString::fromStdString(reading->question), question);
    ASSERT_EQ(reading->runes.size(), runes.size());
    for (std::size_t i = 0; i < runes.size(); ++i) {
      EXPECT_EQ(reading->runes[i].rune, runes[i].rune);
      EXPECT_EQ(reading->runes[i].upright, runes[i].upright);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
  }
}
