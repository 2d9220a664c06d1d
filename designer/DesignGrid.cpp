/*
 * Shows a spread as a grid of equal cells, with a numbered card for each place, and lets mouse and
 * keyboard move one focus cell over it. The grid draws from its own copy of the spread, which
 * SetSpread replaces; a click or Space leaves that copy alone and reports the cell through
 * toggled. Clicks and the moving keys go through SetFocusCell, which keeps the focus inside the
 * grid, tells screen readers and calls focusMoved and placeFocused. Painting, clicks and tooltips
 * all rely on the cell layout of CellRect.
 */
#include "designer/DesignGrid.h"

#include <algorithm>

#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "spread/RunePictures.h"

namespace {

// Any value but 1 and 2 reads as the ordinary kind.
QString KindText(int8_t kind) {
  switch (kind) {
    case 1: return QStringLiteral("испытание");
    case 2: return QStringLiteral("совет");
    default: return QStringLiteral("обычное");
  }
}

// The place's card: the number in reading order in the middle; a place of trial has a dashed
// double frame and «@», one of counsel a double frame and «!», as the file marks them.
void DrawPlace(QPainter& painter, const QRect& cell, int number, int8_t kind) {
  const QRect card = cell.adjusted(7, 7, -7, -7);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(246, 240, 222));
  painter.drawRoundedRect(card, 6, 6);
  painter.setBrush(Qt::NoBrush);
  QPen pen(QColor(40, 40, 40), kind == 0 ? 1 : 2);
  if (kind == 1) pen.setStyle(Qt::DashLine);
  painter.setPen(pen);
  painter.drawRoundedRect(card, 6, 6);
  if (kind != 0) painter.drawRoundedRect(card.adjusted(4, 4, -4, -4), 4, 4);

  // The painter is shared by all cards of one paint, so size and weight are set afresh here: the
  // card before may have left the 9-pixel plain font of its caption.
  QFont font = painter.font();
  font.setPixelSize(30);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(card, Qt::AlignCenter, QString::number(number));
  if (kind != 0) {
    font.setPixelSize(16);
    painter.setFont(font);
    painter.drawText(card.adjusted(0, 6, -9, 0), Qt::AlignRight | Qt::AlignTop, kind == 1 ? QStringLiteral("@") : QStringLiteral("!"));
    font.setPixelSize(9);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(card.adjusted(-4, 0, 4, -8), Qt::AlignHCenter | Qt::AlignBottom, KindText(kind));
  }
}

}  // namespace

TDesignGrid::TDesignGrid(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(QStringLiteral("Сетка расклада"));
  setMouseTracking(false);
}

// Cells touch and start at the widget's origin, so dividing a coordinate by the cell size gives
// back its column or row.
QRect TDesignGrid::CellRect(int32_t col, int32_t row) { return QRect(col * CellWidth, row * CellHeight, CellWidth, CellHeight); }

void TDesignGrid::SetSpread(const TDesignSpread& spread) {
  spread_ = spread;
  // The focus stays where it was if the new spread still has that cell: column 4 becomes 2 when
  // only 3 columns remain. The inner max keeps the upper bound from falling below 0 for an empty
  // spread, as clamp requires.
  col_ = std::clamp(col_, 0, std::max(spread_.cols - 1, 0));
  row_ = std::clamp(row_, 0, std::max(spread_.rows - 1, 0));
  // sizeHint reads spread_, so the new spread must be stored before this.
  setFixedSize(sizeHint());
  Announce();
  update();
}

QSize TDesignGrid::sizeHint() const { return QSize(spread_.cols * CellWidth, spread_.rows * CellHeight); }

// Takes cells outside the grid and moves them to the nearest edge, so callers may pass col_ - 1
// unchecked. focusMoved is called even when the cell stays the same, placeFocused just for a cell
// that holds a place.
void TDesignGrid::SetFocusCell(int32_t col, int32_t row) {
  col_ = std::clamp(col, 0, std::max(spread_.cols - 1, 0));
  row_ = std::clamp(row, 0, std::max(spread_.rows - 1, 0));
  Announce();
  update();
  if (focusMoved) focusMoved(CellRect(col_, row_));
  const int place = spread_.PlaceAt(col_, row_);
  if (place >= 0 && placeFocused) placeFocused(place);
}

QString TDesignGrid::CellText(int32_t col, int32_t row) const {
  const int place = spread_.PlaceAt(col, row);
  if (place < 0) return QStringLiteral("Пустая клетка, столбец %1, строка %2").arg(col + 1).arg(row + 1);
  const TDesignPlace& p = spread_.places[static_cast<std::size_t>(place)];
  const QString meaning = p.meaning.empty() ? QStringLiteral("без значения") : QString::fromStdString(p.meaning);
  // Meaning and kind go in with one two-argument call, which replaces both markers in a single
  // pass; in separate calls, a "%4" typed in the meaning would be taken for a marker.
  return QStringLiteral("Место %1 из %2: %3, %4")
      .arg(place + 1)
      .arg(spread_.places.size())
      .arg(meaning, KindText(p.kind));
}

// The cell with the focus is the grid's description: a screen reader tells it as the focus moves.
void TDesignGrid::Announce() {
  setAccessibleDescription(CellText(col_, row_));
  if (QAccessible::isActive()) {
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
  }
}

void TDesignGrid::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(rect(), SpreadGround());
  const QRect dirty = event->rect();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(255, 255, 255, 70), 1, Qt::DotLine));
  // Just the cells touched by the dirty rectangle are outlined. With no columns or rows the last
  // index is -1 and the loops do not run.
  const int32_t firstCol = std::max(0, dirty.left() / CellWidth);
  const int32_t firstRow = std::max(0, dirty.top() / CellHeight);
  const int32_t lastCol = std::min(spread_.cols - 1, dirty.right() / CellWidth);
  const int32_t lastRow = std::min(spread_.rows - 1, dirty.bottom() / CellHeight);
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    // drawRect puts its far lines at x + width, one pixel past the rectangle's last, so -4 there
    // matches the 3-pixel gap at the near sides.
    for (int32_t col = firstCol; col <= lastCol; ++col) painter.drawRect(CellRect(col, row).adjusted(3, 3, -4, -4));
  }
  for (std::size_t i = 0; i < spread_.places.size(); ++i) {
    const TDesignPlace& place = spread_.places[i];
    const QRect cell = CellRect(place.col, place.row);
    if (cell.intersects(dirty)) DrawPlace(painter, cell, static_cast<int>(i) + 1, place.kind);
  }
  // Drawn last, so that the cards do not cover the frame.
  if (spread_.cols > 0 && spread_.rows > 0) DrawChoiceFrame(painter, CellRect(col_, row_), hasFocus());
}

void TDesignGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  const int32_t col = at.x() / CellWidth;
  const int32_t row = at.y() / CellHeight;
  if (col >= spread_.cols || row >= spread_.rows) return;
  setFocus(Qt::MouseFocusReason);
  // The focus moves before toggled is called, so its receiver finds the focus already on the
  // clicked cell.
  SetFocusCell(col, row);
  if (toggled) toggled(col, row);
}

void TDesignGrid::keyPressEvent(QKeyEvent* event) {
  // Combinations with Ctrl or Alt are left to the base class, which lets them travel on to the
  // parent.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return QWidget::keyPressEvent(event);
  switch (event->key()) {
    case Qt::Key_Left: SetFocusCell(col_ - 1, row_); break;
    case Qt::Key_Right: SetFocusCell(col_ + 1, row_); break;
    case Qt::Key_Up: SetFocusCell(col_, row_ - 1); break;
    case Qt::Key_Down: SetFocusCell(col_, row_ + 1); break;
    case Qt::Key_Home: SetFocusCell(0, row_); break;
    // Without columns this passes -1, which SetFocusCell turns into 0.
    case Qt::Key_End: SetFocusCell(spread_.cols - 1, row_); break;
    case Qt::Key_Space:
      if (toggled && spread_.cols > 0 && spread_.rows > 0) toggled(col_, row_);
      break;
    default: return QWidget::keyPressEvent(event);
  }
  event->accept();
}

void TDesignGrid::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // The frame is drawn according to hasFocus(), so its cell is repainted when focus comes or goes.
  update(CellRect(col_, row_));
}

void TDesignGrid::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update(CellRect(col_, row_));
}

bool TDesignGrid::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int32_t col = help->pos().x() / CellWidth;
    const int32_t row = help->pos().y() / CellHeight;
    if (col < spread_.cols && row < spread_.rows) QToolTip::showText(help->globalPos(), CellText(col, row), this);
    // Tooltip events end here even outside the cells, where no text is shown.
    return true;
  }
  return QWidget::event(event);
}
