// Opens one RTF file as the program's «Открыть» does (the file checks, the viewer window, its
// document laid out whole at the window's width) and prints the seconds it took and the peak
// memory of the process in MiB. scripts/bench-rtf runs it over a table of hostile files.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextDocument>

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "interpret/ReportViewer.h"
#include "platform/RichEdit.h"

namespace {

// The peak resident memory of this program in MiB. Linux's /proc gives the peak of this program
// alone; getrusage's maximum would also count what the parent held before it started us.
double PeakMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: rtf_open_probe file.rtf\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QElapsedTimer timer;
  timer.start();
  std::string rtf;
  const QString problem = ReadReportFile(QString::fromLocal8Bit(argv[1]), rtf);
  bool shown = false;
  if (problem.isEmpty()) {
    TReportViewer viewer(QString::fromLocal8Bit(argv[1]), rtf);
    viewer.show();
    viewer.Edit->document()->documentLayout()->documentSize();
    QApplication::processEvents();
    shown = true;
  }
  const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
  std::printf("%.2f %.0f %s\n", seconds, PeakMegabytes(),
              shown ? "shown" : problem.toUtf8().constData());
  return 0;
}
