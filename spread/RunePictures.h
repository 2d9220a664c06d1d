// Drawing a spread: which picture shows a rune, and the runes painted on their grid cells.
#pragma once

#include <cstdint>
#include <functional>

#include <QImage>

#include <QString>

#include "knowledge/Templates.h"
#include "knowledge/Values.h"
#include "platform/Bitmaps.h"
#include "spread/RuneDesk.h"

class QColor;
class QPainter;
class QPixmap;
class QPoint;
class QRect;
class QRectF;
class QSize;

// Where the pictures come from: the picture of a number for a device of the given pixel ratio,
// masked and ready to draw, or a std::runtime_error when it cannot be had. The program's own
// are the shared RunePicture cache.
using TPictureSource = std::function<QImage(int number, double devicePixelRatio)>;

// The size of a grid cell, which is the size of one rune picture.
inline constexpr int CellWidth = 73;
inline constexpr int CellHeight = 100;

// The green ground on which the runes lie.
QColor SpreadGround();

// The top-left corner of cell (col, row), in pixels. False for a cell so far off that no
// widget could reach it (the cells come from the templates file unchecked).
bool CellOrigin(int32_t col, int32_t row, QPoint& origin);

// The cell of position `index` of `tpl`; false for a cell that no widget could reach.
bool PositionCell(const TRuneDeskTpl& tpl, std::size_t index, QRect& cell);

// The position among the first `count` of `tpl` whose cell holds `point` (the last one where
// cells overlap), or -1.
int PositionAt(const TRuneDeskTpl& tpl, std::size_t count, const QPoint& point);

// The bitmap resource that shows `rune`: rune + 1 when reversed, RuneCount more when upright.
int PictureNumber(const TRune& rune);

// Draws the rune's picture transparently in cell (col, row), by default from the shared
// picture cache, at the scale of the painter's device (sharp on a high-density screen);
// throws std::runtime_error when the picture cannot be loaded.
void DrawRune(QPainter& painter, const TRune& rune, int32_t col, int32_t row,
              const TPictureSource& pictures = RunePicture);

// The rune's picture for drawing at any size (on paper): the largest drawing the resources
// hold, masked as on the screen, from the shared cache. Throws std::runtime_error when it
// cannot be loaded.
const QImage& LargestPicture(const TRune& rune);

// Draws every rune of the spread in its position's cell, in position order. A picture that
// cannot be loaded leaves its cell empty: the other runes are drawn, then the first error is
// thrown.
void PaintDesk(QPainter& painter, const TRuneDesk& desk, const TRuneDeskTpl& tpl,
               const TPictureSource& pictures = RunePicture);

// For a rune whose glyph reads the same both ways, how it lies, by an arrow in the bottom
// right corner of its `cell` (▲ upright, ▼ reversed) in the painter's font, `pixelSize` high;
// nothing for the other runes, whose glyph shows it. The entry dialog, the desk and the paper
// all mark them so.
void DrawLieMark(QPainter& painter, const QRectF& cell, const TRune& rune, double pixelSize);

// The size of the template's grid in pixels: a negative count of cells shows as none, and the
// size stays within what a widget can be.
QSize GridSize(const TRuneDeskTpl& tpl);

// The rune's picture on a transparent ground, drawn as DrawRune draws it, for a screen of
// `pixelRatio` device pixels per pixel.
QPixmap RunePixmap(const TRune& rune, double pixelRatio);


// The meaning of position `index` of `tpl` as loaded, or the empty text for a position without one.
QString PositionMeaning(const TRuneDeskTpl& tpl, int index);

// Where a key moves the choice among the first `count` positions of `tpl`, from `position`:
// Left and Right to the position before and after, Up and Down to the nearest in the next row
// above or below (the nearest column first), Home and End to the first and the last. -1 for a
// key that moves nothing.
int PositionForKey(const TRuneDeskTpl& tpl, std::size_t count, int position, int key);

// The frame around the chosen position's cell: bold while its grid has the keyboard focus.
void DrawChoiceFrame(QPainter& painter, const QRect& cell, bool focused);

// «Феху — прямая», «Феху — перевёрнутая»: the rune and how it lies, for tooltips and for
// assistive technology. A rune that looks alike both ways adds what its reversed draw means:
// «Дагаз — перевёрнутая, теневое толкование».
QString RuneText(const TRune& rune, const TRuneValues& values);
