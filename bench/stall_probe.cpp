// The longest stall of the window's thread while the user works in the journal window over a
// generated journal of 100,000 readings: Ctrl+J opens the window, a word is typed into the
// search a letter at a time, a rune is chosen in the rune filter, and the «Статистика» tab is
// shown, each step until its result is on the screen. A timer asks to tick every millisecond;
// the longest gap between two ticks is the longest time the window could not answer the user.
// Run in the run directory (it reads the shipped knowledge there).
// With --report it prints "name<TAB>figure" lines for scripts/bench.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "JournalFixture.h"
#include "app/Main.h"
#include "journal/JournalForm.h"
#include "journal/JournalKeeper.h"
#include "journal/ReadingsModel.h"
#include "platform/Application.h"
#include "statistics/StatisticsView.h"

namespace {

constexpr int FehuRune = 6;
const QString Word = QStringLiteral("любовь");
// A quick typist's pace.
constexpr int LetterGapMs = 80;

struct TStep {
  const char* name;
  std::function<void()> act;   // the user's input
  std::function<bool()> done;  // its result is shown
  double ms = 0;               // input to result
  double stall = 0;            // the longest stall while it ran
};

StatisticsView* StatisticsOf(TJournalForm* form) {
  for (int i = 0; i < form->Tabs->count(); ++i) {
    if (auto* view = qobject_cast<StatisticsView*>(form->Tabs->widget(i))) return view;
  }
  return nullptr;
}

void TypeLetter(QWidget* widget, QChar letter) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter));
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(letter));
  QApplication::sendEvent(widget, &release);
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool report = argc > 1 && std::string(argv[1]) == "--report";
  TApplication app(argc, argv);
  SetUpApplication(app);

  // What each step must end with, asked of a connection of our own before the clock starts.
  const std::filesystem::path journalFile = BenchJournal();
  int64_t all = 0, found = 0, foundWithFehu = 0;
  {
    const TJournal journal(journalFile);
    TJournalFilter filter;
    all = journal.Count(filter);
    filter.text = Word.toStdString();
    found = journal.Count(filter);
    filter.rune = FehuRune;
    foundWithFehu = journal.Count(filter);
  }

  std::unique_ptr<TMainForm> main = CreateMainForm();
  if (!main) return 1;
  main->Journal->ShowMessage = [](const QString& message) { std::fprintf(stderr, "%s\n", qPrintable(message)); };
  main->Journal->OpenNow(journalFile, false);
  main->resize(1280, 860);
  main->show();

  TJournalForm* form = nullptr;
  StatisticsView* view = nullptr;
  bool statisticsShown = false;
  int typed = 0;
  QElapsedTimer sinceLetter;
  const auto rows = [&] { return form ? form->Model->rowCount() : -1; };
  std::vector<TStep> steps = {
      {"Ctrl+J → journal window with its rows",
       [&] {
         main->Journal1->trigger();
         form = main->JournalWindow();
         view = StatisticsOf(form);
         QObject::connect(view, &StatisticsView::Shown, [&] { statisticsShown = true; });
       },
       [&] { return rows() == all; }},
      {"search typed a letter at a time → found readings shown",
       [&] {
         TypeLetter(form->Search, Word[typed++]);
         sinceLetter.start();
       },
       [&] {
         if (typed < Word.size()) {
           if (sinceLetter.elapsed() >= LetterGapMs) {
             TypeLetter(form->Search, Word[typed++]);
             sinceLetter.start();
           }
           return false;
         }
         return form->Search->text() == Word && rows() == found;
       }},
      {"rune filter set → its readings shown",
       [&] { form->RuneBox->setCurrentIndex(form->RuneBox->findData(FehuRune)); },
       [&] { return rows() == foundWithFehu; }},
      {"«Статистика» tab → statistics shown",
       [&] {
         statisticsShown = false;
         form->Tabs->setCurrentWidget(view);
       },
       [&] { return statisticsShown && !view->Computing() && view->Statistics().readings == found; }},
  };

  // Let the main window settle before the clock starts.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 300) app.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);

  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(1);
  double longest = 0, last = 0;
  std::size_t at = 0;
  bool acted = false;
  bool failed = false;
  double stepStart = 0;
  const auto now = [&] { return static_cast<double>(clock.nsecsElapsed()) / 1e6; };
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const double t = now();
    longest = std::max(longest, t - last);
    if (at < steps.size()) steps[at].stall = std::max(steps[at].stall, t - last);
    last = t;
    if (at == steps.size()) {
      ticker.stop();
      app.quit();
      return;
    }
    TStep& step = steps[at];
    if (!acted) {
      stepStart = now();
      acted = true;
      step.act();
    } else if (step.done()) {
      step.ms = now() - stepStart;
      acted = false;
      ++at;
    } else if (now() - stepStart > 20000) {
      std::fprintf(stderr, "step «%s» did not end within 20 s\n", step.name);
      failed = true;
      at = steps.size();
    }
  });  // the work of a tick counts into the gap to the next one
  last = now();
  ticker.start();
  app.exec();
  if (failed) return 1;

  if (report) {
    std::printf("longest GUI stall, journal window of 100,000 readings: open, search, rune, statistics\t%.2f ms\n",
                longest);
    for (const TStep& step : steps) std::printf("%s, 100,000 readings\t%.2f ms\n", step.name, step.ms);
  } else {
    std::printf("longest stall %.2f ms\n", longest);
    for (const TStep& step : steps) std::printf("  %s: %.2f ms, longest stall %.2f ms\n", step.name, step.ms, step.stall);
  }
  return 0;
}
