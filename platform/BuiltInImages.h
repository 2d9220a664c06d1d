// Pictures that the build has already decoded (tools/pixels.cpp): the tool-bar images, the
// program's icon at the sizes offered to the window system, and the rune pictures at 1x masked as
// RunePicture masks them, each as premultiplied ARGB pixels in the program's read-only data.
// An image of them shares those pixels: nothing is read, decoded or copied to show one.
#pragma once

#include <QImage>
#include <QStringView>

#include <cstddef>

struct TBuiltInPixels {
  const char* name;  // the resource's path without ":/", e.g. "buttons/06.png"; see BuiltInImage
  int width;
  int height;
  const unsigned char* pixels;  // width * height premultiplied ARGB pixels, rows top to bottom
};

// Made by the build, in ascending order of name.
extern const TBuiltInPixels BuiltInPixelsTable[];
extern const std::size_t BuiltInPixelsCount;

// The built-in pixels of resource `path` (":/buttons/06.png" or "buttons/06.png") as a read-only
// image in QImage::Format_ARGB32_Premultiplied; of a rune picture masked, with the path
// "masked/runes/01.bmp". A null image when the build did not decode that file.
QImage BuiltInImage(QStringView path);
