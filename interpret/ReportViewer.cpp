#include "interpret/ReportViewer.h"

#include <string_view>
#include <utility>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

#include "platform/RichEdit.h"

namespace {

constexpr qint64 ReadChunk = 1 << 20;

QString Quoted(const QString& fileName) {
  return QStringLiteral("«") + QDir::toNativeSeparators(fileName) + QStringLiteral("»");
}

// An RTF document opens with "{\rtf"; blanks before it are allowed.
bool LooksLikeRtf(std::string_view bytes) {
  const std::size_t start = bytes.find_first_not_of(" \t\r\n");
  return start != std::string_view::npos && bytes.substr(start).starts_with("{\\rtf");
}

// Reads at most MaxReportBytes + 1 bytes: enough to tell a file that is too large, also one
// whose size the system does not tell in advance.
bool ReadBounded(QFile& file, std::string& bytes) {
  bytes.clear();
  while (static_cast<qint64>(bytes.size()) <= MaxReportBytes) {
    const QByteArray chunk = file.read(ReadChunk);
    if (chunk.isEmpty()) return file.error() == QFileDevice::NoError;
    bytes.append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
  }
  return true;
}

}  // namespace

QString ReadReportFile(const QString& fileName, std::string& rtf) {
  rtf.clear();
  const QString name = Quoted(fileName);
  const QFileInfo info(fileName);
  if (!info.exists()) return QStringLiteral("Файл %1 не найден.").arg(name);
  const QString tooLarge = QStringLiteral("Файл %1 слишком велик: больше 64 МБ.").arg(name);
  if (info.size() > MaxReportBytes) return tooLarge;
  QFile file(fileName);
  std::string bytes;
  if (info.isDir() || !file.open(QIODevice::ReadOnly) || !ReadBounded(file, bytes)) {
    return QStringLiteral("Не удалось прочитать файл %1.").arg(name);
  }
  if (static_cast<qint64>(bytes.size()) > MaxReportBytes) return tooLarge;
  if (bytes.empty()) return QStringLiteral("Файл %1 пуст.").arg(name);
  if (!LooksLikeRtf(bytes)) return QStringLiteral("Файл %1 не похож на документ RTF.").arg(name);
  rtf = std::move(bytes);
  return {};
}

TReportViewer::TReportViewer(const QString& fileName, const std::string& rtf, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QFileInfo(fileName).fileName());
  resize(640, 480);
  setSizeGripEnabled(true);

  Edit = new RichEdit(this);
  Edit->setReadOnly(true);
  // A scroll bar that is always there does not change the text's width, and so does not make
  // the document lay itself out again when it appears.
  Edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Edit->LoadRtf(rtf);

  auto* buttons = new QDialogButtonBox(this);
  CloseBtn = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
  CloseBtn->setDefault(true);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Edit);
  layout->addWidget(buttons);
}

bool OpenReport(const QString& fileName, QWidget* parent) {
  std::string rtf;
  const QString problem = ReadReportFile(fileName, rtf);
  if (!problem.isEmpty()) {
    QMessageBox::warning(parent, QGuiApplication::applicationDisplayName(), problem);
    return false;
  }
  TReportViewer viewer(fileName, rtf, parent);
  viewer.exec();
  return true;
}
