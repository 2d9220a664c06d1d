// The help requests of the windows: the contents or a page of the program's compiled help file,
// shown in its own help viewer (help/HelpViewer), one window per help file. A build without the
// viewer (no chmlib) answers every request with nothing.
#pragma once

#include <cstdint>

class QWidget;

// Closes every help window; run once at program end.
void HtmlHelpDone();

// Shows a help file: `window` owns the help window, `file` is the help file's name, `command`
// HH_DISPLAY_TOC opens its contents, HH_DISPLAY_TOPIC the page that follows the file's name
// after "::" ("Velanta.chm::/statistics.html"). A bare name is the file in the program's data
// folder (ProgramDataFile, platform/Folders.h); a name with a folder is taken as it is. A second
// request for the same file raises the window that is open. Returns the help window, or nullptr
// when nothing was shown. A help file that is missing or cannot be shown gets a warning that
// says so, owned by `window`.
QWidget* HH(QWidget* window, const char* file, uint32_t command);

inline constexpr uint32_t HH_DISPLAY_TOPIC = 0;
inline constexpr uint32_t HH_DISPLAY_TOC = 1;

