// Program entry: the answers that need no window, the application object, the command line,
// the help engine and the run.
#include "app/CommandLine.h"
#include "app/StartUp.h"
#include "help/Htmlhelp.h"
#include "platform/Application.h"

int main(int argc, char* argv[]) {
  // --help and --version answer over ssh or on a text console too: no window system is asked
  // for until the program is really to start.
  if (const std::optional<int> answered = AnswerWithoutWindow(argc, argv)) return *answered;
  TApplication app(argc, argv);
  SetUpApplication(app);
  const TProgramOptions options = ParseCommandLine(QCoreApplication::arguments());
  const int status = RunProgram(KnowledgeFilesOf(options), options);
  HtmlHelpDone();
  return status;
}
