// The grid of the entry dialog (spread/RuneEntry): the spread's positions painted as cells, the
// runes laid so far, and the grid as assistive technology sees it, a list of its positions.
#pragma once

#include <QString>
#include <QWidget>

#include "knowledge/Templates.h"

class QPainter;
class QPoint;
class QRect;
class TRuneEntryForm;

// The cell of `position` on the grid of `tpl`; false for a position without one.
bool CellRect(const TRuneDeskTpl& tpl, int position, QRect& rect);

// The short title of a place: its meaning up to the first colon or dash («Что мешает»).
QString PlaceTitle(const TRuneDeskTpl& tpl, int position);

// A position's number, bold, `pixelSize` pixels high, centred in `box`.
void DrawNumber(QPainter& painter, const QRect& box, int number, int pixelSize);
// A small round badge with a place's number, in the top left corner of its `cell`: the entry
// dialog's and the desk's.
void DrawBadge(QPainter& painter, const QRect& cell, int number);

// The grid of the spread being laid out: every position an outlined cell with its number, the
// runes laid so far, the selected position framed. The dialog keeps the runes; the grid shows
// them, and hands the dialog the clicks and keys it gets.
class TRuneGrid : public QWidget {
public:
  explicit TRuneGrid(TRuneEntryForm& form);

  // The position whose cell holds `point` (the last one where cells overlap), or -1.
  int PositionAt(const QPoint& point) const;

  TRuneEntryForm& Form() const { return form_; }

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  void Paint(QPainter& painter);

  TRuneEntryForm& form_;
};
