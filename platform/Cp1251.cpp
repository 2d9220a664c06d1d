#include "platform/Cp1251.h"

#include <QString>

#include "knowledge/Cp1251.h"

QString FromCp1251(const std::string& text) {
  QString result;
  result.reserve(static_cast<qsizetype>(text.size()));
  for (unsigned char byte : text) {
    result.append(QChar(static_cast<char16_t>(Cp1251ToUnicode(byte))));
  }
  return result;
}

std::string ToCp1251(const QString& text) {
  std::string result;
  result.reserve(static_cast<std::size_t>(text.size()));
  for (QChar ch : text) {
    const int byte = UnicodeToCp1251(ch.unicode());
    result.push_back(static_cast<char>(byte < 0 ? '?' : byte));
  }
  return result;
}
