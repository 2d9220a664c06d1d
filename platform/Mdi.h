// Arranging the child windows of an MDI frame: the standard window commands. The frame's
// order is the order in which the windows were added.
#pragma once

class QMdiArea;
class QMdiSubWindow;

// Adds `child` to the frame with the default place and size of a new window (three quarters
// of the frame, each new one below and right of the one before), shows it and makes it the
// active child.
void AddChild(QMdiArea& area, QMdiSubWindow* child);

// Makes `child` the active child, restoring it first to its place and size when it is
// minimised.
void ShowChild(QMdiArea& area, QMdiSubWindow* child);

// Overlapping windows of three quarters of the frame's size, each a title bar's height below
// and right of the one before, keeping their order from back to front.
void CascadeChildren(QMdiArea& area);

// Full-width windows one above the other, in the frame's order, filling the frame above the
// icons of the minimised windows.
void TileHorizontally(QMdiArea& area);

// Full-height windows side by side, in the frame's order, filling the frame above the icons.
void TileVertically(QMdiArea& area);

// Minimises every child window, from the last in the frame's order to the first.
void MinimizeAll(QMdiArea& area);

// Lines the minimised windows up along the bottom of the frame, left to right, in the
// frame's order; a row that is full continues in the row above.
void ArrangeIcons(QMdiArea& area);
