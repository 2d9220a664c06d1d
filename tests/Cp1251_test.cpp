#include "knowledge/Cp1251.h"

#include <gtest/gtest.h>

TEST(Cp1251, EveryAssignedByteRoundTrips) {
  for (int byte = 0; byte < 256; ++byte) {
    if (byte == 0x98) continue;
    const char32_t cp = Cp1251ToUnicode(static_cast<unsigned char>(byte));
    EXPECT_EQ(UnicodeToCp1251(cp), byte) << "byte " << byte;
  }
  EXPECT_EQ(Cp1251ToUnicode(0x98), U'\uFFFD');
  EXPECT_EQ(UnicodeToCp1251(U'\uFFFD'), -1);
}

TEST(Cp1251, KnownLetters) {
  struct Row { unsigned char byte; char32_t cp; };
  for (const Row& row : {Row{0xC0, U'А'}, Row{0xFF, U'я'}, Row{0xA8, U'Ё'}, Row{0xB8, U'ё'},
                         Row{0xAB, U'«'}, Row{0xBB, U'»'}, Row{0x97, U'—'}, Row{0xB9, U'№'},
                         Row{0x85, U'…'}, Row{0x41, U'A'}}) {
    EXPECT_EQ(Cp1251ToUnicode(row.byte), row.cp);
  }
  EXPECT_EQ(UnicodeToCp1251(U'ᚠ'), -1);
}

TEST(Cp1251, Utf8Conversions) {
  std::string bytes;
  ASSERT_TRUE(Utf8ToCp1251("Феху — «богатство»", bytes));
  EXPECT_EQ(bytes, "\xD4\xE5\xF5\xF3 \x97 \xAB\xE1\xEE\xE3\xE0\xF2\xF1\xF2\xE2\xEE\xBB");
  EXPECT_EQ(Cp1251ToUtf8(bytes), "Феху — «богатство»");

  struct Bad { std::string utf8; std::size_t offset; };
  for (const Bad& bad : {Bad{"ab ᚠ", 3}, Bad{"x\xD0", 1}, Bad{"\xFF", 0}, Bad{"ok\xE2\x80", 2}}) {
    std::size_t offset = 99;
    EXPECT_FALSE(Utf8ToCp1251(bad.utf8, bytes, &offset)) << bad.utf8;
    EXPECT_EQ(offset, bad.offset) << bad.utf8;
  }
}
