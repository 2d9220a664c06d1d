// The numbered bitmap resources (the rune pictures, :/runes/01.bmp … 50.bmp) and drawing a
// bitmap transparently, its bottom-left pixel's colour left out.
#pragma once

#include "knowledge/Limits.h"

class QImage;
class QPainter;
class QPoint;

inline constexpr int BitmapResourceCount = RunePictureCount;

// Loads bitmap resource `number` (1..50). Throws std::runtime_error with a Russian message
// when there is no such picture or it cannot be read.
QImage LoadBitmapResource(int number);

// Rune picture `number` (1..50) ready to draw: masked by its bottom-left pixel's colour and
// premultiplied, decoded once on first use and then shared by every window and document that
// shows it. Throws as LoadBitmapResource does. For the GUI thread only.
const QImage& RunePicture(int number);

// The largest drawing of rune picture `number` (1..50): its 3x or 2x drawing
// (:/runes/NN@3x.png, NN@2x.png) where the resources hold one, else the bitmap; masked and
// shared as RunePicture is. For drawing a picture larger than its cell, on paper.
const QImage& LargestRunePicture(int number);

// A copy of `image` in which every pixel of the bottom-left pixel's colour is transparent.
QImage MaskedByBottomLeft(const QImage& image);

// Draws `image` with its top-left corner at `topLeft`, skipping the pixels of its
// bottom-left pixel's colour.
void DrawTransparent(QPainter& painter, const QPoint& topLeft, const QImage& image);
