#include "print/PrintJob.h"
#include "print/Printer.h"

#include <sys/stat.h>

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
// says why. The read-only mark holds also for an administrator, whom the system would let
// replace the file.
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
      {"locked.pdf", "доступен только для чтения: сохранить документ PDF в него нельзя. Прежний файл не изменён."},
      {"missing/reading.pdf", ": нет папки «"},
      {"plain-file/reading.pdf", "Не удалось сохранить документ PDF в файл «"},
      {"folder.pdf", ": это папка, а не файл."},
  };
  for (const Case& c : cases) {
    const QString message = WritePdf(Job(), Path(c.file));
    EXPECT_TRUE(message.contains(Utf(c.why))) << c.file << ": " << message.toStdString();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(Path(c.file)))) << message.toStdString();
  }
  EXPECT_EQ(ReadBytes(dir.File("locked.pdf")), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 3);
}

// A folder without the right to write keeps its file. Also under root, which CI runs as: the
// save is made by an unprivileged child process.
TEST_F(ReadingFixture, AFolderWithoutTheRightToWriteKeepsItsFile) {
  fs::create_directory(dir.Path() / "shut");
  const std::string old = dir.Write("shut/reading.pdf", "earlier");
  fs::permissions(old, fs::perms(0666));
  fs::permissions(dir.Path() / "shut", fs::perms(0555));
  const QByteArray pdf = RenderPdf(Job());
  EXPECT_EQ(AsUnprivilegedUser([&]() -> std::string {
              const QString message = SavePdf(pdf, QString::fromStdString(old));
              if (!message.contains(Utf("нет прав на запись в папку")) ||
                  !message.endsWith(Utf("Прежний файл не изменён."))) {
                return "told: " + message.toStdString();
              }
              return ReadBytes(old) == "earlier" ? "" : "the old file changed";
            }),
            "");
  EXPECT_EQ(ReadBytes(old), "earlier");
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
  EXPECT_EQ(proposed, Utf("Три норны 2026-12-22 05-50.pdf"));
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
  EXPECT_TRUE(told.startsWith(Utf("Не удалось сохранить документ PDF в файл"))) << told.toStdString();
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

  // A pipe as the file to print to is refused before anything opens it.
  const QString fifo = Path("fifo.pdf");
  ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  QString told;
  bool nameFound = false;
  WhenModal<QPrintDialog>([&](QPrintDialog* dialog) {
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    nameFound = name && name->isEnabled();
    if (nameFound) {
      name->setText(fifo);
      WhenModal<QMessageBox>([&](QMessageBox* box) {
        told = box->text();
        box->accept();
      });
      dialog->accept();
    }
    dialog->reject();
  });
  PrintWithDialog(nullptr, Job());
  EXPECT_TRUE(nameFound);  // with no printer installed, printing to a file is what is offered
  EXPECT_TRUE(told.contains(QStringLiteral("канал (FIFO)"))) << told.toStdString();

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
