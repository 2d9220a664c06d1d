// Program entry: the application object, the command line, the help engine and the run.
#include "app/CommandLine.h"
#include "app/StartUp.h"
#include "help/Htmlhelp.h"
#include "platform/Application.h"

int main(int argc, char* argv[]) {
  TApplication app(argc, argv);
  SetUpApplication(app);
  const TProgramOptions options = ParseCommandLine(QCoreApplication::arguments());
  const int status = RunProgram(KnowledgeFilesOf(options), options);
  HtmlHelpDone();
  return status;
}
