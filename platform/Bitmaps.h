// The numbered bitmap resources (the rune pictures, :/runes/01.bmp … 50.bmp, and the same
// pictures drawn at two and three times the size for high-density screens, :/runes/01@2x.png …),
// read through Qt from the program's resources and masked by their bottom-left pixel's colour.
#pragma once

#include "knowledge/Limits.h"

class QImage;

inline constexpr int BitmapResourceCount = RunePictureCount;

// Loads bitmap resource `number` (1..50). Throws std::runtime_error with a Russian message
// when there is no such picture or it cannot be read.
QImage LoadBitmapResource(int number);

// The scales the rune pictures are drawn at: 1 (the bitmaps), 2 and 3.
inline constexpr int MaxPictureScale = 3;

// The scale of picture that shows sharp on a screen of `devicePixelRatio` device pixels per
// pixel: the smallest one at least as fine, the finest beyond it.
int PictureScale(double devicePixelRatio);

// Rune picture `number` (1..50) drawn at `scale` (1..MaxPictureScale): bitmap resource `number`
// at 1, its larger drawing at 2 and 3, with the image's device pixel ratio set to the scale, so
// that it covers the same 73 x 100 pixels. Throws as LoadBitmapResource does.
QImage LoadRunePicture(int number, int scale);

// Rune picture `number` (1..50) ready to draw on a device of `devicePixelRatio`: at the scale
// PictureScale gives, masked by its bottom-left pixel's colour and premultiplied, and shared by
// every window and document that shows it: each scale read and masked once a run, on first use.
// Throws as LoadBitmapResource does. For the GUI thread only.
const QImage& RunePicture(int number, double devicePixelRatio);

// The largest drawing of rune picture `number` (1..50), its 3x drawing, masked and shared as
// RunePicture is. For drawing a picture larger than its cell, on paper.
const QImage& LargestRunePicture(int number);

// A copy of `image` in which every pixel of the bottom-left pixel's colour is transparent.
QImage MaskedByBottomLeft(const QImage& image);
