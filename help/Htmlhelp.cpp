#include "help/Htmlhelp.h"

#include "files/SystemErrorText.h"
#include "help/ChmFile.h"
#include "help/HelpViewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>

#include <map>
#include <string>

// The engine is the program's own help viewer. One window per help file: a second request
// for the same file raises the window that is open.

namespace {

bool engineReady = false;

std::map<QString, QPointer<HelpViewer>>& OpenViewers() {
  static std::map<QString, QPointer<HelpViewer>> viewers;
  return viewers;
}

// The viewer, or nullptr with `problem` saying why for the user.
HelpViewer* OpenViewer(const QString& path, QWidget* window, std::string& problem) {
  const std::string fileName = QFile::encodeName(path).toStdString();
  std::unique_ptr<ChmFile> chm = ChmFile::Open(fileName, &problem);
  if (!chm) return nullptr;
  HelpViewer* viewer = HelpViewer::Create(std::move(chm), QFileInfo(path).fileName().toStdString(), window);
  if (!viewer) problem = "Справка не открывается: в файле " + QuotedPath(fileName) + " нет страницы, которую можно показать";
  return viewer;
}

}  // namespace

void HtmlHelpInit() { engineReady = true; }

void HtmlHelpDone() {
  for (auto& [path, viewer] : OpenViewers()) delete viewer.data();
  OpenViewers().clear();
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
  const QString path = FindHelpFile(name.c_str(), QGuiApplication::applicationDirPath());
  QPointer<HelpViewer>& viewer = OpenViewers()[path];
  if (!viewer) {
    std::string problem;
    viewer = OpenViewer(path, window, problem);
    if (!viewer) {
      OpenViewers().erase(path);
      QMessageBox::warning(window, QGuiApplication::applicationDisplayName(),
                           QString::fromStdString(problem) + QStringLiteral("."));
      return nullptr;
    }
  } else if (viewer->parentWidget() != window) {
    viewer->SetOwner(window);
  }
  viewer->ShowContents();
  if (!page.empty()) viewer->OpenPage(page);
  return viewer;
}
