/*
 * Turns a help request into a window, keeping one viewer per resolved file path. HH checks the
 * command and splits off the page, HelpFilePath settles the path, and ShowHelp reuses the viewer
 * registered for it or opens one. The registry holds QPointers, so it does not own the windows;
 * HtmlHelpDone deletes those still open.
 */
#include "help/Htmlhelp.h"

#include "files/SystemErrorText.h"
#include "help/ChmFile.h"
#include "help/HelpViewer.h"
#include "platform/Folders.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>

#include <map>
#include <memory>
#include <string>

namespace {

// The open help windows by help file. For the GUI thread only.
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

QWidget* ShowHelp(QWidget* window, const QString& path, const std::string& page) {
  // A closed window deletes itself, which nulls its QPointer but leaves the entry, so null means
  // never opened or closed since.
  QPointer<HelpViewer>& viewer = OpenViewers()[path];
  if (!viewer) {
    std::string problem;
    viewer = OpenViewer(path, window, problem);
    if (!viewer) {
      // `viewer` refers into this entry and must not be used after the erase.
      OpenViewers().erase(path);
      QMessageBox::warning(window, QGuiApplication::applicationDisplayName(),
                           QString::fromStdString(problem) + QStringLiteral("."));
      return nullptr;
    }
  } else if (viewer->parentWidget() != window) {
    viewer->SetOwner(window);
  }
  viewer->ShowContents();
  // The result is ignored: if the page cannot be read, the window is still shown and returned.
  if (!page.empty()) viewer->OpenPage(page);
  return viewer;
}

// A bare name from the program's data folder, a name with a folder as it is.
QString HelpFilePath(const char* file) {
  const QString name = QString::fromLocal8Bit(file);
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) return QFileInfo(name).absoluteFilePath();
  return ProgramDataFile(name);
}

}  // namespace

void HtmlHelpDone() {
  // Entries of closed windows hold null, which delete accepts.
  for (auto& [path, viewer] : OpenViewers()) delete viewer.data();
  OpenViewers().clear();
}

QWidget* HH(QWidget* window, const char* file, uint32_t command) {
  if ((command != HH_DISPLAY_TOC && command != HH_DISPLAY_TOPIC) || !file || !*file) return nullptr;
  std::string name = file, page;
  if (command == HH_DISPLAY_TOPIC) {
    // "Velanta.chm::/statistics.html" splits at 11 into "Velanta.chm" and "/statistics.html"; with
    // nothing after "::", only the contents are shown.
    const std::string::size_type at = name.find("::");
    if (at == std::string::npos) return nullptr;
    page = name.substr(at + 2);
    name.erase(at);
  }
  if (name.empty()) return nullptr;
  return ShowHelp(window, HelpFilePath(name.c_str()), page);
}
