// The journal window's «Статистика» tab as the user meets it, over a generated journal (100,000
// readings unless --readings says otherwise): the tab is clicked, and timed are the first paint
// that shows it computing, the statistics ready (the view's Shown), the first paint of the view
// after that (all of it then on the screen), and the longest stall of the window's thread meanwhile (a timer asks to tick every millisecond). Then
// the readings tab and the statistics tab again, with nothing changed. Run in the run directory.
// With --report it prints "name<TAB>figure" lines for scripts/bench.
#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "JournalFixture.h"
#include "app/Main.h"
#include "journal/JournalForm.h"
#include "journal/JournalKeeper.h"
#include "journal/JournalWorker.h"
#include "journal/ReadingsModel.h"
#include "platform/Application.h"
#include "statistics/RuneChart.h"
#include "statistics/StatisticsView.h"

namespace {

StatisticsView* StatisticsOf(TJournalForm* form) {
  for (int i = 0; i < form->Tabs->count(); ++i) {
    if (auto* view = qobject_cast<StatisticsView*>(form->Tabs->widget(i))) return view;
  }
  return nullptr;
}

// Notes the moment a widget (or any widget inside it) is painted.
class PaintWatch : public QObject {
public:
  std::function<void(QObject*)> painted;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && painted) painted(watched);
    return false;
  }
};

void WatchAll(QWidget* widget, PaintWatch& watch) {
  widget->installEventFilter(&watch);
  for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(&watch);
}

struct TStep {
  const char* name;
  double firstPaint = -1;  // input to the first paint of the tab
  double ready = -1;       // input to the statistics in the view
  double chart = -1;       // input to the view painted with them
  double stall = 0;
  double stallEnd = 0;  // input to the end of the longest stall
};

}  // namespace

int main(int argc, char* argv[]) {
  bool report = false;
  int readings = 100000;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--report") report = true;
    else if (arg == "--readings" && i + 1 < argc) readings = std::atoi(argv[++i]);
  }
  TApplication app(argc, argv);
  SetUpApplication(app);

  const std::filesystem::path journalFile = BenchJournal(readings);
  std::unique_ptr<TMainForm> main = CreateMainForm();
  if (!main) return 1;
  main->Journal->ShowMessage = [](const QString& message) { std::fprintf(stderr, "%s\n", qPrintable(message)); };
  main->Journal->OpenNow(journalFile, false);
  main->resize(1280, 860);
  main->show();

  QElapsedTimer clock;
  clock.start();
  const auto now = [&] { return static_cast<double>(clock.nsecsElapsed()) / 1e6; };
  std::function<void()> tick;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (tick) tick();
  });
  ticker.start();
  // Waits for events (the ticker's at least) rather than spinning: a loop that only polled
  // would take the core from the worker it waits for.
  const auto settle = [&](int ms, const std::function<bool()>& until) {
    const double end = now() + 20000;
    const double quiet = now() + ms;
    while (now() < end && (now() < quiet || !until())) app.processEvents(QEventLoop::WaitForMoreEvents);
    return until();
  };

  main->Journal1->trigger();
  TJournalForm* form = main->JournalWindow();
  StatisticsView* view = form ? StatisticsOf(form) : nullptr;
  if (!view) return 1;
  QWidget* readingsPage = form->Tabs->widget(0);
  if (!settle(300, [&] { return form->Model->rowCount() > 0 && !form->Worker().Busy(TJournalWorker::Readings); })) {
    std::fprintf(stderr, "the journal window's rows did not come within 20 s\n");
    return 1;
  }

  std::vector<TStep> steps = {{"«Статистика» tab → chart"}, {"«Статистика» tab again, nothing changed → chart"}};
  TStep* step = nullptr;
  double start = 0;
  bool shown = false;
  PaintWatch watch;
  watch.painted = [&](QObject* widget) {
    if (!step) return;
    const double t = now() - start;
    if (step->firstPaint < 0) step->firstPaint = t;
    if (shown && step->chart < 0 && widget != view) step->chart = t;
  };
  WatchAll(view, watch);
  QObject::connect(view, &StatisticsView::Shown, [&] {
    if (!step) return;
    shown = true;
    step->ready = now() - start;
  });

  double last = now();
  tick = [&] {
    const double t = now();
    if (step && t - last > step->stall) {
      step->stall = t - last;
      step->stallEnd = t - start;
    }
    last = t;
  };

  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (i > 0) {
      form->Tabs->setCurrentWidget(readingsPage);
      settle(300, [] { return true; });
    }
    step = &steps[i];
    // Showing the tab again with nothing changed may show what is there without a new answer.
    shown = i > 0;
    last = start = now();
    form->Tabs->setCurrentWidget(view);
    const bool done = settle(0, [&] { return step->chart >= 0 && !view->Computing() && view->ShowsChart(); });
    settle(300, [] { return true; });  // stalls after the chart count too
    step = nullptr;
    if (!done) {
      std::fprintf(stderr, "step «%s» did not end within 20 s\n", steps[i].name);
      return 1;
    }
  }
  if (view->Statistics().readings != readings) {
    std::fprintf(stderr, "the statistics counted %lld readings of %d\n",
                 static_cast<long long>(view->Statistics().readings), readings);
    return 1;
  }

  for (const TStep& s : steps) {
    if (report) {
      std::printf("%s, whole journal of %d readings\t%.2f ms\n", s.name, readings, s.chart);
      std::printf("first paint after the click, %s, %d readings\t%.2f ms\n", s.name, readings, s.firstPaint);
      std::printf("longest GUI stall, %s, %d readings\t%.2f ms\n", s.name, readings, s.stall);
    } else {
      std::printf("%s: first paint %.2f ms, statistics %.2f ms, painted %.2f ms, longest stall %.2f ms "
                  "(ended at %.2f ms)\n",
                  s.name, s.firstPaint, s.ready, s.chart, s.stall, s.stallEnd);
    }
  }
  return 0;
}
