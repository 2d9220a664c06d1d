// Draws the program's art into a resources folder: the 50 rune pictures (runes/NN.bmp, and the
// same drawing at two and three times the size for high-density screens, runes/NN@2x.png and
// NN@3x.png), the 21 tool-bar images (buttons/NN.png, @2x, @3x) and the program icon as SVG and
// as PNG at the sizes desktops ask for (icons/velanta.svg, icons/NNxNN/velanta.png).
// Usage: velanta-runeart <resources dir>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <vector>


namespace {

// ---- rune picture geometry (tile units: one unit is one pixel of a rune picture) -------------

constexpr int kTileWidth = 73;
constexpr int kTileHeight = 100;
constexpr int kRuneCount = 25;

// The tile is a superellipse centred in the picture, a little uneven along its rim. Its shape is
// symmetric top to bottom; turned a half-turn, it shows its rim mirrored side to side, as a real
// tile would.
constexpr double kCentreX = 36.5;
constexpr double kCentreY = 50.0;
constexpr double kHalfWidth = 33.0;
constexpr double kHalfHeight = 46.5;
constexpr double kRoundness = 3.6;

// The glyph's stave runs from kGlyphTop to kGlyphTop + kGlyphHeight (in glyph units, 0..60).
constexpr double kGlyphTop = 20.0;
constexpr double kGlyphHeight = 60.0;
constexpr double kGrooveWidth = 5.4;

struct Rgb {
  double r = 0, g = 0, b = 0;
};

Rgb Mix(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scaled(const Rgb& c, double f) { return {c.r * f, c.g * f, c.b * f}; }

// ---- deterministic value noise, so that every run writes the same bytes ----------------------

double Hash(int x, int y, int seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                    static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<double>(h & 0xFFFFFFu) / static_cast<double>(0x1000000);
}

double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }

// Smooth noise in [0, 1).
double Noise(double x, double y, int seed) {
  const double fx = std::floor(x);
  const double fy = std::floor(y);
  const int ix = static_cast<int>(fx);
  const int iy = static_cast<int>(fy);
  const double tx = Smooth(x - fx);
  const double ty = Smooth(y - fy);
  const double top = Hash(ix, iy, seed) + (Hash(ix + 1, iy, seed) - Hash(ix, iy, seed)) * tx;
  const double bottom =
      Hash(ix, iy + 1, seed) + (Hash(ix + 1, iy + 1, seed) - Hash(ix, iy + 1, seed)) * tx;
  return top + (bottom - top) * ty;
}

// ---- the tile -------------------------------------------------------------------------------

// 1 on the rim of the tile, less inside, more outside. The unevenness depends on the distance
// from the middle row, not on its side, which keeps the outline symmetric top to bottom.
double TileRadius(double x, double y, int seed) {
  const double dx = (x - kCentreX) / kHalfWidth;
  const double dy = std::abs(y - kCentreY) / kHalfHeight;
  const double r = std::pow(std::pow(std::abs(dx), kRoundness) + std::pow(dy, kRoundness),
                            1.0 / kRoundness);
  const double angle = std::atan2(dy, dx);  // 0..pi
  const double uneven = (Noise(angle * 1.4, 0.5, seed + 101) - 0.5) * 0.03;
  return r * (1.0 - uneven);
}

// Long grain along the tile with a few wavy late-wood lines and fine fibres.
Rgb WoodGrain(double x, double y, int seed) {
  static const Rgb kEarlyWood{212, 160, 100};
  static const Rgb kLateWood{158, 102, 56};
  const double warp = 5.0 * Noise(x / 11.0, y / 38.0, seed) + 1.6 * Noise(x / 5.0, y / 14.0, seed + 1);
  const double ring = 0.5 + 0.5 * std::sin((x + warp) * 2.0 * std::numbers::pi / 7.5);
  const double line = std::pow(ring, 6.0);
  const double fibre = Noise(x / 0.9, y / 7.0, seed + 2);
  const double patch = Noise(x / 20.0, y / 26.0, seed + 3);
  const double piece = Hash(seed, 0, 7);  // no two tiles cut from quite the same wood
  Rgb c = Mix(kEarlyWood, kLateWood, 0.55 * line + 0.22 * fibre + 0.12 * piece);
  return Scaled(c, 0.94 + 0.12 * patch);
}

// The tile is lit from the left: its left rim catches the light, its right rim and the rim at
// top and bottom fall away into shade. The light has no up or down, so a tile turned over is
// lit the same way.
double TileShade(double x, double radius) {
  const double side = (x - kCentreX) / kHalfWidth;  // -1 left .. 1 right
  const double rim = std::clamp((radius - 0.80) / 0.20, 0.0, 1.0);
  const double bevel = rim * rim;
  return 1.0 - 0.06 * side - bevel * (0.20 + 0.22 * side);
}

Rgb WoodAt(double x, double y, int seed) {
  const double radius = TileRadius(x, y, seed);
  return Scaled(WoodGrain(x, y, seed), TileShade(x, radius));
}

// ---- the glyphs -----------------------------------------------------------------------------

using Polyline = std::vector<QPointF>;
using Glyph = std::vector<Polyline>;

// The upright glyphs of the Elder Futhark, in glyph units: the stave is 60 high, y grows
// downwards. Indexed by the program's rune number.
const std::array<Glyph, kRuneCount>& Glyphs() {
  static const std::array<Glyph, kRuneCount> glyphs = {{
      /* 0 Wunjo    */ {{{0, 0}, {0, 60}}, {{0, 1}, {19, 14}, {0, 27}}},
      /* 1 Ansuz    */ {{{0, 0}, {0, 60}}, {{0, 1}, {19, 15}}, {{0, 17}, {19, 31}}},
      /* 2 Berkano  */ {{{0, 0}, {0, 60}}, {{0, 1}, {18, 15.5}, {0, 30}, {18, 44.5}, {0, 59}}},
      /* 3 Dagaz    */ {{{0, 0}, {0, 60}}, {{34, 0}, {34, 60}}, {{0, 1}, {34, 59}}, {{34, 1}, {0, 59}}},
      /* 4 Ehwaz    */ {{{0, 60}, {0, 0}, {16, 18}, {32, 0}, {32, 60}}},
      /* 5 Eihwaz   */ {{{12, 0}, {12, 60}}, {{12, 1}, {25, 14}}, {{12, 59}, {-1, 46}}},
      /* 6 Fehu     */ {{{0, 0}, {0, 60}}, {{0, 18}, {19, 1}}, {{0, 36}, {19, 19}}},
      /* 7 Gebo     */ {{{0, 2}, {32, 58}}, {{32, 2}, {0, 58}}},
      /* 8 Hagalaz  */ {{{0, 0}, {0, 60}}, {{28, 0}, {28, 60}}, {{0, 21}, {28, 39}}},
      /* 9 Ingwaz   */ {{{28, 0}, {0, 30}, {28, 60}}, {{0, 0}, {28, 30}, {0, 60}}},
      /* 10 Isa     */ {{{0, 0}, {0, 60}}},
      /* 11 Jera    */ {{{13, 4}, {0, 18}, {13, 32}}, {{19, 28}, {32, 42}, {19, 56}}},
      /* 12 Kenaz   */ {{{22, 8}, {0, 30}, {22, 52}}},
      /* 13 Laguz   */ {{{0, 0}, {0, 60}}, {{0, 1}, {19, 17}}},
      /* 14 Mannaz  */ {{{0, 0}, {0, 60}}, {{30, 0}, {30, 60}}, {{0, 1}, {30, 26}}, {{30, 1}, {0, 26}}},
      /* 15 Naudiz  */ {{{14, 0}, {14, 60}}, {{0, 20}, {28, 37}}},
      /* 16 Othala  */ {{{0, 20}, {15, 1}, {30, 20}}, {{0, 20}, {30, 60}}, {{30, 20}, {0, 60}}},
      /* 17 Perthro */ {{{0, 0}, {0, 60}}, {{0, 1}, {11, 14}, {22, 2}}, {{0, 59}, {11, 46}, {22, 58}}},
      /* 18 Raido   */ {{{0, 0}, {0, 60}}, {{0, 1}, {19, 14}, {0, 27}, {21, 60}}},
      /* 19 Sowilo  */ {{{22, 0}, {1, 24}, {23, 36}, {2, 60}}},
      /* 20 Tiwaz   */ {{{16, 0}, {16, 60}}, {{0, 16}, {16, 0}, {32, 16}}},
      /* 21 Thurisaz*/ {{{0, 0}, {0, 60}}, {{0, 16}, {18, 30}, {0, 44}}},
      /* 22 Uruz    */ {{{0, 60}, {0, 0}, {24, 20}, {24, 60}}},
      /* 23 blank   */ {},
      /* 24 Algiz   */ {{{16, 0}, {16, 60}}, {{0, 1}, {16, 22}, {32, 1}}},
  }};
  return glyphs;
}

// The glyph of a rune as a path in tile units, centred across the tile.
QPainterPath GlyphPath(int rune) {
  QPainterPath path;
  for (const Polyline& line : Glyphs()[static_cast<std::size_t>(rune)]) {
    path.moveTo(line.front());
    for (std::size_t i = 1; i < line.size(); ++i) path.lineTo(line[i]);
  }
  const QRectF box = path.boundingRect();
  path.translate(kCentreX - box.center().x(), kGlyphTop);
  return path;
}

void StrokeGlyph(QPainter& painter, const QPainterPath& path, const QColor& colour, double width,
                 double shiftX) {
  QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path.translated(shiftX, 0));
}

// A V-cut groove: a pale rim where the knife lifted the fibres, the dark cut, its right-hand
// wall (facing the light from the left) a little lighter than the deep left-hand wall.
void CarveGlyph(QPainter& painter, const QPainterPath& path) {
  StrokeGlyph(painter, path, QColor(238, 196, 132, 210), kGrooveWidth + 2.2, 0.45);
  StrokeGlyph(painter, path, QColor(112, 68, 34), kGrooveWidth, 0.0);
  StrokeGlyph(painter, path, QColor(70, 40, 20), kGrooveWidth * 0.55, -0.55);
}

// ---- drawing a tile at any scale ------------------------------------------------------------

struct TileFrame {
  QSize size;        // of the image
  double scale = 1;  // pixels per tile unit
  QPointF origin;    // where the tile's (0, 0) lies in the image
};

QPointF ToTile(const TileFrame& frame, double px, double py) {
  return {(px - frame.origin.x()) / frame.scale, (py - frame.origin.y()) / frame.scale};
}

QRgb ToRgb(const Rgb& c, int alpha = 255) {
  auto channel = [](double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); };
  return qRgba(channel(c.r), channel(c.g), channel(c.b), alpha);
}

// The wood of the tile with the glyph cut into it, filling the whole image (the outline is
// applied afterwards).
QImage CarvedWood(int rune, const TileFrame& frame) {
  QImage image(frame.size, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QPointF p = ToTile(frame, x + 0.5, y + 0.5);
      image.setPixel(x, y, ToRgb(WoodAt(p.x(), p.y(), rune)));
    }
  }
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(frame.origin);
  painter.scale(frame.scale, frame.scale);
  CarveGlyph(painter, GlyphPath(rune));
  return image;
}

// A wood pixel can never be mistaken for the white ground: its blue stays well below white.
QRgb AwayFromWhite(QRgb c) {
  constexpr int kMaxBlue = 170;
  return qRgb(qRed(c), qGreen(c), std::min(qBlue(c), kMaxBlue));
}

// The picture of an upright rune at `scale` pixels per tile unit: every pixel either wood or
// pure white, no blend between them. Scale 1 is the 73 x 100 bitmap.
QImage UprightPicture(int rune, int scale) {
  const TileFrame frame{QSize(kTileWidth * scale, kTileHeight * scale), static_cast<double>(scale),
                        QPointF(0, 0)};
  QImage image = CarvedWood(rune, frame);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QPointF p = ToTile(frame, x + 0.5, y + 0.5);
      const bool inside = TileRadius(p.x(), p.y(), rune) <= 1.0;
      image.setPixel(x, y, inside ? AwayFromWhite(image.pixel(x, y)) : qRgb(255, 255, 255));
    }
  }
  return image;
}

// For a glyph that reads the same top to bottom, the lower half of the upright picture repeats
// the upper half. Only the upright pictures are drawn so: they are files that the program's
// users may keep, and they stay byte for byte as they were first drawn.
QImage MadeSymmetric(const QImage& image) {
  QImage out = image;
  for (int y = 0; y < image.height() / 2; ++y) {
    for (int x = 0; x < image.width(); ++x) out.setPixel(x, image.height() - 1 - y, image.pixel(x, y));
  }
  return out;
}

constexpr std::array<int, 7> kSymmetricUprights = {3, 9, 10, 12, 17, 21, 23};

bool HasSymmetricUpright(int rune) {
  return std::find(kSymmetricUprights.begin(), kSymmetricUprights.end(), rune) != kSymmetricUprights.end();
}

// ---- the bitmap file ------------------------------------------------------------------------

void PutU16(QByteArray& out, std::uint16_t v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>(v >> 8));
}

void PutU32(QByteArray& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.append(static_cast<char>((v >> shift) & 0xFF));
}

// A 24-bit bottom-up Windows bitmap with the 14-byte file header and a BITMAPINFOHEADER.
QByteArray BitmapFile(const QImage& image) {
  constexpr std::uint32_t kFileHeader = 14;
  constexpr std::uint32_t kInfoHeader = 40;
  constexpr std::uint32_t kPixelsPerMetre = 3780;
  const auto width = static_cast<std::uint32_t>(image.width());
  const auto height = static_cast<std::uint32_t>(image.height());
  const std::uint32_t stride = (width * 3 + 3) / 4 * 4;
  const std::uint32_t pixelBytes = stride * height;
  QByteArray out;
  out.append("BM");
  PutU32(out, kFileHeader + kInfoHeader + pixelBytes);
  PutU32(out, 0);
  PutU32(out, kFileHeader + kInfoHeader);
  PutU32(out, kInfoHeader);
  PutU32(out, width);
  PutU32(out, height);
  PutU16(out, 1);
  PutU16(out, 24);
  PutU32(out, 0);
  PutU32(out, pixelBytes);
  PutU32(out, kPixelsPerMetre);
  PutU32(out, kPixelsPerMetre);
  PutU32(out, 0);
  PutU32(out, 0);
  for (int y = image.height() - 1; y >= 0; --y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      out.append(static_cast<char>(qBlue(c)));
      out.append(static_cast<char>(qGreen(c)));
      out.append(static_cast<char>(qRed(c)));
    }
    out.append(QByteArray(static_cast<int>(stride - width * 3), '\0'));
  }
  return out;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "%s: cannot write\n", qPrintable(path));
    return false;
  }
  return true;
}

bool WritePng(const QString& path, const QImage& image) {
  if (!image.save(path, "PNG")) {
    std::fprintf(stderr, "%s: cannot write\n", qPrintable(path));
    return false;
  }
  return true;
}

QString Numbered(const QString& folder, int number, const char* suffix) {
  return folder + QString::asprintf("/%02d.", number) + QString::fromLatin1(suffix);
}

QString AtScale(const QString& folder, int number, int scale, const char* suffix) {
  if (scale == 1) return Numbered(folder, number, suffix);
  return folder + QString::asprintf("/%02d@%dx.", number, scale) + QString::fromLatin1(suffix);
}

// The scales drawn besides the bitmaps themselves, for screens of two and three device pixels
// per pixel.
constexpr std::array<int, 2> kHighDensityScales = {2, 3};

// The upright and reversed pictures of a rune at one scale. A rune lies reversed as a stone or
// a wooden tile does when it is turned a half-turn, so the reversed picture is the upright one
// turned by 180 degrees: the runes whose sign reads the same turned show the same sign, on
// wood whose grain runs the other way.
std::pair<QImage, QImage> RunePictures(int rune, int scale) {
  QImage upright = UprightPicture(rune, scale);
  if (HasSymmetricUpright(rune)) upright = MadeSymmetric(upright);
  QImage reversed = upright.mirrored(true, true);
  return {upright, reversed};
}

// Picture number rune + 25*u + 1: 1..25 the reversed runes, 26..50 the upright ones.
bool WriteRunePictures(const QString& folder) {
  for (int rune = 0; rune < kRuneCount; ++rune) {
    const auto [upright, reversed] = RunePictures(rune, 1);
    if (!WriteFile(Numbered(folder, rune + kRuneCount + 1, "bmp"), BitmapFile(upright)) ||
        !WriteFile(Numbered(folder, rune + 1, "bmp"), BitmapFile(reversed)))
      return false;
    for (int scale : kHighDensityScales) {
      const auto [bigUpright, bigReversed] = RunePictures(rune, scale);
      if (!WritePng(AtScale(folder, rune + kRuneCount + 1, scale, "png"), bigUpright) ||
          !WritePng(AtScale(folder, rune + 1, scale, "png"), bigReversed))
        return false;
    }
  }
  return true;
}

// ---- the program icon -----------------------------------------------------------------------

// A rune tile with Algiz, the rune of protection, drawn as vector shapes so that one drawing
// gives the SVG and every PNG size. Coordinates are tile units; the tile stands in a square of
// 100 units, 96 of them high, as the pictures' tiles do.
struct IconStroke {
  QPainterPath path;
  QColor colour;
  double width = 1;
};

struct IconScene {
  QPainterPath tile;
  std::vector<std::pair<double, QColor>> woodStops;  // left to right across the tile
  std::vector<IconStroke> grain;                      // clipped to the tile
  IconStroke rim;
  std::vector<IconStroke> carving;
};

constexpr double kIconBox = 100.0;
constexpr double kIconScale = 0.96;

QPointF IconOrigin() {
  return {(kIconBox - kTileWidth * kIconScale) / 2.0, (kIconBox - kTileHeight * kIconScale) / 2.0};
}

// The tile's outline: the superellipse of the pictures, without the rim's small unevenness,
// which no icon size would show.
QPainterPath TileOutline() {
  constexpr int kSteps = 96;
  QPainterPath path;
  for (int i = 0; i <= kSteps; ++i) {
    const double t = 2.0 * std::numbers::pi * i / kSteps;
    const double c = std::cos(t);
    const double sn = std::sin(t);
    const double x = kCentreX + kHalfWidth * std::copysign(std::pow(std::abs(c), 2.0 / kRoundness), c);
    const double y = kCentreY + kHalfHeight * std::copysign(std::pow(std::abs(sn), 2.0 / kRoundness), sn);
    if (i == 0) path.moveTo(x, y); else path.lineTo(x, y);
  }
  path.closeSubpath();
  return path;
}

// The late-wood lines of the grain, bent by the same noise as the pictures' grain.
std::vector<IconStroke> GrainLines(int seed) {
  std::vector<IconStroke> lines;
  constexpr double kRingWidth = 7.5;
  for (int k = 0; k < 10; ++k) {
    QPainterPath line;
    for (int step = 0; step <= 20; ++step) {
      const double y = step * 5.0;
      const double x0 = kRingWidth * (k + 0.25);
      const double warp = 5.0 * Noise(x0 / 11.0, y / 38.0, seed) + 1.6 * Noise(x0 / 5.0, y / 14.0, seed + 1);
      if (step == 0) line.moveTo(x0 - warp, y); else line.lineTo(x0 - warp, y);
    }
    lines.push_back({line, QColor(158, 102, 56, 120), 1.6});
  }
  return lines;
}

IconScene AlgizIcon() {
  constexpr int kAlgiz = 24;
  IconScene scene;
  scene.tile = TileOutline();
  scene.woodStops = {{0.0, QColor(226, 178, 116)}, {0.5, QColor(206, 154, 96)}, {1.0, QColor(160, 110, 64)}};
  scene.grain = GrainLines(kAlgiz);
  scene.rim = {scene.tile, QColor(120, 76, 40), 2.0};
  const QPainterPath glyph = GlyphPath(kAlgiz);
  scene.carving = {{glyph.translated(0.45, 0), QColor(238, 196, 132, 210), kGrooveWidth + 2.2},
                   {glyph, QColor(112, 68, 34), kGrooveWidth},
                   {glyph.translated(-0.55, 0), QColor(70, 40, 20), kGrooveWidth * 0.55}};
  return scene;
}

QLinearGradient WoodGradient(const IconScene& scene) {
  QLinearGradient gradient(kCentreX - kHalfWidth, 0, kCentreX + kHalfWidth, 0);
  for (const auto& [at, colour] : scene.woodStops) gradient.setColorAt(at, colour);
  return gradient;
}

void PaintStroke(QPainter& painter, const IconStroke& stroke) {
  painter.setPen(QPen(stroke.colour, stroke.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(stroke.path);
}

QImage IconImage(const IconScene& scene, int size) {
  QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / kIconBox, size / kIconBox);
  painter.translate(IconOrigin());
  painter.scale(kIconScale, kIconScale);
  painter.setPen(Qt::NoPen);
  painter.setBrush(WoodGradient(scene));
  painter.drawPath(scene.tile);
  painter.save();
  painter.setClipPath(scene.tile);
  for (const IconStroke& line : scene.grain) PaintStroke(painter, line);
  painter.restore();
  PaintStroke(painter, scene.rim);
  for (const IconStroke& cut : scene.carving) PaintStroke(painter, cut);
  painter.end();
  return icon.convertToFormat(QImage::Format_ARGB32);
}

// ---- the icon as SVG ------------------------------------------------------------------------

QString Number(double v) { return QString::number(v, 'f', 2); }

QString PathData(const QPainterPath& path) {
  QString d;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    const char* command = e.isMoveTo() ? "M" : e.isLineTo() ? "L" : e.isCurveTo() ? "C" : "";
    if (*command) d += QLatin1String(command);
    else d += QLatin1Char(' ');
    d += Number(e.x) + QLatin1Char(' ') + Number(e.y);
  }
  return d;
}

QString Colour(const QColor& c) {
  QString out = QStringLiteral("stroke=\"%1\"").arg(c.name(QColor::HexRgb));
  if (c.alpha() != 255) out += QStringLiteral(" stroke-opacity=\"%1\"").arg(Number(c.alphaF()));
  return out;
}

QString SvgStroke(const IconStroke& stroke) {
  return QStringLiteral("    <path d=\"%1\" fill=\"none\" %2 stroke-width=\"%3\"/>\n")
      .arg(PathData(stroke.path), Colour(stroke.colour), Number(stroke.width));
}

QByteArray IconSvg(const IconScene& scene) {
  QString svg = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">\n"
      "  <defs>\n"
      "    <linearGradient id=\"wood\" gradientUnits=\"userSpaceOnUse\" x1=\"%1\" y1=\"0\" x2=\"%2\" y2=\"0\">\n")
      .arg(Number(kCentreX - kHalfWidth), Number(kCentreX + kHalfWidth));
  for (const auto& [at, colour] : scene.woodStops)
    svg += QStringLiteral("      <stop offset=\"%1\" stop-color=\"%2\"/>\n").arg(Number(at), colour.name());
  svg += QStringLiteral("    </linearGradient>\n"
                        "    <clipPath id=\"tile\"><path d=\"%1\"/></clipPath>\n"
                        "  </defs>\n")
             .arg(PathData(scene.tile));
  svg += QStringLiteral("  <g transform=\"translate(%1 %2) scale(%3)\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n")
             .arg(Number(IconOrigin().x()), Number(IconOrigin().y()), Number(kIconScale));
  svg += QStringLiteral("    <path d=\"%1\" fill=\"url(#wood)\"/>\n").arg(PathData(scene.tile));
  svg += QStringLiteral("    <g clip-path=\"url(#tile)\">\n");
  for (const IconStroke& line : scene.grain) svg += QLatin1String("  ") + SvgStroke(line);
  svg += QStringLiteral("    </g>\n");
  svg += SvgStroke(scene.rim);
  for (const IconStroke& cut : scene.carving) svg += SvgStroke(cut);
  svg += QStringLiteral("  </g>\n</svg>\n");
  return svg.toUtf8();
}

// The sizes of the hicolor icon theme that desktops look for.
constexpr std::array<int, 9> kIconSizes = {16, 22, 24, 32, 48, 64, 128, 256, 512};

bool WriteIcons(const QString& folder) {
  const IconScene scene = AlgizIcon();
  if (!WriteFile(folder + "/velanta.svg", IconSvg(scene))) return false;
  for (int size : kIconSizes) {
    const QString sized = folder + QStringLiteral("/%1x%1").arg(size);
    if (!QDir().mkpath(sized) || !WritePng(sized + "/velanta.png", IconImage(scene, size))) return false;
  }
  return true;
}

// ---- the tool-bar images (16 x 16) ----------------------------------------------------------

const QColor kOutline(48, 52, 64);
const QColor kFrameBlue(34, 58, 120);
const QColor kTitleBlue(64, 118, 206);

void Pen(QPainter& p, const QColor& colour, double width = 1.0) {
  p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void DrawCross(QPainter& p) {
  Pen(p, QColor(140, 18, 18), 3.4);
  p.drawLine(QPointF(4, 4), QPointF(12, 12));
  p.drawLine(QPointF(12, 4), QPointF(4, 12));
  Pen(p, QColor(228, 64, 52), 1.6);
  p.drawLine(QPointF(4, 4), QPointF(12, 12));
  p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void DrawPage(QPainter& p) {
  const QPolygonF sheet({{3.5, 1.5}, {9.5, 1.5}, {12.5, 4.5}, {12.5, 14.5}, {3.5, 14.5}});
  Pen(p, QColor(96, 100, 112));
  p.setBrush(QColor(255, 255, 255));
  p.drawPolygon(sheet);
  p.setBrush(QColor(214, 218, 226));
  p.drawPolygon(QPolygonF({{9.5, 1.5}, {9.5, 4.5}, {12.5, 4.5}}));
}

void DrawOpenFolder(QPainter& p) {
  const QColor edge(128, 88, 18);
  Pen(p, edge);
  p.setBrush(QColor(212, 164, 52));
  p.drawPolygon(QPolygonF({{1.5, 3.5}, {5.5, 3.5}, {6.5, 4.5}, {12.5, 4.5}, {12.5, 13.5}, {1.5, 13.5}}));
  Pen(p, QColor(150, 150, 150));
  p.setBrush(QColor(255, 255, 255));
  p.drawRect(QRectF(3.5, 5.5, 7, 4));
  Pen(p, edge);
  p.setBrush(QColor(250, 212, 96));
  p.drawPolygon(QPolygonF({{4.5, 7.5}, {15.5, 7.5}, {12.5, 13.5}, {1.5, 13.5}}));
}

void DrawDiskette(QPainter& p) {
  Pen(p, QColor(22, 36, 86));
  p.setBrush(QColor(52, 92, 176));
  p.drawPolygon(QPolygonF({{1.5, 1.5}, {12.5, 1.5}, {14.5, 3.5}, {14.5, 14.5}, {1.5, 14.5}}));
  Pen(p, QColor(90, 96, 110));
  p.setBrush(QColor(206, 210, 220));
  p.drawRect(QRectF(4.5, 1.5, 7, 4));
  p.fillRect(QRectF(8, 2.5, 2, 2), QColor(52, 58, 70));
  Pen(p, QColor(150, 154, 166));
  p.setBrush(QColor(248, 248, 248));
  p.drawRect(QRectF(3.5, 8.5, 9, 6));
  Pen(p, QColor(170, 180, 200));
  p.drawLine(QPointF(5, 10.5), QPointF(11, 10.5));
  p.drawLine(QPointF(5, 12.5), QPointF(11, 12.5));
}

void DrawMagnifier(QPainter& p) {
  Pen(p, QColor(112, 70, 28), 3.2);
  p.drawLine(QPointF(10.5, 10.5), QPointF(14, 14));
  Pen(p, QColor(58, 60, 70), 1.6);
  p.setBrush(QColor(190, 222, 248));
  p.drawEllipse(QPointF(6.5, 6.5), 4.6, 4.6);
  Pen(p, QColor(255, 255, 255), 1.2);
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(3.6, 3.6, 5.8, 5.8), 100 * 16, 70 * 16);
}

// A small window: white client area under a blue title bar.
void DrawWindow(QPainter& p, const QRectF& r) {
  Pen(p, kFrameBlue);
  p.setBrush(QColor(255, 255, 255));
  p.drawRect(r);
  p.fillRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, 2), kTitleBlue);
}

void DrawStacked(QPainter& p) {
  DrawWindow(p, QRectF(1.5, 1.5, 13, 6));
  DrawWindow(p, QRectF(1.5, 8.5, 13, 6));
}

void DrawSideBySide(QPainter& p) {
  DrawWindow(p, QRectF(1.5, 1.5, 6, 13));
  DrawWindow(p, QRectF(8.5, 1.5, 6, 13));
}

void DrawCascade(QPainter& p) {
  DrawWindow(p, QRectF(1.5, 1.5, 9, 8));
  DrawWindow(p, QRectF(5.5, 6.5, 9, 8));
}

// A question mark drawn as a stroke: a hook and a dot, in a box of the given size.
void DrawQuestion(QPainter& p, const QRectF& box, const QColor& colour, double width) {
  const double w = box.width();
  const double h = box.height();
  QPainterPath hook;
  const QRectF arc(box.left(), box.top(), w, w);
  hook.arcMoveTo(arc, 160);
  hook.arcTo(arc, 160, -220);
  hook.lineTo(box.left() + w / 2, box.top() + h * 0.66);
  Pen(p, colour, width);
  p.setBrush(Qt::NoBrush);
  p.drawPath(hook);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(QPointF(box.left() + w / 2, box.bottom() - width * 0.5), width * 0.6, width * 0.6);
}

void DrawAbout(QPainter& p) {
  Pen(p, QColor(22, 62, 140));
  p.setBrush(QColor(44, 104, 204));
  p.drawEllipse(QPointF(8, 8), 7, 7);
  DrawQuestion(p, QRectF(5.6, 3.6, 4.8, 9), QColor(255, 255, 255), 1.8);
}

void DrawHelpBook(QPainter& p) {
  Pen(p, QColor(150, 150, 150));
  p.setBrush(QColor(250, 250, 244));
  p.drawRect(QRectF(4.5, 12.5, 10, 2));
  Pen(p, QColor(84, 22, 22));
  p.setBrush(QColor(168, 44, 40));
  p.drawRect(QRectF(3.5, 1.5, 11, 11));
  p.setBrush(QColor(116, 28, 26));
  p.drawRect(QRectF(1.5, 1.5, 2, 13));
  DrawQuestion(p, QRectF(7, 3.4, 4.2, 7.8), QColor(252, 214, 84), 1.6);
}

bool WriteButtons(const QString& folder) {
  using Draw = std::function<void(QPainter&)>;
  const std::array<Draw, 21> images = {{
      {}, {}, {}, {}, {}, DrawCross, DrawPage, DrawOpenFolder, DrawDiskette, {}, {}, {},
      DrawMagnifier, {}, {}, DrawStacked, DrawSideBySide, DrawCascade, {}, DrawAbout, DrawHelpBook,
  }};
  for (std::size_t i = 0; i < images.size(); ++i) {
    for (int scale : {1, 2, 3}) {
      QImage image(16 * scale, 16 * scale, QImage::Format_ARGB32);
      image.fill(Qt::transparent);
      if (images[i]) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        images[i](painter);
      }
      if (!WritePng(AtScale(folder, static_cast<int>(i), scale, "png"), image)) return false;
    }
  }
  return true;
}

bool MakeFolder(const QString& path) {
  if (QDir().mkpath(path)) return true;
  std::fprintf(stderr, "%s: cannot create the folder\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: velanta-runeart <resources dir>\n");
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  const bool done = MakeFolder(root + "/runes") && MakeFolder(root + "/buttons") &&
                    WriteRunePictures(root + "/runes") && WriteButtons(root + "/buttons") &&
                    MakeFolder(root + "/icons") && WriteIcons(root + "/icons");
  return done ? 0 : 1;
}
