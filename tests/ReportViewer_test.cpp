/*
 * Checks how a saved report is read from disk and shown. ReadReportFile fills a string and returns
 * a message that is empty on success; OpenReport either shows the text in a modal TReportViewer or
 * warns. Because a modal dialog blocks its caller, the tests register a WhenModal callback first,
 * and it inspects and closes the dialog from inside. Other tests build the viewer directly and
 * drive its export, search and zoom.
 */
#include "interpret/ReportViewer.h"

#include <filesystem>
#include <string>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeySequence>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "gui_helpers.h"
#include "helpers.h"
#include "pdf_helpers.h"
#include "platform/RichEdit.h"

namespace {

struct ViewerFixture : ::testing::Test {
  // The warning box takes its title from the application name, which
  // OpenWarnsOfABadFileAndShowsNothingElse compares.
  ViewerFixture() { QApplication::setApplicationName(QStringLiteral("Веланта")); }

  QString Path(const std::string& name) const { return QString::fromStdString(dir.File(name)); }
  // Messages show the path with the platform's separators between «», so the expected text is
  // built in the same way.
  QString Quoted(const std::string& name) const {
    return QStringLiteral("«") + QDir::toNativeSeparators(Path(name)) + QStringLiteral("»");
  }

  // A file of `size` bytes that begins with `start` and holds zeros after it, stored sparse.
  QString Sparse(const std::string& name, const std::string& start, long long size) const {
    dir.Write(name, start);
    // resize_file needs an existing file, hence the write before it; growing the file adds the
    // zeros.
    std::filesystem::resize_file(dir.File(name), static_cast<std::uintmax_t>(size));
    return Path(name);
  }

  TempDir dir;
};

TEST_F(ViewerFixture, FilesThatAreNoReportGetAMessage) {
  dir.Write("empty.rtf", "");
  dir.Write("notes.txt", "Просто текст, не RTF.");
  // Stops one letter before the full "{\rtf" mark.
  dir.Write("short.rtf", "{\\rt");
  // One byte above the limit is shown as 16,1 МБ: the size is rounded up to a tenth, where
  // ordinary rounding would print 16,0 beside a limit of 16.
  Sparse("huge.rtf", "{\\rtf1 ", static_cast<long long>(MaxReportBytes) + 1);
  struct Case {
    const char* name;
    const char* message;  // after the quoted file name
  };
  const Case cases[] = {
      {"empty.rtf", " пуст."},
      {"notes.txt", " не похож на документ RTF."},
      {"short.rtf", " не похож на документ RTF."},
      {"missing.rtf", " не найден."},
      {"huge.rtf", " слишком велик (16,1 МБ, допустимо не более 16 МБ)."},
  };
  for (const Case& c : cases) {
    // The string starts out filled to show that a failed read empties it, so a caller cannot take
    // old content for the file's.
    std::string rtf = "left over";
    EXPECT_EQ(ReadReportFile(Path(c.name), rtf),
              QStringLiteral("Файл ") + Quoted(c.name) + QString::fromUtf8(c.message)) << c.name;
    EXPECT_TRUE(rtf.empty()) << c.name;
  }
  // Opening returns at once for a FIFO and reads nothing from a device.
  for (const HostileFile& bad : HostileFiles(dir, "report.rtf", MaxReportBytes)) {
    std::string rtf = "left over";
    const QString message = ReadReportFile(QString::fromStdString(bad.path), rtf);
    EXPECT_TRUE(message.contains(QStringLiteral("«") + QString::fromStdString(bad.path) + QStringLiteral("»")))
        << bad.name << ": " << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromStdString(bad.reasonPart))) << bad.name << ": " << message.toStdString();
    EXPECT_TRUE(rtf.empty()) << bad.name;
  }
}

TEST_F(ViewerFixture, AnRtfDocumentIsReadWholeBlanksBeforeItAllowed) {
  // Blanks before the opening brace are accepted but not removed: the result has to equal the file
  // byte for byte.
  const std::string report = " \t\r\n{\\rtf1\\ansi {\\b \\'C2\\'E5\\'EB\\'E0\\'ED\\'F2\\'E0}\\par}";
  std::string rtf;
  EXPECT_TRUE(ReadReportFile(QString::fromStdString(dir.Write("report.rtf", report)), rtf).isEmpty());
  EXPECT_EQ(rtf, report);
  // The largest file read is exactly the limit.
  const QString limit = Sparse("limit.rtf", "{\\rtf1 ", MaxReportBytes);
  EXPECT_TRUE(ReadReportFile(limit, rtf).isEmpty());
  EXPECT_EQ(static_cast<long long>(rtf.size()), MaxReportBytes);
}

TEST_F(ViewerFixture, OpenShowsTheReportReadOnlyUnderItsName) {
  const QString file = QString::fromStdString(
      dir.Write("Три норны.rtf", "{\\rtf1\\ansi \\'D4\\'E5\\'F5\\'F3\\par \\'D3\\'F0\\'F3\\'E7}"));
  QString title, text;
  bool readOnly = false;
  // Has to be registered before OpenReport, which returns only when the viewer is closed. The
  // callback copies what it needs into locals and then ends the dialog with its own button.
  WhenModal<TReportViewer>([&](TReportViewer* viewer) {
    title = viewer->windowTitle();
    text = viewer->Edit->toPlainText();
    readOnly = viewer->Edit->isReadOnly();
    viewer->CloseBtn->click();
  });
  EXPECT_TRUE(OpenReport(file));
  EXPECT_EQ(title, QStringLiteral("Три норны.rtf"));
  // The file names no code page, and its escapes are read as CP1251.
  EXPECT_EQ(text, QStringLiteral("Феху\nУруз"));
  EXPECT_TRUE(readOnly);
}

TEST_F(ViewerFixture, OpenWarnsOfABadFileAndShowsNothingElse) {
  dir.Write("notes.txt", "plain text");
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int dialogs = 0;
  // Waits for a dialog of any type, so a viewer opened by mistake would be counted too and would
  // leave the message fields empty.
  WhenModal<QDialog>([&](QDialog* dialog) {
    ++dialogs;
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
    }
    dialog->accept();
  });
  EXPECT_FALSE(OpenReport(Path("notes.txt")));
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(title, QStringLiteral("Веланта"));
  EXPECT_EQ(icon, QMessageBox::Warning);
  EXPECT_EQ(text, QStringLiteral("Файл ") + Quoted("notes.txt") + QStringLiteral(" не похож на документ RTF."));
  // Lets events run for another 50 ms; a dialog that came up late would be closed by the guard and
  // counted.
  ModalGuard guard;
  RunEventLoop(50);
  EXPECT_EQ(guard.closed, 0);
}

// The viewer's export button writes the report it shows as a PDF named after the file.
TEST_F(ViewerFixture, TheShownReportIsExportedAsPdf) {
  const QString pdf = Path("exported.pdf");
  // The viewer gets the RTF as an argument; the path merely supplies the name, and no file is
  // written there.
  TReportViewer viewer(Path("Три норны.rtf"), "{\\rtf1\\ansi \\'d4\\'e5\\'f5\\'f3\\par}");
  QString proposed;
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    // The proposed name is taken down before the choice is moved to a file in the test's own
    // folder.
    proposed = dialog->selectedFiles().value(0);
    dialog->selectFile(pdf);
    // QFileDialog declares accept() protected while QDialog has it public. The cast makes the call
    // compile, and as the method is virtual it still runs the override.
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept checks the name
  });
  viewer.PdfBtn->click();
  EXPECT_TRUE(proposed.endsWith(QStringLiteral("/Три норны.pdf"))) << proposed.toStdString();
  // The title and the proposed file name both drop «.rtf», so the export is not called «Три
  // норны.rtf.pdf».
  EXPECT_EQ(viewer.Job().title, QStringLiteral("Три норны"));
  EXPECT_TRUE(PdfText(pdf.toStdString()).startsWith(QStringLiteral("Феху Веланта стр. 1 из 1")))
      << PdfText(pdf.toStdString()).toStdString();
  EXPECT_EQ(viewer.PrintBtn->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
  EXPECT_EQ(viewer.PdfBtn->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
}

// Ctrl+F goes to the find box; Enter finds the next, round to the start after the last, and
// Shift+Enter the one before; Ctrl++ makes the text larger.
TEST_F(ViewerFixture, FindsTextByKeysAndZooms) {
  // Positions count the paragraph end as one character: "one two" covers 0 to 6, its end is 7, and
  // the second "two" starts at 8. Hence the 4 and 8 expected below.
  TReportViewer viewer(Path("r.rtf"), "{\\rtf1\\ansi\\fs20 one two\\par two three\\par}");
  viewer.show();
  // Keyboard focus and shortcuts need an active window, so without one the test stops here.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
  QTest::keyClick(&viewer, Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(viewer.FindEdit->hasFocus());
  QTest::keyClicks(viewer.FindEdit, "two");
  const auto found = [&] { return viewer.Edit->textCursor().selectionStart(); };
  QTest::keyClick(viewer.FindEdit, Qt::Key_Return);
  EXPECT_EQ(found(), 4);
  QTest::keyClick(viewer.FindEdit, Qt::Key_Return);
  EXPECT_EQ(found(), 8);
  QTest::keyClick(viewer.FindEdit, Qt::Key_Return);
  EXPECT_EQ(found(), 4);  // round again
  // The selection is on the first match, so going back has to wrap round to the last one.
  QTest::keyClick(viewer.FindEdit, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(found(), 8);
  // Wrapping round is no failure, so the note stays empty until a text is really absent.
  EXPECT_TRUE(viewer.FindNote->text().isEmpty());
  viewer.FindEdit->setText(QStringLiteral("four"));
  QTest::keyClick(viewer.FindEdit, Qt::Key_F3);
  EXPECT_EQ(viewer.FindNote->text(), QStringLiteral("Не найдено"));
  // A failed search leaves the previous selection where it was.
  EXPECT_EQ(found(), 8);

  // The size is read from the first fragment's format, so zooming is expected to change the
  // document's own sizes: \fs20 is 10 points, and one step makes it 12.5.
  const double before = viewer.Edit->document()->begin().begin().fragment().charFormat().fontPointSize();
  QTest::keyClick(&viewer, Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(viewer.ZoomStep(), 1);
  EXPECT_DOUBLE_EQ(viewer.Edit->document()->begin().begin().fragment().charFormat().fontPointSize(), before * 1.25);
}

}  // namespace
