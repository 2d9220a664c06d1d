/*
 * Tests the help search in its two steps: a query is cut into stems, and the stems are then looked
 * up at the beginnings of words in a text. Letter case and the difference between «ё» and «е» do
 * not matter in either step.
 */
#include "help/HelpSearch.h"

#include <gtest/gtest.h>

namespace {

TEST(HelpSearch, StemsDropACommonEndingAndKeepShortWordsWhole) {
  const struct {
    const char* query;
    QStringList stems;
  } rows[] = {
      {"все", {"все"}},               // too short to lose its «е»
      {"Всё", {"все"}},               // «ё» as «е», case ignored
      {"руны руну руной", {"рун"}},   // one stem, once
      {"раскладов", {"расклад"}},
      {"перевёрнутая руна", {"перевернут", "рун"}},
      {"  журнал, — «статистика»!", {"журнал", "статистик"}},
      {"F9", {"f9"}},
      {"", {}},
      {"— …", {}},
  };
  for (const auto& row : rows) EXPECT_EQ(SearchStems(QString::fromUtf8(row.query)), row.stems) << row.query;
}

TEST(HelpSearch, WordsAreFoundByTheirBeginnings) {
  const QString text = QStringLiteral("Если всё в порядке, программа говорит: Все расклады разложены. Заранее.");
  const QList<THelpHit> hits = FindStems(text, SearchStems(QStringLiteral("все")));
  ASSERT_EQ(hits.size(), 2) << "«всё» and «Все», not the «все» inside a word";
  EXPECT_EQ(text.mid(hits[0].start, hits[0].length), QStringLiteral("всё"));
  EXPECT_EQ(text.mid(hits[1].start, hits[1].length), QStringLiteral("Все"));

  int count = 0;
  // The count adds up the hits of both stems: «расклады» once and «все» twice, as «всё» and «Все»,
  // make 3.
  EXPECT_TRUE(MatchesAll(text, SearchStems(QStringLiteral("раскладами все")), &count));
  EXPECT_EQ(count, 3);
  EXPECT_FALSE(MatchesAll(text, SearchStems(QStringLiteral("расклад журнал"))));
  // No stems match no text, so an empty query does not match every page.
  EXPECT_FALSE(MatchesAll(text, {}));
}

}  // namespace
