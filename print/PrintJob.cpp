/*
 * Makes print jobs and carries them to a PDF file. A job's build function lays its content out for
 * the device it is given; RenderPdf runs it against a PDF writer in memory, and SavePdf puts the
 * finished bytes on disk. WritePdf joins the two and ExportPdfWithDialog adds the choice of file.
 * Problems come back from SavePdf and WritePdf as text to show, an empty string meaning success.
 */
#include "print/PrintJob.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <stdexcept>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTextDocument>

#include "files/SafeSave.h"
#include "platform/Application.h"
#include "platform/Folders.h"
#include "print/PagedDocument.h"
#include "print/PrintFonts.h"
#include "print/Printer.h"

TPrintJob ReadingJob(const TPrintedReading& reading, const QDateTime& now) {
  TPrintJob job;
  job.title = ReadingTitle(reading, now);
  job.pdfName = ReadingPdfName(reading, now);
  job.hasSpreadPicture = !reading.desk.runes.empty();
  // `now` is captured with the reading, so each build of one job gets the same moment, however
  // late it runs.
  job.build = [reading, now](QPaintDevice& device, const TDocumentStyle& style) {
    return BuildReadingDocument(reading, style, device, now);
  };
  return job;
}

void PrintWithDialog(QWidget* parent, const TPrintJob& job) { RunPrintDialog(parent, job); }

void PreviewWithDialog(QWidget* parent, const TPrintJob& job) { RunPreviewDialog(parent, job); }

TPrintJob DocumentJob(const QTextDocument& doc, const QString& title, const QString& pdfName) {
  TPrintJob job;
  job.title = title;
  job.pdfName = pdfName;
  // Cloned at once, so later edits to `doc` do not reach the job. It is held by shared_ptr because
  // std::function needs a copyable callable.
  std::shared_ptr<QTextDocument> copy(doc.clone());
  job.build = [copy](QPaintDevice& device, const TDocumentStyle&) {
    // SetUpPages changes the document and binds it to one device, so each build works on a fresh
    // clone and leaves the kept copy as it was.
    std::unique_ptr<QTextDocument> pages(copy->clone());
    // Text without a font of its own takes the printed documents' font, not the window's.
    pages->setDefaultFont(PrintTextFont());
    SetUpPages(*pages, device);
    return pages;
  };
  return job;
}

QByteArray RenderPdf(const TPrintJob& job, const TDocumentStyle& style) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setPageSize(DefaultPageSize());
    // Without margins the writer's coordinates cover the whole paper, as SetUpPages requires; the
    // visible margins come from the document.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(job.title);
    writer.setCreator(QString::fromUtf8(DocumentCreator));
    // Declared after the writer, so the document is destroyed before the device it is laid out
    // for.
    const std::unique_ptr<QTextDocument> doc = job.build(writer, style);
    PaintOn(writer, *doc, 1, doc->pageCount());
  }
  return bytes;
}

QString SavePdf(const QByteArray& pdf, const QString& fileName) {
  const std::filesystem::path target(fileName.toStdU16String());
  std::error_code ignored;
  // Asked before saving, since afterwards the file might be there because of the save. The
  // error_code overload does not throw; a failed query counts as no file.
  const bool existed = std::filesystem::is_regular_file(target, ignored);
  try {
    SaveFileSafely(target, std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())),
                   "документ PDF");
  } catch (const std::runtime_error& error) {
    QString message = WithFullStop(QString::fromUtf8(error.what()));
    if (existed) message += QStringLiteral(" Прежний файл не изменён.");
    return message;
  }
  return {};
}

QString WritePdf(const TPrintJob& job, const QString& fileName, const TDocumentStyle& style) {
  QByteArray pdf;
  try {
    // The whole PDF is rendered in memory before the target is touched, so a printing error leaves
    // an existing file alone. Exceptions other than std::runtime_error pass to the caller.
    pdf = RenderPdf(job, style);
  } catch (const std::runtime_error& error) {
    return WithFullStop(QString::fromUtf8(error.what()));
  }
  return SavePdf(pdf, fileName);
}

void ExportPdfWithDialog(QWidget* parent, const TPrintJob& job) {
  QFileDialog dialog(parent, QStringLiteral("Экспорт в PDF"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("pdf"));
  dialog.setNameFilter(QStringLiteral("Документы PDF (*.pdf)"));
  OpenDialogIn(dialog, QStringLiteral("pdf"));
  dialog.selectFile(job.pdfName);
  if (dialog.exec() != QDialog::Accepted) return;
  const QString chosen = ChosenFile(dialog, QStringLiteral("pdf"));
  // An empty name ends the export without a message, just as cancelling does.
  if (chosen.isEmpty()) return;
  const QString problem = WritePdf(job, chosen);
  if (!problem.isEmpty()) {
    QMessageBox::warning(parent, QGuiApplication::applicationDisplayName(), problem);
  }
}
