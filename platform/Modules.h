// The program's modules: shared libraries beside the program that it loads when a feature is
// first used (printing, the help viewer), so that it starts without them and without the
// libraries they need. A test or benchmark program, one folder below the build's top, finds
// them in the folder above.
#pragma once

#include <QString>

// Function `name` of module `file` (a file name, such as "velanta-print.so"), the module loaded
// on the first call and kept to the end of the run. nullptr, with what went wrong in `problem`
// ("нет файла <path>" when the module is not there, else the loader's words), when the module
// or the function cannot be had.
void* ModuleFunction(const QString& file, const char* name, QString& problem);

// Whether module `file` lies where ModuleFunction looks for it (without loading it).
bool ModuleFound(const QString& file);

// Whether module `file` has been loaded in this run.
bool ModuleLoaded(const QString& file);
