/*
 * Checks the learning cards: which ones a knowledge base yields, what each answers and which
 * choices a face offers. The shipped values are loaded once through Shipped() and shared by the
 * tests, while small hand-made ones stand for knowledge with gaps. Random draws come from
 * generators with fixed seeds, so a run can be repeated exactly.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "knowledge/Cp1251.h"
#include "learning/Cards.h"

namespace fs = std::filesystem;

namespace {

// EXPECT and not ASSERT inside, because ASSERT needs a function that returns void. A failed load
// is reported once, in the test that asked first.
const TRuneValues& Shipped() {
  static const TRuneValues values = [] {
    TRuneValues v{};
    EXPECT_TRUE(LoadValues(fs::path(VELANTA_RUN_DIR) / "values.dat", v));
    return v;
  }();
  return values;
}

// The knowledge holds its texts in CP1251 while CardAnswer gives UTF-8, so literals are converted
// on the way in and compared directly on the way out.
std::string Cp(const std::string& utf8) {
  std::string out;
  Utf8ToCp1251(utf8, out);
  return out;
}

TEST(Cards, AnswersComeFromTheKnowledge) {
  const TRuneValues& v = Shipped();
  // An empty answer means there is no such card. Rune numbers do not follow the Futhark: number 6
  // is its first rune and 16 the last.
  const struct {
    TCardKey key;
    const char* answer;
  } cases[] = {
      {{6, TCardKind::Name}, "Феху"},
      {{6, TCardKind::Meaning}, "Достаток"},
      {{6, TCardKind::Reversed}, "Утечка"},
      {{6, TCardKind::Aett}, "Атт Фрейра, 1-я руна"},
      {{16, TCardKind::Aett}, "Атт Тюра, 8-я руна"},
      {{7, TCardKind::Reversed}, ""},   // Гебо looks the same reversed
      {{23, TCardKind::Name}, "Пустая руна"},
      {{23, TCardKind::Reversed}, ""},  // the blank has no sign to turn
      {{23, TCardKind::Aett}, ""},      // nor an ætt
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.key.rune) + "/" + std::to_string(static_cast<int>(c.key.kind)));
    EXPECT_EQ(CardAnswer(c.key, v), c.answer);
  }
  // 25 names, 25 meanings, 15 reversals that can be seen, 24 runes in ætts.
  const std::vector<TCardKey> cards = LearningCards(v);
  // 89 in all; a rune gets no card for a question it cannot answer.
  EXPECT_EQ(cards.size(), 25u + 25u + 15u + 24u);
  // In Futhark order: Феху first, Отала last of the ætts, then the blank.
  EXPECT_EQ(cards.front(), (TCardKey{6, TCardKind::Name}));
  // The blank rune has just a name and a meaning, which take the last two places, so the third
  // from the end is the last card about an ætt.
  EXPECT_EQ(cards[cards.size() - 3], (TCardKey{16, TCardKind::Aett}));
  EXPECT_EQ(cards.back(), (TCardKey{23, TCardKind::Meaning}));
}

TEST(Cards, OwnKnowledgeWithoutKeywordsOrAetts) {
  TRuneValues v{};
  v[6].name = Cp("Феху");
  // Without keywords the meaning is the first sentence of the general text, with the formatting
  // marks taken out, % replaced by the rune's name, the braces dropped and double blanks made one.
  v[6].generalText = Cp("Это \\b руна\\b0  %: богатство. Дальше {1:не видно}.");
  v[6].reversedText = Cp("Потери {2:и другое}");
  v[1].name = Cp("Ансуз");
  EXPECT_EQ(CardAnswer({6, TCardKind::Meaning}, v), "Это руна Феху: богатство.");
  EXPECT_EQ(CardAnswer({6, TCardKind::Reversed}, v), "Потери");
  EXPECT_EQ(CardAnswer({1, TCardKind::Meaning}, v), "");  // nothing to ask
  EXPECT_EQ(CardAnswer({1, TCardKind::Aett}, v), "Атт Фрейра, 4-я руна");  // the program's own order
  EXPECT_EQ(CardAnswer({0, TCardKind::Name}, v), "");     // a rune the knowledge does not name
}

TEST(Cards, FacesOfferFourDifferentAnswersWithTheOwnOne) {
  const TRuneValues& v = Shipped();
  std::mt19937 random(7);
  const auto draw = [&] { return static_cast<uint32_t>(random()); };
  // Gathers the positions of the right answer over the whole deck; all four must occur, or the
  // place would give the answer away.
  std::set<int> places;
  for (const TCardKey& key : LearningCards(v)) {
    const TCardFace face = MakeFace(key, v, {}, 0, draw);
    // ASSERT, since the lines below index the choices by `correct`.
    ASSERT_EQ(face.choices.size(), 4u);
    EXPECT_EQ(face.choices[static_cast<std::size_t>(face.correct)], CardAnswer(key, v));
    EXPECT_EQ(face.choiceRunes[static_cast<std::size_t>(face.correct)], key.rune);
    // A set drops equal texts, so a size of 4 proves that no two choices read the same.
    EXPECT_EQ(std::set<std::string>(face.choices.begin(), face.choices.end()).size(), 4u);
    EXPECT_EQ(face.picture, key.kind != TCardKind::Meaning);
    EXPECT_EQ(face.upright, key.kind != TCardKind::Reversed);
    places.insert(face.correct);
  }
  EXPECT_EQ(places.size(), 4u);
  // A knowledge of two runes gives two choices.
  TRuneValues two{};
  two[6].name = Cp("Феху");
  two[1].name = Cp("Ансуз");
  // Wrong answers are drawn from runes that have one, so the face shrinks rather than offering
  // blanks.
  EXPECT_EQ(MakeFace({6, TCardKind::Name}, two, {}, 0, draw).choices.size(), 2u);
}

TEST(Cards, RunesEasilyConfusedComeTogetherMoreAsTheLearnerImproves) {
  const TRuneValues& v = Shipped();
  // Out of 400 faces asking the name of Феху, counts those that offer `other` as a choice.
  const auto share = [&](int32_t level, const TConfusions& mixed, int32_t other) {
    // Seeded anew in each call, so that two shares differ by level and confusions and not by where
    // the generator had got to.
    std::mt19937 random(11);
    const auto draw = [&] { return static_cast<uint32_t>(random()); };
    int with = 0;
    for (int i = 0; i < 400; ++i) {
      const TCardFace face = MakeFace({6, TCardKind::Name}, v, mixed, level, draw);
      with += std::count(face.choiceRunes.begin(), face.choiceRunes.end(), other) ? 1 : 0;
    }
    return with;
  };
  // Ансуз looks like Феху; Иса was taken for Феху twice.
  EXPECT_GT(share(3, {}, 1), 2 * share(0, {}, 1));
  const TConfusions mixed = {{{6, 10}, 2}};
  // The level is 3 on both sides, so the rise can come only from the recorded confusion.
  EXPECT_GT(share(3, mixed, 10), 2 * share(3, {}, 10));
}

}  // namespace
