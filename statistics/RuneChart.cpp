/*
 * Draws one horizontal bar per rune on a common count scale, with the range of chance, the marking
 * bounds and the expected count across all rows, and answers hovering, tooltips and clicks by row.
 * SetStatistics stores copies of the figures and names; painting and hit testing both derive their
 * geometry anew from ComputeLayout, so they agree after a resize or new data. PaintLegend also
 * serves as the measure of its own height, on which the layout and the minimum size depend. The
 * conditions for showing a range or line are repeated in the legend and must be kept in step.
 */
#include "statistics/RuneChart.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>

#include "platform/Appearance.h"
#include "statistics/Summary.h"

namespace {

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// Linear in each channel: t = 0 gives a and t = 1 gives b. The alpha of both is dropped and the
// result is opaque.
QColor Mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

QColor WithAlpha(QColor colour, int alpha) {
  colour.setAlpha(alpha);
  return colour;
}

using Colours = RuneChartColours;

// `colour` moved toward `toward` until it stands out from `ground` by `ratio`.
QColor WithContrast(QColor colour, const QColor& ground, const QColor& toward, double ratio) {
  // Each step covers a tenth of the remaining way. The limit of 20 steps ends the loop when the
  // ratio cannot be reached; the colour is then returned as far as it got.
  for (int step = 0; step < 20 && ContrastRatio(colour, ground) < ratio; ++step) colour = Mix(colour, toward, 0.1);
  return colour;
}

}  // namespace

// The chart's colours, taken from the palette so that it reads on a light and on a dark ground.
RuneChartColours RuneChartColoursOf(const QPalette& palette) {
  Colours c;
  c.base = palette.color(QPalette::Base);
  const bool dark = c.base.lightness() < 128;
  const QColor far = dark ? QColor(Qt::white) : QColor(Qt::black);
  // Text comes first because the colours below are moved toward it. It is itself moved toward pure
  // white or black, the furthest it can get from the ground.
  c.text = WithContrast(palette.color(QPalette::Text), c.base, far, 4.5);
  c.upright = WithContrast(palette.color(QPalette::Highlight), c.base, c.text, 3.0);
  // Reversed: the same hue further from the ground, so that it is told from upright and from
  // the ground alike.
  c.reversed = WithContrast(Mix(c.upright, c.text, 0.45), c.base, c.text, 3.0);
  // A second pass, against upright instead of the ground: the first alone could leave the two bar
  // colours too close to tell apart where they meet.
  c.reversed = WithContrast(c.reversed, c.upright, far, 1.5);
  c.alike = WithContrast(Mix(c.text, c.base, 0.55), c.base, c.text, 3.0);
  c.byHand = WithContrast(Mix(c.text, c.base, 0.25), c.base, c.text, 3.0);
  // Band, hover and grid are translucent, so that what was painted before them stays visible.
  c.band = WithAlpha(c.text, dark ? 40 : 28);
  c.mark = WithContrast(dark ? QColor(255, 145, 110) : QColor(176, 36, 24), c.base, far, 4.5);
  c.hover = WithAlpha(c.upright, 40);
  c.grid = WithAlpha(c.text, 40);
  return c;
}

namespace {

// A step of 1, 2 or 5 times a power of ten that cuts `range` into about `parts` pieces.
double NiceStep(double range, int parts) {
  // The floor of 1 keeps steps whole, since counts are labelled as integers. A range of 105 in 6
  // parts gives raw 17.5 and power 10; 10 is too small, so the step is 20. A raw step of 70 passes
  // 50 and ends at 100.
  const double raw = std::max(range / parts, 1.0);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * power >= raw) return m * power;
  }
  return 10 * power;
}

constexpr int kRows = kStatRunes;
constexpr int kPad = 6;

}  // namespace

RuneChart::RuneChart(QWidget* parent) : QWidget(parent) {
  // Without tracking, move events would arrive only while a button is held, and rows would not
  // light up under the pointer.
  setMouseTracking(true);
  // Qt no longer clears the background, so paintEvent has to fill the whole widget itself, even
  // when it has nothing to show.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void RuneChart::SetStatistics(const JournalStatistics& stats, const QStringList& runeNames) {
  stats_ = stats;
  names_ = runeNames;
  // New figures can add or remove legend entries, and with them change the minimum height.
  updateGeometry();
  update();
}

// Both audits can mark the same rune, in which case the two texts are joined by a comma. The
// result is empty exactly when Marked returns false.
QString RuneChart::MarkOf(const JournalStatistics& stats, int rune) {
  const auto r = static_cast<std::size_t>(rune);
  QStringList marks;
  switch (stats.program.runes[r].deviation) {
    case Deviation::TooOften: marks.append(QStringLiteral("заметно чаще")); break;
    case Deviation::TooRarely: marks.append(QStringLiteral("заметно реже")); break;
    case Deviation::None: break;
  }
  // In the reader's own readings a rune that comes often may be said to follow them.
  switch (stats.own.runes[r].deviation) {
    case Deviation::TooOften: marks.append(QStringLiteral("ваша руна-спутник")); break;
    case Deviation::TooRarely: marks.append(QStringLiteral("у вас реже")); break;
    case Deviation::None: break;
  }
  return marks.join(QStringLiteral(", "));
}

bool RuneChart::Marked(const JournalStatistics& stats, int rune) {
  const auto r = static_cast<std::size_t>(rune);
  return stats.program.runes[r].deviation != Deviation::None || stats.own.runes[r].deviation != Deviation::None;
}

double RuneChart::Layout::X(double value) const {
  // Values off the scale are held at the plot's edges. With the plot from 100 to 500 and scaleMax
  // 42, a count of 21 lands at 300. ComputeLayout keeps scaleMax at 1 or more, so the division is
  // defined.
  return plotLeft + (plotRight - plotLeft) * std::clamp(value / scaleMax, 0.0, 1.0);
}

RuneChart::Layout RuneChart::ComputeLayout() const {
  const QFontMetrics fm(font());
  QFont bold = font();
  bold.setBold(true);
  const QFontMetrics fmBold(bold);
  Layout l;
  l.legendHeight = PaintLegend(nullptr) + kPad;
  l.axisHeight = fm.height() + kPad;
  // Rows share the height left over, but never shrink below a line of text; in a widget that is
  // too low they run past the bottom instead of overlapping.
  l.rowHeight = std::max(fm.height() + 2, (height() - l.legendHeight - l.axisHeight - kPad) / kRows);
  l.top = l.legendHeight;
  // Measured in bold, the wider case, because PaintRow sets the names of marked runes in bold.
  for (const QString& name : names_) l.nameWidth = std::max(l.nameWidth, fmBold.horizontalAdvance(name));
  l.plotLeft = kPad + l.nameWidth + 2 * kPad;
  // Room on the right for the marks that are there, after the longest bar.
  int markWidth = 0;
  for (int rune = 0; rune < kRows; ++rune) {
    if (Marked(stats_, rune)) markWidth = std::max(markWidth, fmBold.horizontalAdvance(MarkOf(stats_, rune)) + 2 * kPad);
  }
  // The plot keeps at least 40 pixels, even if long names and marks then do not fit.
  l.plotRight = std::max(l.plotLeft + 40, width() - kPad - markWidth);
  // The scale has to reach whatever is drawn on it: the band, the expected count, the upper bound
  // and the longest bar, readings by hand included. X would otherwise pin the excess to the right
  // edge.
  double top = std::max<double>(static_cast<double>(stats_.program.bandHigh), stats_.program.expected);
  if (ShowsMarkRange()) top = std::max(top, static_cast<double>(stats_.program.markHigh) + 1);
  for (const RuneFigures& f : stats_.perRune) top = std::max(top, static_cast<double>(f.count));
  l.scaleMax = std::max(1.0, top * 1.05);
  return l;
}

QSize RuneChart::sizeHint() const {
  const QFontMetrics fm(font());
  return {fm.horizontalAdvance(QLatin1Char('x')) * 70, (fm.height() + 6) * kRows + 4 * fm.height()};
}

// As narrow as forty letters; as low as rows of one line each under the legend, which takes
// more lines the narrower the chart is.
QSize RuneChart::minimumSizeHint() const {
  const QFontMetrics fm(font());
  const int axis = fm.height() + kPad;
  return {fm.horizontalAdvance(QLatin1Char('x')) * 40, PaintLegend(nullptr) + kPad + (fm.height() + 2) * kRows + axis + kPad};
}

void RuneChart::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The legend wraps by width, so a change of width can change the minimum height. Comparing with
  // the stored height limits updateGeometry to the resizes where the legend really grew or shrank.
  const int legend = PaintLegend(nullptr);
  if (legend != legendHeight_) {
    legendHeight_ = legend;
    updateGeometry();
  }
}

// Looks at the program's audit alone, as the bounds drawn are those of its casts.
bool RuneChart::ShowsMarkRange() const { return stats_.program.tested && stats_.program.canMark; }

int RuneChart::RuneAt(const QPoint& point) const {
  const Layout l = ComputeLayout();
  // Points above the rows are refused before the division: it truncates toward zero, so a point
  // just above the top would otherwise count as row 0.
  if (point.y() < l.top || point.x() < 0 || point.x() >= width()) return -1;
  const int row = (point.y() - l.top) / l.rowHeight;
  // Checking names_ as well keeps callers from indexing it before SetStatistics has supplied the
  // names.
  return row < kRows && row < names_.size() ? row : -1;
}

void RuneChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Colours c = RuneChartColoursOf(palette());
  painter.fillRect(rect(), c.base);
  // PaintRow indexes names_ by rune, so without a full set the chart stays blank.
  if (names_.size() < kRows) return;
  const Layout l = ComputeLayout();
  // The range chance usually keeps to, behind every row, the bounds beyond which a count is
  // marked, and the expected count as a line.
  const int plotTop = l.top, plotBottom = l.top + l.rowHeight * kRows;
  if (stats_.castReadings >= 2) {
    const double left = l.X(static_cast<double>(stats_.program.bandLow));
    const double right = l.X(static_cast<double>(stats_.program.bandHigh));
    painter.fillRect(QRectF(left, plotTop, std::max(1.0, right - left), plotBottom - plotTop), c.band);
  }
  if (ShowsMarkRange()) {
    painter.setPen(QPen(c.mark, 1.5, Qt::DotLine));
    // The bounds lie half a count outside the unmarked range: with markHigh 12 the line is at
    // 12.5, so a bar of 12 stops short of it and one of 13 crosses it.
    for (double bound : {static_cast<double>(stats_.program.markLow) - 0.5, static_cast<double>(stats_.program.markHigh) + 0.5}) {
      // markLow 0 gives -0.5: no count is low enough to be marked, and X would draw a misleading
      // line at zero.
      if (bound < 0) continue;
      const double x = l.X(bound);
      painter.drawLine(QPointF(x, plotTop - 2), QPointF(x, plotBottom + 2));
    }
  }
  PaintAxis(painter, l);
  // Rows go over the band, bounds and grid; the expected line follows them so that bars do not
  // hide it.
  for (int rune = 0; rune < kRows; ++rune) PaintRow(painter, l, rune);
  if (stats_.castReadings > 0) {
    painter.setPen(QPen(c.text, 1.5, Qt::DashLine));
    const double x = l.X(stats_.program.expected);
    painter.drawLine(QPointF(x, plotTop - 2), QPointF(x, plotBottom + 2));
  }
  PaintLegend(&painter);
}

void RuneChart::PaintAxis(QPainter& painter, const Layout& l) const {
  const Colours c = RuneChartColoursOf(palette());
  const int bottom = l.top + l.rowHeight * kRows;
  // Allows about 70 pixels per label and at least two parts: a plot 420 pixels wide asks for six.
  const double step = NiceStep(l.scaleMax, std::max(2, (l.plotRight - l.plotLeft) / 70));
  const QFontMetrics fm(font());
  for (double v = 0; v <= l.scaleMax; v += step) {
    const double x = l.X(v);
    painter.setPen(c.grid);
    painter.drawLine(QPointF(x, l.top), QPointF(x, bottom));
    painter.setPen(c.text);
    const QString label = Utf8(FormatCount(static_cast<std::int64_t>(v)));
    painter.drawText(QRectF(x - 40, bottom + 2, 80, fm.height()), Qt::AlignHCenter | Qt::AlignTop, label);
  }
}

void RuneChart::PaintRow(QPainter& painter, const Layout& l, int rune) const {
  const Colours c = RuneChartColoursOf(palette());
  const RuneFigures& f = stats_.perRune[static_cast<std::size_t>(rune)];
  const QRectF row(0, l.top + rune * l.rowHeight, width(), l.rowHeight);
  if (rune == hovered_) painter.fillRect(row, c.hover);
  const bool marked = Marked(stats_, rune);
  QFont nameFont = font();
  nameFont.setBold(marked);
  painter.setFont(nameFont);
  painter.setPen(marked ? c.mark : c.text);
  painter.drawText(QRectF(kPad, row.top(), l.nameWidth, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                   names_[rune]);

  // Stacked: the program's casts upright, then reversed (one segment for a rune that looks alike
  // both ways), then the readings entered by hand.
  const double barHeight = std::max(3.0, row.height() * 0.62);
  const double y = row.top() + (row.height() - barHeight) / 2;
  // The running position is kept in counts, not pixels. Both ends of a segment go through X, so
  // neighbours meet exactly and rounding does not add up along the bar.
  double from = 0;
  auto segment = [&](std::int64_t amount, const QBrush& brush) {
    if (amount <= 0) return;
    const double x0 = l.X(from), x1 = l.X(from + static_cast<double>(amount));
    // A nonzero amount is at least one pixel wide, so a single rune stays visible on a long scale.
    painter.fillRect(QRectF(x0, y, std::max(1.0, x1 - x0), barHeight), brush);
    from += static_cast<double>(amount);
  };
  if (f.looksAlikeBothWays) {
    segment(f.cast, c.alike);
  } else {
    segment(f.cast - f.castReversed, c.upright);
    segment(f.castReversed, c.reversed);
  }
  if (f.byHand > 0) {
    // Taken before segment moves from on, because the hatching has to start where the tint below
    // it does.
    const double x0 = l.X(from);
    segment(f.byHand, QBrush(WithAlpha(c.byHand, 60)));
    painter.fillRect(QRectF(x0, y, l.X(from) - x0, barHeight), QBrush(c.byHand, Qt::BDiagPattern));
  }
  if (marked) {
    painter.setPen(c.mark);
    // Starts right after the bar. The rectangle runs past the widget's edge, but ComputeLayout has
    // kept room for the widest mark to the right of plotRight.
    painter.drawText(QRectF(l.X(from) + kPad, row.top(), width(), row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     MarkOf(stats_, rune));
  }
  painter.setFont(font());
}

// Draws the legend when `painter` is given, and returns the height it takes either way (its
// entries wrap onto as many lines as the width asks).
int RuneChart::PaintLegend(QPainter* painter) const {
  const Colours c = RuneChartColoursOf(palette());
  const QFontMetrics fm(font());
  const int box = fm.height() * 2 / 3;
  int x = kPad, y = kPad;
  auto entry = [&](const QString& text, const std::function<void(const QRect&)>& swatch) {
    const int width = box + 4 + fm.horizontalAdvance(text) + 3 * kPad;
    // An entry that begins a line is never wrapped, so one wider than the chart is cut off at the
    // edge instead of leaving an empty line above it.
    if (x + width > this->width() && x > kPad) {
      x = kPad;
      y += fm.height();
    }
    // Position advances with or without a painter; keeping all drawing inside this check is what
    // makes the measured height equal to the painted one.
    if (painter) {
      swatch(QRect(x, y + (fm.height() - box) / 2, box, box));
      painter->setPen(c.text);
      painter->drawText(QRect(x + box + 4, y, width, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    x += width;
  };
  // The brush is captured by value because the returned function outlives the argument. The
  // painter may be null here, but it is used only when entry calls the swatch, after its own
  // check.
  auto filled = [&](const QBrush& brush) { return [painter, brush](const QRect& r) { painter->fillRect(r, brush); }; };
  entry(QStringLiteral("прямо"), filled(c.upright));
  entry(QStringLiteral("перевёрнуто"), filled(c.reversed));
  entry(QStringLiteral("одинакова с обеих сторон"), filled(c.alike));
  // This entry and those below depend on the statistics, so the same width can give legends of
  // different heights.
  if (stats_.byHandReadings > 0) {
    entry(QStringLiteral("внесено вручную"), [&](const QRect& r) {
      painter->fillRect(r, WithAlpha(c.byHand, 60));
      painter->fillRect(r, QBrush(c.byHand, Qt::BDiagPattern));
    });
  }
  if (stats_.castReadings > 0) {
    entry(QStringLiteral("ожидалось ") + Utf8(FormatExpected(stats_.program.expected)), [&](const QRect& r) {
      painter->setPen(QPen(c.text, 1.5, Qt::DashLine));
      painter->drawLine(r.center().x(), r.top(), r.center().x(), r.bottom());
    });
  }
  if (stats_.castReadings >= 2) entry(QStringLiteral("обычный разброс случая (95 из 100)"), filled(c.band));
  if (ShowsMarkRange()) {
    // The bounds are those of the program's casts; the hatched readings by hand are tested apart.
    const QString bounds = stats_.byHandReadings > 0 ? QStringLiteral("за этой чертой — отметка (по раскладам программы)")
                                                     : QStringLiteral("за этой чертой — отметка");
    entry(bounds, [&](const QRect& r) {
      painter->setPen(QPen(c.mark, 1.5, Qt::DotLine));
      painter->drawLine(r.center().x(), r.top(), r.center().x(), r.bottom());
    });
  }
  // y is the top of the last line, so its height and the lower padding are still to be added.
  return y + fm.height() + kPad;
}

// rune must be a row that RuneAt has accepted, since it indexes names_ directly. The counts in
// brackets cover all readings; those after them are split by audit, each beside its own expected
// count.
QString RuneChart::ToolTipOf(int rune) const {
  const RuneFigures& f = stats_.perRune[static_cast<std::size_t>(rune)];
  QString text = names_[rune] + QStringLiteral(": ") + Utf8(FormatCount(f.count)) + QStringLiteral(" ") +
                 Utf8(PluralForm(f.count, "раз", "раза", "раз"));
  if (!f.looksAlikeBothWays) {
    text += QStringLiteral(" (прямо %1, перевёрнуто %2)").arg(f.upright).arg(f.reversed);
  }
  if (stats_.castReadings > 0) {
    text += QStringLiteral("; брошено программой %1 при ожидаемых ").arg(Utf8(FormatCount(f.cast))) +
            Utf8(FormatExpected(stats_.program.expected));
  }
  if (stats_.own.readings > 0) {
    text += QStringLiteral("; вручную %1 при ожидаемых ").arg(Utf8(FormatCount(f.byHand))) +
            Utf8(FormatExpected(stats_.own.expected));
  }
  if (Marked(stats_, rune)) text += QStringLiteral(" — ") + MarkOf(stats_, rune);
  return text + QStringLiteral(".\nЩелчок покажет расклады с этой руной.");
}

void RuneChart::mouseMoveEvent(QMouseEvent* event) {
  const int rune = RuneAt(event->position().toPoint());
  // Repaints only when the pointer enters another row, not at every movement within one.
  if (rune != hovered_) {
    hovered_ = rune;
    setCursor(rune >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
  }
}

void RuneChart::mousePressEvent(QMouseEvent* event) {
  const int rune = RuneAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && rune >= 0) emit RuneClicked(rune);
}

void RuneChart::leaveEvent(QEvent*) {
  // No move event comes from outside the widget, so the last row would stay lit without this.
  hovered_ = -1;
  update();
}

bool RuneChart::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int rune = RuneAt(help->pos());
    if (rune >= 0) QToolTip::showText(help->globalPos(), ToolTipOf(rune), this);
    else QToolTip::hideText();
    // Reports the event as handled in both cases, so QWidget does not process the tooltip request
    // as well.
    return true;
  }
  return QWidget::event(event);
}
