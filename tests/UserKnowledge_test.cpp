#include "knowledge/UserKnowledge.h"

#include <gtest/gtest.h>

#include "helpers.h"

namespace {

struct DecodeCase {
  const char* name;
  std::string raw;
  bool ok;
  std::string cp1251;  // when ok
  int line;            // when not
  std::string reason;
};

// «Руна» in CP1251 and in UTF-8.
const std::string RunaCp1251 = "\xD0\xF3\xED\xE0";
const std::string RunaUtf8 = "\xD0\xA0\xD1\x83\xD0\xBD\xD0\xB0";

class UserTextToCp1251Test : public testing::TestWithParam<DecodeCase> {};

TEST_P(UserTextToCp1251Test, TakesUtf8OrCp1251) {
  const DecodeCase& c = GetParam();
  std::string out;
  int line = 0;
  std::string reason;
  EXPECT_EQ(UserTextToCp1251(c.raw, out, &line, &reason), c.ok);
  if (c.ok) {
    EXPECT_EQ(out, c.cp1251);
  } else {
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(reason, c.reason);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserTextToCp1251Test,
    testing::Values(DecodeCase{"ascii", "!0=Fehu\n", true, "!0=Fehu\n", 0, ""},
                    DecodeCase{"cp1251", "!0=" + RunaCp1251 + "\n", true, "!0=" + RunaCp1251 + "\n", 0, ""},
                    DecodeCase{"utf8", "!0=" + RunaUtf8 + "\n", true, "!0=" + RunaCp1251 + "\n", 0, ""},
                    // U+0101 (ā) has no byte in CP1251: the third line names it.
                    DecodeCase{"outside", "; a\n; b\n!0=" + RunaUtf8 + " \xC4\x81\n", false, "", 3,
                               "символ «\xC4\x81» (U+0101) нельзя записать в кодировке Windows-1251"},
                    // A lone lead byte is not UTF-8: the text is CP1251 as it stands.
                    DecodeCase{"not_utf8", "!0=\xC4 x\n", true, "!0=\xC4 x\n", 0, ""},
                    // The byte-order mark an editor wrote is dropped, with or without letters after it.
                    DecodeCase{"bom", "\xEF\xBB\xBF!0=" + RunaUtf8 + "\n", true, "!0=" + RunaCp1251 + "\n", 0, ""},
                    DecodeCase{"bom_ascii", "\xEF\xBB\xBF!0=Fehu\n", true, "!0=Fehu\n", 0, ""},
                    // A mark inside the text is a character like any other, and an invisible one.
                    DecodeCase{"inner_bom", "!0=" + RunaUtf8 + "\n\xEF\xBB\xBF!1=x\n", false, "", 2,
                               "невидимый символ U+FEFF нельзя записать в кодировке Windows-1251"},
                    // After the mark the text must be UTF-8: CP1251 bytes are named on their line.
                    DecodeCase{"bom_then_cp1251", "\xEF\xBB\xBF; a\n!0=" + RunaCp1251 + "\n", false, "", 2,
                               "неверная последовательность UTF-8 (байты D0)"},
                    // Forms a loose decoder lets through: overlong NUL and slash, a surrogate, past U+10FFFF.
                    DecodeCase{"overlong_nul", "\xEF\xBB\xBF!0=\xC0\x80\n", false, "", 1,
                               "неверная последовательность UTF-8 (байты C0 80)"},
                    DecodeCase{"overlong_3", "\xEF\xBB\xBF!0=\xE0\x80\xAF\n", false, "", 1,
                               "неверная последовательность UTF-8 (байты E0 80 AF)"},
                    DecodeCase{"surrogate", "\xEF\xBB\xBF!0=\xED\xA0\x80\n", false, "", 1,
                               "неверная последовательность UTF-8 (байты ED A0 80)"},
                    DecodeCase{"past_max", "\xEF\xBB\xBF!0=\xF4\x90\x80\x80\n", false, "", 1,
                               "неверная последовательность UTF-8 (байты F4 90 80 80)"},
                    // Without a mark, UTF-8 text with one broken byte is still UTF-8: the line is named.
                    DecodeCase{"utf8_broken", "!0=" + RunaUtf8 + "\n!1=" + RunaUtf8 + "\n!2=\xD0\n", false, "", 3,
                               "неверная последовательность UTF-8 (байты D0)"},
                    // A CP1251 text whose «ВЁ» happens to be a well-formed pair stays CP1251.
                    DecodeCase{"cp1251_chance_pair", "!0=" + RunaCp1251 + " \xC2\xA8\n", true,
                               "!0=" + RunaCp1251 + " \xC2\xA8\n", 0, ""}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TRuneValues ShippedValues() {
  TRuneValues values;
  values[0].name = "Fehu";
  values[0].generalText = "shipped general";
  values[1].name = "Uruz";
  return values;
}

TRuneDeskTpls ShippedTemplates() {
  TRuneDeskTpls tpls;
  ReadTemplates(":One\n1 1\nx\nThe day\n", tpls);
  return tpls;
}

TEST(AddUserKnowledge, UserSpreadsComeAfterTheShippedOnesAndValuesReplaceKeyByKey) {
  TempDir dir;
  dir.Write("templates.dat", ":" + RunaUtf8 + "\n2 1\nxx\nA\nB\n");
  dir.Write("values.dat", "$0=" + RunaCp1251 + "\r\n");
  TRuneDeskTpls tpls = ShippedTemplates();
  TRuneValues values = ShippedValues();

  EXPECT_TRUE(AddUserKnowledge(dir.Path(), tpls, values).empty());

  ASSERT_EQ(tpls.items.size(), 2u);
  EXPECT_EQ(tpls.items[0].name, "One");
  EXPECT_EQ(tpls.items[1].name, RunaCp1251);
  EXPECT_EQ(tpls.items[1].positions.size(), 2u);
  EXPECT_EQ(values[0].generalText, RunaCp1251);  // replaced
  EXPECT_EQ(values[0].name, "Fehu");             // kept
  EXPECT_EQ(values[1].name, "Uruz");
}

TEST(AddUserKnowledge, AbsentFilesChangeNothing) {
  TempDir dir;
  TRuneDeskTpls tpls = ShippedTemplates();
  TRuneValues values = ShippedValues();
  EXPECT_TRUE(AddUserKnowledge(dir.Path() / "nowhere", tpls, values).empty());
  EXPECT_EQ(tpls.items.size(), 1u);
  EXPECT_EQ(values[0].generalText, "shipped general");
}

TEST(AddUserKnowledge, ABrokenFileIsNamedWithItsLineAndLeavesTheShippedKnowledge) {
  TempDir dir;
  dir.Write("values.dat", "$0=changed\n!0=Feoh\nno equals sign\n");
  dir.Write("templates.dat", ":Mine\n1 1\nx\n\xC4\x81\n");
  TRuneDeskTpls tpls = ShippedTemplates();
  TRuneValues values = ShippedValues();

  const auto problems = AddUserKnowledge(dir.Path(), tpls, values);

  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].file, dir.Path() / "templates.dat");
  EXPECT_EQ(problems[0].line, 4);
  EXPECT_NE(problems[0].reason.find("Windows-1251"), std::string::npos);
  EXPECT_EQ(problems[1].file, dir.Path() / "values.dat");
  EXPECT_EQ(problems[1].line, 3);
  EXPECT_FALSE(problems[1].reason.empty());
  EXPECT_EQ(tpls.items.size(), 1u);
  EXPECT_EQ(values[0].generalText, "shipped general");  // none of the broken file's lines
  EXPECT_EQ(values[0].name, "Fehu");
}

TEST(AddUserKnowledge, AFolderNamedLikeAFileIsReportedNotRead) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path() / "values.dat");
  TRuneDeskTpls tpls = ShippedTemplates();
  TRuneValues values = ShippedValues();
  const auto problems = AddUserKnowledge(dir.Path(), tpls, values);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].file, dir.Path() / "values.dat");
  EXPECT_FALSE(problems[0].reason.empty());
  EXPECT_EQ(values[0].generalText, "shipped general");
}

}  // namespace
