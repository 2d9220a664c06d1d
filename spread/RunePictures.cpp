/*
 * Turns template positions into pixel cells, finds the position under a point or reached by a key,
 * and draws runes, marks and frames. CellOrigin is the base of the cell geometry: hit testing and
 * drawing both go through it, so a cell it rejects is neither hit nor drawn. For a picture,
 * PictureNumber picks the number and DrawRune asks the picture source for it at the device's pixel
 * ratio. The functions keep no state between calls.
 */
#include "spread/RunePictures.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <tuple>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QWidget>

#include "knowledge/Values.h"
#include "platform/Bitmaps.h"
#include "platform/QtText.h"

QColor SpreadGround() { return QColor(0, 128, 0); }

QString PositionMeaning(const TRuneDeskTpl& tpl, int index) {
  const auto at = static_cast<std::size_t>(index);
  return index >= 0 && at < tpl.meanings.size() ? FromCp1251(tpl.meanings[at]) : QString();
}

namespace {

// The position nearest in the next row above (direction -1) or below (+1) that holds one,
// the nearest column first; the position itself when there is none.
int PositionAbove(const TRuneDeskTpl& tpl, std::size_t count, int position, int direction) {
  const TRunePos& from = tpl.positions[static_cast<std::size_t>(position)];
  int best = position;
  std::tuple<int64_t, int64_t> bestDistance{INT64_MAX, INT64_MAX};
  for (std::size_t i = 0; i < count; ++i) {
    const TRunePos& to = tpl.positions[i];
    const int64_t rows = (int64_t{to.row} - from.row) * direction;
    if (rows <= 0) continue;
    // Tuples compare rows first, then columns: from row 2, column 1 going up, a cell at row 1,
    // column 3 gives (1, 2) and beats row 0, column 1 with (2, 0). On a tie the lower index stays.
    const std::tuple<int64_t, int64_t> distance{rows, std::abs(int64_t{to.col} - from.col)};
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

}  // namespace

int PositionForKey(const TRuneDeskTpl& tpl, std::size_t count, int position, int key) {
  count = std::min(count, tpl.positions.size());
  if (count == 0 || position < 0 || static_cast<std::size_t>(position) >= count) return -1;
  const int last = static_cast<int>(count) - 1;
  switch (key) {
    // At an edge the arrow keys return the position itself, so -1 is left for other keys and for a
    // position out of range.
    case Qt::Key_Left: return std::max(position - 1, 0);
    case Qt::Key_Right: return std::min(position + 1, last);
    case Qt::Key_Up: return PositionAbove(tpl, count, position, -1);
    case Qt::Key_Down: return PositionAbove(tpl, count, position, 1);
    case Qt::Key_Home: return 0;
    case Qt::Key_End: return last;
    default: return -1;
  }
}

void DrawChoiceFrame(QPainter& painter, const QRect& cell, bool focused) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(255, 214, 0), focused ? 4 : 2));
  // The inset of 2 is half the bold pen's width, so the stroke ends at the cell's edge and does
  // not spill into its neighbours.
  painter.drawRoundedRect(QRectF(cell).adjusted(2, 2, -2, -2), 8, 8);
  painter.restore();
}

bool PositionCell(const TRuneDeskTpl& tpl, std::size_t index, QRect& cell) {
  QPoint origin;
  if (!CellOrigin(tpl.positions[index].col, tpl.positions[index].row, origin)) return false;
  cell = QRect(origin, QSize(CellWidth, CellHeight));
  return true;
}

int PositionAt(const TRuneDeskTpl& tpl, std::size_t count, const QPoint& point) {
  // Runs from count - 1 down to 0, because later positions are painted over earlier ones. The test
  // comes before the decrement, so the unsigned index never wraps inside the body. count must not
  // exceed the number of positions.
  for (std::size_t i = count; i-- > 0;) {
    QRect cell;
    if (PositionCell(tpl, i, cell) && cell.contains(point)) return static_cast<int>(i);
  }
  return -1;
}

// Runes 0 to RuneCount - 1 take 1 to RuneCount reversed and the next RuneCount numbers upright. An
// empty place, with a negative rune, has no picture and must be filtered out first.
int PictureNumber(const TRune& rune) { return rune.rune + RuneCount * (rune.upright ? 1 : 0) + 1; }

bool CellOrigin(int32_t col, int32_t row, QPoint& origin) {
  const int64_t left = int64_t{col} * CellWidth;
  const int64_t top = int64_t{row} * CellHeight;
  const auto reachable = [](int64_t v) { return v >= -QWIDGETSIZE_MAX && v <= QWIDGETSIZE_MAX; };
  // The products are 64-bit, so they are checked before narrowing to int. With a limit of
  // 16777215, column 229824 starts at 16777152 and passes, while column 229825 does not.
  if (!reachable(left) || !reachable(top)) return false;
  origin = QPoint(static_cast<int>(left), static_cast<int>(top));
  return true;
}

void DrawRune(QPainter& painter, const TRune& rune, int32_t col, int32_t row,
              const TPictureSource& pictures) {
  const QPaintDevice* device = painter.device();
  // Fetched before the cell is checked, so a picture that fails to load throws even for a cell out
  // of reach.
  const QImage picture = pictures(PictureNumber(rune), device ? device->devicePixelRatioF() : 1.0);
  // A cell beyond any widget would overflow the painter's coordinates; it is clipped anyway.
  QPoint origin;
  if (CellOrigin(col, row, origin)) painter.drawImage(origin, picture);
}

const QImage& LargestPicture(const TRune& rune) {
  return LargestRunePicture(PictureNumber(rune));
}

void PaintDesk(QPainter& painter, const TRuneDesk& desk, const TRuneDeskTpl& tpl,
               const TPictureSource& pictures) {
  std::exception_ptr first;
  for (std::size_t i = 0; i < desk.runes.size(); ++i) {
    // The try stands inside the loop so that one failure does not stop the rest. Other exception
    // types leave at once. The template needs a position for each rune of the desk.
    try {
      DrawRune(painter, desk.runes[i], tpl.positions[i].col, tpl.positions[i].row, pictures);
    } catch (const std::runtime_error&) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

void DrawLieMark(QPainter& painter, const QRectF& cell, const TRune& rune, double pixelSize) {
  if (!RuneLooksAlikeBothWays(rune.rune)) return;
  painter.save();
  QFont font = painter.font();
  // Qt rejects a pixel size of zero or less.
  font.setPixelSize(std::max(1, static_cast<int>(pixelSize)));
  painter.setFont(font);
  const QRectF box(cell.right() - 1.5 * pixelSize, cell.bottom() - 1.5 * pixelSize, 1.5 * pixelSize, 1.5 * pixelSize);
  painter.setPen(QColor(0, 60, 0));
  // A dark copy one pixel down and right goes first, as a shadow that keeps the white arrow
  // legible on light pictures.
  painter.drawText(box.translated(1, 1), Qt::AlignCenter, rune.upright ? QStringLiteral("▲") : QStringLiteral("▼"));
  painter.setPen(Qt::white);
  painter.drawText(box, Qt::AlignCenter, rune.upright ? QStringLiteral("▲") : QStringLiteral("▼"));
  painter.restore();
}

namespace {

int GridLength(int32_t cells, int cellSize) {
  // For example, 5 columns give 365 pixels and -2 give 0.
  return static_cast<int>(std::clamp<int64_t>(int64_t{cells} * cellSize, 0, QWIDGETSIZE_MAX));
}

}  // namespace

QSize GridSize(const TRuneDeskTpl& tpl) {
  return QSize(GridLength(tpl.cols, CellWidth), GridLength(tpl.rows, CellHeight));
}

QPixmap RunePixmap(const TRune& rune, double pixelRatio) {
  // At a ratio of 1.5 this is 110 by 150 device pixels. The ratio is set before painting starts,
  // so DrawRune works in logical pixels and asks for a picture of matching sharpness.
  QPixmap pixmap(QSize(CellWidth, CellHeight) * pixelRatio);
  pixmap.setDevicePixelRatio(pixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  DrawRune(painter, rune, 0, 0);
  return pixmap;
}

QString RuneText(const TRune& rune, const TRuneValues& values) {
  const QString lies = rune.upright                        ? QStringLiteral("прямая")
                       : RuneLooksAlikeBothWays(rune.rune) ? QStringLiteral("перевёрнутая, теневое толкование")
                                                           : QStringLiteral("перевёрнутая");
  return FromCp1251(RuneName(rune.rune, values)) + QStringLiteral(" — ") + lies;
}
