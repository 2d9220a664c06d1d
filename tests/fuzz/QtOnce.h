// One offscreen QGuiApplication for the fuzz targets that lay out text.
#pragma once

#include <QGuiApplication>

inline void EnsureGuiApplication() {
  if (QGuiApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "velanta-fuzz";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
}
