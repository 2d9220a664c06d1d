#include "platform/Settings.h"

#include <QDir>
#include <QStandardPaths>

QSettings ProgramSettings() {
  const QDir config(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  return QSettings(config.filePath(QStringLiteral("velanta/velanta.conf")), QSettings::IniFormat);
}
