/*
 * Checks how a cast is turned into an overview: a heading, a summary put together from template
 * sentences, and a line for each rune in reading order. Spread builds the desk and its template
 * together, and ComposeOverview joins them with the rune texts. Those texts come either from the
 * small set made by Knowledge, which allows exact comparison, or from the shipped data files. The
 * composed strings are in CP1251, so Utf converts them before they are compared with UTF-8
 * literals.
 */
#include "interpret/Overview.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "helpers.h"
#include "knowledge/Cp1251.h"

namespace {

// Runes 0..24 named R0..R24, each text opening with its keyword; the overview texts of a small
// knowledge: ætt 1 holds runes 0–3, ætt 2 runes 4–7, ætt 3 runes 8–11, the blank is rune 23.
TRuneValues Knowledge() {
  TRuneValues values;
  for (int r = 0; r < RuneCount; ++r) {
    values[r].name = "R" + std::to_string(r);
    // The keyword stands between the bold marks; its capital and full stop are there to be
    // dropped, so that "Up0." shows up in a line as "up0".
    values[r].uprightText = "\\b Up" + std::to_string(r) + ". \\b0 text";
    values[r].reversedText = "\\b Down" + std::to_string(r) + ". \\b0 text";
  }
  // Source literals are UTF-8, while keys and texts are kept in CP1251. In the texts # stands for
  // a count and % for a list of runes with their places. The number words reach only to three, so
  // four runes give "4 руны." The endings .1, .2 and .5 are the values NumberForm returns.
  auto set = [&](const char* key, const char* text) { values.overview.texts[Cp1251(key)] = Cp1251(text); };
  set("заголовок", "Обзор");
  set("числа", "одна|две|три");
  set("всего.1", "# руна.");
  set("всего.2", "# руны.");
  set("всего.5", "# рун.");
  set("перевёрнуто.0", "Прямо.");
  set("перевёрнуто", "Перевёрнуто: #.");
  set("атт.1", "0 1 2 3:A1.");
  set("атт.2", "4 5 6 7:A2.");
  set("атт.3", "8 9 10 11:A3.");
  set("атт.нет", "A0.");
  set("пустая", "23:Blank.");
  set("испытание", "Trial %.");
  set("совет", "Counsel %.");
  return values;
}

// A spread of the given runes in a row, each place named "P<n>" after its grid number, of the
// given kinds, read in `order` when one is given.
struct Spread {
  TRuneDeskTpl tpl;
  TRuneDesk desk{TRuneDeskTpl{}};
  // Missing kinds count as 0. The order holds place numbers from 1, not indexes, and when it is
  // empty the places are read as they were laid.
  Spread(std::vector<TRune> runes, std::vector<int8_t> kinds = {}, std::vector<int32_t> order = {}) {
    for (std::size_t i = 0; i < runes.size(); ++i) {
      tpl.positions.push_back(TRunePos{static_cast<int32_t>(i), 0, i < kinds.size() ? kinds[i] : int8_t{0}});
      // Only the part before the dash is expected in the lines, as "P1".
      tpl.meanings.push_back("P" + std::to_string(i + 1) + Cp1251(" — что-то"));
    }
    tpl.order = std::move(order);
    // Moved last, because the loop above still reads the runes.
    desk.runes = std::move(runes);
  }
};

std::string Utf(const std::string& cp1251) { return Cp1251ToUtf8(cp1251); }

// Counts words separated by white space, leaving out a dash standing alone (0x97 in CP1251): "P1 —
// R0: up0" is three words.
int Words(const TOverview& overview) {
  std::istringstream all(overview.heading + " " + overview.summary);
  int count = 0;
  for (std::string word; all >> word;) count += word != "\x97";
  for (const std::string& line : overview.lines) {
    std::istringstream words(line);
    for (std::string word; words >> word;) count += word != "\x97";
  }
  return count;
}

}  // namespace

// The result names the form by the smallest number that takes it: 1, 2 or 5. The last digit
// decides, except that 11 to 14 take the form of 5 in any hundred: 101 gives 1, but 111 gives 5.
TEST(Overview, NumberForms) {
  EXPECT_EQ(NumberForm(1), 1);
  EXPECT_EQ(NumberForm(21), 1);
  EXPECT_EQ(NumberForm(11), 5);
  EXPECT_EQ(NumberForm(2), 2);
  EXPECT_EQ(NumberForm(24), 2);
  EXPECT_EQ(NumberForm(12), 5);
  EXPECT_EQ(NumberForm(14), 5);
  EXPECT_EQ(NumberForm(5), 5);
  EXPECT_EQ(NumberForm(0), 5);
  EXPECT_EQ(NumberForm(111), 5);
  EXPECT_EQ(NumberForm(101), 1);
}

// The shipped texts count the runes in words, in the form the number takes.
TEST(Overview, ShippedTextsCountRunesInTheirNumberForms) {
  TRuneValues values;
  ASSERT_TRUE(LoadValues(std::string(VELANTA_RUN_DIR) + "/values.dat", values));
  struct Row { int runes; const char* opens; };
  for (const Row& row : {Row{1, "В раскладе одна руна."}, Row{2, "В раскладе две руны."}, Row{5, "В раскладе пять рун."},
                         Row{11, "В раскладе одиннадцать рун."}, Row{21, "В раскладе двадцать одна руна."}}) {
    std::vector<TRune> runes;
    for (int r = 0; r < row.runes; ++r) runes.push_back(TRune{r, true});
    const Spread spread(runes);
    const TOverview overview = ComposeOverview(spread.desk, spread.tpl, values);
    EXPECT_EQ(Utf(overview.heading), "Обзор расклада");
    // rfind with position 0 finds the text only at the very start, so this tests the opening words
    // and leaves the rest of the summary free.
    EXPECT_EQ(Utf(overview.summary).rfind(row.opens, 0), 0u) << row.runes << ": " << Utf(overview.summary);
    EXPECT_EQ(overview.lines.size(), static_cast<std::size_t>(row.runes));
  }
}

// The year's thirteen runes stay within one screen of text, however they fall.
TEST(Overview, ShippedOverviewOfTheYearStaysShort) {
  TRuneValues values;
  ASSERT_TRUE(LoadValues(std::string(VELANTA_RUN_DIR) + "/values.dat", values));
  TRuneDeskTpls tpls;
  LoadTemplates(std::string(VELANTA_RUN_DIR) + "/templates.dat", tpls);
  // Points into tpls.items, so tpls has to stay alive and unchanged while it is used.
  const TRuneDeskTpl* year = nullptr;
  for (const TRuneDeskTpl& tpl : tpls.items) {
    if (Utf(tpl.name) == "Колесо года") year = &tpl;
  }
  ASSERT_NE(year, nullptr);
  // A fixed seed gives the same 500 casts in every run, so a failure can be repeated.
  std::mt19937 random(24);
  int most = 0;
  for (int cast = 0; cast < 500; ++cast) {
    const TRuneDesk desk(*year, [&] { return static_cast<int>(random() % 32768); });
    const TOverview overview = ComposeOverview(desk, *year, values);
    // Has to stop the test on failure, since front() and index 11 below need these lines.
    ASSERT_EQ(overview.lines.size(), 13u);
    EXPECT_EQ(Utf(overview.lines.front()).rfind("Январь — ", 0), 0u);
    EXPECT_EQ(Utf(overview.lines[11]).rfind("Декабрь — ", 0), 0u);
    most = std::max(most, Words(overview));
  }
  EXPECT_LE(most, 150);
}

TEST(Overview, ComposedFromTheCast) {
  const TRuneValues values = Knowledge();
  int alike = -1, unlike = -1;  // a rune whose reversal cannot be seen, and one whose can
  // Runes 12 to 22 are in none of the three groups in Knowledge and are not the blank, so they add
  // no sentence of their own to the summary.
  for (int r = 12; r < 23; ++r) {
    if (RuneLooksAlikeBothWays(r) && alike < 0) alike = r;
    if (!RuneLooksAlikeBothWays(r) && unlike < 0) unlike = r;
  }
  ASSERT_GE(alike, 0);
  ASSERT_GE(unlike, 0);
  const std::string a = "R" + std::to_string(alike), u = "R" + std::to_string(unlike);
  struct Row {
    const char* name;
    Spread spread;
    std::string summary;
    std::vector<std::string> lines;
  };
  // A reversed rune that looks alike both ways is not counted as reversed, yet its line takes the
  // reversed keyword. A group leads only with two runes or more and ahead of the others: one rune
  // against none still gives A0, as does two against two. With fewer than three runes no group
  // sentence appears. In the trial row the order 3, 4, 2, 1 puts R14 at P3 before R12 at P1. An
  // empty slot, -1, is neither counted nor given a line.
  const std::vector<Row> rows = {
      {"one rune upright", Spread({{0, true}}), "одна руна. Прямо.", {"P1 — R0: up0"}},
      {"reversed, one of them unseen", Spread({{unlike, false}, {alike, false}, {1, true}}),
       "три руны. Перевёрнуто: одна. A0.", {"P1 — " + u + ": down" + std::to_string(unlike), "P2 — " + a + ": down" + std::to_string(alike), "P3 — R1: up1"}},
      {"an ætt leads with two", Spread({{4, true}, {5, true}, {0, true}, {23, true}}),
       "4 руны. Прямо. A2. Blank.", {"P1 — R4: up4", "P2 — R5: up5", "P3 — R0: up0", "P4 — R23: up23"}},
      {"two ætts equal", Spread({{4, true}, {5, true}, {0, true}, {1, true}}), "4 руны. Прямо. A0.",
       {"P1 — R4: up4", "P2 — R5: up5", "P3 — R0: up0", "P4 — R1: up1"}},
      {"two runes: no ætt said to lead or fail", Spread({{4, true}, {0, true}}), "две руны. Прямо.",
       {"P1 — R4: up4", "P2 — R0: up0"}},
      {"trial and counsel places in reading order",
       Spread({{12, true}, {13, true}, {14, true}, {15, true}}, {1, 2, 1, 0}, {3, 4, 2, 1}),
       "4 руны. Прямо. A0. Trial R14 (P3) и R12 (P1). Counsel R13 (P2).",
       {"P3 — R14: up14", "P4 — R15: up15", "P2 — R13: up13", "P1 — R12: up12"}},
      {"an empty slot is no rune", Spread({{12, true}, {-1, true}}), "одна руна. Прямо.", {"P1 — R12: up12"}},
  };
  for (const Row& row : rows) {
    const TOverview overview = ComposeOverview(row.spread.desk, row.spread.tpl, values);
    EXPECT_EQ(Utf(overview.heading), "Обзор") << row.name;
    EXPECT_EQ(Utf(overview.summary), row.summary) << row.name;
    std::vector<std::string> lines;
    for (const std::string& line : overview.lines) lines.push_back(Utf(line));
    EXPECT_EQ(lines, row.lines) << row.name;
  }
}

TEST(Overview, NoneWithoutAHeadingOrARune) {
  TRuneValues values = Knowledge();
  EXPECT_TRUE(ComposeOverview(Spread({{-1, true}}).desk, Spread({{-1, true}}).tpl, values).Empty());
  // All the other texts are still there, so the missing heading alone must empty the overview.
  values.overview.texts.erase(Cp1251("заголовок"));
  const Spread spread({{0, true}, {1, false}});
  EXPECT_TRUE(ComposeOverview(spread.desk, spread.tpl, values).Empty());
  EXPECT_TRUE(ComposeOverview(spread.desk, spread.tpl, TRuneValues{}).Empty());
}

// Missing sentences are left out; the lines stay, without a keyword where the text has none.
TEST(Overview, MissingTextsAreLeftOut) {
  TRuneValues values;
  // The heading is needed even here, as without it there would be no lines to check.
  values.overview.texts[Cp1251("заголовок")] = "H";
  values[3].name = "R3";
  values[3].uprightText = "no keyword";
  const Spread spread({{3, true}});
  const TOverview overview = ComposeOverview(spread.desk, spread.tpl, values);
  EXPECT_EQ(overview.summary, "");
  // With no keyword the colon goes too. The dash is written as its CP1251 byte because this line
  // is compared unconverted.
  EXPECT_EQ(overview.lines, (std::vector<std::string>{"P1 \x97 R3"}));
}

// The keyword must open the text and be closed by \b0, or the result is empty. It comes back
// trimmed, without its full stop and in lower case, Cyrillic letters such as Ё included.
TEST(Overview, Keyword) {
  struct Row { std::string text, keyword; };
  const std::vector<Row> rows = {
      {Cp1251("\\b Достаток. \\b0 Приходят деньги."), Cp1251("достаток")},
      {Cp1251("\\b Ёмкая чаша \\b0 x"), Cp1251("ёмкая чаша")},
      {"\\b  Latin.  \\b0", "latin"},
      {"\\b0 x", ""},
      {"\\b no end", ""},
      {"text \\b Late. \\b0", ""},
      {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(Keyword(row.text), row.keyword) << row.text;
}
