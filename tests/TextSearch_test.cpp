#include "journal/TextSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "journal/Journal.h"

namespace {

int Sign(int n) { return (n > 0) - (n < 0); }

}  // namespace

TEST(TextSearch, FoldCompareFoldsLatinAndCyrillicCaseAndPutsYoAfterYe) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"", "", 0},
      {"Дорога", "дОРОГА", 0},
      {"ABC", "abc", 0},
      {"Ёлка", "ёлка", 0},
      {"ЀЏ", "ѐџ", 0},           // the Cyrillic capitals before А
      {"е", "ё", -1},
      {"ёж", "еж", 1},
      {"ёж", "ез", 1},            // «ё» after every word of «е»
      {"ё", "ж", -1},             // but before «ж»
      {"Я", "а", 1},
      {"z", "а", -1},             // Latin before Cyrillic
      {"ab", "a", 1},
      {"a", "ab", -1},
      {"\xD0", "\xD0", 0},        // a cut sequence stands for its byte
      {"\xD0", "\xD1", -1},
      {"\xD0", "А", -1},
      {"\xFF", "\xFF", 0},
      {"a\xE2\x82", "a\xE2\x82", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(FoldCompare(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(Sign(FoldCompare(c.b, c.a)), -c.expected) << c.b << " vs " << c.a;
  }
}

TEST(TextSearch, FoldCompareSortsAsTheJournalWindowShows) {
  std::vector<std::string> words = {"Яблоко", "Жук", "ёж", "Ель", "Banana", "apple", "Ёж", "ель"};
  std::stable_sort(words.begin(), words.end(),
                   [](const std::string& a, const std::string& b) { return FoldCompare(a, b) < 0; });
  EXPECT_EQ(words, (std::vector<std::string>{"apple", "Banana", "Ель", "ель", "ёж", "Ёж", "Жук", "Яблоко"}));
}

TEST(TextSearch, CutAtCharacterNeverSplitsASequence) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string expected;
  };
  const Case cases[] = {
      {"abc", 5, "abc"}, {"abc", 3, "abc"},       {"abc", 0, ""},        {"абв", 3, "а"},
      {"абв", 4, "аб"},  {"€", 2, ""},            {"a€b", 4, "a€"},      {"a€b", 3, "a"},
      {"\x80\x80", 1, ""},  // nothing but continuation bytes: nothing is kept
  };
  for (const Case& c : cases) EXPECT_EQ(CutAtCharacter(c.text, c.limit), c.expected) << c.text << " " << c.limit;
}

TEST(TextSearch, MatchQueryQuotesEveryWordAsAPrefix) {
  struct Case {
    const char* typed;
    const char* expected;
  };
  const Case cases[] = {
      {"", ""},
      {" \t\n ", ""},
      {"-- ? !", ""},  // no letter or digit: nothing to look for
      {"любовь", R"("любовь"*)"},
      {"Дорога  домой", R"("Дорога"* "домой"*)"},
      {"x\ty\nz", R"("x"* "y"* "z"*)"},
      {"OR NOT", R"("OR"* "NOT"*)"},   // query words are the user's words
      {"a\"b", R"("a""b"*)"},          // a quote cannot end the phrase early
      {"\"", ""},
      {"(2026)", "\"(2026)\"*"},
      {"всё Ёлка", R"("все"* "Елка"*)"},  // «ё» as the index holds it
      {"й", R"("й"*)"},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchQuery(c.typed), c.expected) << c.typed;
}

TEST(TextSearch, WhereOfGivesOneValuePerPlaceholder) {
  TJournalFilter all;
  TJournalFilter everything;
  everything.text = "дорога домой";
  everything.rune = 24;
  everything.lie = TRuneLie::Reversed;
  everything.fromUtcMs = 0;
  everything.toUtcMs = 1;
  TJournalFilter runeAnyWay;
  runeAnyWay.rune = 0;
  TJournalFilter onlyPunctuation;
  onlyPunctuation.text = "?!";
  struct Case {
    TJournalFilter filter;
    std::size_t values;
  };
  const Case cases[] = {{all, 0}, {everything, 5}, {runeAnyWay, 1}, {onlyPunctuation, 0}};
  for (const Case& c : cases) {
    const TWhere where = WhereOf(c.filter);
    EXPECT_EQ(where.values.size(), c.values) << where.sql;
    EXPECT_EQ(static_cast<std::size_t>(std::count(where.sql.begin(), where.sql.end(), '?')), c.values) << where.sql;
    EXPECT_EQ(where.sql.empty(), c.values == 0) << where.sql;
  }
}
