/*
 * Keeps one viewer window per help file path and opens, raises or closes it on request. ShowHelp
 * looks the path up in a shared map and, when no live viewer is there, has the file opened and a
 * viewer built, or warns the user. A closed viewer deletes itself, which nulls its QPointer, so
 * the next request builds a new one.
 */
#include "help/HelpEngine.h"

#include "files/SystemErrorText.h"
#include "help/ChmFile.h"
#include "help/HelpViewer.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>

#include <map>
#include <memory>

namespace {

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

QWidget* ShowHelp(QWidget* window, const QString& path, const std::string& page) {
  QPointer<HelpViewer>& viewer = OpenViewers()[path];
  if (!viewer) {
    std::string problem;
    viewer = OpenViewer(path, window, problem);
    if (!viewer) {
      // Drops the null entry the lookup made; `viewer` refers into it and must not be used
      // afterwards.
      OpenViewers().erase(path);
      QMessageBox::warning(window, QGuiApplication::applicationDisplayName(),
                           QString::fromStdString(problem) + QStringLiteral("."));
      return nullptr;
    }
  } else if (viewer->parentWidget() != window) {
    viewer->SetOwner(window);
  }
  viewer->ShowContents();
  // A page that cannot be opened leaves the viewer on the page it had.
  if (!page.empty()) viewer->OpenPage(page);
  return viewer;
}

void CloseHelp() {
  for (auto& [path, viewer] : OpenViewers()) delete viewer.data();
  OpenViewers().clear();
}
