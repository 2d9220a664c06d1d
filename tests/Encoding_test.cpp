/*
 * Checks that templates and rune lists survive the trip to bytes and back, and what happens to
 * damaged bytes. The two formats treat damage differently: a template body is refused whole if it
 * is cut short or has a byte too many, while a rune blob gives up its bad bytes and keeps the
 * rest. ValidRunes is tested apart, on lists that never were bytes.
 */
#include "journal/Encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Bytes(const std::vector<unsigned char>& bytes) { return {bytes.begin(), bytes.end()}; }

TRuneDeskTpl Cross() {
  TRuneDeskTpl tpl;
  // 1000 does not fit in one byte nor 70000 in two, so a format that narrowed a column or row
  // would fail the round trip.
  tpl.positions = {{1, 0, 0}, {0, 1, 1}, {2, 1, -1}, {1000, 70000, 127}};
  // The explicit length 3 keeps the zero byte inside the last meaning, which must not end the
  // string when it is read back.
  tpl.meanings = {"\xCF\xF0\xEE\xF8\xEB\xEE\xE5", "", std::string("a\0b", 3)};  // fewer than positions
  return tpl;
}

}  // namespace

TEST(Encoding, TemplateBodyReadsBackAsItWasWritten) {
  for (const TRuneDeskTpl& tpl : {TRuneDeskTpl{}, Cross()}) {
    TRuneDeskTpl back;
    ASSERT_TRUE(ReadTemplateBody(Bytes(TemplateBody(tpl)), back));
    ASSERT_EQ(back.positions.size(), tpl.positions.size());
    for (std::size_t i = 0; i < tpl.positions.size(); ++i) {
      EXPECT_EQ(back.positions[i].col, tpl.positions[i].col);
      EXPECT_EQ(back.positions[i].row, tpl.positions[i].row);
      EXPECT_EQ(back.positions[i].kind, tpl.positions[i].kind);
    }
    EXPECT_EQ(back.meanings, tpl.meanings);
  }
}

TEST(Encoding, DamagedTemplateBodyIsRefused) {
  const std::string body = Bytes(TemplateBody(Cross()));
  for (std::size_t length = 0; length < body.size(); ++length) {
    TRuneDeskTpl back;
    EXPECT_FALSE(ReadTemplateBody(body.substr(0, length), back)) << "cut to " << length;
  }
  TRuneDeskTpl back;
  EXPECT_FALSE(ReadTemplateBody(body + '\0', back)) << "a byte too many";
  // Counts larger than the body could hold are refused before anything is made for them.
  EXPECT_FALSE(ReadTemplateBody(std::string("\xFF\xFF\xFF\xFF", 4), back));
  EXPECT_FALSE(ReadTemplateBody(std::string("\0\0\0\0\xFF\xFF\xFF\x7F", 8), back));
}

TEST(Encoding, RunesBlobKeepsOrderAndOrientation) {
  const std::vector<TRune> runes = {{0, true}, {24, false}, {7, false}, {12, true}};
  const std::vector<unsigned char> blob = RunesBlob(runes);
  // The low bits hold the rune and the high bit means reversed: 24 is 0x18, so reversed it becomes
  // 0x98, while 12 upright stays 0x0C.
  EXPECT_EQ(blob, (std::vector<unsigned char>{0x00, 0x98, 0x87, 0x0C}));
  const std::vector<TRune> back = RunesFromBlob(Bytes(blob));
  ASSERT_EQ(back.size(), runes.size());
  for (std::size_t i = 0; i < runes.size(); ++i) {
    EXPECT_EQ(back[i].rune, runes[i].rune);
    EXPECT_EQ(back[i].upright, runes[i].upright);
  }
}

TEST(Encoding, DamagedRunesBlobKeepsTheRunesItStillNames) {
  // 0x19 is 25, one past the last rune, and both 0xFF and 0x7F name 127, so these three are
  // dropped; 0, 24 reversed and 3 remain in order.
  const std::vector<TRune> back = RunesFromBlob(std::string("\x00\x19\x98\xFF\x7F\x03", 6));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].rune, 0);
  EXPECT_TRUE(back[0].upright);
  EXPECT_EQ(back[1].rune, 24);
  EXPECT_FALSE(back[1].upright);
  EXPECT_EQ(back[2].rune, 3);
  EXPECT_TRUE(back[2].upright);
}

TEST(Encoding, ValidRunesAreInRangeAndDifferent) {
  struct Case {
    std::vector<TRune> runes;
    bool valid;
  };
  // Runes run from 0 to 24, an empty list is valid, and the same rune twice is refused even when
  // it lies differently each time.
  const Case cases[] = {
      {{}, true},
      {{{0, true}, {24, false}}, true},
      {{{25, true}}, false},
      {{{-1, true}}, false},
      {{{3, true}, {3, false}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ValidRunes(c.runes), c.valid) << c.runes.size();
}
