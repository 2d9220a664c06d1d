// The program's start-up: the application set up, the knowledge loaded with a word about what
// could not be read, the main window built, the journal file of the run, and the whole run.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <QStringList>

#include "knowledge/Knowledge.h"

class QApplication;
class TMainForm;

// The program's name: the title of its main window and the caption of its message boxes.
inline constexpr char ProgramTitle[] = "Веланта";
// The name the program goes by on the command line, in its usage line (whatever path started
// it: the installed launcher runs it from libexec) and as its windows' class.
inline constexpr char CommandName[] = "velanta";

// The start cannot go on: what() is the message, `detail` (UTF-8) says which file, line and why.
struct TStartError : std::runtime_error {
  TStartError(const std::string& message, std::string detail)
      : std::runtime_error(message), detail(std::move(detail)) {}
  std::string detail;
};

// Sets the application's title and icon and loads Qt's Russian texts.
void SetUpApplication(QApplication& app);

// Loads the knowledge from `files`. A templates file that is there but cannot be read, and the
// user's own files that cannot be taken, are told in a warning each, and the knowledge goes on
// without them. Throws TStartError when the rune values cannot be loaded.
TKnowledgePtr LoadKnowledgeWithWarnings(const TKnowledgeFiles& files);

// Builds the main window. When the rune values cannot be loaded it tells the user so and
// returns null.
std::unique_ptr<TMainForm> CreateMainForm(const TKnowledgeFiles& files = {});

// What the command line chose (app/CommandLine); unset parts take the program's defaults.
struct TProgramOptions {
  std::optional<std::filesystem::path> journal;    // --journal FILE
  std::optional<std::filesystem::path> knowledge = std::nullopt;  // --knowledge DIR, for the shipped folder
  QStringList reports = {};  // FILE.rtf…, shown once the window is up
  bool newInstance = false;  // --new-instance: start even when the program already runs
};

// The journal file of a run: the one given, else the one the user started in place of a
// damaged journal, else the user's default (DefaultJournalPath).
std::filesystem::path JournalFile(const TProgramOptions& options);

// The whole run: the main window and the message loop. When a program already runs on the same
// journal (and --new-instance was not given), it is handed the reports instead and the run ends
// at once. Returns the exit status: 0, or 1 when the start had to be abandoned.
int RunProgram(const TKnowledgeFiles& files = {}, const TProgramOptions& options = {});
