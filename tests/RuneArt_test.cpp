// The committed rune pictures: their exact bitmap format, the white ground that the program draws
// transparent, and the reversed pictures as the upright ones turned a half-turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 73;
constexpr int kHeight = 100;
constexpr int kRowBytes = 220;
constexpr std::size_t kFileSize = 54 + kRowBytes * kHeight;
constexpr int kRunes = 25;

// A tile pixel must stay clearly apart from the white ground: some channel at most this.
constexpr int kClearlyNotWhite = 160;

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
  bool IsWhite() const { return r == 255 && g == 255 && b == 255; }
};

struct Picture {
  std::string name;
  std::vector<std::uint8_t> bytes;

  std::uint32_t U16(std::size_t at) const { return bytes[at] | bytes[at + 1] << 8; }
  std::uint32_t U32(std::size_t at) const { return U16(at) | U16(at + 2) << 16; }
  // Row y counted from the top; the file stores the bottom row first.
  std::size_t RowStart(int y) const { return 54 + static_cast<std::size_t>(kHeight - 1 - y) * kRowBytes; }
  Rgb Pixel(int x, int y) const {
    const std::size_t at = RowStart(y) + static_cast<std::size_t>(x) * 3;
    return {bytes[at + 2], bytes[at + 1], bytes[at]};
  }
};

Picture Load(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "%02d.bmp", number);
  Picture picture{name, {}};
  std::ifstream in(std::string(VELANTA_SOURCE_DIR "/resources/runes/") + name, std::ios::binary);
  picture.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return picture;
}

// All 50 pictures, 01.bmp first; a missing file reads as an empty one, which the format test
// reports.
const std::vector<Picture>& Pictures() {
  static const std::vector<Picture> pictures = [] {
    std::vector<Picture> all;
    for (int number = 1; number <= 2 * kRunes; ++number) all.push_back(Load(number));
    return all;
  }();
  return pictures;
}

bool WellFormed(const Picture& p) { return p.bytes.size() == kFileSize; }

const Picture& Reversed(int rune) { return Pictures()[static_cast<std::size_t>(rune)]; }
const Picture& Upright(int rune) { return Pictures()[static_cast<std::size_t>(rune + kRunes)]; }

// White pixels that cannot be reached from the picture's border through white: holes in the tile.
int EnclosedWhitePixels(const Picture& p) {
  std::vector<bool> reached(kWidth * kHeight, false);
  std::vector<std::pair<int, int>> todo;
  auto visit = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || reached[y * kWidth + x]) return;
    if (!p.Pixel(x, y).IsWhite()) return;
    reached[y * kWidth + x] = true;
    todo.emplace_back(x, y);
  };
  for (int x = 0; x < kWidth; ++x) visit(x, 0), visit(x, kHeight - 1);
  for (int y = 0; y < kHeight; ++y) visit(0, y), visit(kWidth - 1, y);
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    visit(x + 1, y), visit(x - 1, y), visit(x, y + 1), visit(x, y - 1);
  }
  int enclosed = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) enclosed += p.Pixel(x, y).IsWhite() && !reached[y * kWidth + x];
  return enclosed;
}

TEST(RuneArt, EveryPictureIsA73By100BottomUp24BitBitmap) {
  struct Field { const char* what; std::size_t at; int bytes; std::uint32_t value; };
  const Field header[] = {
      {"signature", 0, 2, 'B' | 'M' << 8}, {"file size", 2, 4, kFileSize},
      {"reserved", 6, 4, 0},               {"pixel offset", 10, 4, 54},
      {"info size", 14, 4, 40},            {"width", 18, 4, kWidth},
      {"height", 22, 4, kHeight},          {"planes", 26, 2, 1},
      {"bits per pixel", 28, 2, 24},       {"compression", 30, 4, 0},
      {"image size", 34, 4, kRowBytes * kHeight},
      {"x pixels per metre", 38, 4, 3780}, {"y pixels per metre", 42, 4, 3780},
      {"colours used", 46, 4, 0},          {"colours important", 50, 4, 0},
  };
  for (const Picture& p : Pictures()) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.bytes.size(), kFileSize);
    if (!WellFormed(p)) continue;
    for (const Field& f : header)
      EXPECT_EQ(f.bytes == 2 ? p.U16(f.at) : p.U32(f.at), f.value) << f.what;
    for (int y = 0; y < kHeight; ++y)
      for (int pad = kWidth * 3; pad < kRowBytes; ++pad)
        EXPECT_EQ(p.bytes[p.RowStart(y) + static_cast<std::size_t>(pad)], 0) << "row " << y;
  }
}

TEST(RuneArt, TilesStandOnAPureWhiteGroundWithoutHaloOrHoles) {
  for (const Picture& p : Pictures()) {
    SCOPED_TRACE(p.name);
    if (!WellFormed(p)) continue;
    EXPECT_TRUE(p.Pixel(0, kHeight - 1).IsWhite()) << "the transparent colour";
    EXPECT_FALSE(p.Pixel(kWidth / 2, kHeight / 2).IsWhite()) << "the tile";
    int halo = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const Rgb c = p.Pixel(x, y);
        halo += !c.IsWhite() && std::min({c.r, c.g, c.b}) > kClearlyNotWhite;
      }
    }
    EXPECT_EQ(halo, 0) << "near-white pixels";
    EXPECT_EQ(EnclosedWhitePixels(p), 0);
  }
}

// A reversed rune lies as a stone turned a half-turn: every pixel of the reversed picture is the
// upright one's pixel turned about the middle. Even a rune whose sign reads the same turned has a
// reversed picture of its own (its grain runs the other way), so no two pictures are the same file.
TEST(RuneArt, ReversedPictureIsTheUprightOneTurnedAHalfTurn) {
  for (int rune = 0; rune < kRunes; ++rune) {
    SCOPED_TRACE("rune " + std::to_string(rune));
    const Picture& upright = Upright(rune);
    const Picture& reversed = Reversed(rune);
    if (!WellFormed(upright) || !WellFormed(reversed)) continue;
    EXPECT_NE(reversed.bytes, upright.bytes);
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        differing += !(reversed.Pixel(x, y) == upright.Pixel(kWidth - 1 - x, kHeight - 1 - y));
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
