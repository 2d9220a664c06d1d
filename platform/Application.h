// The application object: errors raised while a command, a paint or any other event runs are
// shown to the user in a message box, and the program goes on.
#pragma once

#include <exception>
#include <functional>

#include <QApplication>

class QPalette;
class QString;

class TApplication : public QApplication {
public:
  TApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};

// The text of an error as shown: a full stop is appended when the last character's code is
// above that of the full stop.
QString WithFullStop(const QString& text);

// Shows `error` (its text UTF-8) in a critical message box captioned with the application
// title, once the event loop is back in control.
void ShowException(const std::exception& error);

// Runs `work`; a std::exception it raises is shown with ShowException and goes no further.
// Returns false when it was.
bool RunGuarded(const std::function<void()>& work);

// With the environment variable VELANTA_DARK set, gives the application the Fusion style and a
// dark palette: for looking at the windows on a dark ground in tests and screenshots, where the
// platform offers no dark scheme. Not a setting of the program.
void UseDarkPaletteWhenAsked(QApplication& app);
// That dark palette.
QPalette DarkPalette();

// Loads Qt's Russian translations, so that Qt's own dialogs and buttons speak Russian.
// Without the translation files Qt's texts stay English.
void InstallQtTranslations(QCoreApplication& app);
