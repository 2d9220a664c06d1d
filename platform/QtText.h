// The QString adapter: knowledge text (CP1251 bytes) shown as QString, through the core's one table.
#pragma once

#include <string>

class QString;

QString FromCp1251(const std::string& text);
