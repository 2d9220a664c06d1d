// The underlined letters of menus, labels and buttons (their mnemonics), shown as desktops
// show them: only while Alt is held, and in a menu opened from the keyboard.
#pragma once

class QApplication;

// Puts the application's style under one that underlines mnemonics only then; the look is
// otherwise the style's own. Called once, before the first window is made.
void ShowMnemonicsWithAlt(QApplication& app);

// Whether mnemonics are underlined now.
bool MnemonicsShown();
