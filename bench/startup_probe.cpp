// The program's start-up, exactly as its entry runs it, ended at the first moment the event
// loop is idle (see ProbeEnd.h). scripts/bench times whole runs of it against bare_mdi_probe.
#include "app/CommandLine.h"
#include "app/StartUp.h"
#include "help/Htmlhelp.h"
#include "platform/Application.h"
#include "ProbeEnd.h"

int main(int argc, char* argv[]) {
  TApplication app(argc, argv);
  SetUpApplication(app);
  EndAtFirstIdle();
  // --journal FILE as the program takes it: scripts/bench gives an empty and a large journal.
  const int status = RunProgram({}, ParseCommandLine(QCoreApplication::arguments()));
  HtmlHelpDone();
  return status;
}
