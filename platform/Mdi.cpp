#include "platform/Mdi.h"

#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRect>
#include <QStyle>

namespace {

QList<QMdiSubWindow*> FrameOrder(const QMdiArea& area) {
  return area.subWindowList(QMdiArea::CreationOrder);
}

QList<QMdiSubWindow*> Minimized(const QMdiArea& area) {
  QList<QMdiSubWindow*> icons;
  for (QMdiSubWindow* child : FrameOrder(area)) {
    if (child->isVisible() && child->isMinimized()) icons.append(child);
  }
  return icons;
}

// How many columns of icons fit across the frame.
int IconColumns(const QMdiArea& area, const QSize& icon) {
  return qMax(area.viewport()->width() / qMax(icon.width(), 1), 1);
}

// The part of the frame that the icon rows leave free for the open windows.
QRect TilingDomain(const QMdiArea& area) {
  QRect domain = area.viewport()->rect();
  const QList<QMdiSubWindow*> icons = Minimized(area);
  if (icons.isEmpty()) return domain;
  const QSize icon = icons.front()->size();
  const int columns = IconColumns(area, icon);
  const int rows = (static_cast<int>(icons.size()) + columns - 1) / columns;
  const int reserved = rows * icon.height();
  if (reserved < domain.height()) domain.setHeight(domain.height() - reserved);
  return domain;
}

QList<QMdiSubWindow*> Tileable(const QMdiArea& area) {
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* child : FrameOrder(area)) {
    if (child->isVisible() && !child->isMinimized()) windows.append(child);
  }
  return windows;
}

// Splits `length` into `count` parts that fill it exactly: part i spans [start(i), start(i+1)).
int PartStart(int length, int count, int i) { return length * i / count; }

// Place `index` of a cascade: three quarters of the frame's size, each place a title bar's
// height below and right of the one before, starting again at the top left before a window
// would reach past the bottom.
QRect CascadePlace(const QMdiArea& area, const QMdiSubWindow& child, int index) {
  const QSize frame = area.viewport()->size();
  const QSize size = frame * 3 / 4;
  const int step = qMax(child.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &child), 1);
  const int places = qMax((frame.height() - size.height()) / step + 1, 1);
  const int place = index % places;
  return QRect(QPoint(place * step, place * step), size);
}

enum class TileDirection { Stacked, SideBySide };

void Tile(QMdiArea& area, TileDirection direction) {
  const QList<QMdiSubWindow*> windows = Tileable(area);
  if (windows.isEmpty()) return;
  const QRect domain = TilingDomain(area);
  const int count = static_cast<int>(windows.size());
  for (int i = 0; i < count; ++i) {
    QMdiSubWindow* child = windows[i];
    if (child->isMaximized()) child->showNormal();
    if (direction == TileDirection::Stacked) {
      const int top = PartStart(domain.height(), count, i);
      const int bottom = PartStart(domain.height(), count, i + 1);
      child->setGeometry(domain.left(), domain.top() + top, domain.width(), bottom - top);
    } else {
      const int left = PartStart(domain.width(), count, i);
      const int right = PartStart(domain.width(), count, i + 1);
      child->setGeometry(domain.left() + left, domain.top(), right - left, domain.height());
    }
  }
}

}  // namespace

void AddChild(QMdiArea& area, QMdiSubWindow* child) {
  // While a window is added, placed and shown, QMdiSubWindow works out its title bar some ninety
  // times, and each time shapes and elides the whole title anew; the title goes on once the
  // window stands, and is laid out for the few times that count.
  const QString title = child->windowTitle();
  child->setWindowTitle(QString());
  const int before = static_cast<int>(area.subWindowList().size());
  area.addSubWindow(child);
  child->setGeometry(CascadePlace(area, *child, before));
  child->show();
  area.setActiveSubWindow(child);
  child->setWindowTitle(title);
}

void CascadeChildren(QMdiArea& area) {
  int place = 0;
  for (QMdiSubWindow* child : area.subWindowList(QMdiArea::StackingOrder)) {
    if (!child->isVisible() || child->isMinimized()) continue;
    if (child->isMaximized()) child->showNormal();
    child->setGeometry(CascadePlace(area, *child, place++));
  }
}

void TileHorizontally(QMdiArea& area) { Tile(area, TileDirection::Stacked); }

void TileVertically(QMdiArea& area) { Tile(area, TileDirection::SideBySide); }

void MinimizeAll(QMdiArea& area) {
  const QList<QMdiSubWindow*> windows = FrameOrder(area);
  for (auto child = windows.rbegin(); child != windows.rend(); ++child) (*child)->showMinimized();
}

void ArrangeIcons(QMdiArea& area) {
  const QList<QMdiSubWindow*> icons = Minimized(area);
  if (icons.isEmpty()) return;
  const QSize icon = icons.front()->size();
  const int columns = IconColumns(area, icon);
  const int bottom = area.viewport()->height();
  for (int i = 0; i < static_cast<int>(icons.size()); ++i) {
    const int column = i % columns;
    const int row = i / columns;
    icons[i]->move(column * icon.width(), bottom - (row + 1) * icon.height());
  }
}

void ShowChild(QMdiArea& area, QMdiSubWindow* child) {
  if (!child) return;
  if (child->isMinimized()) child->showNormal();
  area.setActiveSubWindow(child);
}
