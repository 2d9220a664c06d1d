#include "help/Htmlhelp.h"

// This build has no help engine: every request does nothing and shows nothing.

void HtmlHelpInit() {}
void HtmlHelpDone() {}
bool HtmlHelpInstalled() { return false; }
QWidget* HH(QWidget*, const char*, uint32_t) { return nullptr; }
