/*
 * Chooses the serif and sans-serif families for print from those installed, preferring ones with
 * Cyrillic. Each choice is made at the first call and kept for the rest of the run, so fonts
 * installed later go unnoticed. That call needs a running QGuiApplication, as the font database
 * does.
 */
#include "print/PrintFonts.h"

#include <initializer_list>

#include <QFont>
#include <QFontDatabase>
#include <QList>
#include <QString>
#include <QStringList>

namespace {

bool HasCyrillic(const QString& family) {
  return QFontDatabase::hasFamily(family) &&
         QFontDatabase::writingSystems(family).contains(QFontDatabase::Cyrillic);
}

// The first of `candidates` with Cyrillic; else any family of that style hint with Cyrillic;
// else the system's general font.
QString ChooseFamily(std::initializer_list<const char*> candidates, QFont::StyleHint hint) {
  for (const char* name : candidates) {
    const QString family = QString::fromLatin1(name);
    if (HasCyrillic(family)) return family;
  }
  QFont font;
  font.setStyleHint(hint);
  // The system's own match for the style hint may lack Cyrillic too, so it is tested like the
  // candidates.
  const QString matched = font.defaultFamily();
  if (HasCyrillic(matched)) return matched;
  for (const QString& family : QFontDatabase::families(QFontDatabase::Cyrillic)) {
    // Private families are the system's internal ones, not meant to be chosen by name.
    if (!QFontDatabase::isPrivateFamily(family)) return family;
  }
  // The last resort is taken without a test for Cyrillic.
  return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

}  // namespace

QString PrintSerifFamily() {
  static const QString family = ChooseFamily(
      {"DejaVu Serif", "Liberation Serif", "PT Serif", "Noto Serif", "Times New Roman", "Georgia"},
      QFont::Serif);
  return family;
}

QString PrintSansFamily() {
  static const QString family = ChooseFamily(
      {"DejaVu Sans", "Liberation Sans", "PT Sans", "Noto Sans", "Arial", "Helvetica"},
      QFont::SansSerif);
  return family;
}

QFont PrintTextFont() {
  QFont font(PrintSerifFamily());
  font.setPointSizeF(10.5);
  return font;
}
