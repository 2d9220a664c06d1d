// The designer's grid: the spread's cells drawn as a spread window lays them, each place with
// its number in reading order and its kind told by a frame and a sign; clicks and keys lay and
// take away places.
#pragma once

#include <cstdint>
#include <functional>

#include <QString>
#include <QWidget>

#include "designer/TemplatesFile.h"

class TDesignGrid : public QWidget {
  Q_OBJECT

public:
  explicit TDesignGrid(QWidget* parent = nullptr);

  // The spread drawn; the focus cell stays within its grid.
  void SetSpread(const TDesignSpread& spread);
  // The cell with the keyboard focus, and moving it (the owner is told of a place there).
  int32_t FocusCol() const { return col_; }
  int32_t FocusRow() const { return row_; }
  void SetFocusCell(int32_t col, int32_t row);

  // What the cell is, for assistive technology and the tooltip: «Место 2 из 3: Опора,
  // испытание», or «Пустая клетка, столбец 3, строка 1».
  QString CellText(int32_t col, int32_t row) const;
  // The rectangle of a cell.
  static QRect CellRect(int32_t col, int32_t row);

  // A click or Space on a cell: lay a place there or take it away.
  std::function<void(int32_t col, int32_t row)> toggled;
  // The focus came onto a place (in reading order).
  std::function<void(int place)> placeFocused;
  // The focus moved to the cell `cell`: whoever scrolls the grid brings it into view.
  std::function<void(const QRect& cell)> focusMoved;

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;

private:
  void Announce();

  TDesignSpread spread_;
  int32_t col_ = 0;
  int32_t row_ = 0;
};
