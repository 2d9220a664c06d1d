// What the user waits for inside a running program with its journal open, timed from the
// command to the end of the first frame that shows its result (the window's paint and its
// flush to the screen):
//  - a click on a spread's name under «Новый» to the spread painted in its window (the first
//    click of the run, then the median of later ones), the cast recorded in the journal;
//  - F9 to the interpretation dialog built (the first time), shown and painted.
// The journal is opened as the program opens it, on a copy in a temporary folder:
//   click_probe [--report] [--journal none|empty|100000] [--spread NAME]
// --journal: no journal, a new one, or a copy of the generated journal of 100,000 readings
// (bench/JournalFixture.h; the default). --spread: a spread of the shipped templates by its name
// (UTF-8, «Колесо года»); without it a spread of 25 runes of the probe's own. Run in the run
// directory (it reads values.dat, and templates.dat for --spread, there). With --report it
// prints "name<TAB>figure" lines for scripts/bench.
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
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "JournalFixture.h"
#include "app/Main.h"
#include "interpret/interpret.h"
#include "journal/JournalKeeper.h"
#include "platform/Application.h"
#include "platform/RichEdit.h"
#include "spread/ChildWin.h"

namespace {

// Notes the end of the first frame that paints one widget after a command: the end of the
// event of its top-level window (to the widget or to its window of the window system) in which
// the widget was painted: Qt paints a window's widgets and flushes them to the screen in one.
class TProbeApplication : public TApplication {
 public:
  using TApplication::TApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    const bool result = TApplication::notify(receiver, event);
    if (elapsed >= 0 || !isTarget) return result;
    if (event->type() == QEvent::Paint && window_ == nullptr && isTarget(receiver)) {
      window_ = static_cast<QWidget*>(receiver)->window();
    } else if (window_ != nullptr && (receiver == window_ || receiver == window_->windowHandle()) &&
               (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose)) {
      elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
      if (onPainted) onPainted();
    }
    return result;
  }

  // Starts the clock; the figure is taken at the end of the frame that paints the widget
  // `isTarget` picks.
  void Start(std::function<bool(QObject*)> target) {
    isTarget = std::move(target);
    window_ = nullptr;
    elapsed = -1;
    clock.start();
  }

  std::function<bool(QObject*)> isTarget;
  double elapsed = -1;
  QElapsedTimer clock;
  std::function<void()> onPainted;

 private:
  QWidget* window_ = nullptr;
};

// Waits in the event loop as the program does, so that what it starts once the loop first
// waits (the journal's opening) starts here too; a timer wakes the wait to look again.
void WaitUntil(TProbeApplication& app, const std::function<bool()>& done, int limitMs = 60000) {
  QElapsedTimer limit;
  limit.start();
  QTimer wake;
  wake.start(20);
  while (!done() && limit.elapsed() < limitMs) app.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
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

QAction* SpreadEntry(const TMainForm& form, const QString& name) {
  for (QAction* action : form.New2->actions()) {
    if (name.isEmpty() || QString(action->text()).remove(u'&') == name) return action;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char* argv[]) {
  bool report = false;
  std::string journalKind = "100000";
  QString spread;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--report") report = true;
    else if (arg == "--journal" && i + 1 < argc) journalKind = argv[++i];
    else if (arg == "--spread" && i + 1 < argc) spread = QString::fromUtf8(argv[++i]);
    else {
      std::fprintf(stderr, "usage: click_probe [--report] [--journal none|empty|100000] [--spread NAME]\n");
      return 2;
    }
  }
  TProbeApplication app(argc, argv);
  SetUpApplication(app);

  QTemporaryDir folder;
  TKnowledgeFiles files;
  if (spread.isEmpty()) {
    files.templates = QDir(folder.path()).filePath(QStringLiteral("templates.dat")).toStdString();
    std::ofstream out(files.templates, std::ios::binary);
    out << ":Twenty-five\r\n5 5\r\nxxxxx\r\nxxxxx\r\nxxxxx\r\nxxxxx\r\nxxxxx\r\n";
    for (int i = 1; i <= 25; ++i) out << "Position " << i << "\r\n";
  }
  std::filesystem::path journal;
  if (journalKind != "none") {
    journal = std::filesystem::path(folder.path().toStdString()) / "journal.sqlite";
    if (journalKind == "100000") std::filesystem::copy_file(BenchJournal(100000), journal);
    else if (journalKind != "empty") {
      std::fprintf(stderr, "click_probe: --journal is none, empty or 100000\n");
      return 2;
    }
  }

  std::unique_ptr<TMainForm> form = CreateMainForm(files);
  if (!form) return 1;
  if (!journal.empty()) form->Journal->OpenAfterFirstPaint(journal, false, form.get());  // as the program starts
  form->showMaximized();
  WaitUntil(app, [&] { return form->isVisible() && !form->Journal->Opening(); });
  if (!journal.empty() && form->Journal->Journal() == nullptr) {
    std::fprintf(stderr, "click_probe: the journal did not open: %s\n", form->Journal->Trouble().toUtf8().constData());
    return 1;
  }
  const int64_t before = journal.empty() ? 0 : form->Journal->Journal()->Count({});
  // As a user would, let the window settle before the first click: under a window manager the
  // maximised window is resized and painted anew a moment after it is shown.
  WaitUntil(app, [] { return false; }, 300);

  QAction* entry = SpreadEntry(*form, spread);
  if (entry == nullptr) {
    std::fprintf(stderr, "click_probe: no spread named so\n");
    return 1;
  }
  constexpr int Clicks = 21;
  std::vector<double> clicks;
  TMDIChild* last = nullptr;
  for (int i = 0; i < Clicks; ++i) {
    QWidget* paintBox = nullptr;
    app.Start([&paintBox](QObject* receiver) { return receiver == paintBox; });
    entry->trigger();
    TMDIChild* child = form->ActiveChild();
    if (child == nullptr) return 1;
    last = child;
    paintBox = child->PaintBox;
    WaitUntil(app, [&] { return app.elapsed >= 0; });
    clicks.push_back(app.elapsed);
    if (i < Clicks - 1) {
      child->close();
      // Gone now, as in the program's event loop: outside a loop Qt would keep every closed
      // window until the next loop starts, the dialog's.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      app.processEvents();
    }
  }

  // F9 on the open spread, the dialog built by the first: it is modal, so the figure is taken
  // inside its loop and the dialog closed from there.
  std::vector<double> interpretations;
  for (int i = 0; i < 11; ++i) {
    app.Start([](QObject* receiver) {
      auto* widget = qobject_cast<QWidget*>(receiver);
      auto* dialog = widget ? qobject_cast<TInterpretForm*>(widget->window()) : nullptr;
      return dialog != nullptr && widget == dialog->Edit->viewport();
    });
    app.onPainted = [&form] {
      TInterpretForm* dialog = form->InterpretDialog();
      QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
    };
    last->OpenInterpretation();  // what F9 runs
    app.onPainted = nullptr;
    interpretations.push_back(app.elapsed);
  }

  // Every cast is in the journal by the end: the figures are those of a recorded cast.
  if (!journal.empty()) {
    WaitUntil(app, [&] { return !form->Journal->Writing(); });
    const int64_t recorded = form->Journal->Journal()->Count({}) - before;
    if (recorded != Clicks) {
      std::fprintf(stderr, "click_probe: %lld of %d casts recorded\n", static_cast<long long>(recorded), Clicks);
      return 1;
    }
  }

  const std::vector<double> later(clicks.begin() + 1, clicks.end());
  const std::vector<double> laterF9(interpretations.begin() + 1, interpretations.end());
  if (report) {
    std::printf("click → painted\t%s\n", Ms(clicks.front()).c_str());
    std::printf("click → painted, later clicks (median of 20)\t%s\n", Ms(Median(later)).c_str());
    std::printf("F9 → interpretation shown, first\t%s\n", Ms(interpretations.front()).c_str());
    std::printf("F9 → interpretation shown, later (median of 10)\t%s\n", Ms(Median(laterF9)).c_str());
  } else {
    std::printf("first click %.2f ms, later %.2f ms; F9 first %.2f ms, later %.2f ms\n", clicks.front(), Median(later),
                interpretations.front(), Median(laterF9));
  }
  return 0;
}
