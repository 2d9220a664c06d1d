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

// The runes laid by typing `keys` on the entry dialog's grid: '|' stands for a pause, which
// ends the name; a space that goes on no name ends it too, as the dialog does.
std::vector<int> Laid(const std::u32string& keys, const TRuneValues& values) {
  std::vector<int> laid;
  TRuneTyping typing;
  const auto end = [&] {
    if (const int rune = FinishRuneName(typing, values); rune >= 0) laid.push_back(rune);
    typing = {};
  };
  for (const char32_t key : keys) {
    if (key == U'|') {
      end();
      continue;
    }
    const TRuneTyping next = TypeRuneLetter(typing, std::u32string(1, key), values);
    if (key == U' ' && next.unmatched) {
      end();
      continue;
    }
    typing = next;
    if (typing.finished >= 0) laid.push_back(typing.finished);
    if (typing.lay) laid.push_back(typing.rune);
  }
  end();
  return laid;
}

}  // namespace

// Whatever name a reader types whole, the Russian one shipped with the program or a Latin one,
// in lower or upper case, it lays its rune and no other; so do its starts, down to the first
// letters that tell it from every other name.
TEST(RuneNames, EveryNameTypedWholeLaysItsRuneOnly) {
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
        EXPECT_EQ(Laid(typed, shipped), std::vector<int>{rune}) << Cp1251ToUtf8(shipped[at].name) << " " << typed.size();
        // Each start that already tells the rune lays it, once.
        for (std::size_t length = 1; length < typed.size(); ++length) {
          const std::u32string start = typed.substr(0, length);
          if (RunesNamed(start, shipped).size() == 1) {
            EXPECT_EQ(Laid(start, shipped), std::vector<int>{rune}) << Cp1251ToUtf8(shipped[at].name) << " " << length;
          }
        }
      }
    }
  }
}

// Names one after another: a space, a pause or a letter that cannot go on ends a name.
TEST(RuneNames, NamesInARowLayOneRuneEach) {
  struct Row { std::u32string keys; std::vector<int> runes; };
  const std::vector<Row> rows = {
      {U"uruz ansuz raido kenaz gebo", {22, 1, 18, 12, 7}},
      {U"fehu", {6}},
      {U"fehuuruz", {6, 22}},            // "u" does not go on "fehu": a name of its own
      {U"fe|ehwaz", {6, 4}},             // after a pause a new name
      {U"fehu|ehu", {6, 4, 22}},         // "eh" tells Эваз, "u" goes on no Эваз: Уруз
      {U"пустая руна райдо", {23, 18}},  // the space inside a name belongs to it
      {U"ф у", {6, 22}},
      {U"т|ту", {21}},                   // «т» alone tells no rune
      {U"фxу", {6, 22}},                 // a letter of no name is skipped
      {U"ФЕХУ ТЕЙВАЗ", {6, 20}},
  };
  const TRuneValues values = RuneNamesAsShipped();
  for (const Row& row : rows) EXPECT_EQ(Laid(row.keys, values), row.runes) << row.keys.size();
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

TEST(RuneNames, BackspaceTakesBackALetter) {
  const TRuneValues values = RuneNamesAsShipped();
  TRuneTyping typing = TypeRuneLetter({}, U"т", values);
  ASSERT_EQ(typing.candidates, (std::vector<int>{20, 21}));
  typing = TypeRuneLetter(TypeRuneLetter(typing, U"у", values), U"р", values);
  EXPECT_FALSE(typing.lay);  // laid by «у» already
  typing = EraseRuneLetter(typing, values);
  EXPECT_EQ(typing.typed, U"ту");
  EXPECT_EQ(typing.rune, 21);
  EXPECT_FALSE(typing.lay);
  typing = EraseRuneLetter(typing, values);
  EXPECT_EQ(typing.typed, U"т");
  EXPECT_EQ(typing.rune, -1);  // «т» tells no rune: the next letter names one anew
  EXPECT_TRUE(EraseRuneLetter(typing, values).typed.empty());
}
