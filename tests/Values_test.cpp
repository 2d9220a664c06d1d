#include "knowledge/Values.h"

#include <gtest/gtest.h>

#include <map>

#include "helpers.h"

namespace {

// Every non-empty field as "N<key>text;".
std::string Describe(const TRuneValues& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const TRuneValue& v = values[i];
    const std::string n = std::to_string(i);
    if (!v.name.empty()) out += n + "!" + v.name + ";";
    if (!v.generalText.empty()) out += n + "$" + v.generalText + ";";
    if (!v.uprightText.empty()) out += n + "[" + v.uprightText + ";";
    if (!v.reversedText.empty()) out += n + "]" + v.reversedText + ";";
  }
  return out;
}

}  // namespace

TEST(Values, ExampleFile) {
  TRuneValues values;
  TValuesError error;
  ASSERT_TRUE(LoadValues(Fixture("values_example.dat"), values, &error)) << error.reason;
  EXPECT_EQ(Describe(values),
            "0!Rune zero;0$General text of rune zero;0[Upright text of rune zero;"
            "0]Reversed text of rune zero;1!Rune one, second name;3]Reversed text of rune three;"
            "24[a=b;");
}

TEST(Values, MalformedLinesFailTheLoad) {
  struct Row { const char* name; std::string badLine; std::string reasonPart; };
  const std::vector<Row> rows = {
      {"blanks only", "   ", "нет знака «=»"},
      {"no equals sign", "!3 Name", "нет знака «=»"},
      {"empty key", "=text", "нет ключа"},
      {"unknown key character", "#3=text", "должен начинаться"},
      {"blank before the key", " !3=text", "должен начинаться"},
      {"digit as key", "3=text", "должен начинаться"},
      {"missing rune number", "!=text", "нет номера руны"},
      {"word instead of number", "!x=text", "нет номера руны"},
      {"rune number 25", "!25=text", "номер руны 25"},
      {"negative rune number", "$-1=text", "номер руны -1"},
      {"huge rune number quoted as written", "[99999999999=text", "номер руны 99999999999 вне"},
      {"huge negative number as written", "] -4294967296=text", "номер руны -4294967296 вне"},
      {"very long number shortened", "!" + std::string(40, '7') + "=text", "номер руны " + std::string(24, '7') + "… вне"},
  };
  for (const Row& row : rows) {
    TempDir dir;
    const std::string file = dir.Write("values.dat", "!0=Zero\n; comment\n" + row.badLine + "\n!1=One\n");
    TRuneValues values;
    TValuesError error;
    EXPECT_FALSE(LoadValues(file, values, &error)) << row.name;
    EXPECT_EQ(error.line, 3) << row.name;
    EXPECT_NE(error.reason.find(row.reasonPart), std::string::npos) << row.name << ": " << error.reason;
    EXPECT_EQ(Describe(values), "0!Zero;") << row.name << ": earlier lines stay, later are not read";
  }
}

TEST(Values, Cases) {
  struct Row { const char* name; std::string content; std::string expected; };
  const std::vector<Row> rows = {
      {"empty file loads", "", ""},
      {"blank after the equals sign is kept", "!0= name", "0! name;"},
      {"blank before the equals sign is ignored", "!0 =name", "0!name;"},
      {"last line without line feed", "!0=a\n!1=b", "0!a;1!b;"},
      {"number with sign", "!+4=four", "4!four;"},
  };
  for (const Row& row : rows) {
    TempDir dir;
    TRuneValues values;
    TValuesError error;
    EXPECT_TRUE(LoadValues(dir.Write("values.dat", row.content), values, &error)) << row.name << ": " << error.reason;
    EXPECT_EQ(Describe(values), row.expected) << row.name;
  }
}

TEST(Values, LongLineContinuesAsALineOfItsOwn) {
  TempDir dir;
  TRuneValues values;
  TValuesError error;
  const std::string text(2045, 't');  // "!0=" + 2045 = 2048 characters
  EXPECT_FALSE(LoadValues(dir.Write("values.dat", "!0=" + text + "x\n"), values, &error));
  EXPECT_EQ(error.line, 1);
  EXPECT_EQ(values[0].name, text.substr(0, 2044));

  TRuneValues continued;
  TValuesTrace trace;
  EXPECT_TRUE(LoadValues(dir.Write("values.dat", "!0=" + std::string(2044, 'a') + "]5=tail\n"), continued,
                         &error, &trace));
  EXPECT_EQ(continued[5].reversedText, "tail");
  EXPECT_EQ(trace.cutLines, std::vector<int>{1});
}

TEST(Values, MissingFile) {
  TRuneValues values;
  TValuesError error;
  EXPECT_FALSE(LoadValues("/nonexistent/values.dat", values, &error));
  EXPECT_EQ(error.line, 0);
  EXPECT_FALSE(error.reason.empty());
}

TEST(Values, TraceGivesTheLastLineOfEachField) {
  TRuneValues values;
  TValuesTrace trace;
  ASSERT_TRUE(LoadValues(Fixture("values_example.dat"), values, nullptr, &trace));
  EXPECT_EQ(trace.runes[0].general, 3);
  EXPECT_EQ(trace.runes[1].name, 8);
  EXPECT_EQ(trace.runes[24].upright, 9);
  EXPECT_EQ(trace.runes[2].general, 10);
  EXPECT_EQ(trace.runes[5].name, 0);
}

// Overview lines begin with ";*": older readers skip them as comments, and the rune fields
// read the same with them or without them.
TEST(Values, OverviewLinesAreReadBesideTheRunes) {
  const std::string runes = "!3=Name\n[3=Up\n";
  TRuneValues plain, with;
  ASSERT_TRUE(ReadValues(runes, plain));
  TValuesTrace trace;
  ASSERT_TRUE(ReadValues(";*head=First\n" + runes + ";*head=Second\n;*list=1 2:a=b\n;*****\n; *x=y\n;*\n", with,
                         nullptr, &trace));
  for (std::size_t r = 0; r < plain.size(); ++r) {
    EXPECT_EQ(with[r].name, plain[r].name);
    EXPECT_EQ(with[r].uprightText, plain[r].uprightText);
  }
  EXPECT_TRUE(plain.overview.texts.empty());
  EXPECT_EQ(with.overview.texts, (std::map<std::string, std::string>{{"head", "Second"}, {"list", "1 2:a=b"}}));
  EXPECT_EQ(with.overview.Text("head"), "Second");
  EXPECT_EQ(with.overview.Text("none"), "");
  EXPECT_EQ(trace.overview, (std::map<std::string, int>{{"head", 4}, {"list", 5}}));
  ASSERT_EQ(trace.overviewWithoutEquals.size(), 2u);
  EXPECT_EQ(trace.overviewWithoutEquals[0], (std::pair<int, std::string>{6, "****"}));
}

TEST(SplitAt, Cases) {
  struct Row { std::string text; std::string::size_type at; std::string before, after; };
  for (const Row& row : {Row{"key=value=more", 3, "key", "value=more"}, Row{"=x", 0, "", "x"},
                         Row{"x=", 1, "x", ""}, Row{"none", std::string::npos, "none", ""},
                         Row{"", std::string::npos, "", ""}}) {
    std::string before = "junk", after = "junk";
    EXPECT_EQ(SplitAt(row.text, '=', &before, &after), row.at) << row.text;
    EXPECT_EQ(before, row.before) << row.text;
    EXPECT_EQ(after, row.after) << row.text;
  }
  EXPECT_EQ(SplitAt("a:b", ':', nullptr, nullptr), 1u);
}
