#include "spread/RunePictures.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPoint>
#include <QWidget>

#include "platform/Bitmaps.h"

int PictureNumber(const TRune& rune) { return rune.rune + 25 * (rune.upright ? 1 : 0) + 1; }

bool CellOrigin(int32_t col, int32_t row, QPoint& origin) {
  const int64_t left = int64_t{col} * CellWidth;
  const int64_t top = int64_t{row} * CellHeight;
  const auto reachable = [](int64_t v) { return v >= -QWIDGETSIZE_MAX && v <= QWIDGETSIZE_MAX; };
  if (!reachable(left) || !reachable(top)) return false;
  origin = QPoint(static_cast<int>(left), static_cast<int>(top));
  return true;
}

void DrawRune(QPainter& painter, const TRune& rune, int32_t col, int32_t row) {
  const QPaintDevice* device = painter.device();
  const QImage& picture = RunePicture(PictureNumber(rune), device ? device->devicePixelRatioF() : 1.0);
  // A cell beyond any widget would overflow the painter's coordinates; it is clipped anyway.
  QPoint origin;
  if (CellOrigin(col, row, origin)) painter.drawImage(origin, picture);
}

void PaintDesk(QPainter& painter, const TRuneDesk& desk, const TRuneDeskTpl& tpl) {
  for (std::size_t i = 0; i < desk.runes.size(); ++i) {
    DrawRune(painter, desk.runes[i], tpl.positions[i].col, tpl.positions[i].row);
  }
}
