// Drawing a spread: which picture shows a rune, and the runes painted on their grid cells.
#pragma once

#include <cstdint>

#include "knowledge/Templates.h"
#include "spread/RuneDesk.h"

class QPainter;
class QPoint;

// The size of a grid cell, which is the size of one rune picture.
inline constexpr int CellWidth = 73;
inline constexpr int CellHeight = 100;

// The top-left corner of cell (col, row), in pixels. False for a cell so far off that no
// widget could reach it (the cells come from the templates file unchecked).
bool CellOrigin(int32_t col, int32_t row, QPoint& origin);

// The bitmap resource that shows `rune`: rune + 26 when upright, rune + 1 when reversed.
int PictureNumber(const TRune& rune);

// Draws the rune's picture transparently in cell (col, row), from the shared picture cache, at
// the scale of the painter's device (sharp on a high-density screen);
// throws std::runtime_error when the picture cannot be loaded.
void DrawRune(QPainter& painter, const TRune& rune, int32_t col, int32_t row);

// Draws every rune of the spread in its position's cell, in position order.
void PaintDesk(QPainter& painter, const TRuneDesk& desk, const TRuneDeskTpl& tpl);
