#include "platform/Dialogs.h"

#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/Folders.h"

void SetUpFixedDialog(QDialog& dialog, const QString& caption, int width, int height) {
  dialog.setWindowTitle(caption);
  dialog.setFixedSize(width, height);
  SetDialogFont(dialog);
}

void SetDialogFont(QDialog& dialog) {
  QFont font = dialog.font();
  font.setPixelSize(11);
  dialog.setFont(font);
}

namespace {

// The type a file's name suggests; only the name is looked at, never the file.
QMimeType MimeTypeByName(const QFileInfo& info) {
  return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

bool IsFolderUrl(const QString& text) {
  const QUrl url(text);
  if (!url.isLocalFile() && url.scheme() != QLatin1String("file")) return false;
  const QString path = url.toLocalFile();
  return path.isEmpty() || IsUsableFolder(path);  // the empty address: the computer's drives
}

}  // namespace

QIcon TNameIconProvider::icon(const QFileInfo& info) const {
  if (info.isDir()) return QFileIconProvider::icon(Folder);
  const QIcon themed = QIcon::fromTheme(MimeTypeByName(info).iconName());
  return themed.isNull() ? QFileIconProvider::icon(File) : themed;
}

QString TNameIconProvider::type(const QFileInfo& info) const {
  if (info.isDir()) return QStringLiteral("Папка");
  if (!info.isFile() && info.exists()) return QStringLiteral("Особый файл");
  const QMimeType mime = MimeTypeByName(info);
  return mime.isDefault() ? QStringLiteral("Файл") : mime.comment();
}

QStringList UsableFolderUrls(const QStringList& urls) {
  QStringList usable;
  for (const QString& url : urls) {
    if (IsFolderUrl(url)) usable << url;
  }
  return usable;
}

void ForgetUnusableSharedFolders() {
  QSettings shared(QSettings::UserScope, QStringLiteral("QtProject"));
  shared.beginGroup(QStringLiteral("FileDialog"));
  const QString lastVisited = shared.value(QStringLiteral("lastVisited")).toString();
  if (!lastVisited.isEmpty() && !IsFolderUrl(lastVisited))
    shared.setValue(QStringLiteral("lastVisited"), QUrl::fromLocalFile(DocumentsFolder()).toString());
  for (const QString& key : {QStringLiteral("history"), QStringLiteral("shortcuts")}) {
    if (!shared.contains(key)) continue;
    const QStringList urls = shared.value(key).toStringList();
    const QStringList usable = UsableFolderUrls(urls);
    if (usable != urls) shared.setValue(key, usable);
  }
}

void GuardFileDialog(QFileDialog& dialog) {
  static TNameIconProvider provider;
  dialog.setIconProvider(&provider);
  QList<QUrl> sidebar;
  for (const QUrl& url : dialog.sidebarUrls()) {
    if (IsFolderUrl(url.toString())) sidebar << url;
  }
  dialog.setSidebarUrls(sidebar);
  QStringList history;
  for (const QString& folder : dialog.history()) {
    if (IsUsableFolder(folder)) history << folder;
  }
  dialog.setHistory(history);
  ForgetUnusableSharedFolders();
}

void ShowFolderPlace(QWidget* parent, const QString& folder) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QGuiApplication::applicationDisplayName());
  auto* layout = new QVBoxLayout(&dialog);
  auto* said = new QLabel(QStringLiteral("Не нашлось программы, которая показала бы папку. Она здесь:"), &dialog);
  auto* path = new QLineEdit(QDir::toNativeSeparators(folder), &dialog);
  path->setReadOnly(true);
  path->setMinimumWidth(path->fontMetrics().horizontalAdvance(path->text()) + 24);
  said->setBuddy(path);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  QPushButton* copy = buttons->addButton(QStringLiteral("&Копировать"), QDialogButtonBox::ActionRole);
  QObject::connect(copy, &QPushButton::clicked, &dialog, [path, copy] {
    QGuiApplication::clipboard()->setText(path->text());
    path->selectAll();
    copy->setText(QStringLiteral("Скопировано"));
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(said);
  layout->addWidget(path);
  layout->addWidget(buttons);
  path->selectAll();
  path->setFocus();
  dialog.exec();
}
