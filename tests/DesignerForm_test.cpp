#include "designer/DesignerForm.h"

#include <filesystem>
#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include "app/Main.h"
#include "designer/DesignGrid.h"
#include "gui_helpers.h"
#include "helpers.h"
#include "platform/HelpPages.h"
#include "tools/KnowledgeCheck.h"

namespace {

const std::string ShippedTemplates = Cp1251(":Три норны\n3 1\nxxx\nПрошлое\nНастоящее\nБудущее\n");
const std::string ValuesFile = Cp1251("!0=Вуньо\n[0=Прямо.\n]0=Перевёрнуто.\n$0=Вообще.\n");

// A reader's hand-written file, in CP1251 with CRLF line ends and comments everywhere.
const std::string HandWritten = Cp1251(
    "; мои расклады, пишу сам\r\n"
    "\r\n"
    ":Пара\r\n"
    "2 1\r\n"
    "; сетка\r\n"
    "xx\r\n"
    "Я\r\n"
    "Ты\r\n"
    "\r\n"
    "; ещё один\r\n"
    ":Одна\r\n"
    "1 1\r\n"
    "x\r\n"
    "Суть\r\n");

// Typed key by key; QTest::keyClicks takes Latin letters only.
void Type(const QString& text) {
  for (QChar c : text) QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
}
void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

struct DesignerFixture : ::testing::Test {
  DesignerFixture() {
    static const bool setUp = [] {
      SetUpApplication(*qApp);
      return true;
    }();
    (void)setUp;
    files.templates = dir.Write("templates.dat", ShippedTemplates);
    files.values = dir.Write("values.dat", ValuesFile);
    files.userFolder = dir.Path() / "user";
  }

  std::filesystem::path UserFile() const { return *files.userFolder / "templates.dat"; }
  void WriteUserFile(const std::string& bytes) const {
    std::filesystem::create_directories(*files.userFolder);
    dir.Write("user/templates.dat", bytes);
  }

  // The main window, shown active, and its designer opened by Ctrl+Shift+D.
  TDesignerForm* Open() {
    main = CreateMainForm(files);
    if (!main) return nullptr;
    main->show();
    main->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QTest::keyClick(main.get(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    auto* designer = main->findChild<TDesignerForm*>();
    // The main window, just shown, may take the activation back once more.
    for (int tries = 0; designer && QApplication::activeWindow() != designer && tries < 100; ++tries) {
      designer->activateWindow();
      RunEventLoop(10);
    }
    EXPECT_EQ(QApplication::activeWindow(), designer);
    return designer;
  }

  // Chooses the reader's spread `name` in the list.
  static void Choose(TDesignerForm* designer, const QString& name) {
    const QList<QListWidgetItem*> found = designer->Spreads->findItems(name, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << name.toStdString();
    designer->Spreads->setCurrentItem(found.first());
    RunEventLoop(5);
  }

  TempDir dir;
  TKnowledgeFiles files;
  std::unique_ptr<TMainForm> main;
};

// A three-place spread made from the keyboard alone, saved, cast from «Новый», and the file
// it went into checked clean by velanta-check's rules.
TEST_F(DesignerFixture, KeyboardPathFromTheMainWindow) {
  TDesignerForm* designer = Open();
  ASSERT_TRUE(designer);
  ASSERT_EQ(QApplication::focusWidget(), designer->NameEdit);
  Type(QStringLiteral("Мой расклад"));
  Key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), designer->ColsSpin);
  Key(Qt::Key_Tab);
  Key(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), designer->Grid);
  for (int i = 0; i < 3; ++i) {
    Key(Qt::Key_Space);
    Key(Qt::Key_Right);
  }
  ASSERT_EQ(designer->Spread().places.size(), 3u);
  Key(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), designer->Places);
  Key(Qt::Key_Home);
  const QStringList meanings = {QStringLiteral("Было"), QStringLiteral("Есть"), QStringLiteral("Будет")};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) Key(Qt::Key_Down);
    EXPECT_EQ(designer->CurrentPlace(), i);
    Key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), designer->MeaningEdit);
    Type(meanings[i]);
    Key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), designer->KindCombo);
    if (i == 1) Key(Qt::Key_Down);  // the middle one a place of trial
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    Key(Qt::Key_Tab, Qt::ShiftModifier);
  }
  // The last place read first: Alt+Up twice. Undo takes one step back, redo forward.
  Key(Qt::Key_Up, Qt::AltModifier);
  Key(Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(designer->Spread().places[0].meaning, "Будет");
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(designer->Spread().places[1].meaning, "Будет");
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(designer->Spread().places[0].meaning, "Будет");
  EXPECT_EQ(designer->Spread().places[2].kind, 1);
  EXPECT_EQ(designer->Grid->accessibleDescription(), QStringLiteral("Место 1 из 3: Будет, обычное"));

  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(designer->IsModified());
  const std::string bytes = ReadBytes(UserFile().string());
  EXPECT_NE(bytes.find(":Мой расклад\n3 1 порядок 3 1 2\nx@x\nБыло\nЕсть\nБудет\n"), std::string::npos) << bytes;
  const TCheckResult check = CheckKnowledgeWithUserFolder(dir.Path().string(), files.userFolder->string());
  for (const TProblem& problem : check.problems) EXPECT_NE(problem.file, UserFile().string()) << FormatProblem(problem);

  // «Новый» lists it at once; it casts as any other spread.
  {
    ModalGuard guard;  // a question here would be a fault: closed, so that the test goes on
    Key(Qt::Key_Escape);
    EXPECT_EQ(guard.closed, 0);
  }
  EXPECT_FALSE(designer->isVisible());
  QAction* entry = nullptr;
  for (QAction* action : main->New2->actions()) {
    if (action->text() == QStringLiteral("Мой расклад")) entry = action;
  }
  ASSERT_TRUE(entry);
  entry->trigger();
  ASSERT_TRUE(main->MdiArea->currentSubWindow());
  EXPECT_EQ(main->MdiArea->currentSubWindow()->windowTitle(), QStringLiteral("Мой расклад"));
}

// Every line the designer did not change survives any number of saves, byte for byte, in the
// file's own encoding and line ends.
TEST_F(DesignerFixture, AHandWrittenFileKeepsEveryLineItDidNotChange) {
  WriteUserFile(HandWritten);
  TDesignerForm* designer = Open();
  ASSERT_TRUE(designer);
  for (const char* meaning : {"Суть дела", "Самая суть", "Суть"}) {
    Choose(designer, QStringLiteral("Одна"));
    designer->ChoosePlace(0);
    designer->SetPlaceMeaning(0, QString::fromUtf8(meaning));
    ASSERT_TRUE(designer->Save());
    const std::string bytes = ReadBytes(UserFile().string());
    const std::string kept = HandWritten.substr(0, HandWritten.find(Cp1251(":Одна")));
    EXPECT_EQ(bytes, kept + Cp1251(":Одна\r\n1 1 порядок 1\r\nx\r\n" + std::string(meaning) + "\r\n"));
  }
  const std::string before = ReadBytes(UserFile().string());
  // A copy of the program's spread goes after the reader's own, named as theirs.
  Choose(designer, QStringLiteral("Три норны"));
  EXPECT_FALSE(designer->NameEdit->isEnabled());
  designer->CopyButton->click();
  EXPECT_EQ(designer->NameEdit->text(), QStringLiteral("Три норны (моя)"));
  ASSERT_TRUE(designer->Save());
  EXPECT_NE(ReadBytes(UserFile().string()).find(Cp1251("\r\n\r\n:Три норны (моя)\r\n3 1 порядок 1 2 3\r\nxxx\r\n")),
            std::string::npos);
  // Deleting it, confirmed, gives the file back.
  WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
  designer->DeleteButton->click();
  EXPECT_EQ(ReadBytes(UserFile().string()), before);
}

// Saving is refused at the first problem's field; nothing is written.
TEST_F(DesignerFixture, RefusesToSaveAtTheFirstProblemsField) {
  TDesignerForm* designer = Open();
  ASSERT_TRUE(designer);
  designer->TogglePlace(0, 0);
  designer->TogglePlace(1, 0);
  EXPECT_FALSE(designer->Save());
  EXPECT_EQ(QApplication::focusWidget(), designer->NameEdit);
  EXPECT_TRUE(designer->NameProblem->isVisible());
  designer->SetName(QStringLiteral("Два"));
  designer->SetPlaceMeaning(0, QStringLiteral("Первое"));
  designer->ChoosePlace(0);
  EXPECT_FALSE(designer->Save());
  EXPECT_EQ(designer->CurrentPlace(), 1);
  EXPECT_EQ(QApplication::focusWidget(), designer->MeaningEdit);
  EXPECT_EQ(designer->MeaningProblem->text(), QStringLiteral("Не сохранится: У места 2 нет значения"));
  designer->SetPlaceMeaning(1, QStringLiteral("Второе ☯"));
  EXPECT_NE(designer->MeaningProblem->text().indexOf(QStringLiteral("«☯»")), -1);
  EXPECT_FALSE(designer->Save());
  // A name of the program's own spreads is a warning only.
  designer->SetPlaceMeaning(1, QStringLiteral("Второе"));
  designer->SetName(QStringLiteral("Три норны"));
  EXPECT_EQ(designer->NameProblem->text().left(15), QStringLiteral("Предупреждение:"));
  EXPECT_FALSE(std::filesystem::exists(UserFile()));
  EXPECT_TRUE(designer->Save());
}

// Shrinking the grid asks before places go; undo brings them back.
TEST_F(DesignerFixture, ShrinkingTheGridAsksBeforePlacesGo) {
  TDesignerForm* designer = Open();
  ASSERT_TRUE(designer);
  designer->TogglePlace(2, 0);
  WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
  designer->ColsSpin->setValue(2);
  EXPECT_EQ(designer->Spread().cols, 3);
  EXPECT_EQ(designer->ColsSpin->value(), 3);
  EXPECT_EQ(designer->Spread().places.size(), 1u);
  WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
  designer->ColsSpin->setValue(2);
  EXPECT_TRUE(designer->Spread().places.empty());
  designer->Undo->undo();
  EXPECT_EQ(designer->Spread().cols, 3);
  EXPECT_EQ(designer->Spread().places.size(), 1u);
  // Growing it asks nothing.
  designer->RowsSpin->setValue(2);
  EXPECT_EQ(designer->Spread().rows, 2);
}

// A file with a spread that does not load is never rewritten: the line is named, and nothing
// can be edited until it is mended and read again.
TEST_F(DesignerFixture, AFileWithAFaultIsNotEdited) {
  const std::string broken = Cp1251("; мой\n:Два\n2 1\nxx\nОдно\n");
  WriteUserFile(broken);
  TDesignerForm* designer = Open();
  ASSERT_TRUE(designer);
  EXPECT_TRUE(designer->FaultLabel->isVisible());
  EXPECT_NE(designer->FileFault().indexOf(QStringLiteral("строка 2")), -1) << designer->FileFault().toStdString();
  EXPECT_FALSE(designer->NameEdit->isEnabled());
  EXPECT_FALSE(designer->SaveButton->isEnabled());
  EXPECT_TRUE(designer->OpenFolderButton->isVisible());
  EXPECT_EQ(ReadBytes(UserFile().string()), broken);

  WriteUserFile(Cp1251("; мой\n:Два\n2 1\nxx\nОдно\nДругое\n"));
  designer->ReloadButton->click();
  EXPECT_TRUE(designer->FileFault().isEmpty());
  EXPECT_TRUE(designer->NameEdit->isEnabled());
  EXPECT_FALSE(designer->FaultLabel->isVisible());
}

// A save that fails leaves the old file and says why.
TEST_F(DesignerFixture, AFailedSaveLeavesTheOldFileAndSaysWhy) {
  WriteUserFile(HandWritten);
  std::filesystem::permissions(UserFile(), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  TDesignerForm* designer = Open();
  ASSERT_TRUE(designer);
  Choose(designer, QStringLiteral("Пара"));
  designer->SetName(QStringLiteral("Пара двоих"));
  QString told;
  WhenModal<QMessageBox>([&told](QMessageBox* box) {
    told = box->text();
    box->close();
  });
  EXPECT_FALSE(designer->Save());
  EXPECT_NE(told.indexOf(QStringLiteral("только для чтения")), -1) << told.toStdString();
  EXPECT_EQ(ReadBytes(UserFile().string()), HandWritten);
  EXPECT_TRUE(designer->IsModified());
}

// The file edited by hand while the designer is open is read again before the save, and the
// spread being edited is found in it.
TEST_F(DesignerFixture, AFileEditedMeanwhileIsReadAgainBeforeTheSave) {
  WriteUserFile(HandWritten);
  TDesignerForm* designer = Open();
  ASSERT_TRUE(designer);
  Choose(designer, QStringLiteral("Одна"));
  designer->SetName(QStringLiteral("Одна руна"));
  const std::string edited = Cp1251("; новый комментарий\r\n") + HandWritten;
  WriteUserFile(edited);
  ASSERT_TRUE(designer->Save());
  const std::string bytes = ReadBytes(UserFile().string());
  EXPECT_EQ(bytes.substr(0, bytes.find(Cp1251(":Одна"))), edited.substr(0, edited.find(Cp1251(":Одна"))));
  EXPECT_NE(bytes.find(Cp1251(":Одна руна\r\n")), std::string::npos);
  EXPECT_EQ(bytes.find(Cp1251(":Одна\r\n")), std::string::npos);

  // Broken by hand meanwhile: nothing is written, and the fault is told.
  designer->SetName(QStringLiteral("Одна-единственная"));
  const std::string broken = Cp1251(":Пара\n2 1\nxx\nЯ\n");
  WriteUserFile(broken);
  QString told;
  WhenModal<QMessageBox>([&told](QMessageBox* box) {
    told = box->text();
    box->close();
  });
  EXPECT_FALSE(designer->Save());
  EXPECT_NE(told.indexOf(QStringLiteral("строка 1")), -1) << told.toStdString();
  EXPECT_EQ(ReadBytes(UserFile().string()), broken);
  EXPECT_FALSE(designer->SaveButton->isEnabled());
}

// «Попробовать» casts the spread in a window of the main window without saving it; F1 names
// the designer's page; Esc asks only when something is unsaved.
TEST_F(DesignerFixture, TryOutHelpAndClosing) {
  TDesignerForm* designer = Open();
  ASSERT_TRUE(designer);
  EXPECT_EQ(HelpPageFor(designer->Grid), QStringLiteral("designer.html"));
  designer->SetName(QStringLiteral("Проба"));
  designer->TogglePlace(1, 0);
  designer->TryButton->click();
  ASSERT_TRUE(main->MdiArea->currentSubWindow());
  EXPECT_EQ(main->MdiArea->currentSubWindow()->windowTitle(), QStringLiteral("Проба (проба)"));
  EXPECT_FALSE(std::filesystem::exists(UserFile()));

  // Closing the main window asks for the unsaved spread too, and stays when told to.
  int asked = 0;
  for (const auto& close : {std::function<void()>([&] { designer->reject(); }), std::function<void()>([&] { main->close(); })}) {
    WhenModal<QMessageBox>([&asked](QMessageBox* box) {
      ++asked;
      box->button(QMessageBox::Cancel)->click();
    });
    close();
  }
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(designer->isVisible());
  EXPECT_TRUE(main->isVisible());
  WhenModal<QMessageBox>([&asked](QMessageBox* box) {
    ++asked;
    box->button(QMessageBox::Discard)->click();
  });
  designer->reject();
  EXPECT_EQ(asked, 3);
  EXPECT_FALSE(designer->isVisible());
}

}  // namespace
