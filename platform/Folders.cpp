#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/Dialogs.h"
#include "platform/Settings.h"

namespace {

const QString FoldersGroup = QStringLiteral("folders/");

bool IsUnder(const QString& path, const QString& root) {
  return path == root || path.startsWith(root + QLatin1Char('/'));
}

}  // namespace

QString UserDataFolder() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  // A relative XDG_DATA_HOME is to be ignored, as the journal's own path ignores it; Qt would
  // take it from the current folder.
  const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
  if (!xdg.isEmpty() && QDir::isRelativePath(xdg))
    return QDir(QDir::homePath()).filePath(QStringLiteral(".local/share/velanta"));
#endif
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
      .filePath(QStringLiteral("velanta"));
}

QString ShippedDataFolder(const QString& programDir) {
  const QDir program(programDir);
  const QStringList candidates = {QStringLiteral("../../share/velanta"), QStringLiteral("run")};
  for (const QString& candidate : candidates) {
    const QString folder = QDir::cleanPath(program.absoluteFilePath(candidate));
    if (QFileInfo(QDir(folder).filePath(QStringLiteral("values.dat"))).isFile()) return folder;
  }
  // Never the current folder, whose files are not the program's: the installed folder, whose
  // missing files the messages then name.
  return QDir::cleanPath(program.absoluteFilePath(candidates.front()));
}

namespace {
QString& DataFolderSet() {
  static QString folder;
  return folder;
}
}  // namespace

QString ProgramDataFolder() {
  const QString& set = DataFolderSet();
  return set.isEmpty() ? ShippedDataFolder(QCoreApplication::applicationDirPath()) : set;
}

void SetProgramDataFolder(const QString& folder) { DataFolderSet() = folder; }

QString ProgramDataFile(const QString& name) { return QDir(ProgramDataFolder()).filePath(name); }

QString DocumentsFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
  return QDir::homePath();
}

bool IsUsableFolder(const QString& folder) {
  if (folder.isEmpty()) return false;
  const QFileInfo info(folder);
  if (!info.isAbsolute() || !info.isDir()) return false;
  const QString real = info.canonicalFilePath();
  if (real.isEmpty()) return false;
  for (const char* root : {"/proc", "/sys", "/dev"}) {
    if (IsUnder(real, QString::fromLatin1(root))) return false;
  }
  return true;
}

QString DialogFolder(const QString& key) {
  const QString remembered = ProgramSettings().value(FoldersGroup + key).toString();
  return IsUsableFolder(remembered) ? remembered : DocumentsFolder();
}

void RememberFolderOf(const QString& key, const QString& fileName) {
  const QString folder = QFileInfo(fileName).absolutePath();
  if (IsUsableFolder(folder)) ProgramSettings().setValue(FoldersGroup + key, folder);
}

void OpenDialogIn(QFileDialog& dialog, const QString& key) {
  GuardFileDialog(dialog);
  dialog.setHistory({});
  dialog.setDirectory(DialogFolder(key));
}

QString ChosenFile(const QFileDialog& dialog, const QString& key) {
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return {};
  RememberFolderOf(key, chosen.front());
  return chosen.front();
}

QString ProposedFileName(const QString& name, const QDateTime& when, const QString& suffix) {
  QString base = name.trimmed();
  for (QChar& c : base) {
    if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) c = u'-';
  }
  if (base.isEmpty()) base = QStringLiteral("Расклад");
  return base + u' ' + when.toString(QStringLiteral("yyyy-MM-dd HH-mm")) + u'.' + suffix;
}
