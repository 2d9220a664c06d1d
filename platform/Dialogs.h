// The frame and font of the program's fixed-size dialogs (the About box, the interpretation).
#pragma once

#include <Qt>

class QDialog;
class QString;

// A title and a close box, no minimise or maximise, not resizable.
inline constexpr Qt::WindowFlags DialogFrame = Qt::Dialog | Qt::CustomizeWindowHint |
                                               Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                               Qt::MSWindowsFixedSizeDialogHint;

// Gives `dialog` its caption, its fixed client size and the dialogs' font.
void SetUpFixedDialog(QDialog& dialog, const QString& caption, int width, int height);

// The dialogs' 11-pixel font.
void SetDialogFont(QDialog& dialog);
