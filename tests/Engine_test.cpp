/*
 * Checks how a rune's text is expanded for the spread it lies in. A group "{numbers:text}" stays
 * only if a rune it lists is present, and "%" in it becomes the names of those found; "{@:...}"
 * and "{!:...}" depend on the kind of the place instead. The tests fill TRuneDesk by hand, so rune
 * i of the desk belongs to position i of the template. ExpandText is tested first, then
 * InterpretRune, which picks the texts by how the rune lies and expands them.
 */
#include "interpret/Engine.h"

#include <gtest/gtest.h>

namespace {

// Runes 3, 5 and 7 are named A, B and C; rune 9 has no name.
TRuneValues Names() {
  TRuneValues values;
  values[3].name = "A";
  values[5].name = "B";
  values[7].name = "C";
  return values;
}

// A spread of the given runes, laid out without drawing, on a template of the given kind.
struct Spread {
  TRuneDeskTpl tpl;
  TRuneDesk desk;
  // The desk starts from an empty template so that no runes are drawn; runes and used are then
  // filled together. Each number indexes used, so it must be a real rune, not -1.
  Spread(const std::vector<int>& runes, int8_t kind = 0)
      : tpl(Template(runes.size(), kind)), desk(TRuneDeskTpl{}) {
    for (int r : runes) {
      desk.runes.push_back(TRune{r, true});
      desk.used[static_cast<std::size_t>(r)] = true;
    }
  }
  static TRuneDeskTpl Template(std::size_t n, int8_t kind) {
    TRuneDeskTpl tpl;
    // All positions share cell 0,0, since only their number and kind matter here.
    tpl.positions.assign(n, TRunePos{0, 0, kind});
    return tpl;
  }
};

}  // namespace

TEST(Engine, ExpandsTheTextLanguage) {
  struct Row { std::vector<int> runes; std::string text; std::string expected; int8_t kind = 0; };
  // Names follow the order of the group, not of the spread, with a comma between them and "\xE8"
  // before the last: "{7 3 5:%}" gives "C, A \xE8 B". A nameless rune is left out but still counts
  // as last, so "{3 7 9:%}" gives "A, C". A group ends at the first "}", which makes "{3:a{b}c"
  // yield "a{bc"; a stray "}" or an unfinished group empties the whole text. Outside groups, and
  // in place groups, "%" is an ordinary character.
  const std::vector<Row> rows = {
      {{3, 7}, "Plain text, no groups.", "Plain text, no groups."},
      {{3, 7}, "Before {3:after %} end", "Before after A end"},
      {{3, 7}, "{5 7 3:With % things go well.}", "With C \xE8 A things go well."},
      {{3, 5, 7}, "{7 3 5:%}", "C, A \xE8 B"},
      {{3, 7}, "X{5:Y}Z", "XZ"},
      {{3, 7}, "a{5:b}c{7:d}e", "acde"},
      {{3, 7}, "{3 5 7:%; %}", "A \xE8 C; A \xE8 C"},
      {{3, 7}, "{3 3:%}", "A \xE8 A"},
      {{3, 9}, "{9 3:%}", "A"},
      {{3, 9, 7}, "{3 7 9:%}", "A, C"},
      {{3, 7}, "{3:a:b}", "a:b"},
      {{3, 7}, "{3:a{b}c", "a{bc"},
      {{3, 7}, "{3:}", ""},
      {{3, 7}, "{:text}", ""},
      {{3, 7}, "{ 3:x}", "x"},
      {{3, 7}, "{3 :%}", "A"},
      {{3, 7}, "{3  7:%}", "A \xE8 C"},
      {{3, 7}, "{3,5:x %}", "x A"},
      {{3, 7}, "{-3 +7:%}", "C"},
      {{3, 7}, "{3x:%}", "A"},
      {{3, 7}, "{00000000007:x}", ""},
      {{3, 7}, "{3\t7:%}", "A"},
      {{3, 7}, "{99999999999 7:%}", "C"},
      {{3, 7}, "100% {3::} 50%", "100% : 50%"},
      {{3, 7}, "abc {3 no colon} def", ""},
      {{3, 7}, "abc {3:x", ""},
      {{3, 7}, "abc } def", ""},
      {{3, 7}, "{3:a{7:b}c}", ""},
      {{3, 7}, "stray } before {3:x}", ""},
      {{3, 7}, "X{@:kind one}Y", "XY"},
      {{3, 7}, "X{@:kind one}Y", "Xkind oneY", 1},
      {{3, 7}, "{!:100%}", ""},
      {{3, 7}, "{!:100%}", "100%", 2},
      {{3, 7}, "{@ :x}{ !:y}", ""},
      {{3, 7}, "", ""},
  };
  const TRuneValues values = Names();
  for (const Row& row : rows) {
    const Spread spread(row.runes, row.kind);
    // The cast to int prints the kind as a number; an int8_t would go to the stream as a
    // character.
    EXPECT_EQ(ExpandText(spread.desk, row.text, 0, spread.tpl, values), row.expected)
        << "text: " << row.text << " kind " << int{row.kind};
  }
}

// Marked numbers take a partner only lying the way they name: "^7" upright, "_7" reversed.
// Rune 3 is read; rune 5 lies upright beside it, and the partner 7 lies upright, reversed or
// not at all.
TEST(Engine, MarksTakeAPartnerByHowItLies) {
  struct Row { const char* text; const char* upright; const char* reversed; const char* absent; };
  // A mark binds only to digits right after it: in "{_ 7:%}" the lone mark is ignored and 7
  // matches either way, while "{^+7 _-7:%}" finds nothing although a plain "+7" is read as 7. One
  // failed number does not close the group, so "{_7 5:%}" still gives "B" when 7 is upright. The
  // rune being read can match its own number, as "{^3:self}" shows.
  const Row rows[] = {
      {"{7:%}", "C", "C", ""},
      {"{^7:%}", "C", "", ""},
      {"{_7:%}", "", "C", ""},
      {"{^7 _7:%}", "C", "C", ""},
      {"{_7 5:%}", "B", "C \xE8 B", "B"},
      {"{^5 _7:%}", "B", "B \xE8 C", "B"},
      {"{_5 ^7:%}", "C", "", ""},
      {"{^3:self}", "self", "self", "self"},
      {"{^7x:%}", "C", "", ""},
      {"{^:x}", "", "", ""},
      {"{_ 7:%}", "C", "C", ""},
      {"{^25 7:%}", "C", "C", ""},
      {"{_word 7:%}", "C", "C", ""},
      {"{^+7 _-7:%}", "", "", ""},
      {"{^^7:%}", "", "", ""},
  };
  const TRuneValues values = Names();
  for (const Row& row : rows) {
    for (const char* lies : {"upright", "reversed", "absent"}) {
      TRuneDesk desk(TRuneDeskTpl{});
      desk.runes = {TRune{3, true}, TRune{5, true}};
      // The first letter selects the case: "a" leaves two runes on the desk, "u" adds 7 upright
      // and "r" adds it reversed. The template is sized afterwards to match.
      if (lies[0] != 'a') desk.runes.push_back(TRune{7, lies[0] == 'u'});
      const TRuneDeskTpl tpl = Spread::Template(desk.runes.size(), 0);
      const char* expected = lies[0] == 'u' ? row.upright : lies[0] == 'r' ? row.reversed : row.absent;
      EXPECT_EQ(ExpandText(desk, row.text, 0, tpl, values), expected) << row.text << " partner " << lies;
    }
  }
}

TEST(Engine, InterpretRuneTakesTheTextsOfTheWayTheRuneLies) {
  TRuneValues values = Names();
  values[7].generalText = "general {3:with %}";
  values[7].uprightText = "upright";
  // Rune 5 is not in the spread, so this group vanishes and leaves the space before it, hence the
  // expected "reversed " below.
  values[7].reversedText = "reversed {5:never}";
  Spread spread({3, 7});

  spread.desk.runes[1].upright = false;
  const TInterpret reversed = InterpretRune(spread.desk, 1, spread.tpl, values);
  EXPECT_EQ(reversed.general, "general with A");
  EXPECT_EQ(reversed.specific, "reversed ");

  spread.desk.runes[1].upright = true;
  const TInterpret upright = InterpretRune(spread.desk, 1, spread.tpl, values);
  EXPECT_EQ(upright.general, "general with A");
  EXPECT_EQ(upright.specific, "upright");

  // With -1 in the place there is no rune to look up in values, and both texts must come back
  // empty.
  spread.desk.runes[0].rune = -1;
  const TInterpret none = InterpretRune(spread.desk, 0, spread.tpl, values);
  EXPECT_TRUE(none.general.empty());
  EXPECT_TRUE(none.specific.empty());
}

TEST(Engine, ParseNumbersAppendsAndCounts) {
  std::vector<int> list{42};
  // The result is the size of the whole list, including the 42 already there: 1, 2 and -3 are
  // added, making 4. "x" and the lone "+" are skipped, and an empty string therefore returns 4
  // again.
  EXPECT_EQ(ParseNumbers("1 2  x -3 + 4", list), 4);  // "4" has no space after it
  EXPECT_EQ(list, (std::vector<int>{42, 1, 2, -3}));
  EXPECT_EQ(ParseNumbers("", list), 4);
  EXPECT_EQ(ParseNumbers("^5 _6 7 ", list), 5);  // "%d" reads no number from a marked word
  EXPECT_EQ(list.back(), 7);
}

TEST(Engine, FindRune) {
  const Spread spread({3, 7});
  // The answer is the index in the spread, not the rune number; -1 stands for absent and also for
  // numbers outside the range of runes.
  EXPECT_EQ(FindRune(spread.desk, 7), 1);
  EXPECT_EQ(FindRune(spread.desk, 5), -1);
  EXPECT_EQ(FindRune(spread.desk, -1), -1);
  EXPECT_EQ(FindRune(spread.desk, 25), -1);
}

// A template read from the file gives each rune the kind its grid mark says, and the rune's
// texts take the place group of that kind only.
TEST(Engine, PlaceGroupsFollowTheGridMarks) {
  TRuneDeskTpls tpls;
  // The grid row "x@!" sets the kinds of the three places in order, and the lines after it are
  // their meanings.
  ReadTemplates(":Трое\n3 1\nx@!\nсуть\nпомеха\nсовет\n", tpls);
  ASSERT_EQ(tpls.items.size(), 1U);
  const TRuneDeskTpl& tpl = tpls.items[0];

  TRuneValues values = Names();
  // All three runes get the same texts, so any difference in the results comes from the place or
  // from how the rune lies.
  for (int r : {3, 5, 7}) {
    values[r].generalText = "g{@:T}{!:C}";
    values[r].uprightText = "u{@:trial %}{!:counsel}";
    values[r].reversedText = "r{@:trial}{!:counsel %}";
  }
  TRuneDesk desk(TRuneDeskTpl{});
  desk.runes = {TRune{3, true}, TRune{5, true}, TRune{7, false}};

  struct Row { int index; const char* general; const char* specific; };
  // Rune 7 at index 2 lies reversed on the "!" place, so it takes the reversed text and its second
  // group: "rcounsel %", with "%" kept because a place group names no partner.
  for (const Row& row : {Row{0, "g", "u"}, Row{1, "gT", "utrial %"}, Row{2, "gC", "rcounsel %"}}) {
    const TInterpret t = InterpretRune(desk, row.index, tpl, values);
    EXPECT_EQ(t.general, row.general) << row.index;
    EXPECT_EQ(t.specific, row.specific) << row.index;
  }
}
