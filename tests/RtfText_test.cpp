#include "interpret/RtfText.h"

#include <gtest/gtest.h>

TEST(RtfText, EscapesByteForByte) {
  struct Row { const char* name; std::string text; std::string expected; };
  const std::vector<Row> rows = {
      {"empty", "", ""},
      {"plain ASCII", "Rune 7: 100%", "Rune 7: 100%"},
      {"line feed", "a\nb", "a\\par\nb"},
      {"carriage return and tab dropped", "a\r\tb\x01\x1F", "ab"},
      {"braces and backslash pass as RTF", "{\\b x}", "{\\b x}"},
      {"0x7F passes", "\x7F", "\x7F"},
      {"high bytes as upper-case hex", "\x80\xE0\xFF", "\\'80\\'E0\\'FF"},
      {"stops at the first zero byte", std::string("ab\0cd", 5), "ab"},
  };
  for (const Row& row : rows) EXPECT_EQ(RtfEscape(row.text), row.expected) << row.name;
}

TEST(RtfText, ResultIsSevenBit) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  for (char c : RtfEscape(all)) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST(RtfText, RuneName) {
  TRuneValues values;
  values[0].name = "Zero";
  values[24].name = "Last";
  EXPECT_EQ(RuneName(-1, values), "");
  EXPECT_EQ(RuneName(0, values), "Zero");
  EXPECT_EQ(RuneName(24, values), "Last");
}
