// What waits for a widget's first frame: done on the event loop's turn after the widget's first
// paint, when that frame is on the screen, or at the latest after a wait, for a widget that is
// never painted (minimised, covered, never shown).
#pragma once

#include <functional>

#include <QObject>
#include <QTimer>

class QWidget;

class TAfterFirstPaint : public QObject {
public:
  // Owned by `widget`; `then` is called once, at the most `waitMs` after now.
  TAfterFirstPaint(QWidget& widget, int waitMs, std::function<void()> then);

  // Calls it now, unless it has been called.
  void Now();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::function<void()> then_;
  QTimer wait_;
  bool queued_ = false;
};
