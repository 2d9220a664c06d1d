// The bar chart of the statistics view: one row per rune, the program's casts upright and
// reversed and the readings entered by hand stacked, against the count chance would give and
// the range it usually keeps to and the bounds beyond which a count is marked; marked runes are
// named.
#pragma once

#include <QColor>
#include <QPalette>
#include <QStringList>
#include <QWidget>

#include "statistics/JournalStatistics.h"

// The chart's colours on a palette: its ground and text, the marks, the bars (upright,
// reversed, runes alike both ways, entered by hand) and the faint parts. Bars and marks keep a
// contrast of at least 3:1 against the ground, the text 4.5:1, on a light and on a dark palette.
struct RuneChartColours {
  QColor base, text, upright, reversed, alike, byHand, band, mark, hover, grid;
};
RuneChartColours RuneChartColoursOf(const QPalette& palette);

class RuneChart : public QWidget {
  Q_OBJECT

public:
  explicit RuneChart(QWidget* parent = nullptr);

  void SetStatistics(const JournalStatistics& stats, const QStringList& runeNames);

  // The rune whose row holds `point`, or -1.
  int RuneAt(const QPoint& point) const;
  // The marks written after a rune's bar: «заметно чаще» or «заметно реже» from the test of the
  // program's casts, «ваша руна-спутник» or «у вас реже» from that of the readings entered by
  // hand, or nothing.
  static QString MarkOf(const JournalStatistics& stats, int rune);
  static bool Marked(const JournalStatistics& stats, int rune);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

signals:
  void RuneClicked(int rune);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

private:
  struct Layout {
    int legendHeight = 0, rowHeight = 0, top = 0, nameWidth = 0, plotLeft = 0, plotRight = 0, axisHeight = 0;
    double scaleMax = 1;
    double X(double value) const;
  };
  Layout ComputeLayout() const;
  int PaintLegend(QPainter* painter) const;
  void PaintAxis(QPainter& painter, const Layout& layout) const;
  void PaintRow(QPainter& painter, const Layout& layout, int rune) const;
  QString ToolTipOf(int rune) const;
  bool ShowsMarkRange() const;

  JournalStatistics stats_;
  QStringList names_;
  int hovered_ = -1;
  int legendHeight_ = 0;  // as last laid out, to tell when the minimum height changes
};
