#include "platform/Application.h"

#include <QLibraryInfo>
#include <QMessageBox>
#include <QString>
#include <QTranslator>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ShowException(error);
    return false;
  }
}

QString WithFullStop(const QString& text) {
  if (!text.isEmpty() && text.back().unicode() > u'.') return text + u'.';
  return text;
}

void ShowException(const std::exception& error) {
  const QString text = WithFullStop(QString::fromUtf8(error.what()));
  // Shown from the event loop rather than here: the error may come from inside a paint, where
  // a modal loop must not run.
  QMetaObject::invokeMethod(
      qApp,
      [text] {
        QMessageBox::critical(QApplication::activeWindow(),
                              QGuiApplication::applicationDisplayName(), text);
      },
      Qt::QueuedConnection);
}

bool RunGuarded(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const std::exception& error) {
    ShowException(error);
    return false;
  }
}

void InstallQtTranslations(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);
  if (translator->load(QStringLiteral("qtbase_ru"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}
