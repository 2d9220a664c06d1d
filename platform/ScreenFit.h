// Keeping windows within the screen: no window or dialog opens larger than the part of the
// screen it may use, nor reaching past it.
#pragma once

#include <QSize>

class QRect;
class QWidget;

// `wanted` bounded by `share` (0 to 1) of `available`, but never below `least`.
QSize FitSize(const QSize& wanted, const QSize& available, double share = 1.0,
              const QSize& least = QSize(0, 0));

// `frame` moved as little as needed to lie within `available`; one larger than it keeps its
// top-left corner (and so its title bar and close box) in view.
QRect FitRect(const QRect& frame, const QRect& available);

// Shrinks the top-level `window`, its frame included, to at most `share` of its screen's
// available area (as far as its minimum size lets it), and moves it to lie within that area.
void FitToScreen(QWidget& window, double share = 1.0);

// Centres the dialog `window` on its owner's window (on the screen without one shown), then fits
// it to the screen: a main window reaching past the screen does not take the dialog along.
void CentreOnOwner(QWidget& window);
