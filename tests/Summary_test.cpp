// The plain Russian of the statistics: number forms, the numbers written the Russian way, and
// the sentences at the top of the view for each kind of journal.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "statistics/SampleJournal.h"
#include "statistics/Summary.h"

namespace {

RuneNames Names() {
  return {"Вуньо", "Ансуз", "Беркана", "Дагаз", "Эваз", "Эйваз", "Феху", "Гебо", "Хагалаз", "Ингуз", "Иса",
          "Йера", "Кеназ", "Лагуз", "Манназ", "Наутиз", "Отала", "Перт", "Райдо", "Соулу", "Тейваз", "Турисаз",
          "Уруз", "Пустая руна", "Альгиз"};
}

TEST(Summary, NumberFormsFollowTheLastDigits) {
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {0, "раскладов"}, {1, "расклад"},   {2, "расклада"},  {4, "расклада"},   {5, "раскладов"},
      {11, "раскладов"}, {12, "раскладов"}, {14, "раскладов"}, {21, "расклад"},   {22, "расклада"},
      {41, "расклад"},  {111, "раскладов"}, {112, "раскладов"}, {1001, "расклад"}, {100000, "раскладов"}};
  for (const auto& [n, form] : cases) EXPECT_EQ(PluralForm(n, "расклад", "расклада", "раскладов"), form) << n;
}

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
  EXPECT_EQ(FormatExpected(0.04), "0,04");
  EXPECT_EQ(FormatExpected(0.996), "1,0");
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
    return StatisticsSummary(ComputeStatistics(journal), names, "За 30 дней");
  };
  EXPECT_EQ(summary({}), "За 30 дней в журнале нет ни одного расклада.");
  EXPECT_EQ(summary({{true, {{6, true}, {10, false}}}}),
            "За 30 дней — 1 расклад, 2 руны. Одного расклада мало, чтобы судить о случайности: ниже только "
            "счёт рун.");
  EXPECT_EQ(summary({{false, {{6, true}}}, {false, {{7, true}}}, {true, {{8, true}}}}),
            "За 30 дней — 3 расклада, 3 руны. Из них 2 внесены вручную: в проверке случайности они не участвуют. "
            "Раскладов, брошенных программой, меньше двух: проверять случайность не на чем, ниже только счёт рун.");

  std::vector<StatReading> fair = SampleJournal({.seed = 2, .readings = 41});
  const JournalStatistics fairStats = ComputeStatistics(fair);
  ASSERT_TRUE(fairStats.outstanding.empty());
  EXPECT_EQ(StatisticsSummary(fairStats, names, "За 30 дней"),
            "За 30 дней — 41 расклад, " + FormatCount(fairStats.runes) + " " +
                PluralForm(fairStats.runes, "руна", "руны", "рун") +
                ". Ни одна руна не выпадала чаще или реже, чем можно объяснить случаем.");

  // Isa favoured strongly: named with its count and what chance would have given.
  const JournalStatistics biased =
      ComputeStatistics(SampleJournal({.seed = 2, .readings = 300, .favouredRune = 10, .favour = 0.1}));
  const RuneFigures& isa = biased.perRune[10];
  ASSERT_EQ(isa.deviation, Deviation::TooOften);
  const std::string text = StatisticsSummary(biased, names, "За всё время");
  const std::string named = "Чаще, чем можно объяснить случаем, выпадала Иса (" + FormatCount(isa.cast) + " раз";
  EXPECT_NE(text.find(named), std::string::npos) << text;
  EXPECT_NE(text.find("при ожидаемых " + FormatExpected(isa.expected) + ")"), std::string::npos) << text;
}

}  // namespace
