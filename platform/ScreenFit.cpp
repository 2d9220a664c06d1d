/*
 * Sizes and places a top-level window so that it and its frame come within the screen's available
 * area. Size is settled before position, since where a window may stand depends on its final
 * extent. FitSize and FitRect are plain geometry; FitToScreen applies them with the measured or
 * estimated frame, and CentreOnOwner picks a centre and then hands over to it.
 */
#include "platform/ScreenFit.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QStyle>
#include <QWidget>

namespace {

// What the window system adds around the window: known once it has shown the window, else
// a title bar and a thin border as the style draws them.
QMargins FrameMargins(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  const QRect inner = window.geometry();
  // Equal rectangles mean that no frame has been reported yet, so the estimate below serves
  // instead.
  if (window.isVisible() && frame != inner) {
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
  }
  const int border = 4;
  const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
  return {border, title + border, border, border};
}

}  // namespace

QSize FitSize(const QSize& wanted, const QSize& available, double share, const QSize& least) {
  const QSize room(static_cast<int>(std::floor(available.width() * share)),
                   static_cast<int>(std::floor(available.height() * share)));
  // The lower bound comes last and wins: 1200x900 wanted in 1000x800 at share 0.9 gives 900x720,
  // but 950x720 with a least width of 950.
  return wanted.boundedTo(room).expandedTo(least);
}

QRect FitRect(const QRect& frame, const QRect& available) {
  QRect placed = frame;
  // Left and top are corrected last, so they win for an oversized frame: 1200 wide at x 100 in an
  // area 0 to 999 goes to -200, then to 0.
  if (placed.right() > available.right()) placed.moveRight(available.right());
  if (placed.bottom() > available.bottom()) placed.moveBottom(available.bottom());
  if (placed.left() < available.left()) placed.moveLeft(available.left());
  if (placed.top() < available.top()) placed.moveTop(available.top());
  return placed;
}

void FitToScreen(QWidget& window, double share) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  const QMargins margins = FrameMargins(window);
  const QSize frameExtra(margins.left() + margins.right(), margins.top() + margins.bottom());
  // The share applies to the frame's outside; what the frame takes is then subtracted, as resize()
  // counts the inner area alone.
  const QSize room = FitSize(available.size(), available.size(), share) - frameExtra;
  const QSize size = FitSize(window.size(), room, 1.0, window.minimumSize());
  if (size != window.size()) window.resize(size);
  const QRect frame(window.pos(), size.grownBy(margins));
  // Centred in the room it may use when it does not fit where it is.
  QRect placed = FitRect(frame, available);
  // With a share below 1, a window that had to move is centred instead of being left against an
  // edge. The second FitRect brings the top-left corner back when the minimum size exceeds the
  // area.
  if (placed != frame && share < 1.0) placed.moveCenter(available.center());
  placed = FitRect(placed, available);
  if (placed.topLeft() != frame.topLeft()) window.move(placed.topLeft());
}

void CentreOnOwner(QWidget& window) {
  const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
  const QRect area = owner && owner->isVisible() ? owner->frameGeometry() : window.screen()->availableGeometry();
  QRect frame = window.frameGeometry();
  frame.moveCenter(area.center());
  window.move(frame.topLeft());
  FitToScreen(window);
}
