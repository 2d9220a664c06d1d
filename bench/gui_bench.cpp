// Benchmarks of the windows: painting a spread of 25 runes (from the shared picture cache, as
// the program does), loading the report of 25 runes into the rich text view, and the main
// window over a very long list of templates.
#include <benchmark/benchmark.h>

#include "bench/BenchText.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/Main.h"
#include "interpret/Report.h"
#include "interpret/ReportViewer.h"
#include "knowledge/Templates.h"
#include "knowledge/Values.h"
#include "platform/RichEdit.h"
#include "spread/RunePictures.h"
#include "spread/RuneDesk.h"

namespace {

TRuneDeskTpl FullTemplate() {
  TRuneDeskTpl tpl;
  tpl.cols = 5;
  tpl.rows = 5;
  for (int32_t i = 0; i < 25; ++i) {
    tpl.positions.push_back(TRunePos{i % 5, i / 5, 0});
    tpl.meanings.push_back("Position " + std::to_string(i));
  }
  return tpl;
}

void PaintSpreadOf25Runes(benchmark::State& state) {
  const TRuneDeskTpl tpl = FullTemplate();
  std::srand(1);
  const TRuneDesk desk(tpl);
  QImage canvas(5 * CellWidth, 5 * CellHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    canvas.fill(QColor(0, 128, 0));
    QPainter painter(&canvas);
    PaintDesk(painter, desk, tpl);
  }
}
BENCHMARK(PaintSpreadOf25Runes)->Unit(benchmark::kMillisecond);

void LoadReportOf25RunesIntoRichEdit(benchmark::State& state) {
  const TRuneDeskTpl tpl = FullTemplate();
  std::srand(1);
  const TRuneDesk desk(tpl);
  const std::string report = ReportText(desk, tpl, Knowledge());
  RichEdit edit;
  edit.resize(600, 400);
  for (auto _ : state) edit.LoadRtf(report);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(report.size()));
}
BENCHMARK(LoadReportOf25RunesIntoRichEdit)->Unit(benchmark::kMillisecond);

// What the user waits for after choosing a report in «Открыть»: the viewer built, shown, its
// document laid out and the window painted.
void ShowReportOf25Runes(benchmark::State& state) {
  const TRuneDeskTpl tpl = FullTemplate();
  std::srand(1);
  const TRuneDesk desk(tpl);
  const std::string report = ReportText(desk, tpl, Knowledge());
  for (auto _ : state) {
    TReportViewer viewer(QStringLiteral("report.rtf"), report);
    viewer.show();
    viewer.repaint();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(viewer.isVisible());
  }
}
BENCHMARK(ShowReportOf25Runes)->Unit(benchmark::kMillisecond);

// The main window over 300,000 templates: loading them and building the «Новый» menu.
void StartMainWindowWith300000Templates(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / "velanta-bench-start";
  std::filesystem::create_directories(folder);
  TKnowledgeFiles files;
  files.templates = (folder / "templates.dat").string();
  files.values = (folder / "values.dat").string();
  {
    std::ofstream out(files.templates, std::ios::binary);
    for (int i = 0; i < 300000; ++i) out << ":T" << i << "\r\n1 1\r\nx\r\nm\r\n";
    std::ofstream(files.values, std::ios::binary) << "!0=x\r\n";
  }
  for (auto _ : state) {
    TMainForm form(files);
    benchmark::DoNotOptimize(form.Knowledge().get());
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(StartMainWindowWith300000Templates)->Unit(benchmark::kMillisecond);

}  // namespace
