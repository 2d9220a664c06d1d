// The help engine proper, in the module velanta-help (help/HelpModule.cpp), which help/Htmlhelp
// loads on the first help request: the program's own viewer of compiled help files, one window
// per help file. Tests link it directly.
#pragma once

#include <string>

class QString;
class QWidget;

// Shows help file `path` in its viewer, owned by `window`, at `page` when one is given (else its
// first page), and returns the viewer; a second request for the same file raises the window
// that is open. nullptr after a warning owned by `window` when the file cannot be shown.
QWidget* ShowHelp(QWidget* window, const QString& path, const std::string& page);

// Closes every viewer.
void CloseHelp();
