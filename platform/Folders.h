// Where the program finds its own files and keeps the user's, and where its file dialogs open:
// the program's data folder, the platform's per-user folders, and a remembered folder checked
// before it is used.
#pragma once

#include <QString>

class QDateTime;
class QFileDialog;

// The user's own data folder: $XDG_DATA_HOME/velanta on Linux (normally ~/.local/share/velanta),
// the platform's per-user data folder elsewhere. A relative XDG_DATA_HOME is ignored (as if unset).
// Not created here.
QString UserDataFolder();

// The folder of the program's own knowledge and help files: the installed data folder
// (<prefix>/share/velanta beside <prefix>/libexec/velanta), else the run folder of a build tree
// (build/run beside build/velanta), each taken only when it holds values.dat, else the installed
// one all the same, so that what is missing is told with where it was looked for (never the
// working folder). `programDir` is the folder of the program's executable.
QString ShippedDataFolder(const QString& programDir);

// The data folder of this program (ShippedDataFolder of the running executable's folder),
// where the knowledge and the help are read from; and file `name` in it.
QString ProgramDataFolder();
QString ProgramDataFile(const QString& name);
// Makes `folder` the program's data folder for the rest of the run in place of the one found
// beside the executable; an empty `folder` goes back to that one. For tests that stand in a data
// folder of their own.
void SetProgramDataFolder(const QString& folder);

// The user's documents folder, or the home folder where the platform names none.
QString DocumentsFolder();

// True when `folder` can be offered to a file dialog: it exists, is a folder, and is not under
// /proc, /sys or /dev, whose files block or never end when read (a dialog that looks into them
// can hang the program).
bool IsUsableFolder(const QString& folder);

// The folder remembered under `key` in the settings when it is still usable, else the
// documents folder.
QString DialogFolder(const QString& key);

// Remembers the folder of `fileName` under `key` for the next dialog, in this run and later ones.
void RememberFolderOf(const QString& key, const QString& fileName);

// Readies a file dialog before it is shown: it opens in DialogFolder(key), whatever Qt itself
// remembers, and its list of folders visited before starts empty.
void OpenDialogIn(QFileDialog& dialog, const QString& key);

// The file chosen in `dialog`, its folder remembered under `key`; empty when none was chosen.
QString ChosenFile(const QFileDialog& dialog, const QString& key);

// A file name to propose: «<name> <YYYY-MM-DD HH-MM>.<suffix>», with the characters that no
// file name may hold on some system replaced by dashes.
QString ProposedFileName(const QString& name, const QDateTime& when, const QString& suffix);
