// The program's start-up, exactly as its entry runs it, ended where ProbeEnd.h says (by default
// where the user sees the whole window). scripts/bench times whole runs of it against
// bare_mdi_probe. With VELANTA_PROBE_END=journal it ends instead once the journal keeper says
// the journal is open: when the journal becomes usable.
#include <QAbstractEventDispatcher>

#include <cstdio>

#include "ProbeEnd.h"
#include "app/CommandLine.h"
#include "app/StartUp.h"
#include "help/Htmlhelp.h"
#include "journal/JournalKeeper.h"
#include "platform/Application.h"

namespace {

TJournalKeeper* FindKeeper() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* keeper = widget->findChild<TJournalKeeper*>()) return keeper;
  }
  return nullptr;
}

// At the first idle moment the window and its keeper are there; the journal may still be opening.
void EndWhenJournalOpen() {
  QObject::connect(
      QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, qApp,
      [] {
        TJournalKeeper* keeper = FindKeeper();
        if (!keeper) {
          std::fprintf(stderr, "startup_probe: the program has no journal keeper\n");
          QCoreApplication::exit(2);
          return;
        }
        const auto check = [keeper] {
          if (keeper->Journal()) EndProbe();
          else if (!keeper->Trouble().isEmpty()) {
            std::fprintf(stderr, "startup_probe: the journal did not open: %s\n", qPrintable(keeper->Trouble()));
            QCoreApplication::exit(2);
          }
        };
        QObject::connect(keeper, &TJournalKeeper::StateChanged, qApp, check);
        check();
      },
      Qt::SingleShotConnection);
}

}  // namespace

int main(int argc, char* argv[]) {
  TApplication app(argc, argv);
  SetUpApplication(app);
  if (ProbeEndMode() == "journal") EndWhenJournalOpen();
  else EndProbeWhenSeen();
  // --journal FILE as the program takes it: scripts/bench gives an empty and a large journal.
  const int status = RunProgram({}, ParseCommandLine(QCoreApplication::arguments()));
  HtmlHelpDone();
  return status;
}
