#include "platform/Appearance.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include "platform/Application.h"
#include "platform/Settings.h"

namespace {

const QString AppearanceKey = QStringLiteral("look/appearance");

// What the platform gave before the program chose anything.
struct TPlatformLook {
  QString style;
  QPalette palette;
};

const TPlatformLook& PlatformLook(QApplication& app) {
  static const TPlatformLook look{app.style()->name(), QApplication::palette()};
  return look;
}

double Luminance(const QColor& colour) {
  const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  const QColor rgb = colour.toRgb();
  return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

}  // namespace

TAppearance SavedAppearance() {
  const QString saved = ProgramSettings().value(AppearanceKey).toString();
  if (saved == QLatin1String("light")) return TAppearance::Light;
  if (saved == QLatin1String("dark")) return TAppearance::Dark;
  return TAppearance::System;
}

void SaveAppearance(TAppearance appearance) {
  const char* name = appearance == TAppearance::Light ? "light" : appearance == TAppearance::Dark ? "dark" : "system";
  ProgramSettings().setValue(AppearanceKey, QString::fromLatin1(name));
}

void ApplyAppearance(QApplication& app, TAppearance appearance) {
  const TPlatformLook& platform = PlatformLook(app);
  if (appearance == TAppearance::System) {
    if (app.style()->name() != platform.style) app.setStyle(QStyleFactory::create(platform.style));
    app.setPalette(platform.palette);
    return;
  }
  if (app.style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  app.setPalette(appearance == TAppearance::Dark ? DarkPalette() : app.style()->standardPalette());
}

bool IsDarkPalette(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
