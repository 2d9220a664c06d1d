#include "print/PrintJob.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <stdexcept>

#include <QAction>
#include <QBuffer>
#include <QByteArray>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QStandardPaths>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

#include "files/SafeSave.h"
#include "platform/Application.h"
#include "platform/Folders.h"
#include "platform/ScreenFit.h"
#include "platform/Settings.h"
#include "print/PagedDocument.h"
#include "print/PrintFonts.h"

namespace {

const char* const Creator = "Веланта";

void Paint(QPagedPaintDevice& device, const QTextDocument& doc, int first, int last) {
  QPainter painter;
  if (!painter.begin(&device)) {
    throw std::runtime_error("Не удалось начать печать: принтер не готов");
  }
  PaintPages(doc, device, painter, first, last);
  painter.end();
}


}  // namespace

TPrintJob ReadingJob(const TPrintedReading& reading, const QDateTime& now) {
  TPrintJob job;
  job.title = ReadingTitle(reading, now);
  job.pdfName = ReadingPdfName(reading, now);
  job.hasSpreadPicture = !reading.desk.runes.empty();
  job.build = [reading, now](QPaintDevice& device, const TDocumentStyle& style) {
    return BuildReadingDocument(reading, style, device, now);
  };
  return job;
}

TPrintJob DocumentJob(const QTextDocument& doc, const QString& title, const QString& pdfName) {
  TPrintJob job;
  job.title = title;
  job.pdfName = pdfName;
  std::shared_ptr<QTextDocument> copy(doc.clone());
  job.build = [copy](QPaintDevice& device, const TDocumentStyle&) {
    std::unique_ptr<QTextDocument> pages(copy->clone());
    // Text without a font of its own takes the printed documents' font, not the window's.
    pages->setDefaultFont(PrintTextFont());
    SetUpPages(*pages, device);
    return pages;
  };
  return job;
}

QPageSize DefaultPageSize(const QLocale& locale) {
  using T = QLocale::Territory;
  static constexpr T LetterTerritories[] = {
      T::UnitedStates, T::Canada,     T::Mexico,    T::Belize, T::Chile,
      T::Colombia,     T::CostaRica,  T::ElSalvador, T::Guatemala, T::Nicaragua,
      T::Panama,       T::Philippines, T::PuertoRico, T::Venezuela};
  const bool letter = std::find(std::begin(LetterTerritories), std::end(LetterTerritories),
                                locale.territory()) != std::end(LetterTerritories);
  return QPageSize(letter ? QPageSize::Letter : QPageSize::A4);
}

void SetUpPrinter(QPrinter& printer, const TPrintJob& job) {
  printer.setPageSize(DefaultPageSize());
  printer.setFullPage(true);
  printer.setDocName(job.title);
  printer.setCreator(QString::fromUtf8(Creator));
}

void PrintOn(QPrinter& printer, const TPrintJob& job, const TDocumentStyle& style) {
  const std::unique_ptr<QTextDocument> doc = job.build(printer, style);
  const bool range = printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0;
  Paint(printer, *doc, range ? printer.fromPage() : 1, range ? printer.toPage() : doc->pageCount());
}

QByteArray RenderPdf(const TPrintJob& job, const TDocumentStyle& style) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setPageSize(DefaultPageSize());
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(job.title);
    writer.setCreator(QString::fromUtf8(Creator));
    const std::unique_ptr<QTextDocument> doc = job.build(writer, style);
    Paint(writer, *doc, 1, doc->pageCount());
  }
  return bytes;
}

QString SavePdf(const QByteArray& pdf, const QString& fileName) {
  const std::filesystem::path target(fileName.toStdU16String());
  std::error_code ignored;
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
    pdf = RenderPdf(job, style);
  } catch (const std::runtime_error& error) {
    return WithFullStop(QString::fromUtf8(error.what()));
  }
  return SavePdf(pdf, fileName);
}

void PrintWithDialog(QWidget* parent, const TPrintJob& job) {
  QPrinter printer(QPrinter::HighResolution);
  SetUpPrinter(printer, job);
  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle(QStringLiteral("Печать"));
  // The pages on the default paper, so that a range can be chosen; built again for the paper
  // chosen.
  dialog.setMinMax(1, std::max(1, job.build(printer, {})->pageCount()));
  QCheckBox* green = nullptr;
  if (job.hasSpreadPicture) {
    auto* options = new QWidget;
    options->setWindowTitle(QStringLiteral("Расклад"));
    green = new QCheckBox(QStringLiteral("Руны на зелёном фоне, как в окне"), options);
    auto* layout = new QVBoxLayout(options);
    layout->addWidget(green);
    layout->addStretch();
    dialog.setOptionTabs({options});
  }
  if (dialog.exec() != QDialog::Accepted) return;
  TDocumentStyle style;
  style.greenGround = green && green->isChecked();
  PrintOn(printer, job, style);
}

// The printer is made before the dialog, which keeps a pointer to it.
TPreviewDialog::TPreviewDialog(const TPrintJob& job, QWidget* parent)
    : TPreviewDialog(std::make_unique<QPrinter>(QPrinter::HighResolution), job, parent) {}

TPreviewDialog::TPreviewDialog(std::unique_ptr<QPrinter> printer, const TPrintJob& job,
                               QWidget* parent)
    : QPrintPreviewDialog(printer.get(), parent), printer_(std::move(printer)), job_(job) {
  SetUpPrinter(*printer_, job_);
  setWindowTitle(QStringLiteral("Предварительный просмотр — ") + job_.title);
  connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) {
    RunGuarded([&] { PrintOn(*target, job_, style_); });
  });
  if (job_.hasSpreadPicture) AddGroundSwitch();
  // Large enough for a page and the whole tool bar, within the screen.
  if (parent) setScreen(parent->screen());
  resize(960, 1000);
  RememberWindowSize(*this, QStringLiteral("preview"));
  FitToScreen(*this, 0.9);
}

TPreviewDialog::~TPreviewDialog() = default;

void TPreviewDialog::AddGroundSwitch() {
  auto* preview = findChild<QPrintPreviewWidget*>();
  auto* toolBar = findChild<QToolBar*>();
  if (!preview || !toolBar) return;
  toolBar->addSeparator();
  QAction* green = toolBar->addAction(QStringLiteral("Зелёный фон"));
  green->setObjectName(QStringLiteral("GreenGround"));
  green->setCheckable(true);
  green->setToolTip(QStringLiteral("Руны на зелёном фоне, как в окне расклада"));
  connect(green, &QAction::toggled, this, [this, preview](bool on) {
    style_.greenGround = on;
    preview->updatePreview();
  });
}

void PreviewWithDialog(QWidget* parent, const TPrintJob& job) { TPreviewDialog(job, parent).exec(); }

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
  if (chosen.isEmpty()) return;
  const QString problem = WritePdf(job, chosen);
  if (!problem.isEmpty()) {
    QMessageBox::warning(parent, QGuiApplication::applicationDisplayName(), problem);
  }
}
