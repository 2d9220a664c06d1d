// The program's remembered settings: one file in the user's configuration folder
// ($XDG_CONFIG_HOME/velanta/velanta.conf on Linux), whatever the application's display name.
#pragma once

#include <QSettings>

// The settings, to read or change; changes are written when the object goes.
QSettings ProgramSettings();
