// The program's remembered settings: one file in the user's configuration folder
// ($XDG_CONFIG_HOME/velanta/velanta.conf on Linux), whatever the application's display name.
#pragma once

#include <QSettings>

// The settings, to read or change; changes are written when the object goes.
QSettings ProgramSettings();

// The key of the journal file the user started in place of a damaged one, which later runs open.
inline constexpr char JournalFileKey[] = "journal/file";
// Whether the desks write each place's title under its rune («Подписи мест»).
inline constexpr char PlaceCaptionsKey[] = "desk/placeCaptions";
// How many new learning cards a day brings.
inline constexpr char NewCardsPerDayKey[] = "learning/newPerDay";

class QWidget;
class QString;

// Gives the resizable `window` the size it had when it was last hidden (remembered under
// `key`, in this run and later ones), and remembers its size each time it is hidden. Call it
// after giving the window its first size and before fitting it to the screen, so that a
// remembered size that no longer fits is brought within the screen.
void RememberWindowSize(QWidget& window, const QString& key);
