#include "app/Htmlhelp.h"

#include "app/ChmFile.h"
#include "app/HelpViewer.h"

#include <QFileInfo>
#include <QPointer>

#include <map>

// The engine is the program's own help viewer. One window per help file: a second request
// for the same file raises the window that is open.

namespace {

bool engineReady = false;

std::map<QString, QPointer<HelpViewer>>& OpenViewers() {
  static std::map<QString, QPointer<HelpViewer>> viewers;
  return viewers;
}

HelpViewer* OpenViewer(const QString& path, QWidget* window) {
  std::unique_ptr<ChmFile> chm = ChmFile::Open(path.toLocal8Bit().toStdString());
  if (!chm) return nullptr;
  return HelpViewer::Create(std::move(chm), QFileInfo(path).fileName().toStdString(), window);
}

}  // namespace

void HtmlHelpInit() { engineReady = true; }

void HtmlHelpDone() {
  for (auto& [path, viewer] : OpenViewers()) delete viewer.data();
  OpenViewers().clear();
  engineReady = false;
}

bool HtmlHelpInstalled() { return engineReady; }

QWidget* HH(QWidget* window, const char* file, uint32_t command, int32_t /*data*/) {
  if (!engineReady || command != HH_DISPLAY_TOC || !file || !*file) return nullptr;
  const QString path = QFileInfo(QString::fromLocal8Bit(file)).absoluteFilePath();
  QPointer<HelpViewer>& viewer = OpenViewers()[path];
  if (!viewer) {
    viewer = OpenViewer(path, window);
    if (!viewer) {
      OpenViewers().erase(path);
      return nullptr;
    }
  } else if (viewer->parentWidget() != window) {
    viewer->SetOwner(window);
  }
  viewer->ShowContents();
  return viewer;
}
