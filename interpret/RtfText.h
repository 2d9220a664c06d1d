// The conversion of 8-bit knowledge text into 7-bit RTF text, and the interpretation dialog's
// document.
#pragma once

#include <string>

#include "knowledge/Values.h"

struct TOverview;

// The RTF form of a CP1251 text, read up to its first zero byte: line feeds become "\par",
// other control bytes are dropped, bytes from 0x80 become \'hh escapes.
std::string RtfEscape(const std::string& text);

// The size, in points, that the interpretation dialog's document gives its text; the dialog's
// zoom steps are factors of it.
inline constexpr int InterpretationPointSize = 7;

// The interpretation dialog's document for one rune (CP1251 texts): the general text in
// italics, a line break, then the text for the way the rune lies.
std::string InterpretationRtf(const std::string& general, const std::string& specific);

// The interpretation dialog's document for the overview: its sentences, then its lines one
// under another.
std::string OverviewRtf(const TOverview& overview);
