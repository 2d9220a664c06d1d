// Access to the help engine: resolved once at start, released at the end. Without an engine
// every request does nothing.
#pragma once

#include <cstdint>

class QWidget;

// Resolves the help engine; run once at program start, before the main window exists.
void HtmlHelpInit();
// Releases the engine; run once at program end.
void HtmlHelpDone();

// True exactly when an engine was found at start.
bool HtmlHelpInstalled();

// Forwards a help request to the engine: `window` owns the help window, `file` is the help
// file's name, `command` HH_DISPLAY_TOC opens its contents, HH_DISPLAY_TOPIC the page that
// follows the file's name after "::" ("Velanta.chm::/statistics.html"). Returns the help window,
// or nullptr when there is no engine or nothing was shown. A help file that is missing or
// cannot be shown gets a warning that says so, owned by `window`.
QWidget* HH(QWidget* window, const char* file, uint32_t command);

inline constexpr uint32_t HH_DISPLAY_TOPIC = 0;
inline constexpr uint32_t HH_DISPLAY_TOC = 1;

class QString;

// The help file the engine opens for `file`: a name with a folder as it is; a bare name from
// the data folder of the installed program (`programDir` is <prefix>/libexec/velanta, the data
// folder <prefix>/share/velanta) or of a build tree (build/run beside build/velanta) when it is
// there, else from the working directory.
QString FindHelpFile(const char* file, const QString& programDir);
