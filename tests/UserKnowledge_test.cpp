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
  std::string character;
};

// «Руна» in CP1251 and in UTF-8.
const std::string RunaCp1251 = "\xD0\xF3\xED\xE0";
const std::string RunaUtf8 = "\xD0\xA0\xD1\x83\xD0\xBD\xD0\xB0";

class UserTextToCp1251Test : public testing::TestWithParam<DecodeCase> {};

TEST_P(UserTextToCp1251Test, TakesUtf8OrCp1251) {
  const DecodeCase& c = GetParam();
  std::string out;
  int line = 0;
  std::string character;
  EXPECT_EQ(UserTextToCp1251(c.raw, out, &line, &character), c.ok);
  if (c.ok) {
    EXPECT_EQ(out, c.cp1251);
  } else {
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(character, c.character);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserTextToCp1251Test,
    testing::Values(DecodeCase{"ascii", "!0=Fehu\n", true, "!0=Fehu\n", 0, ""},
                    DecodeCase{"cp1251", "!0=" + RunaCp1251 + "\n", true, "!0=" + RunaCp1251 + "\n", 0, ""},
                    DecodeCase{"utf8", "!0=" + RunaUtf8 + "\n", true, "!0=" + RunaCp1251 + "\n", 0, ""},
                    // U+0101 (ā) has no byte in CP1251: the third line names it.
                    DecodeCase{"outside", "; a\n; b\n!0=" + RunaUtf8 + " \xC4\x81\n", false, "", 3, "\xC4\x81"},
                    // A lone lead byte is not UTF-8: the text is CP1251 as it stands.
                    DecodeCase{"not_utf8", "!0=\xC4 x\n", true, "!0=\xC4 x\n", 0, ""}),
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
