#include "platform/FirstPaint.h"

#include <QEvent>
#include <QWidget>

TAfterFirstPaint::TAfterFirstPaint(QWidget& widget, int waitMs, std::function<void()> then)
    : QObject(&widget), then_(std::move(then)) {
  widget.installEventFilter(this);
  wait_.setSingleShot(true);
  connect(&wait_, &QTimer::timeout, this, &TAfterFirstPaint::Now);
  wait_.start(waitMs);
}

void TAfterFirstPaint::Now() {
  if (!then_) return;
  wait_.stop();
  const std::function<void()> then = std::move(then_);
  then_ = nullptr;
  then();
}

bool TAfterFirstPaint::eventFilter(QObject*, QEvent* event) {
  // Queued: it runs once this frame is painted and flushed to the screen.
  if (event->type() == QEvent::Paint && then_ && !queued_) {
    queued_ = true;
    QMetaObject::invokeMethod(this, &TAfterFirstPaint::Now, Qt::QueuedConnection);
  }
  return false;
}
