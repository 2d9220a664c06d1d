/*
 * Keeps the program's settings in one INI file and carries window sizes from one run to the next
 * through it. RememberWindowSize restores the stored size, then leaves a TSizeKeeper on the
 * window, which writes the size back under the same "sizes/" key.
 */
#include "platform/Settings.h"

#include <QDir>
#include <QEvent>
#include <QObject>
#include <QSize>
#include <QWidget>
#include <QStandardPaths>

QSettings ProgramSettings() {
  const QDir config(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  return QSettings(config.filePath(QStringLiteral("velanta/velanta.conf")), QSettings::IniFormat);
}

namespace {

// Writes the window's size to the settings when it is hidden.
class TSizeKeeper : public QObject {
 public:
  // The window is also the QObject parent, so the filter is deleted with it.
  TSizeKeeper(QWidget& window, QString key) : QObject(&window), window_(window), key_(std::move(key)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // A minimised or maximised window is skipped, which leaves the last ordinary size stored.
    if (watched == &window_ && event->type() == QEvent::Hide && !window_.isMinimized() &&
        !window_.isMaximized()) {
      ProgramSettings().setValue(key_, window_.size());
    }
    return false;
  }

 private:
  QWidget& window_;
  QString key_;
};

}  // namespace

void RememberWindowSize(QWidget& window, const QString& key) {
  const QString setting = QStringLiteral("sizes/") + key;
  const QSize size = ProgramSettings().value(setting).toSize();
  // A missing entry reads as an invalid size, and the window keeps the size it has.
  if (size.isValid() && !size.isEmpty()) window.resize(size.expandedTo(window.minimumSize()));
  window.installEventFilter(new TSizeKeeper(window, setting));
}
