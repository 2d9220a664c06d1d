// The program's command line: its options, read into TProgramOptions.
#pragma once

#include <QStringList>

#include "app/Main.h"

// Reads the options from `arguments` (the program's name first). Unknown options and --help
// end the program with Qt's usual text, as QCommandLineParser::process does.
TProgramOptions ParseCommandLine(const QStringList& arguments);
