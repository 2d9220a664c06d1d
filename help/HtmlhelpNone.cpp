#include "help/Htmlhelp.h"

// This build has no help viewer: every request does nothing and shows nothing.

void HtmlHelpDone() {}
QWidget* HH(QWidget*, const char*, uint32_t) { return nullptr; }
