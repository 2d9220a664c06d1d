// Knowledge text (CP1251 bytes) to QString and back, through the core's one table.
#pragma once

#include <string>

class QString;

QString FromCp1251(const std::string& text);
// Characters the code page cannot hold become "?".
std::string ToCp1251(const QString& text);
