#include "print/PrintJob.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinter>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>

#include <gtest/gtest.h>

#include "gui_helpers.h"
#include "helpers.h"
#include "knowledge/Cp1251.h"

namespace {

namespace fs = std::filesystem;

std::string Cp1251(const std::string& utf8) {
  std::string bytes;
  Utf8ToCp1251(utf8, bytes);
  return bytes;
}

QString Utf(const char* utf8) { return QString::fromUtf8(utf8); }

// A reading of three runes with short texts.
struct ReadingFixture : ::testing::Test {
  ReadingFixture() {
    QApplication::setApplicationName(Utf("Веланта"));
    for (int i = 0; i < RuneCount; ++i) {
      values[i].name = Cp1251("Руна ") + std::to_string(i);
      values[i].generalText = Cp1251("Общее толкование.");
      values[i].uprightText = Cp1251("Прямое положение.");
      values[i].reversedText = Cp1251("Перевёрнутое положение.");
    }
    tpl.name = Cp1251("Три норны");
    tpl.positions = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    tpl.meanings = {Cp1251("Прошлое"), Cp1251("Настоящее"), Cp1251("Будущее")};
    tpl.cols = 3;
    tpl.rows = 1;
    desk.runes = {{3, true}, {7, false}, {24, true}};
  }

  TPrintJob Job() const { return ReadingJob({desk, tpl, values, {}}, QDateTime(QDate(2026, 12, 22), QTime(5, 50))); }
  QString Path(const std::string& name) const { return QString::fromStdString(dir.File(name)); }

  TRuneValues values;
  TRuneDeskTpl tpl;
  TRuneDesk desk{tpl, [] { return 0; }};
  TempDir dir;
};

bool IsPdf(const std::string& file) { return ReadBytes(file).starts_with("%PDF-"); }

TEST_F(ReadingFixture, APdfReplacesTheOldFileAndLeavesNothingElse) {
  dir.Write("reading.pdf", "old contents");
  EXPECT_EQ(WritePdf(Job(), Path("reading.pdf")), QString());
  EXPECT_TRUE(IsPdf(dir.File("reading.pdf")));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

// Where the PDF cannot be written, nothing is: the old file stays as it was and the message
// says why. The read-only mark is the program's own check, so it holds for an administrator too.
TEST_F(ReadingFixture, AFailedExportKeepsTheOldFileAndSaysWhy) {
  const std::string old = "the reader's earlier PDF";
  dir.Write("locked.pdf", old);
  fs::permissions(dir.File("locked.pdf"), fs::perms::owner_read | fs::perms::group_read);
  dir.Write("plain-file", "not a folder");
  fs::create_directory(dir.Path() / "folder.pdf");
  struct Case {
    std::string file;
    const char* why;
  };
  const Case cases[] = {
      {"locked.pdf", "файл помечен «только для чтения». Прежний файл не изменён."},
      {"missing/reading.pdf", "папка «%1/missing» не существует."},
      {"plain-file/reading.pdf", "«%1/plain-file» — не папка."},
      {"folder.pdf", "под этим именем уже есть папка."},
  };
  for (const Case& c : cases) {
    const QString file = Path(c.file);
    QString why = Utf(c.why);
    why.replace(QStringLiteral("%1"), QDir::toNativeSeparators(QString::fromStdString(dir.Path().string())));
    EXPECT_EQ(WritePdf(Job(), file),
              Utf("Не удалось сохранить PDF «") + QDir::toNativeSeparators(file) + Utf("»: ") + why)
        << c.file;
  }
  EXPECT_EQ(ReadBytes(dir.File("locked.pdf")), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 3);
}

// A folder without the right to write, for a user who is not an administrator (the system lets
// an administrator write there, and the program does not second-guess it).
TEST_F(ReadingFixture, AFolderWithoutTheRightToWriteKeepsItsFile) {
  if (geteuid() == 0) GTEST_SKIP() << "an administrator may write in any folder";
  fs::create_directory(dir.Path() / "shut");
  dir.Write("shut/reading.pdf", "earlier");
  fs::permissions(dir.Path() / "shut", fs::perms::owner_read | fs::perms::owner_exec);
  const QString message = WritePdf(Job(), Path("shut/reading.pdf"));
  EXPECT_TRUE(message.contains(Utf("нет права записи в папку"))) << message.toStdString();
  EXPECT_TRUE(message.endsWith(Utf("Прежний файл не изменён."))) << message.toStdString();
  EXPECT_EQ(ReadBytes(dir.File("shut/reading.pdf")), "earlier");
}

TEST(PrintJob, PaperFollowsTheCountry) {
  struct Case {
    QLocale locale;
    QPageSize::PageSizeId page;
  };
  const Case cases[] = {
      {QLocale(QLocale::Russian, QLocale::Russia), QPageSize::A4},
      {QLocale(QLocale::German, QLocale::Germany), QPageSize::A4},
      {QLocale(QLocale::English, QLocale::UnitedKingdom), QPageSize::A4},
      {QLocale(QLocale::English, QLocale::UnitedStates), QPageSize::Letter},
      {QLocale(QLocale::French, QLocale::Canada), QPageSize::Letter},
      {QLocale(QLocale::Spanish, QLocale::Mexico), QPageSize::Letter},
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultPageSize(c.locale).id(), c.page) << c.locale.name().toStdString();
}

// The export command: the save dialog opens in the documents folder with the proposed name,
// and the file chosen there is written.
TEST_F(ReadingFixture, ExportAsksInTheDocumentsFolderAndWrites) {
  const QString chosen = Path("chosen.pdf");
  QString folder;
  QString proposed;
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    folder = dialog->directory().absolutePath();
    if (auto* name = dialog->findChild<QLineEdit*>()) proposed = name->text();
    dialog->selectFile(chosen);
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept checks the name
  });
  ExportPdfWithDialog(nullptr, Job());
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  EXPECT_EQ(folder, QFileInfo(documents).isDir() ? QDir(documents).absolutePath() : QDir::homePath());
  EXPECT_EQ(proposed, Utf("Три норны 2026-12-22.pdf"));
  EXPECT_TRUE(IsPdf(chosen.toStdString()));
}

TEST_F(ReadingFixture, AFailedExportIsToldInAMessageBox) {
  QString told;
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    dialog->selectFile(Path("missing/reading.pdf"));
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept checks the name
    WhenModal<QMessageBox>([&](QMessageBox* box) {
      told = box->text();
      box->accept();
    });
  });
  ExportPdfWithDialog(nullptr, Job());
  EXPECT_TRUE(told.startsWith(Utf("Не удалось сохранить PDF"))) << told.toStdString();
}

// The preview shows the pages and switches the spread to the green ground and back.
TEST_F(ReadingFixture, PreviewShowsThePagesAndTheGreenGroundSwitch) {
  int pages = 0;
  bool switched = false;
  WhenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* dialog) {
    auto* preview = dialog->findChild<QPrintPreviewWidget*>();
    pages = preview ? preview->pageCount() : 0;
    if (auto* green = dialog->findChild<QToolBar*>()->findChild<QAction*>(QStringLiteral("GreenGround"))) {
      green->trigger();
      switched = preview->pageCount() == pages;
      green->trigger();
    }
    dialog->reject();
  });
  PreviewWithDialog(nullptr, Job());
  EXPECT_EQ(pages, 1);
  EXPECT_TRUE(switched);
}

// The print dialog offers the green ground among its options; a printer set up for the job
// (here one that prints to a file) gets the whole document.
TEST_F(ReadingFixture, PrintDialogOffersTheGroundAndThePrinterGetsTheDocument) {
  bool offered = false;
  WhenModal<QPrintDialog>([&](QPrintDialog* dialog) {
    offered = dialog->findChild<QCheckBox*>() != nullptr;
    dialog->reject();
  });
  PrintWithDialog(nullptr, Job());
  EXPECT_TRUE(offered);

  const QString file = Path("printed.pdf");
  QPrinter printer(QPrinter::HighResolution);
  SetUpPrinter(printer, Job());
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file);
  PrintOn(printer, Job(), {});
  EXPECT_TRUE(IsPdf(file.toStdString()));
  EXPECT_EQ(printer.pageLayout().pageSize().id(), DefaultPageSize().id());
}

// A document shown elsewhere (a saved report) goes to paper as it is, with the footer.
TEST(PrintJob, AnyDocumentPrintsWithThePagesFooter) {
  TempDir dir;
  QTextDocument doc;
  QTextCursor(&doc).insertText(Utf("Сохранённый отчёт"));
  const QString file = QString::fromStdString(dir.File("report.pdf"));
  EXPECT_EQ(WritePdf(DocumentJob(doc, Utf("отчёт"), Utf("отчёт.pdf")), file), QString());
  EXPECT_TRUE(IsPdf(file.toStdString()));
}

}  // namespace
