// Which help page belongs to what is in front of the user, for F1: each window names its page in
// a property, a spread window the page of its spread.
#pragma once

#include <QString>

class QObject;
class QWidget;

// The property in which a window or dialog names its help page ("journal.html").
inline constexpr const char* HelpPageProperty = "velantaHelpPage";

// Names `page` as the help page of `window` and of everything inside it.
void SetHelpPage(QObject* window, const QString& page);

// The page of a spread by its name as the user sees it: the shipped spreads have pages of their
// own, any other spread the page on spreads.
QString SpreadHelpPage(const QString& spreadName);

// The page for `widget` (the focus, or the active window): the nearest page named by it or a
// window around it; in the main window, that of its active window inside; else the start page.
QString HelpPageFor(const QWidget* widget);
