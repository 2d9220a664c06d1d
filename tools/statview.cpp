// Shows the statistics view on a made-up journal, cast by the program's own casting from a
// seeded generator, for looking at the view by eye. With --shot it saves a picture of the
// window once the statistics are shown, and ends.
#include <QApplication>
#include <QPalette>
#include <QSize>
#include <QStringList>
#include <QStyleFactory>
#include <QTimer>

#include <cstdio>

#include "knowledge/Values.h"
#include "platform/Application.h"
#include "statistics/SampleJournal.h"
#include "statistics/StatisticsView.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  SampleJournalOptions options;
  QString shot;
  Selection selection = Selection::WholeJournal;
  QString period = QStringLiteral("За всё время");
  QSize size(1300, 720);
  const QStringList args = QApplication::arguments();
  for (int i = 1; i < args.size(); ++i) {
    const QString next = i + 1 < args.size() ? args[i + 1] : QString();
    if (args[i] == QLatin1String("--readings")) options.readings = next.toLongLong(), ++i;
    else if (args[i] == QLatin1String("--favour")) options.favouredRune = next.toInt(), options.favour = 0.05, ++i;
    else if (args[i] == QLatin1String("--by-hand")) options.byHandShare = next.toDouble(), ++i;
    else if (args[i] == QLatin1String("--seed")) options.seed = next.toUInt(), ++i;
    else if (args[i] == QLatin1String("--shot")) shot = next, ++i;
    // As a short period or a search would show it: counts only.
    else if (args[i] == QLatin1String("--period")) selection = Selection::Period, period = QStringLiteral("За 30 дней");
    else if (args[i] == QLatin1String("--search")) {
      selection = Selection::Search, period = QStringLiteral("За всё время по поиску «%1»").arg(next), ++i;
    }
    else if (args[i] == QLatin1String("--size")) {
      const QStringList wh = next.split(QLatin1Char('x'));
      if (wh.size() == 2) size = QSize(wh[0].toInt(), wh[1].toInt());
      ++i;
    }
    else if (args[i] == QLatin1String("--dark")) {
      QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
      QApplication::setPalette(DarkPalette());
    } else {
      std::fprintf(stderr, "unknown option %s\n", qPrintable(args[i]));
      return 2;
    }
  }
  // The rune names from the knowledge base in the working directory (build/run).
  TRuneValues values;
  if (!LoadValues("values.dat", values)) std::fprintf(stderr, "values.dat not found: runes go by number\n");
  StatisticsView view(StatisticsView::RuneNamesOf(values));
  view.setWindowTitle(QStringLiteral("Статистика"));
  view.resize(size);
  QObject::connect(&view, &StatisticsView::RuneChosen, [](int rune) { std::printf("rune chosen: %d\n", rune); });
  QObject::connect(&view, &StatisticsView::Shown, [&] {
    if (shot.isEmpty()) return;
    QTimer::singleShot(200, [&] {
      view.grab().save(shot);
      QApplication::quit();
    });
  });
  view.show();
  view.SetReadings(SampleJournal(options), period, selection);
  return QApplication::exec();
}
