// The fonts of printed documents: families that the system has and that hold Cyrillic letters.
// The program ships no font of its own.
#pragma once

class QFont;
class QString;

// A serif family for the text: DejaVu Serif on Debian, Times New Roman on Windows and macOS…
QString PrintSerifFamily();
// A sans-serif family for the headings and the footer.
QString PrintSansFamily();

// The font of the printed text: the serif family at 10.5 points.
QFont PrintTextFont();
