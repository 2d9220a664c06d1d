#include "platform/QtText.h"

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
