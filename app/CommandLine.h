// The program's command line: its options, read into TProgramOptions, the answers to --help and
// --version (given before any window system is touched), and the knowledge files they name.
#pragma once

#include <optional>

#include <QStringList>

#include "app/StartUp.h"

// Answers the command lines that need no window: --help and --version. Prints the answer and
// returns the exit status; returns nothing when the program is to start (or the command line
// has an error, which ParseCommandLine tells once Qt has taken its own options off it). Needs no display: it makes only a core application of its own, which
// is gone again when it returns.
std::optional<int> AnswerWithoutWindow(int argc, char* argv[]);

// Reads the options from `arguments` (the program's name first): --journal FILE, --knowledge
// DIR, --new-instance and the reports to show. --help and --version print their text and end
// the program, and an unknown option ends it with a message, as QCommandLineParser::process does.
// An option given with an empty value (--journal=) names no file: it ends the program with a
// message too.
TProgramOptions ParseCommandLine(const QStringList& arguments);

// The same without ending the program, and without --help and --version: std::nullopt, with
// `error` saying what is wrong, for an unknown option or a missing or empty value.
std::optional<TProgramOptions> ReadCommandLine(const QStringList& arguments, QString& error);

// The knowledge of a run: the shipped folder (or the one --knowledge names) with the user's own
// folder laid over it.
TKnowledgeFiles KnowledgeFilesOf(const TProgramOptions& options);
