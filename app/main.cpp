// Program entry: the application object, the help engine and the run.
#include "help/Htmlhelp.h"
#include "app/Main.h"
#include "platform/Application.h"

int main(int argc, char* argv[]) {
  TApplication app(argc, argv);
  SetUpApplication(app);
  HtmlHelpInit();
  const int status = RunProgram();
  HtmlHelpDone();
  return status;
}
