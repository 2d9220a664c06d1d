/*
 * Keeps the recent reports as one string list in the program settings. Both functions read the
 * stored list afresh, so no copy is held in memory between calls.
 */
#include "platform/RecentFiles.h"

#include <QFileInfo>

#include "platform/Settings.h"

namespace {

const QString Key = QStringLiteral("recent/reports");

}  // namespace

void AddRecentReport(const QString& fileName) {
  const QString file = QFileInfo(fileName).absoluteFilePath();
  QSettings settings = ProgramSettings();
  QStringList list = settings.value(Key).toStringList();
  // Removed before it is prepended, so a report opened again moves to the front instead of
  // appearing twice.
  list.removeAll(file);
  list.prepend(file);
  while (list.size() > RecentReportCount) list.removeLast();
  settings.setValue(Key, list);
}

QStringList RecentReports(QStringList* dropped) {
  QSettings settings = ProgramSettings();
  const QStringList stored = settings.value(Key).toStringList();
  QStringList kept;
  for (const QString& file : stored) {
    if (QFileInfo(file).isFile()) {
      // Existing files beyond the limit are left out without being reported in `dropped`.
      if (kept.size() < RecentReportCount) kept << file;
    } else if (dropped) {
      *dropped << file;
    }
  }
  if (kept != stored) settings.setValue(Key, kept);
  return kept;
}
