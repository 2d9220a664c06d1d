// Printing, previewing and exporting a document as PDF: the system's print dialog, the preview
// window, and the PDF saved as every file the user keeps is, whole or not at all.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QPageSize>
#include <QString>

#include "print/PagedDocument.h"
#include "print/ReadingDocument.h"

class QByteArray;
class QPagedPaintDevice;
class QPaintDevice;
class QTextDocument;
class QWidget;

// The job of a reading; its date is `now` when the reading has none. The reading's spread,
// template and texts must outlive the job.
TPrintJob ReadingJob(const TPrintedReading& reading, const QDateTime& now = QDateTime::currentDateTime());

// The job of a document shown elsewhere (a saved report), copied as it is now.
TPrintJob DocumentJob(const QTextDocument& doc, const QString& title, const QString& pdfName);

// The job as a PDF document. Throws std::runtime_error when the document cannot be built.
QByteArray RenderPdf(const TPrintJob& job, const TDocumentStyle& style = {});
// Saves `pdf` as `fileName`, through a temporary file beside it that replaces the old file only
// when it is whole (a read-only file is refused). Returns the empty text, or the message for
// the user (Russian) that says why nothing was saved; the old file is then as it was.
QString SavePdf(const QByteArray& pdf, const QString& fileName);
// Both: the job's PDF saved as `fileName`.
QString WritePdf(const TPrintJob& job, const QString& fileName, const TDocumentStyle& style = {});

// The system's print dialog, then printing; and the preview window of a job, run modally
// (print/Printer.h).
void PrintWithDialog(QWidget* parent, const TPrintJob& job);
void PreviewWithDialog(QWidget* parent, const TPrintJob& job);
// A save dialog in the user's documents folder with the job's proposed name, then the PDF; a
// failure is told in a message box.
void ExportPdfWithDialog(QWidget* parent, const TPrintJob& job);
