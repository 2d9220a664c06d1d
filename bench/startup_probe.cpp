// The program's start-up, exactly as its entry runs it, ended at the first moment the event
// loop is idle. scripts/bench times whole runs of it against bare_mdi_probe.
#include <QAbstractEventDispatcher>
#include <QObject>

#include "help/Htmlhelp.h"
#include "app/Main.h"
#include "platform/Application.h"

int main(int argc, char* argv[]) {
  TApplication app(argc, argv);
  SetUpApplication(app);
  HtmlHelpInit();
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &app,
                   [] { QCoreApplication::exit(0); });
  const int status = RunProgram();
  HtmlHelpDone();
  return status;
}
