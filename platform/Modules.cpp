/*
 * Loads shared libraries on demand and looks up functions in them. ModuleFunction goes through
 * Load, which records the outcome per file name in one map; ModuleLoaded reads that map, while
 * ModuleFound only checks the disk.
 */
#include "platform/Modules.h"

#include <map>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

namespace {

// Per module, the library once loaded, or what kept it from loading. For the GUI thread only.
struct TModule {
  QLibrary* library = nullptr;  // kept to the end of the run
  QString failure;
};

std::map<QString, TModule>& Modules() {
  static std::map<QString, TModule> modules;
  return modules;
}

// Beside the program, then in the folder above.
QStringList Places(const QString& file) {
  const QDir here(QCoreApplication::applicationDirPath());
  return {here.filePath(file), here.filePath(QStringLiteral("../") + file)};
}

TModule& Load(const QString& file) {
  TModule& module = Modules()[file];
  // Failures are remembered as well as successes, so a module that failed once is not tried again
  // in this run, even if its file appears later.
  if (module.library != nullptr || !module.failure.isEmpty()) return module;
  for (const QString& path : Places(file)) {
    if (!QFileInfo(path).isFile()) continue;
    auto* candidate = new QLibrary(path);
    if (candidate->load()) {
      module.library = candidate;
      return module;
    }
    // The first error is kept: when the copy beside the program fails to load and the one above
    // fails too, the caller reads about the former.
    if (module.failure.isEmpty()) module.failure = candidate->errorString();
    delete candidate;
  }
  if (module.failure.isEmpty()) {
    module.failure = QStringLiteral("нет файла %1").arg(QDir::toNativeSeparators(Places(file).front()));
  }
  return module;
}

}  // namespace

void* ModuleFunction(const QString& file, const char* name, QString& problem) {
  TModule& module = Load(file);
  if (module.library == nullptr) {
    problem = module.failure;
    return nullptr;
  }
  void* function = reinterpret_cast<void*>(module.library->resolve(name));
  // `problem` is written only on failure, so callers should test the returned pointer, not the
  // text.
  if (function == nullptr) problem = module.library->errorString();
  return function;
}

bool ModuleFound(const QString& file) {
  for (const QString& path : Places(file)) {
    if (QFileInfo(path).isFile()) return true;
  }
  return false;
}

bool ModuleLoaded(const QString& file) {
  // Uses find, because operator[] would add an entry for a module nobody has asked to load.
  const auto found = Modules().find(file);
  return found != Modules().end() && found->second.library != nullptr;
}
