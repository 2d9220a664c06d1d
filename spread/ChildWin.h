// The spread window: one cast spread, its rune pictures on the template's grid on a green
// ground, with its own save dialog for the report.
#pragma once

#include <QMdiSubWindow>
#include <QString>

#include "knowledge/Templates.h"
#include "knowledge/Values.h"
#include "spread/RuneDesk.h"

class QFileDialog;
class QPainter;
class QPoint;
class QScrollArea;
class QSize;

class TMDIChild : public QMdiSubWindow {
  Q_OBJECT

public:
  // Casts a new spread for `tpl`, which must outlive the window (the templates never change
  // after start). Rune names for the tooltips come from `values`.
  explicit TMDIChild(const TRuneDeskTpl& tpl, const TRuneValues& values = RuneValues,
                     QWidget* parent = nullptr);

  // Sizes the paint box to the grid and centres it where the client area is larger; where it
  // is not, the paint box keeps its edge.
  void LayoutPaintBox();

  // Shows the interpretation of the spread in InterpretForm, rune `first` selected.
  void OpenInterpretation(int first = 0);
  // The position whose cell holds `point` of the paint box (the last drawn where cells
  // overlap), or -1.
  int PositionAt(const QPoint& point) const;
  // Asks for a file name with SaveDlg and writes the report there. Throws
  // std::runtime_error when the report cannot be written.
  void SaveInterpretation();

  // The area inside the window's frame in which the spread lies (without scroll bars).
  QSize ClientSize() const;
  void SetClientSize(const QSize& size);

  const TRuneValues& Values() const { return values_; }

  // The window's own save dialog, made when first asked for: a file dialog is costly to build
  // and most spreads are never saved.
  QFileDialog* SaveDlg();

  QWidget* PaintBox = nullptr;
  const TRuneDesk desk;
  const TRuneDeskTpl& tpl;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreateRuneLabels();
  void FormResize();
  void PaintBoxPaint(QPainter& painter);

  const TRuneValues& values_;
  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  QFileDialog* saveDlg_ = nullptr;
  QString lastFile_;
};
