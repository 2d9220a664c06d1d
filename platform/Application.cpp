#include "platform/Application.h"

#include <QColor>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPalette>
#include <QString>
#include <QStyleFactory>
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

QPalette DarkPalette() {
  QPalette p;
  const QColor window(45, 45, 48), base(30, 30, 32), text(230, 230, 230), disabled(130, 130, 130);
  for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::AlternateBase}) p.setColor(role, window);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::ToolTipBase, base);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
    p.setColor(role, text);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, disabled);
  p.setColor(QPalette::Highlight, QColor(64, 140, 220));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, QColor(120, 180, 255));
  p.setColor(QPalette::PlaceholderText, disabled);
  p.setColor(QPalette::LinkVisited, QColor(190, 150, 255));
  // The frame shades, and the ground of the spread windows' workspace (Dark).
  p.setColor(QPalette::Light, QColor(75, 75, 80));
  p.setColor(QPalette::Midlight, QColor(60, 60, 64));
  p.setColor(QPalette::Mid, QColor(38, 38, 41));
  p.setColor(QPalette::Dark, QColor(22, 22, 24));
  p.setColor(QPalette::Shadow, QColor(8, 8, 8));
  return p;
}

void UseDarkPaletteWhenAsked(QApplication& app) {
  if (!qEnvironmentVariableIsSet("VELANTA_DARK")) return;
  app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  app.setPalette(DarkPalette());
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
