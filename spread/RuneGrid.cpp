/*
 * Paints a spread as a grid of cells and passes mouse and key input on to the form. The widget
 * keeps no runes or selection of its own: painting, hit testing and the accessible items read them
 * from the form when needed, so a change there shows at the next repaint. A click is turned into a
 * position before the form sees it; a key goes to the form as it is. Painted cells and accessible
 * rectangles both come from CellRect and so agree.
 */
#include "spread/RuneGrid.h"

#include <algorithm>
#include <vector>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRect>

#include "platform/AccessibleFactory.h"
#include "platform/Application.h"
#include "spread/RuneEntry.h"
#include "spread/RunePictures.h"

namespace {

const QColor CellLine(255, 255, 255, 170);

// One cell of the grid as assistive technology sees it: an item of the list of positions,
// named «Место 3: Что мешает — пусто».
class TCellAccessible : public QAccessibleInterface {
public:
  TCellAccessible(TRuneGrid* grid, int position) : grid_(grid), position_(position) {}

  bool isValid() const override { return grid_ != nullptr; }
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(grid_); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  void setText(QAccessible::Text, const QString&) override {}
  QAccessible::Role role() const override { return QAccessible::ListItem; }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return grid_->Form().CellText(position_);
    if (t == QAccessible::Description) {
      return PositionMeaning(grid_->Form().Template(), position_);
    }
    return QString();
  }

  QRect rect() const override {
    QRect cell;
    if (!CellRect(grid_->Form().Template(), position_, cell)) return QRect();
    // Mapping to the screen only shifts the cell, so the corner is mapped and the size kept.
    return QRect(grid_->mapToGlobal(cell.topLeft()), cell.size());
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    s.focusable = true;
    s.selectable = true;
    s.selected = grid_->Form().Selected() == position_;
    // Keyboard focus belongs to the grid widget, not to a cell, so the selected cell reports it on
    // the grid's behalf.
    s.focused = s.selected && grid_->hasFocus();
    return s;
  }

private:
  TRuneGrid* grid_;
  int position_;
};

// The grid as a list of its positions; the selected position is the focused item.
class TGridAccessible : public QAccessibleWidget {
public:
  explicit TGridAccessible(TRuneGrid* grid) : QAccessibleWidget(grid, QAccessible::List) {
    const auto count = static_cast<int>(grid->Form().Runes().size());
    for (int i = 0; i < count; ++i) {
      // Qt's accessibility cache owns the registered cell; only its id is kept, for the destructor
      // to delete it by. The id at index i belongs to position i, which child() and indexOfChild()
      // rely on.
      cells_.push_back(QAccessible::registerAccessibleInterface(new TCellAccessible(grid, i)));
    }
  }
  ~TGridAccessible() override {
    for (QAccessible::Id id : cells_) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return static_cast<int>(cells_.size()); }
  QAccessibleInterface* child(int index) const override {
    // The range check also serves focusChild() and childAt(), which pass on -1 when there is no
    // such position.
    if (index < 0 || index >= childCount()) return nullptr;
    return QAccessible::accessibleInterface(cells_[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (int i = 0; i < childCount(); ++i) {
      if (this->child(i) == child) return i;
    }
    return -1;
  }
  QAccessibleInterface* focusChild() const override {
    return Grid()->hasFocus() ? child(Grid()->Form().Selected()) : nullptr;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    return child(Grid()->PositionAt(Grid()->mapFromGlobal(QPoint(x, y))));
  }

private:
  TRuneGrid* Grid() const { return static_cast<TRuneGrid*>(widget()); }
  std::vector<QAccessible::Id> cells_;
};

}  // namespace

bool CellRect(const TRuneDeskTpl& tpl, int position, QRect& rect) {
  // A negative position would become a huge index here, and PositionCell does not check it:
  // callers must pass 0 up to the number of positions less one.
  return PositionCell(tpl, static_cast<std::size_t>(position), rect);
}

QString PlaceTitle(const TRuneDeskTpl& tpl, int position) {
  // The meanings say first what the place is about, then after a colon or a dash what to
  // look for in it.
  const QString meaning = PositionMeaning(tpl, position);
  // The earliest separator wins, and without one the whole meaning is the title. In «Что мешает:
  // страх — и лень» the colon is at 10 and the dash at 18, so the first 10 characters stay.
  qsizetype end = meaning.size();
  for (const QChar separator : {QChar(u':'), QChar(u'—')}) {
    const qsizetype at = meaning.indexOf(separator);
    if (at >= 0) end = std::min(end, at);
  }
  return meaning.left(end).trimmed();
}

void DrawNumber(QPainter& painter, const QRect& box, int number, int pixelSize) {
  // The painter keeps this font afterwards, so a caller that needs its old one wraps the call in
  // save and restore, as DrawBadge does. The colour is the current pen's.
  QFont font = painter.font();
  font.setPixelSize(pixelSize);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(box, Qt::AlignCenter, QString::number(number));
}

void DrawBadge(QPainter& painter, const QRect& cell, int number) {
  const QRect badge(cell.left() + 2, cell.top() + 2, 20, 20);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 60, 0, 200));
  painter.drawEllipse(badge);
  painter.setPen(Qt::white);
  DrawNumber(painter, badge, number, 12);
  painter.restore();
}

// The form is held by reference and must outlive the grid.
TRuneGrid::TRuneGrid(TRuneEntryForm& form) : form_(form) {
  InstallAccessibleFactory<TRuneGrid, TGridAccessible>();
  setFocusPolicy(Qt::StrongFocus);
  setFixedSize(GridSize(form.Template()));
}

int TRuneGrid::PositionAt(const QPoint& point) const {
  // The leading :: is needed, since the plain name would find this member instead of the function
  // from RunePictures.
  return ::PositionAt(form_.Template(), form_.Runes().size(), point);
}

void TRuneGrid::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // DrawRune throws when a picture cannot be loaded, and an exception must not pass through Qt's
  // event handling.
  RunGuarded([&] { Paint(painter); });
}

void TRuneGrid::mousePressEvent(QMouseEvent* event) {
  const int position = PositionAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && position >= 0) form_.CellClicked(position);
}

void TRuneGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends the first press of a double click to mousePressEvent, so the form gets CellClicked
  // before CellDoubleClicked.
  const int position = PositionAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && position >= 0) form_.CellDoubleClicked(position);
}

void TRuneGrid::keyPressEvent(QKeyEvent* event) {
  // An ignored key travels on to the parent widget.
  if (!form_.GridKey(event->key(), event->modifiers(), event->text())) event->ignore();
}

void TRuneGrid::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void TRuneGrid::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void TRuneGrid::Paint(QPainter& painter) {
  const std::vector<TRune>& runes = form_.Runes();
  for (int i = 0; i < static_cast<int>(runes.size()); ++i) {
    QRect cell;
    if (!CellRect(form_.Template(), i, cell)) continue;
    const TRune& rune = runes[static_cast<std::size_t>(i)];
    painter.setBrush(Qt::NoBrush);
    if (rune.rune < 0) {
      painter.setPen(QPen(CellLine, 1, Qt::DashLine));
      // The 73 by 100 cell shrinks to 66 by 93. Qt's outline reaches one pixel past that size,
      // which leaves 3 pixels free on each side.
      painter.drawRoundedRect(cell.adjusted(3, 3, -4, -4), 8, 8);
      painter.setPen(CellLine);
      DrawNumber(painter, cell, form_.NumberOf(i), 28);
      continue;
    }
    DrawRune(painter, rune, form_.Template().positions[static_cast<std::size_t>(i)].col,
             form_.Template().positions[static_cast<std::size_t>(i)].row);
    DrawBadge(painter, cell, form_.NumberOf(i));
    // Drawn after the picture, which would otherwise cover it. For a cell at (0, 0) the mark's
    // 21-pixel box runs from 51 to 72 across and from 78 to 99 down.
    DrawLieMark(painter, QRectF(cell).adjusted(0, 0, -1, -1), rune, 14);
  }
  QRect selected;
  // The frame comes last so that no overlapping cell hides it; a negative selection must be caught
  // before CellRect.
  if (form_.Selected() >= 0 && CellRect(form_.Template(), form_.Selected(), selected)) {
    DrawChoiceFrame(painter, selected, hasFocus());
  }
}
