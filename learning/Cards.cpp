/*
 * Turns the loaded rune texts into quiz cards: which cards exist, what each one's right answer is
 * and which wrong answers stand beside it. CardAnswer decides all of this, since an empty answer
 * means that the card does not exist, and both LearningCards and MakeFace leave such cards out.
 * Aetts supplies the order of the cards as well as the places that the ætt cards ask for. MakeFace
 * collects the other runes' answers, weighs them by likeness and by the learner's past mix-ups,
 * and draws up to three. The loaded texts stay in CP1251 until an answer is finished, because the
 * text handling here works byte by byte. Nothing is remembered between calls; the randomness comes
 * from the caller's draw.
 */
#include "learning/Cards.h"

#include <algorithm>
#include <array>

#include "interpret/Overview.h"
#include "interpret/Selector.h"
#include "knowledge/Cp1251.h"
#include "spread/RuneDesk.h"

namespace {

// The program's own knowledge: Фрейр's ætt from Феху, Хагаль's from Хагалаз, Тюр's from Тейваз.
const std::vector<std::vector<int32_t>> DefaultAetts = {
    {6, 22, 21, 1, 18, 12, 7, 0}, {8, 15, 10, 11, 5, 17, 24, 19}, {20, 2, 4, 14, 13, 9, 3, 16}};
// Indexed by a list's position in the result of Aetts, so the order must match DefaultAetts and
// the keys Aett1, Aett2, Aett3.
const char* const AettNames[] = {"Атт Фрейра", "Атт Хагаля", "Атт Тюра"};

// Pairs of signs drawn with nearly the same strokes.
constexpr std::array<std::pair<int32_t, int32_t>, 14> Alike = {{
    {6, 1},    // Феху, Ансуз
    {1, 13},   // Ансуз, Лагуз
    {21, 0},   // Турисаз, Вуньо
    {18, 0},   // Райдо, Вуньо
    {17, 2},   // Перт, Беркана
    {5, 19},   // Эйваз, Соулу
    {20, 24},  // Тейваз, Альгиз
    {14, 4},   // Манназ, Эваз
    {3, 7},    // Дагаз, Гебо
    {8, 15},   // Хагалаз, Наутиз
    {10, 15},  // Иса, Наутиз
    {16, 9},   // Отала, Ингуз
    {12, 13},  // Кеназ, Лагуз
    {22, 18},  // Уруз, Райдо
}};

std::string Utf8(const std::string& cp1251) { return Cp1251ToUtf8(cp1251); }

// The text as a reader sees it, up to its first sentence's end: RTF words and the text
// language's groups left out, "%" read as the rune's name.
std::string FirstSentence(const std::string& text, const std::string& name) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{') break;  // a group depends on the spread: no card can show it
    if (c == '\\') {
      // Skips a control word with its digits and the one space that ends it: in "\b0 Text" j stops
      // at the space, steps over it, and i lands just before "T" for the loop's own increment. A
      // "\par" or "\line" ends the sentence even without a full stop.
      std::size_t j = i + 1;
      while (j < text.size() && ((text[j] >= 'a' && text[j] <= 'z') || text[j] == '-' || (text[j] >= '0' && text[j] <= '9')))
        ++j;
      const std::string word = text.substr(i + 1, j - i - 1);
      if (word == "par" || word == "line") break;
      if (j < text.size() && text[j] == ' ') ++j;
      i = j - 1;
      continue;
    }
    if (c == '%') {
      plain += name;
      continue;
    }
    plain.push_back(c);
    // The mark must be followed by a space or the end of the text, so the point inside "3.5" does
    // not cut the sentence.
    if ((c == '.' || c == '!' || c == '?') && (i + 1 == text.size() || text[i + 1] == ' ')) break;
  }
  while (!plain.empty() && plain.front() == ' ') plain.erase(0, 1);
  while (!plain.empty() && plain.back() == ' ') plain.pop_back();
  return plain;
}

std::string Capitalised(std::string utf8Keyword) {
  // The keyword is lower-cased for the middle of a sentence; a choice stands alone.
  std::string cp;
  // An empty keyword, or one that CP1251 cannot hold, comes back as it was.
  if (!Utf8ToCp1251(utf8Keyword, cp) || cp.empty()) return utf8Keyword;
  auto byte = static_cast<unsigned char>(cp[0]);
  // In CP1251 the letters а..я are 0xE0..0xFF with their capitals 0x20 lower, as in ASCII: 0xE0
  // becomes 0xC0. The letter ё (0xB8) lies outside that run, and its capital is 0xA8.
  if ((byte >= 0xE0) || (byte >= 'a' && byte <= 'z')) byte = static_cast<unsigned char>(byte - 0x20);
  else if (byte == 0xB8) byte = 0xA8;
  cp[0] = static_cast<char>(byte);
  return Cp1251ToUtf8(cp);
}

// Finds the rune in the first ætt list that holds it and counts its place from 1: with the default
// lists rune 21 is at index 2 of the first, so the answer ends in "3-я руна".
std::string AettAnswer(int32_t rune, const TRuneValues& values) {
  const auto aetts = Aetts(values);
  for (std::size_t a = 0; a < aetts.size(); ++a) {
    const auto& runes = aetts[a];
    const auto at = std::find(runes.begin(), runes.end(), rune);
    if (at != runes.end())
      return std::string(AettNames[a]) + ", " + std::to_string(at - runes.begin() + 1) + "-я руна";
  }
  // In no list, as rune 23 with the default lists: the empty answer means that the rune has no ætt
  // card.
  return {};
}

}  // namespace

std::vector<std::vector<int32_t>> Aetts(const TRuneValues& values) {
  using namespace OverviewKey;
  std::vector<std::vector<int32_t>> aetts;
  for (std::string_view key : {Aett1, Aett2, Aett3}) {
    std::string list;
    // The list is what stands before the first ":". A missing key gives an empty text and so no
    // ":". One bad list drops all three, so lists from the file are never mixed with the default
    // ones.
    if (SplitAt(values.overview.Text(key), ':', &list, nullptr) == std::string::npos) return DefaultAetts;
    std::vector<int32_t> runes;
    // A number repeated within one list is dropped, as it would shift the places of the runes
    // after it.
    for (int rune : ReadSelector(list).Runes()) {
      if (IsRuneNumber(rune) && std::find(runes.begin(), runes.end(), rune) == runes.end()) runes.push_back(rune);
    }
    if (runes.empty()) return DefaultAetts;
    aetts.push_back(std::move(runes));
  }
  return aetts;
}

// Indexes without a check, so the rune must be in range; CardAnswer tests that before it calls.
std::string ShortMeaning(int32_t rune, const TRuneValues& values) {
  const TRuneValue& value = values[static_cast<std::size_t>(rune)];
  const std::string keyword = Keyword(value.uprightText);
  if (!keyword.empty()) return Capitalised(Utf8(keyword));
  return Utf8(FirstSentence(value.generalText, value.name));
}

std::string CardAnswer(const TCardKey& key, const TRuneValues& values) {
  if (!IsRuneNumber(key.rune)) return {};
  const TRuneValue& value = values[static_cast<std::size_t>(key.rune)];
  if (value.name.empty()) return {};
  switch (key.kind) {
    case TCardKind::Name: return Utf8(value.name);
    case TCardKind::Meaning: return ShortMeaning(key.rune, values);
    case TCardKind::Reversed: {
      // With no visible difference between upright and reversed, the question could not be
      // answered from the picture.
      if (RuneLooksAlikeBothWays(key.rune)) return {};
      const std::string keyword = Keyword(value.reversedText);
      if (!keyword.empty()) return Capitalised(Utf8(keyword));
      return Utf8(FirstSentence(value.reversedText, value.name));
    }
    case TCardKind::Aett: return AettAnswer(key.rune, values);
  }
  return {};
}

// Keeps a rune's cards next to each other, in the order of TCardKind; the progress page of
// TLearningForm relies on this to find the runes.
std::vector<TCardKey> LearningCards(const TRuneValues& values) {
  std::vector<int32_t> order;
  for (const auto& aett : Aetts(values)) order.insert(order.end(), aett.begin(), aett.end());
  for (int32_t rune = 0; rune < RuneCount; ++rune) {
    if (std::find(order.begin(), order.end(), rune) == order.end()) order.push_back(rune);
  }
  std::vector<TCardKey> cards;
  for (int32_t rune : order) {
    for (int k = 0; k < CardKindCount; ++k) {
      const TCardKey key{rune, static_cast<TCardKind>(k)};
      if (!CardAnswer(key, values).empty()) cards.push_back(key);
    }
  }
  return cards;
}

// Alike holds a pair in one order, so both orders are tried.
bool LookAlike(int32_t a, int32_t b) {
  return std::any_of(Alike.begin(), Alike.end(), [&](const auto& p) {
    return (p.first == a && p.second == b) || (p.first == b && p.second == a);
  });
}

TCardFace MakeFace(const TCardKey& key, const TRuneValues& values, const TConfusions& confusions, int32_t level,
                   const std::function<uint32_t()>& draw) {
  TCardFace face;
  face.key = key;
  const std::string name = Utf8(values[static_cast<std::size_t>(key.rune)].name);
  switch (key.kind) {
    case TCardKind::Name: face.prompt = "Какая это руна?"; break;
    case TCardKind::Meaning:
      face.picture = false;
      face.prompt = name + ": что она значит?";
      break;
    case TCardKind::Reversed:
      face.upright = false;
      face.prompt = "Что значит эта руна перевёрнутой?";
      break;
    case TCardKind::Aett: face.prompt = "Из какого она атта и какая в нём по счёту?"; break;
  }
  const std::string own = CardAnswer(key, values);

  // The others' answers of the same kind, each text once, weighted.
  struct TCandidate { int32_t rune; std::string answer; int64_t weight; };
  // An answer equal to the right one, or already in the pool, is left out, or two buttons would
  // show the same text. Of runes with equal answers the lowest number stays.
  std::vector<TCandidate> pool;
  const int64_t grown = std::clamp(level, 0, 3);
  for (int32_t rune = 0; rune < RuneCount; ++rune) {
    if (rune == key.rune) continue;
    std::string answer = CardAnswer({rune, key.kind}, values);
    if (answer.empty() || answer == own) continue;
    if (std::any_of(pool.begin(), pool.end(), [&](const TCandidate& c) { return c.answer == answer; })) continue;
    int64_t mixed = 0;
    // Mix-ups count in both directions: this rune taken for the other, and the other for this one.
    for (const auto& pair : {std::pair{key.rune, rune}, std::pair{rune, key.rune}}) {
      const auto at = confusions.find(pair);
      if (at != confusions.end()) mixed += at->second;
    }
    // At level 0 the runes all weigh 4 and the draw is even. At level 2 a look-alike mixed up
    // twice weighs 4 + 2 * (6 + 4 * 2) = 32, and the ceiling is 4 + 3 * (6 + 12) = 58.
    const int64_t weight = 4 + grown * ((LookAlike(key.rune, rune) ? 6 : 0) + 4 * std::min<int64_t>(mixed, 3));
    pool.push_back({rune, std::move(answer), weight});
  }
  std::vector<TCandidate> chosen;
  while (chosen.size() < 3 && !pool.empty()) {
    int64_t total = 0;
    for (const TCandidate& c : pool) total += c.weight;
    // A weighted draw: with weights 4, 32, 4 and pick 10, the first takes off 4 and the remaining
    // 6 falls within the second. The total is never 0, as the pool is not empty and no weight is
    // below 4.
    int64_t pick = static_cast<int64_t>(draw() % static_cast<uint64_t>(total));
    std::size_t i = 0;
    while (pick >= pool[i].weight) pick -= pool[i++].weight;
    chosen.push_back(std::move(pool[i]));
    // Removed once drawn, so a rune cannot be offered twice.
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // The right answer gets a random place among the choices; with no others it stands alone at
  // index 0.
  face.correct = static_cast<int>(draw() % (chosen.size() + 1));
  for (std::size_t i = 0, c = 0; i <= chosen.size(); ++i) {
    if (static_cast<int>(i) == face.correct) {
      face.choices.push_back(own);
      face.choiceRunes.push_back(key.rune);
    } else {
      face.choices.push_back(chosen[c].answer);
      face.choiceRunes.push_back(chosen[c].rune);
      ++c;
    }
  }
  return face;
}
