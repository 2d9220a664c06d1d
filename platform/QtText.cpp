/*
 * Converts CP1251 bytes to QString one character per byte, and file names to paths and back
 * through the platform's native form, with ToPath and FromPath as counterparts.
 */
#include "platform/QtText.h"

#include <QFile>
#include <QString>

#include "knowledge/Cp1251.h"

QString FromCp1251(const std::string& text) {
  QString result;
  result.reserve(static_cast<qsizetype>(text.size()));
  // Unsigned, so that bytes from 0x80 up reach the table as 128-255 and not as negative values.
  for (unsigned char byte : text) {
    result.append(QChar(static_cast<char16_t>(Cp1251ToUnicode(byte))));
  }
  return result;
}

std::filesystem::path ToPath(const QString& fileName) {
#ifdef _WIN32
  return std::filesystem::path(fileName.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(fileName).toStdString());
#endif
}

QString LowerFirst(const QString& sentence) { return sentence.left(1).toLower() + sentence.mid(1); }

QString FromPath(const std::filesystem::path& file) {
#ifdef _WIN32
  return QString::fromStdWString(file.native());
#else
  return QFile::decodeName(QByteArray::fromStdString(file.native()));
#endif
}
