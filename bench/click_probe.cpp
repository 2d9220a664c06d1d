// What the user waits for inside a running program, timed from the command to the end of the
// first paint that shows its result:
//  - a click on a spread's name under «Новый» to the spread of 25 runes painted in its window
//    (the first click of the run, then the median of later ones);
//  - F9 to the interpretation dialog shown and its text painted.
// Run in the run directory (it reads values.dat there and writes its own templates file).
// With --report it prints "name<TAB>figure" lines for scripts/bench.
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/Main.h"
#include "interpret/interpret.h"
#include "platform/Application.h"
#include "platform/RichEdit.h"
#include "spread/ChildWin.h"

namespace {

// Notes the end of the first paint of one widget after a command.
class TProbeApplication : public TApplication {
 public:
  using TApplication::TApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    const bool result = TApplication::notify(receiver, event);
    if (event->type() == QEvent::Paint && receiver == target && elapsed < 0) {
      elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
      if (onPainted) onPainted();
    }
    return result;
  }

  // Starts the clock; the figure is taken when `widget` (given by `find` once the command has
  // made it) ends its first paint.
  void Start() {
    target = nullptr;
    elapsed = -1;
    clock.start();
  }

  QObject* target = nullptr;
  double elapsed = -1;
  QElapsedTimer clock;
  std::function<void()> onPainted;
};

void WaitUntil(TProbeApplication& app, const std::function<bool()>& done) {
  QElapsedTimer limit;
  limit.start();
  while (!done() && limit.elapsed() < 10000) {
    app.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  }
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

std::string Ms(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f ms", ms);
  return text;
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool report = argc > 1 && std::string(argv[1]) == "--report";
  TProbeApplication app(argc, argv);
  SetUpApplication(app);

  QTemporaryDir folder;
  const std::string templates = QDir(folder.path()).filePath(QStringLiteral("templates.dat")).toStdString();
  {
    std::ofstream out(templates, std::ios::binary);
    out << ":Twenty-five\r\n5 5\r\nxxxxx\r\nxxxxx\r\nxxxxx\r\nxxxxx\r\nxxxxx\r\n";
    for (int i = 1; i <= 25; ++i) out << "Position " << i << "\r\n";
  }
  TKnowledgeFiles files;
  files.templates = templates;
  std::unique_ptr<TMainForm> form = CreateMainForm(files);
  if (!form) return 1;
  form->showMaximized();
  WaitUntil(app, [&] { return form->isVisible(); });
  // As a user would, let the window settle before the first click: under a window manager the
  // maximised window is resized and painted anew a moment after it is shown.
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 300) app.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);

  QAction* entry = form->New2->actions().value(0);
  if (entry == nullptr) return 1;
  std::vector<double> clicks;
  TMDIChild* last = nullptr;
  for (int i = 0; i < 21; ++i) {
    app.Start();
    entry->trigger();
    TMDIChild* child = form->ActiveChild();
    if (child == nullptr) return 1;
    last = child;
    app.target = child->PaintBox;
    WaitUntil(app, [&] { return app.elapsed >= 0; });
    clicks.push_back(app.elapsed);
    if (i < 20) {
      child->close();
      app.processEvents();
    }
  }

  // F9 on the open spread: the dialog is modal, so the figure is taken inside its loop and the
  // dialog closed from there.
  std::vector<double> interpretations;
  for (int i = 0; i < 11; ++i) {
    TInterpretForm* dialog = form->InterpretDialog();
    app.Start();
    app.target = dialog->Edit->viewport();
    app.onPainted = [dialog] { QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); }); };
    last->OpenInterpretation();  // what F9 runs
    app.onPainted = nullptr;
    interpretations.push_back(app.elapsed);
  }

  if (report) {
    std::printf("click → painted\t%s\n", Ms(clicks.front()).c_str());
    std::printf("click → painted, later clicks (median of 20)\t%s\n",
                Ms(Median(std::vector<double>(clicks.begin() + 1, clicks.end()))).c_str());
    std::printf("F9 → interpretation shown, first\t%s\n", Ms(interpretations.front()).c_str());
    std::printf("F9 → interpretation shown, later (median of 10)\t%s\n",
                Ms(Median(std::vector<double>(interpretations.begin() + 1, interpretations.end()))).c_str());
  } else {
    std::printf("first click %.2f ms, later %.2f ms; F9 first %.2f ms, later %.2f ms\n", clicks.front(),
                Median(std::vector<double>(clicks.begin() + 1, clicks.end())), interpretations.front(),
                Median(std::vector<double>(interpretations.begin() + 1, interpretations.end())));
  }
  return 0;
}
