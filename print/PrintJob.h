// Printing, previewing and exporting a document as PDF: the system's print dialog, the preview
// window, and the PDF saved as every file the user keeps is, whole or not at all.
#pragma once

#include <functional>
#include <memory>

#include <QDateTime>
#include <QLocale>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QString>

#include "print/ReadingDocument.h"

class QByteArray;
class QPagedPaintDevice;
class QPaintDevice;
class QPrinter;
class QTextDocument;
class QWidget;

// A document to be put on paper, built anew for each device it goes to.
struct TPrintJob {
  QString title;    // the document's title: the print job's and the PDF's
  QString pdfName;  // the file name proposed for the PDF
  bool hasSpreadPicture = false;  // the job offers the green ground as an option
  std::function<std::unique_ptr<QTextDocument>(QPaintDevice&, const TDocumentStyle&)> build;
};

// The job of a reading; its date is `now` when the reading has none. The reading's spread,
// template and texts must outlive the job.
TPrintJob ReadingJob(const TPrintedReading& reading, const QDateTime& now = QDateTime::currentDateTime());

// The job of a document shown elsewhere (a saved report), copied as it is now.
TPrintJob DocumentJob(const QTextDocument& doc, const QString& title, const QString& pdfName);

// A4, or Letter where `locale`'s country uses it.
QPageSize DefaultPageSize(const QLocale& locale = QLocale::system());

// Sets `printer` up for the job: the paper of the locale, coordinates over the whole paper,
// the title as the document's name.
void SetUpPrinter(QPrinter& printer, const TPrintJob& job);

// Builds the job's document for `printer` and prints the pages its dialog chose. Throws
// std::runtime_error when the document cannot be built or printing cannot start.
void PrintOn(QPrinter& printer, const TPrintJob& job, const TDocumentStyle& style);

// The job as a PDF document. Throws std::runtime_error when the document cannot be built.
QByteArray RenderPdf(const TPrintJob& job, const TDocumentStyle& style = {});
// Saves `pdf` as `fileName`, through a temporary file beside it that replaces the old file only
// when it is whole (a read-only file is refused). Returns the empty text, or the message for
// the user (Russian) that says why nothing was saved; the old file is then as it was.
QString SavePdf(const QByteArray& pdf, const QString& fileName);
// Both: the job's PDF saved as `fileName`.
QString WritePdf(const TPrintJob& job, const QString& fileName, const TDocumentStyle& style = {});

// The system's print dialog, then printing.
void PrintWithDialog(QWidget* parent, const TPrintJob& job);
// The preview window of a job, with zoom, page navigation, printing and, for a reading, the
// green ground's switch (the tool bar's action "GreenGround").
class TPreviewDialog : public QPrintPreviewDialog {
  Q_OBJECT

public:
  TPreviewDialog(const TPrintJob& job, QWidget* parent = nullptr);
  ~TPreviewDialog() override;

private:
  TPreviewDialog(std::unique_ptr<QPrinter> printer, const TPrintJob& job, QWidget* parent);
  void AddGroundSwitch();

  std::unique_ptr<QPrinter> printer_;
  TPrintJob job_;
  TDocumentStyle style_;
};

// The preview window, run modally.
void PreviewWithDialog(QWidget* parent, const TPrintJob& job);
// A save dialog in the user's documents folder with the job's proposed name, then the PDF; a
// failure is told in a message box.
void ExportPdfWithDialog(QWidget* parent, const TPrintJob& job);
