// The plain Russian of the statistics: number forms, the numbers written the Russian way, and
// the sentences at the top of the view for each kind of journal and selection.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "statistics/SampleJournal.h"
#include "statistics/Summary.h"

namespace {

// A name's place in the list is the rune's number, which the tests below rely on: 6 is Феху, 9
// Ингуз, 10 Иса, 21 Турисаз, 23 Пустая руна. Reordering the list would break the expected
// sentences.
RuneNames Names() {
  return {"Вуньо", "Ансуз", "Беркана", "Дагаз", "Эваз", "Эйваз", "Феху", "Гебо", "Хагалаз", "Ингуз", "Иса",
          "Йера", "Кеназ", "Лагуз", "Манназ", "Наутиз", "Отала", "Перт", "Райдо", "Соулу", "Тейваз", "Турисаз",
          "Уруз", "Пустая руна", "Альгиз"};
}

// The last digit picks the form, except that 11 to 14 take the plural whatever their last digit:
// 21 gives "расклад" but 11 and 111 give "раскладов", and 1001 is singular again.
TEST(Summary, NumberFormsFollowTheLastDigits) {
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {0, "раскладов"}, {1, "расклад"},   {2, "расклада"},  {4, "расклада"},   {5, "раскладов"},
      {11, "раскладов"}, {12, "раскладов"}, {14, "раскладов"}, {21, "расклад"},   {22, "расклада"},
      {41, "расклад"},  {111, "раскладов"}, {112, "раскладов"}, {1001, "расклад"}, {100000, "раскладов"}};
  for (const auto& [n, form] : cases) EXPECT_EQ(PluralForm(n, "расклад", "расклада", "раскладов"), form) << n;
}

// Grouping starts at five digits, so 1000 stays whole while 12345 gets a no-break space, which
// keeps a number from being split between lines. The decimal mark is a comma, and a value that is
// not a number becomes a dash.
TEST(Summary, NumbersAreWrittenTheRussianWay) {
  EXPECT_EQ(FormatCount(187), "187");
  EXPECT_EQ(FormatCount(1000), "1000");
  EXPECT_EQ(FormatCount(12345), "12\u00A0345");
  EXPECT_EQ(FormatCount(1234567), "1\u00A0234\u00A0567");
  EXPECT_EQ(FormatDecimal(7.48), "7,5");
  EXPECT_EQ(FormatDecimal(0.0), "0,0");
  EXPECT_EQ(FormatDecimal(1.875, 2), "1,88");
  EXPECT_EQ(FormatDecimal(NAN), "—");
  EXPECT_EQ(FormatExpected(7.48), "7,5");
  EXPECT_EQ(FormatExpected(1.0), "1,0");
  // Below one, a single decimal would turn 0.04 into zero, so two are shown. The choice must allow
  // for rounding: 0.996 reaches 1.00 at two decimals and is then written "1,0", like other values
  // from one up.
  EXPECT_EQ(FormatExpected(0.04), "0,04");
  EXPECT_EQ(FormatExpected(0.996), "1,0");
  // Grouped in thousands as the counts are.
  EXPECT_EQ(FormatExpected(1234.56), "1234,6");
  EXPECT_EQ(FormatExpected(37510.94), "37\u00A0510,9");
  EXPECT_EQ(FormatDecimal(-1234567.25, 2), "-1\u00A0234\u00A0567,25");
  // The argument is the natural logarithm of the probability, so 0.0 means 1 and minus infinity
  // means 0. Ten to the power -345 is too small for a double, so its text has to be worked out
  // from the logarithm itself. With 9.96e-8 the mantissa rounds to 10,0 and must carry into the
  // exponent, giving 1,0·10⁻⁷ rather than 10,0·10⁻⁸.
  const std::vector<std::pair<double, std::string>> probabilities = {
      {0.0, "1"},
      {std::log(0.234), "0,23"},
      {std::log(0.01), "0,01"},
      {std::log(0.004), "0,004"},
      {std::log(2.34e-5), "2,3·10⁻⁵"},
      {std::log(9.96e-8), "1,0·10⁻⁷"},
      {-345 * std::log(10.0), "1,0·10⁻³⁴⁵"},
      {-INFINITY, "0"},
  };
  for (const auto& [logP, text] : probabilities) EXPECT_EQ(FormatProbability(logP), text) << logP;
}

TEST(Summary, SentencesSayWhatTheNumbersShow) {
  const RuneNames names = Names();
  auto summary = [&](const std::vector<StatReading>& journal) {
    return StatisticsSummary(ComputeStatistics(journal), names, "За всё время");
  };
  EXPECT_EQ(summary({}), "За всё время в журнале нет ни одного расклада.");
  EXPECT_EQ(summary({{true, {{6, true}, {10, false}}}}),
            "За всё время — 1 расклад, 2 руны. Одного расклада мало, чтобы судить о случайности: ниже только "
            "счёт рун.");
  // Two of the three readings are by hand, which leaves one cast by the program, below the two its
  // check needs. The two by hand get their own sentence, saying they are too few as well.
  EXPECT_EQ(summary({{false, {{6, true}}}, {false, {{7, true}}}, {true, {{8, true}}}}),
            "За всё время — 3 расклада, 3 руны. Из них 2 внесены вручную: в проверке случайности программы они не "
            "участвуют. Раскладов, брошенных программой, меньше двух: проверять случайность программы не на чем. Ваши "
            "руны (расклады, внесённые вручную): для проверки их пока слишком мало.");
  // Four spreads of all 25 runes: nothing is left to chance.
  std::vector<StatReading> full(4);
  // With every rune in every spread, each count is exactly 4 and cannot vary, so no rune could
  // ever be marked. The total is 4 × 25 = 100 runes.
  for (StatReading& r : full) {
    for (int rune = 0; rune < kStatRunes; ++rune) r.runes.push_back({rune, rune % 2 == 0});
  }
  EXPECT_EQ(summary(full), "За всё время — 4 расклада, 100 рун. Проверка случайности программы: для неё пока слишком "
                           "мало данных: при таком числе раскладов отметить нельзя ни одну руну.");

  const JournalStatistics fairStats = ComputeStatistics(SampleJournal({.seed = 2, .readings = 100}));
  // The sentence expected below holds only when no rune is marked, so a sample that did mark one
  // stops the test here instead of failing on a confusing difference of text.
  ASSERT_TRUE(fairStats.program.outstanding.empty());
  EXPECT_EQ(StatisticsSummary(fairStats, names, "За всё время"),
            "За всё время — 100 раскладов, " + FormatCount(fairStats.runes) + " " +
                PluralForm(fairStats.runes, "руна", "руны", "рун") + ". Проверка случайности программы: ни одна руна не выпадала заметно чаще или реже, чем обычно "
                "бывает при случайном выпадении. При таком числе раскладов заметной была бы руна, выпадающая примерно в " +
                FormatDecimal(fairStats.program.detectableRatio) + " раза чаще обычного.");

  // Isa favoured strongly: named with its count and what chance would have given.
  const JournalStatistics biased =
      ComputeStatistics(SampleJournal({.seed = 2, .readings = 300, .favouredRune = 10, .favour = 0.1}));
  ASSERT_EQ(biased.program.runes[10].deviation, Deviation::TooOften);
  const std::string text = StatisticsSummary(biased, names, "За всё время");
  // Stops at "раз" without the closing words, so it matches both "раз" and "раза", whichever the
  // count calls for; the expected figure is looked for separately.
  const std::string named = "Проверка случайности программы: заметно чаще, чем обычно бывает при случайном выпадении, "
                            "выпадала Иса (" + FormatCount(biased.program.runes[10].count) + " раз";
  EXPECT_NE(text.find(named), std::string::npos) << text;
  EXPECT_NE(text.find("при ожидаемых " + FormatExpected(biased.program.expected) + ")"), std::string::npos) << text;
  EXPECT_NE(text.find("не больше чем в одном журнале из 20 за всю его жизнь"), std::string::npos) << text;
  EXPECT_EQ(text.find("спутник"), std::string::npos) << text;
}

// `text` with the space between two digits made the no-break space that groups thousands.
std::string Grouped(std::string text) {
  // Starting at 1 and stopping one short of the end keeps both neighbours inside the string, and
  // writing the bound as `at + 1` avoids wrapping round on an empty text.
  for (std::size_t at = 1; at + 1 < text.size(); ++at) {
    // The casts matter because bytes of Cyrillic letters are negative where char is signed, and
    // isdigit is undefined for such values.
    if (text[at] == ' ' && std::isdigit(static_cast<unsigned char>(text[at - 1])) &&
        std::isdigit(static_cast<unsigned char>(text[at + 1]))) {
      // The no-break space takes two bytes in UTF-8, so the text grows by one; the loop reads
      // size() afresh each time and so still reaches the end.
      text.replace(at, 1, "\u00A0");
    }
  }
  return text;
}

// A tested journal of the program's casts, its figures set by hand.
JournalStatistics Tested(std::int64_t readings, std::int64_t byHand = 0) {
  JournalStatistics s;
  // The first parameter counts the program's casts only; readings by hand come on top. Tested(300,
  // 21) therefore stands for 321 readings and, at three runes each, 963 runes.
  s.readings = readings + byHand;
  s.castReadings = readings;
  s.byHandReadings = byHand;
  s.runes = 3 * s.readings;
  for (Audit* a : {&s.program, &s.own}) {
    // Each audit is judged by its own readings and needs at least two. Tested(300, 1) thus has a
    // tested program but an untested reader, while Tested(300, 21) has both tested.
    a->tested = a->canMark = (a == &s.program ? readings : byHand) >= 2;
    a->why = a->tested ? Untested::No : Untested::TooFew;
    a->detectableRatio = 2.5;
  }
  s.program.readings = readings;
  s.program.expected = 37510.94;
  s.own.readings = byHand;
  s.own.expected = 12;
  // Each count carries its rune's number in the last digits, so a sentence that took another
  // rune's figure would show: rune 21 has 37 021, rune 1 has 37 001.
  for (int r = 0; r < kStatRunes; ++r) s.program.runes[static_cast<std::size_t>(r)].count = 37000 + r;
  return s;
}

// Sets the rune's deviation and its entry in `outstanding` together, so that the two agree. Call
// it once for each rune: a second call would list the rune twice.
void Mark(Audit& a, int rune, Deviation deviation) {
  a.runes[static_cast<std::size_t>(rune)].deviation = deviation;
  a.outstanding.push_back(rune);
}

TEST(Summary, TheRussianFormsOfTheSentences) {
  const RuneNames names = Names();
  struct Case {
    std::string name;
    JournalStatistics stats;
    std::string period;
    // These pass through Grouped before the search, so numbers here are typed with plain spaces.
    // Two separate numbers must not stand side by side, or they would be joined as one.
    std::vector<std::string> parts;  // each found in the sentence
    // Searched for exactly as typed. A grouped number written with a plain space would never be
    // found, and the check would pass without testing anything.
    std::vector<std::string> absent;
  };
  std::vector<Case> cases;
  {
    JournalStatistics s = Tested(300, 1);
    cases.push_back({"one reading by hand", s, "За всё время",
                     {"Из них 1 внесён вручную: в проверке случайности программы он не участвует. "},
                     {"они не участвуют", "Ваши руны (расклады, внесённые вручную):"}});
    // 21 takes the singular, like 1, in both the verb and the pronoun. Here the reader's own runes
    // are tested too, so their sentence appears, unlike in the case before.
    cases.push_back({"21 readings by hand", Tested(300, 21), "За всё время",
                     {"Из них 21 внесён вручную: в проверке случайности программы он не участвует.",
                      "Ваши руны (расклады, внесённые вручную): ни одна руна не выпадала заметно чаще или реже, чем при "
                      "случайном выпадении."},
                     {}});
    cases.push_back({"five readings by hand", Tested(300, 5), "За всё время",
                     {"Из них 5 внесены вручную: в проверке случайности программы они не участвуют."}, {}});
  }
  {
    JournalStatistics s = Tested(100000);
    PairFigures pair{9, 23, 12, 12, 3.4, -10, true};
    // The same pair five times over exceeds the limit of three names, leaving 5 - 3 = 2 for "ещё 2
    // пары". Both names must stay in the nominative, hence the check against " с Пустая".
    s.program.topPairs = {pair, pair, pair, pair, pair};
    cases.push_back({"pairs: two names in the nominative, at most three", s, "За всё время",
                     {" Заметно чаще обычного вместе выпадали Ингуз и Пустая руна (12 раз при ожидаемых 3,4), Ингуз и "
                      "Пустая руна (12 раз при ожидаемых 3,4), Ингуз и Пустая руна (12 раз при ожидаемых 3,4) и ещё 2 "
                      "пары."},
                     {" с Пустая"}});
  }
  {
    JournalStatistics s = Tested(100000);
    Mark(s.program, 21, Deviation::TooOften);
    // Five rare runes again give three names and "ещё 2 руны". Эваз, rune 4, is the first left
    // unnamed, so its absence proves the cut.
    for (int r : {1, 2, 3, 4, 5}) Mark(s.program, r, Deviation::TooRarely);
    cases.push_back({"one rune too often, five the fewer for it", s, "За всё время",
                     {"Проверка случайности программы: заметно чаще, чем обычно бывает при случайном выпадении, "
                      "выпадала Турисаз (37 021 раз при ожидаемых 37 510,9). Заметно реже выпадали Ансуз (37 001 раз "
                      "при ожидаемых 37 510,9), Беркана (37 002 раза при ожидаемых 37 510,9), Дагаз (37 003 раза при "
                      "ожидаемых 37 510,9) и ещё 2 руны: когда одна руна выпадает чаще, на долю остальных приходится "
                      "меньше."},
                     {"Эваз", "руна-спутник"}});
  }
  {
    JournalStatistics s = Tested(300, 40);
    Mark(s.own, 6, Deviation::TooOften);
    // The program's count for this rune is 37006, so finding 30 against 12,0 shows that the
    // sentence reads the reader's own audit.
    s.own.runes[6].count = 30;
    cases.push_back({"the reader's own runes", s, "За всё время",
                     {"Ваши руны (расклады, внесённые вручную): заметно чаще, чем при случайном выпадении, выпадала Феху "
                      "(30 раз при ожидаемых 12,0). Похоже, эта руна следует за вами.",
                      "не случайная выборка"},
                     {}});
  }
  {
    JournalStatistics s = Tested(40);
    s.program.detectableRatio = 4.26;
    cases.push_back({"a short journal's reach", s, "За всё время",
                     {"При таком числе раскладов заметным было бы только очень сильное отклонение: руна, выпадающая "
                      "примерно в 4,3 раза чаще обычного."},
                     {}});
  }
  {
    JournalStatistics s = Tested(300);
    // The program's audit is still marked as tested, so it is the selection alone that must
    // silence the check.
    s.selection = Selection::Period;
    cases.push_back({"a period", s, "За 30 дней",
                     {"За 30 дней — 300 раскладов, 900 рун. Показан только счёт, без отметок: отметки ставятся только по "
                      "всему журналу."},
                     {"Проверка случайности"}});
    // The case above already holds its own copy of `s`, so changing the selection here leaves it a
    // period.
    s.selection = Selection::Search;
    cases.push_back({"a search", s, "За всё время по поиску «Иса»",
                     {"Показан только счёт, без отметок: поиск может отобрать расклады по самим рунам"},
                     {"Проверка случайности"}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = StatisticsSummary(c.stats, names, c.period);
    for (const std::string& part : c.parts) EXPECT_NE(text.find(Grouped(part)), std::string::npos) << text;
    for (const std::string& part : c.absent) EXPECT_EQ(text.find(part), std::string::npos) << text;
  }
}

}  // namespace
