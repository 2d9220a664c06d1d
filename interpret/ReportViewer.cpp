#include "interpret/ReportViewer.h"

#include <optional>

#include <string_view>
#include <utility>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

#include "files/FileReader.h"
#include "platform/Application.h"
#include "platform/HelpPages.h"
#include "platform/RichEdit.h"
#include "platform/ScreenFit.h"
#include "platform/Settings.h"

namespace {

QString Quoted(const QString& fileName) {
  return QStringLiteral("«") + QDir::toNativeSeparators(fileName) + QStringLiteral("»");
}

// An RTF document opens with "{\rtf"; blanks before it are allowed.
bool LooksLikeRtf(std::string_view bytes) {
  const std::size_t start = bytes.find_first_not_of(" \t\r\n");
  return start != std::string_view::npos && bytes.substr(start).starts_with("{\\rtf");
}

}  // namespace

QString ReadReportFile(const QString& fileName, std::string& rtf) {
  rtf.clear();
  std::string bytes;
  TReadError error;
  if (!ReadWholeFile(QFile::encodeName(fileName).toStdString(), MaxReportBytes, bytes, &error)) {
    return QString::fromStdString(error.message) + QStringLiteral(".");
  }
  const QString name = Quoted(QFileInfo(fileName).absoluteFilePath());
  if (bytes.empty()) return QStringLiteral("Файл %1 пуст.").arg(name);
  if (!LooksLikeRtf(bytes)) return QStringLiteral("Файл %1 не похож на документ RTF.").arg(name);
  rtf = std::move(bytes);
  return {};
}

TReportViewer::TReportViewer(const QString& fileName, const std::string& rtf, QWidget* parent)
    : QDialog(parent), fileName_(fileName) {
  SetHelpPage(this, QStringLiteral("report.html"));
  setWindowTitle(QFileInfo(fileName).fileName());
  resize(640, 480);
  RememberWindowSize(*this, QStringLiteral("report"));
  FitToScreen(*this);
  setSizeGripEnabled(true);

  Edit = new RichEdit(this);
  Edit->setReadOnly(true);
  // A scroll bar that is always there does not change the text's width, and so does not make
  // the document lay itself out again when it appears.
  Edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Edit->LoadRtf(rtf);

  auto* buttons = new QDialogButtonBox(this);
  PrintBtn = buttons->addButton(QStringLiteral("Печать…"), QDialogButtonBox::ActionRole);
  PrintBtn->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_P));
  PreviewBtn = buttons->addButton(QStringLiteral("Просмотр…"), QDialogButtonBox::ActionRole);
  PdfBtn = buttons->addButton(QStringLiteral("Экспорт в PDF…"), QDialogButtonBox::ActionRole);
  PdfBtn->setShortcut(QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_E));
  for (QPushButton* button : {PrintBtn, PreviewBtn, PdfBtn}) button->setAutoDefault(false);
  connect(PrintBtn, &QPushButton::clicked, this, [this] { RunGuarded([this] { PrintWithDialog(this, Job()); }); });
  connect(PreviewBtn, &QPushButton::clicked, this, [this] { RunGuarded([this] { PreviewWithDialog(this, Job()); }); });
  connect(PdfBtn, &QPushButton::clicked, this, [this] { RunGuarded([this] { ExportPdfWithDialog(this, Job()); }); });
  CloseBtn = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
  CloseBtn->setDefault(true);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Edit);
  layout->addWidget(buttons);
}

TPrintJob TReportViewer::Job() const {
  const QFileInfo file(fileName_);
  return DocumentJob(*Edit->document(), file.completeBaseName(), file.completeBaseName() + QStringLiteral(".pdf"));
}

namespace {

// The report's text, or null after telling the user why it cannot be shown.
std::optional<std::string> ReadOrWarn(const QString& fileName, QWidget* parent) {
  std::string rtf;
  const QString problem = ReadReportFile(fileName, rtf);
  if (problem.isEmpty()) return rtf;
  QMessageBox::warning(parent, QGuiApplication::applicationDisplayName(), problem);
  return std::nullopt;
}

}  // namespace

bool OpenReport(const QString& fileName, QWidget* parent) {
  const std::optional<std::string> rtf = ReadOrWarn(fileName, parent);
  if (!rtf) return false;
  TReportViewer viewer(fileName, *rtf, parent);
  viewer.exec();
  return true;
}

TReportViewer* ShowReport(const QString& fileName, QWidget* parent) {
  const std::optional<std::string> rtf = ReadOrWarn(fileName, parent);
  if (!rtf) return nullptr;
  auto* viewer = new TReportViewer(fileName, *rtf, parent);
  viewer->setAttribute(Qt::WA_DeleteOnClose);
  viewer->show();
  return viewer;
}
