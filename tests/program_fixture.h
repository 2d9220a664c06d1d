// The program as the journal's GUI tests start it: the application set up once, no settings,
// and the knowledge files the build puts in the run folder.
#pragma once

#include <string>

#include <QApplication>

#include "app/Main.h"
#include "knowledge/Knowledge.h"
#include "platform/Settings.h"

inline TKnowledgeFiles FreshProgram() {
  // Each test starts without settings. They are this test program's own (its main gives it
  // folders of its own); Qt's test mode would share one folder with every other test program.
  ProgramSettings().clear();
  static const bool setUp = [] {
    SetUpApplication(*qApp);
    return true;
  }();
  (void)setUp;
  TKnowledgeFiles files;
  files.templates = std::string(VELANTA_RUN_DIR) + "/templates.dat";
  files.values = std::string(VELANTA_RUN_DIR) + "/values.dat";
  return files;
}
