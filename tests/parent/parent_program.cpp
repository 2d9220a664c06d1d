// The parent project's own program, which links Velanta's forms beside its own use of Qt.
#include <QApplication>

#include "app/StartUp.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  SetUpApplication(app);
  return 0;
}
