#include "knowledge/RuneNames.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "helpers.h"
#include "knowledge/Limits.h"

namespace {

std::u32string Unicode(const std::string& cp1251) {
  std::u32string text;
  for (const char byte : cp1251) text.push_back(Cp1251ToUnicode(static_cast<unsigned char>(byte)));
  return text;
}

// Types `name` letter by letter, as the entry dialog does, until the letters name one rune;
// -1 when the name ends first.
int TypedRune(const std::u32string& name, const TRuneValues& values) {
  std::u32string typed;
  for (const char32_t letter : name) {
    const TRuneTyping typing = TypeRuneLetter(typed, std::u32string(1, letter), values);
    if (typing.rune >= 0) return typing.rune;
    typed = typing.typed;
  }
  return -1;
}

}  // namespace

// Whatever name a reader types, the Russian one shipped with the program or a Latin one, in
// lower or upper case, its rune is laid before the name is typed out.
TEST(RuneNames, EveryNameTypedOutNamesItsRune) {
  TRuneValues shipped;
  TValuesError error;
  ASSERT_TRUE(LoadValues(VELANTA_RUN_DIR "/values.dat", shipped, &error)) << error.reason;
  const std::vector<std::vector<std::u32string>> latin = {
      {U"wunjo", U"wynn"}, {U"ansuz"}, {U"berkano", U"berkana"}, {U"dagaz"}, {U"ehwaz"},
      {U"eihwaz", U"eiwaz"}, {U"fehu"}, {U"gebo"}, {U"hagalaz"}, {U"ingwaz", U"inguz"}, {U"isa"},
      {U"jera"}, {U"kenaz", U"kaunan"}, {U"laguz"}, {U"mannaz"}, {U"naudiz", U"nauthiz"},
      {U"othala", U"othila"}, {U"perthro"}, {U"raido", U"raidho"}, {U"sowilo"}, {U"tiwaz", U"teiwaz"},
      {U"thurisaz"}, {U"uruz"}, {U"wyrd", U"blank"}, {U"algiz"},
  };
  for (int rune = 0; rune < RuneCount; ++rune) {
    const auto at = static_cast<std::size_t>(rune);
    std::vector<std::u32string> names = latin[at];
    names.push_back(Unicode(shipped[at].name));
    for (const std::u32string& name : names) {
      std::u32string upper = name;
      for (char32_t& c : upper) {
        if (c >= U'a' && c <= U'z') c -= U'a' - U'A';
        if (c >= U'а' && c <= U'я') c -= U'а' - U'А';
      }
      for (const std::u32string& typed : {name, upper}) {
        EXPECT_EQ(TypedRune(typed, shipped), rune) << Cp1251ToUtf8(shipped[at].name) << " " << typed.size();
      }
    }
  }
}

TEST(RuneNames, PrefixesFindEveryRuneTheyBegin) {
  struct Row { std::u32string start; std::vector<int> runes; };
  const std::vector<Row> rows = {
      {U"", {}},
      {U"e", {4, 5}},          // ehwaz; eihwaz and eiwaz are one rune
      {U"эв", {4}},
      {U"Э", {4, 5}},
      {U"ТУ", {21}},
      {U"т", {20, 21}},        // Тейваз, Турисаз
      {U"t", {20, 21}},        // tiwaz and teiwaz; thurisaz
      {U"a", {1, 24}},
      {U"п", {17, 23}},
      {U"пустая р", {23}},     // a name of two words, the space typed too
      {U"w", {0, 23}},         // wunjo and wynn; wyrd
      {U"b", {2, 23}},         // berkano; blank
      {U"и", {9, 10}},
      {U"иc", {}},             // a Latin "c" after a Russian letter
      {U"x", {}},
      {U"фехуу", {}},          // longer than the name
      {U"1", {}},
  };
  const TRuneValues values = RuneNamesAsShipped();
  for (const Row& row : rows) {
    EXPECT_EQ(RunesNamed(row.start, values), row.runes) << row.start.size() << " " << row.runes.size();
  }
}

// Capitals of the code page beyond the Russian alphabet are matched in either case too.
TEST(RuneNames, EveryCapitalOfTheCodePageMatchesItsSmallLetter) {
  const std::u32string capitals = U"ЁЂЃЄЅІЇЈЉЊЋЌЎЏҐ";
  const std::u32string smalls = U"ёђѓєѕіїјљњћќўџґ";
  for (std::size_t i = 0; i < capitals.size(); ++i) {
    const int capital = UnicodeToCp1251(capitals[i]), small = UnicodeToCp1251(smalls[i]);
    ASSERT_GE(capital, 0);
    ASSERT_GE(small, 0);
    TRuneValues values = RuneNamesAsShipped();
    values[5].name = std::string(1, static_cast<char>(capital)) + "x";
    EXPECT_EQ(RunesNamed(std::u32string(1, smalls[i]), values), std::vector<int>{5}) << i;
    values[5].name = Cp1251("ж") + static_cast<char>(small);
    EXPECT_EQ(RunesNamed(U"Ж" + std::u32string(1, capitals[i]), values), std::vector<int>{5}) << i;
  }
}

TEST(RuneNames, LettersGatherUntilTheyNameOneRune) {
  struct Row {
    const char* what;
    std::u32string typed, letter;
    std::u32string kept;
    std::vector<int> candidates;
    int rune;
    bool unmatched;
  };
  const std::vector<Row> rows = {
      {"the first letter of two names", U"", U"e", U"e", {4, 5}, -1, false},
      {"a capital is kept small", U"", U"E", U"e", {4, 5}, -1, false},
      {"the letter that tells one rune", U"e", U"i", U"", {}, 5, false},
      {"one letter enough", U"", U"ф", U"", {}, 6, false},
      {"a letter after which nothing matches begins anew", U"и", U"ф", U"", {}, 6, false},
      {"and begins a name of its own", U"и", U"т", U"т", {20, 21}, -1, false},
      {"a letter that begins no name", U"и", U"q", U"", {}, -1, true},
      {"no letter: the typed ones shortened", U"e", U"", U"e", {4, 5}, -1, false},
      {"no letter and nothing typed", U"", U"", U"", {}, -1, false},
  };
  const TRuneValues values = RuneNamesAsShipped();
  for (const Row& row : rows) {
    const TRuneTyping typing = TypeRuneLetter(row.typed, row.letter, values);
    EXPECT_EQ(typing.typed, row.kept) << row.what;
    EXPECT_EQ(typing.candidates, row.candidates) << row.what;
    EXPECT_EQ(typing.rune, row.rune) << row.what;
    EXPECT_EQ(typing.unmatched, row.unmatched) << row.what;
  }
}
