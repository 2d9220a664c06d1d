// The program's look: as the system has it, light or dark, chosen in the settings and kept
// there; and whether a palette is a dark one, for what draws its own colours.
#pragma once

#include <QString>

class QApplication;
class QColor;
class QPalette;

enum class TAppearance { System, Light, Dark };

// The look chosen in the settings; System when none was.
TAppearance SavedAppearance();
void SaveAppearance(TAppearance appearance);

// Gives the application the look: System keeps the style and palette the platform gave it at
// the start (a desktop's dark scheme among them), Light and Dark put the Fusion style with a
// light or a dark palette over it. Every window follows at once.
void ApplyAppearance(QApplication& app, TAppearance appearance);

// True when the palette's ground is dark: its window colour's lightness below the middle.
bool IsDarkPalette(const QPalette& palette);

// Contrast of two colours as the WCAG 2 guidelines measure it, from 1 (none) to 21.
double ContrastRatio(const QColor& a, const QColor& b);
