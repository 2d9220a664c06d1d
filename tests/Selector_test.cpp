/*
 * Feeds selector strings to ReadSelector and compares the kind, each word's token and the list
 * from Runes() with a table. A lone "@" or "!" gives a position kind and no tokens. Other text is
 * split at blanks, and each word keeps its offset, the number read, the rune's lie and a fault.
 * One table row is one case, so a new rule of the syntax is tested by adding a row.
 */
#include "interpret/Selector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One word as the test expects it: where it starts, the number read (or none) and the fault.
struct Word {
  // Counted from the start of the selector. For a marked word it is the place of the mark: in "^12
  // _19 7" the offsets are 0, 4 and 8.
  std::size_t offset;
  // When false, the number is not compared and the word adds nothing to Runes().
  bool read;
  int number;
  TTokenFault fault;
  // Either is what a number without a mark must give, so such rows leave it out.
  TRuneLie lie = TRuneLie::Either;
};

struct Case {
  const char* name;
  std::string selector;
  TSelectorKind kind;
  std::vector<Word> words;
};

using K = TSelectorKind;
using F = TTokenFault;
constexpr TRuneLie Up = TRuneLie::Upright;
constexpr TRuneLie Rev = TRuneLie::Reversed;

// A list needs one word that reads as a number, even a faulty one: "^25" is a RuneList though 25
// is out of range, while "a b" is Malformed and still reports both words. Numbers run from 0 to
// 24. At most ten digits are read, so "00000000003" gives 0 with ReadsAsLess. That fault also
// covers tails: "5x" reads as 5.
const Case kCases[] = {
    {"position kind 1", "@", K::PositionKind1, {}},
    {"position kind 2", "!", K::PositionKind2, {}},
    {"a blank before @ makes a list", " @", K::Malformed, {{1, false, 0, F::NotANumber}}},
    {"empty", "", K::Malformed, {}},
    {"blanks only", "   ", K::Malformed, {}},
    {"two runes", "3 17", K::RuneList, {{0, true, 3, F::None}, {2, true, 17, F::None}}},
    {"runs of blanks between", "  0   24 ", K::RuneList, {{2, true, 0, F::None}, {6, true, 24, F::None}}},
    {"a number with a tail", "5x", K::RuneList, {{0, true, 5, F::ReadsAsLess}}},
    {"a tab is no separator", "4\t7", K::RuneList, {{0, true, 4, F::ReadsAsLess}}},
    {"eleven digits: the first ten count", "12345678901", K::RuneList,
     {{0, true, 1234567890, F::ReadsAsLess}}},
    {"ten zeros then a digit", "00000000003", K::RuneList, {{0, true, 0, F::ReadsAsLess}}},
    {"out of range", "-1 25 +4", K::RuneList,
     {{0, true, -1, F::OutOfRange}, {3, true, 25, F::OutOfRange}, {6, true, 4, F::None}}},
    {"a word without a number among numbers", "abc 4", K::RuneList,
     {{0, false, 0, F::NotANumber}, {4, true, 4, F::None}}},
    {"no word is a number", "a b", K::Malformed,
     {{0, false, 0, F::NotANumber}, {2, false, 0, F::NotANumber}}},
    {"marks mixed with a plain number", "^12 _19 7", K::RuneList,
     {{0, true, 12, F::None, Up}, {4, true, 19, F::None, Rev}, {8, true, 7, F::None}}},
    {"a mark alone", "^ 7", K::RuneList, {{0, false, 0, F::MarkAlone, Up}, {2, true, 7, F::None}}},
    {"only marks alone", "_ ^", K::Malformed, {{0, false, 0, F::MarkAlone, Rev}, {2, false, 0, F::MarkAlone, Up}}},
    {"a mark before a word, a sign or another mark", "_x ^+3 ^^3", K::Malformed,
     {{0, false, 0, F::MarkAlone, Rev}, {3, false, 0, F::MarkAlone, Up}, {7, false, 0, F::MarkAlone, Up}}},
    {"a mark before 25", "^25", K::RuneList, {{0, true, 25, F::OutOfRange, Up}}},
    {"a marked number with a tail", "_3x", K::RuneList, {{0, true, 3, F::ReadsAsLess, Rev}}},
    {"ten digits after the mark count", "^00000000003", K::RuneList, {{0, true, 0, F::ReadsAsLess, Up}}},
    {"a mark after the number is a tail", "3^", K::RuneList, {{0, true, 3, F::ReadsAsLess}}},
};

TEST(Selector, KindNumbersOffsetsAndFaults) {
  for (const Case& c : kCases) {
    const TSelector selector = ReadSelector(c.selector);
    EXPECT_EQ(selector.kind, c.kind) << c.name;
    // The loop below indexes both lists by the same i, so a difference in length has to end the
    // test here.
    ASSERT_EQ(selector.tokens.size(), c.words.size()) << c.name;
    std::vector<int> runes;
    for (std::size_t i = 0; i < c.words.size(); ++i) {
      const TSelectorToken& token = selector.tokens[i];
      const Word& word = c.words[i];
      EXPECT_EQ(token.offset, word.offset) << c.name << " word " << i;
      EXPECT_EQ(token.text, c.selector.substr(word.offset, token.text.size())) << c.name;
      EXPECT_EQ(token.read, word.read) << c.name << " word " << i;
      if (word.read) {
        EXPECT_EQ(token.number, word.number) << c.name << " word " << i;
        // Numbers out of range are collected too: for "-1 25 +4" Runes() must give -1, 25 and 4.
        // Range faults are reported in the tokens, not filtered out of the list.
        runes.push_back(word.number);
      }
      EXPECT_EQ(token.fault, word.fault) << c.name << " word " << i;
      EXPECT_EQ(token.lie, word.lie) << c.name << " word " << i;
    }
    EXPECT_EQ(selector.Runes(), runes) << c.name;
  }
}

}  // namespace
