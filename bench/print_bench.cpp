// Benchmarks of printing: the PDF of a 25-rune reading written to a file, and the preview of a
// 13-rune reading opened with its pages drawn, as the user waits for them.
#include <benchmark/benchmark.h>

#include "bench/BenchText.h"

#include <QCoreApplication>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>

#include "knowledge/Templates.h"
#include "knowledge/Values.h"
#include "print/PrintJob.h"
#include "print/Printer.h"
#include "spread/RuneDesk.h"

namespace {

// A grid of `cols` × `rows` cells, all of them positions.
TRuneDeskTpl Grid(int32_t cols, int32_t rows) {
  TRuneDeskTpl tpl;
  tpl.name = "\xD0\xE0\xF1\xEA\xEB\xE0\xE4";  // "Расклад"
  tpl.cols = cols;
  tpl.rows = rows;
  for (int32_t i = 0; i < cols * rows; ++i) {
    tpl.positions.push_back(TRunePos{i % cols, i / cols, 0});
    tpl.meanings.push_back("\xCF\xEE\xE7\xE8\xF6\xE8\xFF " + std::to_string(i + 1));  // "Позиция N"
  }
  return tpl;
}


void PdfOf25RuneReading(benchmark::State& state) {
  const TRuneDeskTpl tpl = Grid(5, 5);
  std::srand(1);
  const TRuneDesk desk(tpl);
  const TPrintJob job = ReadingJob({desk, tpl, Knowledge(), {}});
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("reading.pdf"));
  for (auto _ : state) {
    if (!WritePdf(job, file).isEmpty()) state.SkipWithError("the PDF was not written");
  }
}
BENCHMARK(PdfOf25RuneReading)->Unit(benchmark::kMillisecond);

void PreviewOf13RuneReadingOpened(benchmark::State& state) {
  TRuneDeskTpl tpl = Grid(5, 3);
  tpl.positions.resize(13);
  tpl.meanings.resize(13);
  std::srand(1);
  const TRuneDesk desk(tpl);
  const TPrintJob job = ReadingJob({desk, tpl, Knowledge(), {}});
  for (auto _ : state) {
    TPreviewDialog dialog(job);
    dialog.show();
    dialog.repaint();
    QCoreApplication::processEvents();
    const auto* preview = dialog.findChild<QPrintPreviewWidget*>();
    if (!preview || preview->pageCount() < 2) state.SkipWithError("the preview shows no pages");
  }
}
BENCHMARK(PreviewOf13RuneReadingOpened)->Unit(benchmark::kMillisecond);

}  // namespace
