#include "help/Htmlhelp.h"

#include "help/HelpModule.h"
#include "platform/Modules.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

#include <string>

// The engine is the program's own help viewer, in the module velanta-help: loaded on the first
// request, so that the program starts without it and without the help file's reader.

namespace {

bool engineReady = false;

const QString Module = QStringLiteral(VELANTA_HELP_MODULE);

}  // namespace

// The engine is there when its module is: a module that is there but cannot be loaded is told
// on the first request.
void HtmlHelpInit() { engineReady = ModuleFound(Module); }

void HtmlHelpDone() {
  if (ModuleLoaded(Module)) {
    QString problem;
    if (auto close = reinterpret_cast<THelpClose>(ModuleFunction(Module, HelpCloseEntry, problem))) close();
  }
  engineReady = false;
}

bool HtmlHelpInstalled() { return engineReady; }

QString FindHelpFile(const char* file, const QString& programDir) {
  const QString name = QString::fromLocal8Bit(file);
  const QFileInfo given(name);
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) return given.absoluteFilePath();
  // The program's own help first, wherever it was started: an unrelated file of the same name
  // in the working folder must not stand in for it.
  for (const QString& folder : {QStringLiteral("../../share/velanta/"), QStringLiteral("run/")}) {
    const QFileInfo shipped(QDir(programDir).filePath(folder + name));
    if (shipped.exists()) return QDir::cleanPath(shipped.absoluteFilePath());
  }
  return given.absoluteFilePath();
}

QWidget* HH(QWidget* window, const char* file, uint32_t command) {
  if (!engineReady || (command != HH_DISPLAY_TOC && command != HH_DISPLAY_TOPIC) || !file || !*file) return nullptr;
  std::string name = file, page;
  if (command == HH_DISPLAY_TOPIC) {
    const std::string::size_type at = name.find("::");
    if (at == std::string::npos) return nullptr;
    page = name.substr(at + 2);
    name.erase(at);
  }
  if (name.empty()) return nullptr;
  QString problem;
  const auto show = reinterpret_cast<THelpShow>(ModuleFunction(Module, HelpShowEntry, problem));
  if (show == nullptr) {
    QMessageBox::warning(window, QGuiApplication::applicationDisplayName(),
                         QStringLiteral("Справка недоступна: не удалось загрузить модуль справки программы (") +
                             problem + QStringLiteral(")."));
    return nullptr;
  }
  return show(window, FindHelpFile(name.c_str(), QGuiApplication::applicationDirPath()), page);
}
