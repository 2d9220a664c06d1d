// Rune names and the conversion of 8-bit knowledge text into 7-bit RTF text.
#pragma once

#include <string>

#include "knowledge/Values.h"

// The name of a rune number; the empty text for -1 (a slot without a rune).
std::string RuneName(int rune, const TRuneValues& values = RuneValues);

// The RTF form of a CP1251 text, read up to its first zero byte: line feeds become "\par",
// other control bytes are dropped, bytes from 0x80 become \'hh escapes.
std::string RtfEscape(const std::string& text);
