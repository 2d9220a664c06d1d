// The QString adapter: knowledge text (CP1251 bytes) shown as QString, through the core's one
// table; and file names handed to the core as paths and back.
#pragma once

#include <filesystem>
#include <string>

class QString;

QString FromCp1251(const std::string& text);

// The sentence with its first letter in lower case, to follow a colon: «Журнал не восстановлен:
// файл журнала повреждён».
QString LowerFirst(const QString& sentence);

// A file name as the core takes it, made from the name's native form (UTF-16 on Windows, the
// system's 8-bit encoding elsewhere), so that no name is lost on the way.
std::filesystem::path ToPath(const QString& fileName);
QString FromPath(const std::filesystem::path& file);
