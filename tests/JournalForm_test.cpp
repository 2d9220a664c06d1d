#include "journal/JournalForm.h"

#include <memory>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "app/Main.h"
#include "gui_helpers.h"
#include "helpers.h"
#include "program_fixture.h"
#include "pdf_helpers.h"
#include "interpret/Engine.h"
#include "knowledge/Values.h"
#include "knowledge/Cp1251.h"
#include "journal/JournalKeeper.h"
#include "platform/Settings.h"
#include "journal/ReadingsModel.h"
#include "spread/ChildWin.h"
#include "spread/RuneEntry.h"
#include "statistics/StatisticsView.h"

namespace fs = std::filesystem;

namespace {

// The program over the shipped knowledge files, with its journal in a temporary folder.
struct JournalFixture : ::testing::Test {

  std::unique_ptr<TMainForm> Start(const fs::path& journal) {
    auto form = std::make_unique<TMainForm>(files);
    form->Journal->ShowMessage = [this](const QString& message) { messages << message; };
    form->Journal->AskAboutDamage = [this](const TJournalError& error) {
      damaged << QString::fromUtf8(error.what());
      return choice;
    };
    form->Journal->SetRecording(true);
    form->Journal->OpenNow(journal);
    form->resize(1200, 800);
    form->show();
    return form;
  }

  TMDIChild* Cast(TMainForm& form, int templateIndex) {
    form.New2->actions()[templateIndex]->trigger();
    if (!form.Journal->Opening()) Written(form);
    return form.ActiveChild();
  }

  // Waits, with a limit, until the changes given to the journal are in it; they are written on
  // the journal's own thread, a new spread once its window is painted.
  static void Written(TMainForm& form) {
    ASSERT_TRUE(QTest::qWaitFor([&form] {
      const TMDIChild* cast = form.ActiveChild();
      const bool given = !cast || cast->ReadingId() != 0 || !form.Journal->Recording() || !form.Journal->Journal();
      return given && !form.Journal->Writing();
    }, 10000));
  }

  TJournalForm* OpenJournalWindow(TMainForm& form) {
    form.Journal1->trigger();
    Settle(form.JournalWindow());
    return form.JournalWindow();
  }

  // Waits, with a limit, until the window's worker has answered what was asked of it last.
  static void Settle(TJournalForm* journal) {
    ASSERT_TRUE(QTest::qWaitFor([journal] { return !journal->Busy(); }, 10000));
  }

  // Presses Delete in the table and «Удалить» in the question it asks once the worker has found
  // the rows; returns the question, empty when none came within the limit.
  static QString DeleteWithYes(TJournalForm* journal) {
    auto asked = std::make_shared<QString>();  // the wait may outlive this call
    WhenModal<QMessageBox>([asked](QMessageBox* box) {
      *asked = box->text();
      box->button(QMessageBox::Yes)->click();
    });
    QTest::keyClick(journal->Table, Qt::Key_Delete);
    return QTest::qWaitFor([&] { return !asked->isEmpty(); }, 10000) ? *asked : QString();
  }

  // Exports the rows shown to the file `name` of the test's folder, as the user chooses it in
  // the save dialog, and returns what was written.
  std::string ExportShownAs(TJournalForm* journal, const std::string& name) {
    const std::string csv = dir.File(name);
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
      dialog->selectFile(QString::fromStdString(csv));
      static_cast<QDialog*>(dialog)->accept();
    });
    journal->ExportShown();
    Settle(journal);
    return ReadBytes(csv);
  }

  TempDir dir;
  fs::path path = dir.Path() / "data" / "journal.sqlite";
  TKnowledgeFiles files = FreshProgram();
  QStringList messages, damaged;
  TJournalKeeper::TDamagedChoice choice = TJournalKeeper::TDamagedChoice::GoOnWithout;
};

// Types `text` character by character, as a keyboard would (QTest's key clicks know ASCII only).
void Type(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}

void ExpectSameInterpretation(const TMDIChild& a, const TMDIChild& b) {
  const TRuneValues& values = a.Values();
  ASSERT_EQ(a.desk.runes.size(), b.desk.runes.size());
  EXPECT_EQ(a.tpl.order, b.tpl.order);  // read in the same order, which the journal does not keep
  for (std::size_t i = 0; i < a.desk.runes.size(); ++i) {
    EXPECT_EQ(a.desk.runes[i].rune, b.desk.runes[i].rune);
    EXPECT_EQ(a.desk.runes[i].upright, b.desk.runes[i].upright);
    const TInterpret x = InterpretRune(a.desk, static_cast<int>(i), a.tpl, values);
    const TInterpret y = InterpretRune(b.desk, static_cast<int>(i), b.tpl, values);
    EXPECT_EQ(x.general, y.general);
    EXPECT_EQ(x.specific, y.specific);
    EXPECT_EQ(a.tpl.meanings[i], b.tpl.meanings[i]);
  }
}

}  // namespace

TEST_F(JournalFixture, CastsAreRecordedFoundAndReopenedAsTheyWere) {
  auto form = Start(path);
  ASSERT_NE(form->Journal->Journal(), nullptr);
  TMDIChild* first = Cast(*form, 0);
  TMDIChild* asked = Cast(*form, 2);
  Cast(*form, 1);
  ASSERT_NE(asked->ReadingId(), 0);
  Written(*form);
  EXPECT_EQ(form->Journal->Journal()->Count({}), 3);
  EXPECT_EQ(first->QuestionEdit->placeholderText(), QStringLiteral("О чём вы спрашиваете руны (необязательно)"));

  Type(asked->QuestionEdit, QStringLiteral("Куда ведёт Дорога?"));
  asked->FlushQuestion();  // what the pause in typing does
  Written(*form);
  EXPECT_EQ(form->Journal->Journal()->Load(asked->ReadingId())->question, "Куда ведёт Дорога?");

  TJournalForm* journal = OpenJournalWindow(*form);
  ASSERT_NE(journal, nullptr);
  form->Journal1->trigger();  // a second request shows the same window
  EXPECT_EQ(form->JournalWindow(), journal);
  EXPECT_EQ(form->MdiArea->activeSubWindow(), journal);
  EXPECT_EQ(journal->Tabs->tabText(0), QStringLiteral("Раск&лады"));
  EXPECT_EQ(journal->Model->rowCount(), 3);
  EXPECT_EQ(journal->CountLabel->text(), QStringLiteral("Раскладов: 3"));
  // Newest first.
  EXPECT_EQ(journal->Model->data(journal->Model->index(2, TReadingsModel::SpreadColumn), Qt::DisplayRole).toString(),
            first->windowTitle());

  Type(journal->Search, QStringLiteral("дорог"));
  Settle(journal);
  ASSERT_EQ(journal->Model->rowCount(), 1);
  EXPECT_EQ(journal->CountLabel->text(), QStringLiteral("Раскладов: 1"));
  EXPECT_EQ(journal->Model->IdAt(0), asked->ReadingId());
  journal->Search->clear();
  // Sorted by the spread's name on a click of its header, as found on the worker.
  journal->Table->sortByColumn(TReadingsModel::SpreadColumn, Qt::AscendingOrder);
  Settle(journal);
  ASSERT_EQ(journal->Model->rowCount(), 3);
  const auto spreadAt = [journal](int row) {
    return journal->Model->data(journal->Model->index(row, TReadingsModel::SpreadColumn), Qt::DisplayRole).toString();
  };
  EXPECT_LE(spreadAt(0).localeAwareCompare(spreadAt(1)), 0);
  EXPECT_LE(spreadAt(1).localeAwareCompare(spreadAt(2)), 0);
  const TRune rune = asked->desk.runes.back();
  journal->SetRuneFilter(rune.rune, rune.upright ? TRuneLie::Upright : TRuneLie::Reversed);
  Settle(journal);
  EXPECT_GE(journal->Model->RowOf(asked->ReadingId()), 0);
  EXPECT_EQ(journal->Filter().rune, rune.rune);

  journal->Table->setCurrentIndex(journal->Model->index(journal->Model->RowOf(asked->ReadingId()), 0));
  EXPECT_EQ(journal->QuestionEdit->text(), QStringLiteral("Куда ведёт Дорога?"));
  journal->Table->setFocus();
  QTest::keyClick(journal->Table, Qt::Key_Return);
  TMDIChild* reopened = form->ActiveChild();
  ASSERT_NE(reopened, nullptr);
  ASSERT_NE(reopened, asked);
  EXPECT_EQ(reopened->ReadingId(), asked->ReadingId());
  EXPECT_TRUE(reopened->windowTitle().startsWith(asked->windowTitle() + QStringLiteral(" — ")));
  EXPECT_EQ(reopened->Question(), QStringLiteral("Куда ведёт Дорога?"));
  EXPECT_FALSE(reopened->tpl.order.empty());
  ExpectSameInterpretation(*asked, *reopened);

  // Editing the reopened reading's question edits that reading; nothing new is recorded.
  reopened->QuestionEdit->clear();
  Type(reopened->QuestionEdit, QStringLiteral("Иной вопрос"));
  reopened->close();
  Written(*form);
  EXPECT_EQ(form->Journal->Journal()->Load(asked->ReadingId())->question, "Иной вопрос");
  EXPECT_EQ(form->Journal->Journal()->Count({}), 3);
  EXPECT_EQ(asked->Question(), QStringLiteral("Иной вопрос"));  // the original window follows
}

// Runes laid out by hand are recorded as entered, not cast, and read back as they were laid.
TEST_F(JournalFixture, RunesEnteredByHandAreRecordedAsEnteredByHand) {
  auto form = Start(path);
  ASSERT_NE(form->Journal->Journal(), nullptr);
  RunEventLoop();  // the idle update enables the command
  WhenModal<TRuneEntryForm>([](TRuneEntryForm* dialog) {
    dialog->Select(0);  // the first place of the grid, which need not be the first one read
    dialog->PlaceRune(6);
    dialog->TurnSelected();  // nothing: Феху's place is behind, the next one is selected
    dialog->Select(0);
    dialog->TurnSelected();
    dialog->FillRest();
    dialog->OkButton->click();
  });
  form->ManualEntryMenu->actions()[3]->trigger();
  TMDIChild* entered = form->ActiveChild();
  ASSERT_NE(entered, nullptr);
  Written(*form);
  ASSERT_NE(entered->ReadingId(), 0);
  const std::optional<TJournalReading> reading = form->Journal->Journal()->Load(entered->ReadingId());
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->source, TReadingSource::Entered);
  ASSERT_EQ(reading->runes.size(), entered->desk.runes.size());
  EXPECT_EQ(reading->runes[0].rune, 6);
  EXPECT_FALSE(reading->runes[0].upright);
  for (std::size_t i = 0; i < reading->runes.size(); ++i) {
    EXPECT_EQ(reading->runes[i].rune, entered->desk.runes[i].rune) << i;
    EXPECT_EQ(reading->runes[i].upright, entered->desk.runes[i].upright) << i;
  }
  Cast(*form, 0);
  Written(*form);
  EXPECT_EQ(form->Journal->Journal()->Load(form->ActiveChild()->ReadingId())->source, TReadingSource::Cast);
}

TEST_F(JournalFixture, DetailsAreSavedAsTypedAndDeleteAsksFirst) {
  auto form = Start(path);
  Cast(*form, 0);
  Cast(*form, 1);
  TJournalForm* journal = OpenJournalWindow(*form);
  journal->Table->setCurrentIndex(journal->Model->index(0, 0));
  const int64_t id = journal->Model->IdAt(0);
  Type(journal->NotesEdit, QStringLiteral("Заметка; 100% \"так\""));
  Type(journal->OutcomeEdit, QStringLiteral("сбылось"));
  journal->Table->setCurrentIndex(journal->Model->index(1, 0));  // moving on saves
  Written(*form);
  const auto reading = form->Journal->Journal()->Load(id);
  EXPECT_EQ(reading->notes, "Заметка; 100% \"так\"");
  EXPECT_EQ(reading->outcome, "сбылось");
  EXPECT_GT(reading->notesChanged, 0);

  journal->Table->setCurrentIndex(journal->Model->index(0, 0));
  journal->Table->selectRow(0);
  WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
  QTest::keyClick(journal->Table, Qt::Key_Delete);
  Written(*form);
  EXPECT_EQ(form->Journal->Journal()->Count({}), 2);
  QString asked;
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    asked = box->text();
    box->button(QMessageBox::Yes)->click();
  });
  const int64_t other = journal->Model->IdAt(1);
  const auto shown = [&](int column) { return journal->Model->data(journal->Model->index(0, column), Qt::DisplayRole).toString(); };
  const QString named = QStringLiteral("Удалить из журнала расклад «%1» от %2")
                            .arg(shown(TReadingsModel::SpreadColumn), shown(TReadingsModel::DateColumn));
  QTest::keyClick(journal->Table, Qt::Key_Delete);
  Written(*form);
  // The question names the reading; the next one is selected after it.
  EXPECT_TRUE(asked.startsWith(named)) << asked.toStdString();
  EXPECT_EQ(form->Journal->Journal()->Count({}), 1);
  EXPECT_FALSE(form->Journal->Journal()->Load(id));
  Settle(journal);
  EXPECT_EQ(journal->Model->rowCount(), 1);
  EXPECT_EQ(journal->Model->IdAt(journal->Table->currentIndex().row()), other);
  EXPECT_TRUE(journal->HasSelectedReading());
}

// A journal of several pages: the table is as long as the count, rows far down come as the view
// reaches them, and what needs rows not read yet (deleting a range, the row after it, select all
// and delete, the export of the rows shown) takes every one of them.
TEST_F(JournalFixture, ManyPagesAreShownDeletedAndExportedWhole) {
  constexpr int Readings = 300;
  std::vector<int64_t> ids;  // oldest first: row r shows ids[Readings - 1 - r]
  {
    TJournal journal(path);
    TRuneDeskTpl tpl;
    tpl.name = Cp1251("Руна дня");
    tpl.cols = tpl.rows = 1;
    tpl.positions.push_back({0, 0, 0});
    tpl.meanings.push_back(Cp1251("Суть"));
    std::vector<TJournalReading> readings(Readings);
    for (int i = 0; i < Readings; ++i) {
      readings[i].castUtcMs = 1767225600000 + int64_t{i} * 3600000;
      readings[i].tpl = tpl;
      readings[i].runes = {{i % 25, i % 2 == 0}};
      readings[i].question = (i % 2 ? "Про дом " : "Про путь ") + std::to_string(i);
    }
    ids = journal.RecordAll(readings);
  }
  auto form = Start(path);
  TJournalForm* journal = OpenJournalWindow(*form);
  ASSERT_EQ(journal->Model->rowCount(), Readings);
  EXPECT_EQ(journal->CountLabel->text(), QStringLiteral("Раскладов: 300"));
  EXPECT_EQ(journal->Model->IdAt(0), ids.back());
  const auto question = [journal](int row) {
    return journal->Model->data(journal->Model->index(row, TReadingsModel::QuestionColumn), Qt::DisplayRole).toString();
  };
  EXPECT_TRUE(question(Readings - 1).isEmpty());  // not read until the view comes to it
  journal->Table->scrollToBottom();
  ASSERT_TRUE(QTest::qWaitFor([&] { return journal->Model->IdAt(Readings - 1) == ids[0]; }, 10000));
  EXPECT_EQ(question(Readings - 1), QStringLiteral("Про путь 0"));

  Type(journal->Search, QStringLiteral("дом"));
  Settle(journal);
  ASSERT_EQ(journal->Model->rowCount(), Readings / 2);
  const std::string exported = ExportShownAs(journal, "export.csv");
  std::size_t found = 0;
  for (std::size_t at = 0; (at = exported.find("Про дом ", at)) != std::string::npos; ++at) ++found;
  EXPECT_EQ(found, static_cast<std::size_t>(Readings / 2));
  EXPECT_EQ(exported.find("Про путь"), std::string::npos);
  journal->Search->clear();
  Settle(journal);
  ASSERT_EQ(journal->Model->rowCount(), Readings);

  // Rows 100 to 169, past the first page; row 170 is selected after them.
  journal->Table->scrollToTop();
  Settle(journal);
  journal->Table->selectionModel()->select(
      QItemSelection(journal->Model->index(100, 0), journal->Model->index(169, TReadingsModel::ColumnCount - 1)),
      QItemSelectionModel::ClearAndSelect);
  QString asked = DeleteWithYes(journal);
  ASSERT_FALSE(asked.isEmpty());
  Written(*form);
  EXPECT_TRUE(asked.startsWith(QStringLiteral("Удалить выбранные расклады (70)"))) << asked.toStdString();
  Settle(journal);
  ASSERT_EQ(journal->Model->rowCount(), Readings - 70);
  const std::vector<int64_t> left = form->Journal->Journal()->Find({});
  ASSERT_EQ(left.size(), static_cast<std::size_t>(Readings - 70));
  EXPECT_EQ(left[99], ids[Readings - 100]);
  EXPECT_EQ(left[100], ids[Readings - 171]);
  EXPECT_EQ(journal->Model->IdAt(journal->Table->currentIndex().row()), ids[Readings - 171]);
  EXPECT_EQ(journal->Table->currentIndex().row(), 100);

  journal->Table->selectAll();
  asked = DeleteWithYes(journal);
  ASSERT_FALSE(asked.isEmpty());
  Written(*form);
  EXPECT_TRUE(asked.startsWith(QStringLiteral("Удалить выбранные расклады (230)"))) << asked.toStdString();
  EXPECT_EQ(form->Journal->Journal()->Count({}), 0);
  Settle(journal);
  EXPECT_EQ(journal->Model->rowCount(), 0);
  EXPECT_EQ(journal->CountLabel->text(), QStringLiteral("Раскладов: 0"));
}

// A row whose template no longer reads says why it cannot be opened, and can still be deleted.
TEST_F(JournalFixture, ADamagedRowSaysWhyAndCanBeDeleted) {
  auto form = Start(path);
  Cast(*form, 0);
  Cast(*form, 1);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "UPDATE templates SET body = x'ff' WHERE id = 1", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  TJournalForm* journal = OpenJournalWindow(*form);
  const int damaged = journal->Model->RowOf(1);
  ASSERT_GE(damaged, 0);
  journal->Table->selectRow(damaged);
  journal->Table->setCurrentIndex(journal->Model->index(damaged, 0));
  EXPECT_TRUE(journal->StateLabel->text().contains(QStringLiteral("шаблон расклада не читается")))
      << journal->StateLabel->text().toStdString();
  QPushButton* remove = nullptr;
  for (QPushButton* button : journal->findChildren<QPushButton*>())
    if (QString(button->text()).remove(u'&') == QStringLiteral("Удалить")) remove = button;
  ASSERT_TRUE(remove && remove->isEnabled());
  WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
  remove->click();
  Written(*form);
  EXPECT_EQ(form->Journal->Journal()->Count({}), 1);
}

// The print commands serve the reading selected in the journal window when that window is
// active, with the notes just typed; a reading reopened from the journal prints with its own
// cast time and notes.
TEST_F(JournalFixture, PrintCommandsServeTheSelectedReadingAndReopenedWindows) {
  auto form = Start(path);
  TMDIChild* cast = Cast(*form, 0);
  Type(cast->QuestionEdit, QStringLiteral("Что сегодня важно?"));
  cast->FlushQuestion();
  TJournalForm* journal = OpenJournalWindow(*form);
  journal->Table->setCurrentIndex(journal->Model->index(0, 0));
  Type(journal->NotesEdit, QStringLiteral("Записано утром."));
  RunEventLoop();
  ASSERT_TRUE(form->FileExportPdf1->isEnabled());

  const QString file = QString::fromStdString(dir.File("journal.pdf"));
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    dialog->selectFile(file);
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept checks the name
  });
  form->FileExportPdf1->trigger();
  const QString text = PdfText(file.toStdString());
  EXPECT_TRUE(text.contains(QStringLiteral("Вопрос: Что сегодня важно?"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Заметки Записано утром."))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("вручную")));

  Written(*form);

  Written(*form);
  const TJournalReading stored = *form->Journal->Journal()->Load(journal->Model->IdAt(0));
  journal->OpenSelected();
  TMDIChild* reopened = form->ActiveChild();
  ASSERT_NE(reopened, nullptr);
  ASSERT_NE(reopened, cast);
  const TReadingDetails details = reopened->Reading().details;
  EXPECT_EQ(details.cast.toMSecsSinceEpoch(), stored.castUtcMs);
  EXPECT_EQ(details.notes, QStringLiteral("Записано утром."));
  EXPECT_EQ(details.question, QStringLiteral("Что сегодня важно?"));
}

// The journal window holds the knowledge it was opened with: once the main window has reloaded
// its own and let the old one go, an export still names the runes, and a reading reopened or
// printed from the journal comes out whole. (Under the sanitizer build this also shows that
// nothing reads freed memory.)
TEST_F(JournalFixture, AKnowledgeReloadLeavesTheJournalWindowWhole) {
  fs::copy_file(files.templates, dir.Path() / "templates.dat");
  fs::copy_file(files.values, dir.Path() / "values.dat");
  files.templates = dir.Path() / "templates.dat";
  files.values = dir.Path() / "values.dat";
  auto form = Start(path);
  TMDIChild* cast = Cast(*form, 1);
  Type(cast->QuestionEdit, QStringLiteral("Что с переездом?"));
  cast->FlushQuestion();
  std::vector<std::string> names;
  for (const TRune& rune : cast->desk.runes) names.push_back(Cp1251ToUtf8(RuneName(rune.rune, cast->Values())));
  const QString spread = cast->windowTitle();
  cast->close();
  RunEventLoop();  // the spread window goes, and with it its hold on the knowledge
  TJournalForm* journal = OpenJournalWindow(*form);
  ASSERT_EQ(journal->Model->rowCount(), 1);
  dir.Write("values.dat", Cp1251("!0=Феху\n"));
  form->ReloadKnowledge();

  const std::string exported = ExportShownAs(journal, "export.csv");
  EXPECT_NE(exported.find("Что с переездом?"), std::string::npos) << exported;
  for (const std::string& name : names) EXPECT_NE(exported.find(name), std::string::npos) << name;

  journal->Table->setCurrentIndex(journal->Model->index(0, 0));
  journal->OpenSelected();
  TMDIChild* reopened = form->ActiveChild();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->Question(), QStringLiteral("Что с переездом?"));
  EXPECT_EQ(reopened->Values()[0].name, Cp1251("Феху"));  // the main window's knowledge now
  {
    ModalGuard guard;  // a paint that failed would show a message box
    reopened->PaintBox->grab();
    RunEventLoop(20);
    EXPECT_EQ(guard.closed, 0);
  }

  form->MdiArea->setActiveSubWindow(journal);
  RunEventLoop();
  ASSERT_TRUE(form->FileExportPdf1->isEnabled());
  const QString pdf = QString::fromStdString(dir.File("reading.pdf"));
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    dialog->selectFile(pdf);
    static_cast<QDialog*>(dialog)->accept();
  });
  form->FileExportPdf1->trigger();
  const QString text = PdfText(pdf.toStdString());
  EXPECT_TRUE(text.contains(QStringLiteral("Что с переездом?"))) << text.toStdString();
  EXPECT_TRUE(text.contains(spread)) << text.toStdString();
}

// The backup is written on the window's worker, the window going on meanwhile; the copy is a
// whole journal of its own.
TEST_F(JournalFixture, ABackupIsWrittenBesideTheWindowAndOpensAsAJournal) {
  auto form = Start(path);
  Cast(*form, 0);
  Cast(*form, 2);
  TJournalForm* journal = OpenJournalWindow(*form);
  const std::string copy = dir.File("copy.sqlite");
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    dialog->selectFile(QString::fromStdString(copy));
    static_cast<QDialog*>(dialog)->accept();
  });
  journal->BackupJournal();
  Settle(journal);
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(TJournal(copy).Count({}), 2);
  EXPECT_FALSE(fs::exists(copy + "-wal"));
  EXPECT_TRUE(journal->StateLabel->text().startsWith(QStringLiteral("Резервная копия записана в файл")))
      << journal->StateLabel->text().toStdString();

  // Put back from the window: the readings cast since are gone, the journal as it was kept.
  Cast(*form, 4);
  ASSERT_EQ(form->Journal->Journal()->Count({}), 3);
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    dialog->selectFile(QString::fromStdString(copy));
    static_cast<QDialog*>(dialog)->accept();
  });
  WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
  journal->RestoreJournal();
  EXPECT_EQ(form->Journal->Journal()->Count({}), 2);
  Settle(journal);
  EXPECT_EQ(journal->Model->rowCount(), 2);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Журнал восстановлен из копии «copy.sqlite»"))) << messages[0].toStdString();
  int kept = 0;
  for (const auto& entry : fs::directory_iterator(path.parent_path())) {
    if (entry.path().filename().string().starts_with("journal до восстановления ")) {
      ++kept;
      EXPECT_EQ(TJournal(entry.path()).Count({}), 3);
    }
  }
  EXPECT_EQ(kept, 1);
}

// Another journal file is opened from the window, and remembered; while spread windows are open,
// whose questions belong to the journal they were cast in, the window says why it will not.
TEST_F(JournalFixture, AnotherJournalIsOpenedOnceTheSpreadWindowsAreClosed) {
  auto form = Start(path);
  Cast(*form, 0);
  TJournalForm* journal = OpenJournalWindow(*form);
  journal->ChangeJournal();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Закройте окна раскладов"))) << messages[0].toStdString();
  EXPECT_EQ(form->Journal->Path(), path);

  for (QMdiSubWindow* window : form->MdiArea->subWindowList()) {
    if (qobject_cast<TMDIChild*>(window)) delete window;
  }
  const fs::path other = dir.Path() / "data" / "second.sqlite";
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    dialog->selectFile(QString::fromStdString(other.string()));
    static_cast<QDialog*>(dialog)->accept();
  });
  journal->ChangeJournal();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Journal->Opening() && form->Journal->Journal(); }, 10000));
  EXPECT_EQ(form->Journal->Path(), other);
  Settle(journal);
  EXPECT_EQ(journal->Model->rowCount(), 0);
  EXPECT_EQ(ProgramSettings().value(QLatin1String(JournalFileKey)).toString(), TJournalKeeper::FileForUser(other));
  Cast(*form, 1);
  EXPECT_EQ(TJournal(other).Count({}), 1);
  EXPECT_EQ(TJournal(path).Count({}), 1);  // the first journal as it was
  ProgramSettings().remove(QLatin1String(JournalFileKey));
}

// The buttons stand beside the search field where they fit, and on a row of their own below
// it in a narrow window, each as wide as its name needs; in a window too narrow for them even
// there they stay beside it, leaving the row to the table.
TEST_F(JournalFixture, TheButtonsGoBelowTheSearchFieldWhereTheRowIsTooNarrow) {
  auto form = Start(path);
  TJournalForm* journal = OpenJournalWindow(*form);
  std::vector<QPushButton*> buttons;
  for (QPushButton* button : journal->findChildren<QPushButton*>())
    if (button->parentWidget() == journal->Search->parentWidget()) buttons.push_back(button);
  ASSERT_EQ(buttons.size(), 6u);
  const auto below = [&](const QPushButton* button) {
    return button->mapTo(journal, QPoint(0, 0)).y() >= journal->Search->mapTo(journal, QPoint(0, journal->Search->height())).y();
  };
  for (const int width : {1400, 760, 500}) {
    SCOPED_TRACE(width);
    journal->showNormal();
    journal->resize(width, 600);
    QTest::qWait(50);
    const bool fits = width > 500;
    for (const QPushButton* button : buttons) {
      EXPECT_EQ(below(button), width == 760) << button->text().toStdString();
      if (fits) {
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
      }
    }
    if (fits) {
      EXPECT_GE(journal->Search->width(), journal->Search->fontMetrics().averageCharWidth() * 24);
    }
  }
}

TEST_F(JournalFixture, RecordingCanBeStoppedAndTheWindowSaysSo) {
  auto form = Start(path);
  EXPECT_TRUE(form->JournalRecord1->isChecked());
  form->JournalRecord1->trigger();
  EXPECT_FALSE(form->Journal->Recording());
  TMDIChild* child = Cast(*form, 0);
  EXPECT_EQ(child->ReadingId(), 0);
  Written(*form);
  EXPECT_EQ(form->Journal->Journal()->Count({}), 0);
  // The spread window says its reading is not kept.
  EXPECT_TRUE(child->QuestionEdit->placeholderText().startsWith(QStringLiteral("Журнал не ведётся")));
  EXPECT_TRUE(child->windowTitle().endsWith(QStringLiteral("(журнал не ведётся)")));
  TJournalForm* journal = OpenJournalWindow(*form);
  EXPECT_FALSE(journal->StateLabel->isHidden());
  EXPECT_TRUE(journal->StateLabel->text().contains(QStringLiteral("Вести журнал")));
  // Remembered for the next run.
  TJournalKeeper next;
  EXPECT_FALSE(next.Recording());
  form->JournalRecord1->trigger();
  EXPECT_TRUE(journal->StateLabel->isHidden());
  EXPECT_FALSE(Cast(*form, 0)->windowTitle().contains(QStringLiteral("не ведётся")));
  Written(*form);
  EXPECT_EQ(form->Journal->Journal()->Count({}), 1);
  // Stopped between a cast and its window's first frame: the window says so too.
  form->New2->actions()[0]->trigger();
  TMDIChild* unpainted = form->ActiveChild();
  form->JournalRecord1->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return unpainted->windowTitle().endsWith(QStringLiteral("(журнал не ведётся)")); },
                              TMDIChild::PaintWaitMs + 5000));
  Written(*form);
  EXPECT_EQ(form->Journal->Journal()->Count({}), 1);
}

TEST_F(JournalFixture, StatisticsHooks) {
  auto form = Start(path);
  const TMDIChild* child = Cast(*form, 0);
  TJournalForm* journal = OpenJournalWindow(*form);
  // The main window has added the statistics; a further tab comes after it.
  EXPECT_EQ(journal->Tabs->tabText(1), QStringLiteral("Статистика"));
  auto* page = new QLabel(QStringLiteral("…"));
  EXPECT_EQ(journal->AddTab(page, QStringLiteral("Ещё")), 2);
  QSignalSpy changed(journal, &TJournalForm::FilterChanged);
  journal->Tabs->setCurrentIndex(2);
  journal->SetRuneFilter(5, TRuneLie::Reversed);
  ASSERT_EQ(changed.size(), 1);
  const auto filter = changed.front().front().value<TJournalFilter>();
  EXPECT_EQ(filter.rune, 5);
  EXPECT_EQ(filter.lie, TRuneLie::Reversed);
  EXPECT_EQ(journal->Tabs->currentIndex(), 0);  // the readings of that rune are shown
  journal->SetRuneFilter(-1);
  Settle(journal);
  journal->Table->setCurrentIndex(journal->Model->index(0, 0));
  const auto selected = journal->SelectedReading();
  ASSERT_TRUE(selected);
  EXPECT_EQ(selected->source, TReadingSource::Cast);
  EXPECT_EQ(selected->runes.size(), child->desk.runes.size());
}

TEST_F(JournalFixture, CastsWhileTheJournalOpensAreRecordedWhenItIsOpen) {
  { TJournal create(path); }
  auto form = std::make_unique<TMainForm>(files);
  form->Journal->SetRecording(true);
  QSignalSpy opened(form->Journal, &TJournalKeeper::StateChanged);
  form->Journal->OpenAfterFirstPaint(path);
  TMDIChild* child = Cast(*form, 0);
  Type(child->QuestionEdit, QStringLiteral("ранний вопрос"));
  ASSERT_TRUE(opened.wait(5000));
  Written(*form);
  EXPECT_NE(child->ReadingId(), 0);
  EXPECT_EQ(form->Journal->Journal()->Load(child->ReadingId())->question, "ранний вопрос");
}

TEST_F(JournalFixture, DamagedJournalIsLeftAloneAndANewOneStartsBesideIt) {
  fs::create_directories(path.parent_path());
  dir.Write("data/journal.sqlite", "это не база данных");
  for (auto chosen : {TJournalKeeper::TDamagedChoice::GoOnWithout, TJournalKeeper::TDamagedChoice::StartNew}) {
    choice = chosen;
    damaged.clear();
    auto form = Start(path);
    ASSERT_EQ(damaged.size(), 1);
    EXPECT_TRUE(damaged.front().contains(QStringLiteral("не является базой данных")));
    TMDIChild* child = Cast(*form, 0);  // casting goes on either way
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(ReadBytes(path.string()), "это не база данных");
    if (chosen == TJournalKeeper::TDamagedChoice::GoOnWithout) {
      EXPECT_EQ(form->Journal->Journal(), nullptr);
      EXPECT_TRUE(OpenJournalWindow(*form)->StateLabel->text().contains(QStringLiteral("Журнал не ведётся")));
    } else {
      ASSERT_NE(form->Journal->Journal(), nullptr);
      EXPECT_EQ(form->Journal->Path(), path.parent_path() / "journal-2.sqlite");
      Written(*form);
      EXPECT_EQ(form->Journal->Journal()->Count({}), 1);
      EXPECT_EQ(JournalFile({}), path.parent_path() / "journal-2.sqlite");  // the next runs use it
    }
  }
  EXPECT_TRUE(messages.isEmpty());
}

// A journal that cannot be read for the table (here its file is gone from the folder, while the
// program still holds it open) is told once, in the window's state line, not in a box per
// keystroke; the statistics tab says so in its place.
TEST_F(JournalFixture, AJournalThatCannotBeReadIsToldOnceInTheWindow) {
  auto form = Start(path);
  Cast(*form, 0);
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path.string() + suffix);
  TJournalForm* journal = OpenJournalWindow(*form);
  EXPECT_EQ(journal->Model->rowCount(), 0);
  EXPECT_FALSE(journal->StateLabel->isHidden());
  const QString told = journal->StateLabel->text();
  EXPECT_TRUE(told.startsWith(QStringLiteral("Расклады не прочитаны из журнала: журнал не открывается"))) << told.toStdString();
  EXPECT_TRUE(told.contains(TJournalKeeper::FileForUser(path))) << told.toStdString();
  Type(journal->Search, QStringLiteral("до"));
  Settle(journal);
  EXPECT_EQ(journal->StateLabel->text(), told);
  EXPECT_TRUE(messages.isEmpty());

  auto* view = qobject_cast<StatisticsView*>(journal->Tabs->widget(1));
  ASSERT_NE(view, nullptr);
  journal->Tabs->setCurrentWidget(view);
  ASSERT_TRUE(QTest::qWaitFor([view] { return !view->Computing(); }, 10000));
  EXPECT_TRUE(view->SummaryText().startsWith(QStringLiteral("Статистика не построена: журнал не открывается")))
      << view->SummaryText().toStdString();
  EXPECT_FALSE(view->ShowsChart());
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(JournalFixture, UnwritableFolderIsToldOnceAndCastingGoesOn) {
  dir.Write("blocker", "x");
  auto form = Start(dir.Path() / "blocker" / "velanta" / "journal.sqlite");
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages.front().startsWith(QStringLiteral("Расклады не сохраняются в журнал")));
  EXPECT_TRUE(damaged.isEmpty());
  EXPECT_NE(Cast(*form, 0), nullptr);
  EXPECT_NE(Cast(*form, 1), nullptr);
  EXPECT_EQ(messages.size(), 1);
}
