#include "knowledge/Templates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "helpers.h"
#include "knowledge/Scan.h"

namespace {

// One line per template: name|cols rows|positions|meanings; a position of kind 1 or 2 is
// followed by its mark, "@" or "!".
std::string Describe(const TRuneDeskTpls& tpls) {
  std::string out;
  for (const TRuneDeskTpl& t : tpls.items) {
    out += t.name + "|" + std::to_string(t.cols) + " " + std::to_string(t.rows) + "|";
    for (const TRunePos& p : t.positions) {
      out += "(" + std::to_string(p.col) + "," + std::to_string(p.row) + ")";
      if (p.kind == 1) out += "@";
      else if (p.kind == 2) out += "!";
      else EXPECT_EQ(p.kind, 0);
    }
    out += "|";
    for (std::size_t i = 0; i < t.meanings.size(); ++i) out += (i ? "," : "") + t.meanings[i];
    out += "\n";
  }
  return out;
}

std::string Load(const std::string& content) {
  TempDir dir;
  TRuneDeskTpls tpls;
  LoadTemplates(dir.Write("templates.dat", content), tpls);
  return Describe(tpls);
}

}  // namespace

TEST(Templates, ExampleFile) {
  TRuneDeskTpls tpls;
  LoadTemplates(Fixture("templates_example.dat"), tpls);
  EXPECT_EQ(Describe(tpls),
            "Three runes|3 1|(0,0)(1,0)(2,0)|Past,Present,Future\n"
            "Cross|3 3|(1,0)(0,1)(2,1)(1,2)|The matter,What hinders,What helps,The outcome\n");
}

TEST(Templates, Cases) {
  struct Row { const char* name; std::string content; std::string expected; };
  const std::vector<Row> rows = {
      {"empty file", "", ""},
      {"comments only", "; a\n;b\n\n", ""},
      {"first line without colon is a header", "Xname\n1 1\nx\nm", "name|1 1|(0,0)|m\n"},
      {"empty name, blanks kept", ":\n0 0\n: two \n", "|0 0||\n two |0 0||\n"},
      {"empty line in the grid is skipped", ":t\n2 2\nx.\n\n.x\nm1\nm2", "t|2 2|(0,0)(1,1)|m1,m2\n"},
      {"only Latin x marks", ":t\n4 1\nxX\xF5x\nm", "t|4 1|(0,0)(3,0)|m\n"},
      {"mark beyond cols", ":t\n1 1\n..x\nm", "t|1 1|(2,0)|m\n"},
      {"one number: all lines are grid", ":t\n3\nx\nxx\n:u\n3,2\nx", "t|3 0|(0,0)(0,1)(1,1)|\nu|3 0|(0,0)|\n"},
      {"two headers in a row", ":a\n:b\n1 1\nx\nm", "a|0 0||\nb|1 1|(0,0)|m\n"},
      {"header inside the grid", ":a\n1 3\nx\n:b\n1 1\nx", "a|1 3|(0,0)|\nb|1 1|(0,0)|\n"},
      {"no numbers on the size line", ":a\nsize\nx\n", "a|0 0|(0,0)|\n"},
      {"size line with signs and blanks", ":a\n  +2\t -1 rest\nx", "a|2 -1|(0,0)|\n"},
      {"meaning longer than 255 characters",
       ":a\n1 1\nx\n" + std::string(255, 'm') + "tail\nnext",
       "a|1 1|(0,0)|" + std::string(255, 'm') + ",tail,next\n"},
      {"kinds in reading order", ":t\n3 2\n@x!\n!.@\nm", "t|3 2|(0,0)@(1,0)(2,0)!(0,1)!(2,1)@|m\n"},
      {"a line of only marks", ":t\n3 1\n!@!\nm", "t|3 1|(0,0)!(1,0)@(2,0)!|m\n"},
      {"a kind mark beyond cols", ":t\n1 1\nx.@!\nm", "t|1 1|(0,0)(2,0)@(3,0)!|m\n"},
      {"other punctuation is an empty cell", ":t\n4 1\n#*?!\nm", "t|4 1|(3,0)!|m\n"},
      {"marks outside the grid are text", ":t@\n1 1\nx\n@ obstacle!", "t@|1 1|(0,0)|@ obstacle!\n"},
      {"CR LF line ends", ":a\r\n1 1\r\nx\r\nm\r\n", "a|1 1|(0,0)|m\n"},
      {"Ctrl-Z ends the file", ":a\n1 1\nx\nm\x1A\n:b\n", "a|1 1|(0,0)|m\n"},
  };
  for (const Row& row : rows) EXPECT_EQ(Load(row.content), row.expected) << row.name;
}

// The size line may carry the reading order after its two numbers; the grid, the places and
// the meanings read the same with it or without it, and a faulty order reads in grid order.
TEST(Templates, ReadingOrder) {
  const std::string order = Cp1251("порядок");
  struct Row { const char* name; std::string sizeLine; std::vector<std::size_t> expected; };
  const std::vector<Row> rows = {
      {"no order", "3 1", {0, 1, 2}},
      {"an order", "3 1 " + order + " 3 1 2", {2, 0, 1}},
      {"tabs and runs of blanks", "3 1\t" + order + "   2\t3 1 ", {1, 2, 0}},
      {"a place left out", "3 1 " + order + " 3 1", {0, 1, 2}},
      {"a place twice", "3 1 " + order + " 3 3 1", {0, 1, 2}},
      {"a place out of range", "3 1 " + order + " 1 2 4", {0, 1, 2}},
      {"place 0", "3 1 " + order + " 0 1 2", {0, 1, 2}},
      {"a word", "3 1 " + order + " 3 1 x", {0, 1, 2}},
      {"a number with a tail", "3 1 " + order + " 3 1 2x", {0, 1, 2}},
      {"a sign", "3 1 " + order + " 3 1 +2", {0, 1, 2}},
      {"the word alone", "3 1 " + order, {0, 1, 2}},
      {"the word not third", "3 1 rest " + order + " 3 1 2", {0, 1, 2}},
      {"the word in capitals", "3 1 " + Cp1251("Порядок") + " 3 1 2", {0, 1, 2}},
  };
  const std::string plain = Load(":t\n3 1\nx@!\nA\nB\nC\n");
  for (const Row& row : rows) {
    TRuneDeskTpls tpls;
    ReadTemplates(":t\n" + row.sizeLine + "\nx@!\nA\nB\nC\n", tpls);
    ASSERT_EQ(tpls.items.size(), 1u) << row.name;
    EXPECT_EQ(Describe(tpls), plain) << row.name;
    EXPECT_EQ(ReadingOrder(tpls.items[0]), row.expected) << row.name;
  }
  // A spread of another size than its template is read in grid order.
  TRuneDeskTpls tpls;
  ReadTemplates(":t\n3 1 " + order + " 3 2 1\nxxx\n", tpls);
  EXPECT_EQ(ReadingOrder(tpls.items[0], 3), (std::vector<std::size_t>{2, 1, 0}));
  EXPECT_EQ(ReadingOrder(tpls.items[0], 2), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(ReadingNumbers(tpls.items[0], 3), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(ReadingNumbers(tpls.items[0], 2), (std::vector<int>{1, 2}));
}

TEST(Templates, AStoredCopyTakesTheOrderOfTheSameTemplate) {
  TRuneDeskTpls known;
  ReadTemplates(":a\n2 1 " + Cp1251("порядок") + " 2 1\nxx\nA\nB\n:b\n2 1 " + Cp1251("порядок") +
                    " 2 1\nx@\nA\nB\n",
                known);
  TRuneDeskTpl stored = known.items[0];
  stored.order.clear();
  TakeReadingOrder(stored, known);
  EXPECT_EQ(stored.order, (std::vector<int32_t>{2, 1}));
  TRuneDeskTpl changed = known.items[1];
  changed.order.clear();
  changed.meanings[1] = "C";  // no longer the template of that name
  TakeReadingOrder(changed, known);
  EXPECT_TRUE(changed.order.empty());
}

TEST(Templates, PlaceName) {
  EXPECT_EQ(PlaceName(Cp1251("Январь — с чем вы войдёте в год")), Cp1251("Январь"));
  EXPECT_EQ(PlaceName(Cp1251("Первый путь, итог — куда — он приведёт")), Cp1251("Первый путь, итог"));
  EXPECT_EQ(PlaceName(Cp1251("Без тире")), Cp1251("Без тире"));
  EXPECT_EQ(PlaceName(Cp1251("Слитно—тире")), Cp1251("Слитно—тире"));
  EXPECT_EQ(PlaceName(""), "");
}

TEST(Templates, MissingFileAddsNothing) {
  TRuneDeskTpls tpls;
  TTemplatesTrace trace;
  LoadTemplates("/nonexistent/templates.dat", tpls, &trace);
  EXPECT_TRUE(tpls.items.empty());
  EXPECT_FALSE(trace.opened);
}

// The loader adds to the table it is given, for callers that gather several files in one table;
// the program itself loads into a fresh table each time.
TEST(Templates, LoadingAgainAppendsByNameAndByPath) {
  TRuneDeskTpls tpls;
  const std::string file = Fixture("templates_example.dat");
  LoadTemplates(file, tpls);
  ASSERT_EQ(tpls.items.size(), 2u);
  LoadTemplates(std::filesystem::path(file), tpls);
  ASSERT_EQ(tpls.items.size(), 4u);
  EXPECT_EQ(tpls.items[2].name, tpls.items[0].name);
  EXPECT_EQ(tpls.items[3].positions.size(), tpls.items[1].positions.size());
}

TEST(Templates, TraceGivesSourceLines) {
  TRuneDeskTpls tpls;
  TTemplatesTrace trace;
  LoadTemplates(Fixture("templates_example.dat"), tpls, &trace);
  ASSERT_EQ(trace.templates.size(), 2u);
  EXPECT_EQ(trace.templates[1].header, 10);
  EXPECT_EQ(trace.templates[1].size, 11);
  EXPECT_EQ(trace.templates[1].positions, (std::vector<int>{12, 14, 14, 15}));
  EXPECT_EQ(trace.templates[1].meanings, (std::vector<int>{16, 17, 18, 19}));
}

TEST(Scan, ReadsLikeTheScanFormat) {
  constexpr int32_t max = std::numeric_limits<int32_t>::max();
  constexpr int32_t min = std::numeric_limits<int32_t>::min();
  struct Row { const char* text; int count; int32_t first, second; };
  for (const Row& row : {Row{"3 1", 2, 3, 1}, Row{"3", 1, 3, -7}, Row{"3,2", 1, 3, -7},
                         Row{"x 1", 0, -7, -7}, Row{"- 1", 0, -7, -7}, Row{"7-2", 2, 7, -2},
                         Row{"99999999999 -99999999999", 2, max, min},
                         Row{"2147483648 -2147483648", 2, max, min}, Row{"", 0, -7, -7}}) {
    int32_t first = -7, second = -7;
    EXPECT_EQ(ScanTwoInts(row.text, first, second), row.count) << row.text;
    EXPECT_EQ(first, row.first) << row.text;
    EXPECT_EQ(second, row.second) << row.text;
  }
}
