// Entry point of the GUI tests: one QApplication for the whole test program, with settings and
// user data of its own (a fresh folder), so that no test reads or changes the user's.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "LeakCheck.h"
#include "gui_helpers.h"

int main(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
  qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
  QApplication app(argc, argv);
  TStrayModalWatch::Start();  // a dialog nobody closes fails its test instead of hanging it
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  CheckLeaksNow();
  return result;
}
