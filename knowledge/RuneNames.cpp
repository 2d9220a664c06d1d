#include "knowledge/RuneNames.h"

#include <array>
#include <string>
#include <utility>

#include "knowledge/Cp1251.h"
#include "knowledge/Limits.h"

namespace {

// The usual Latin names of the runes, by rune number, as readers type them; a rune may have
// more than one.
const std::array<std::vector<const char*>, RuneCount> LatinNames = {{
    {"wunjo", "wynn"}, {"ansuz"}, {"berkano", "berkana"}, {"dagaz"}, {"ehwaz"},
    {"eihwaz", "eiwaz"}, {"fehu"}, {"gebo"}, {"hagalaz"}, {"ingwaz", "inguz"}, {"isa"},
    {"jera"}, {"kenaz", "kaunan"}, {"laguz"}, {"mannaz"}, {"naudiz", "nauthiz"},
    {"othala", "othila"}, {"perthro"}, {"raido", "raidho"}, {"sowilo"}, {"tiwaz", "teiwaz"},
    {"thurisaz"}, {"uruz"}, {"wyrd", "blank"}, {"algiz"},
}};

// The lower case of every capital letter the code page holds: Latin, Russian, and the other
// Cyrillic capitals (Ё, Ђ, Є, І, Ї, Ј, Љ, Њ, Ћ, Ќ, Ў, Џ, Ѕ, Ѓ, Ґ).
char32_t Lower(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + (U'a' - U'A');
  if (c >= U'\u0410' && c <= U'\u042F') return c + 0x20;  // А..Я
  if (c >= U'\u0400' && c <= U'\u040F') return c + 0x50;  // Ѐ..Џ
  if (c == U'\u0490') return U'\u0491';                   // Ґ
  return c;
}

std::u32string Lower(std::u32string_view text) {
  std::u32string lower;
  for (const char32_t c : text) lower.push_back(Lower(c));
  return lower;
}

// A rune's own name (CP1251 bytes) in lower case.
std::u32string LowerName(const std::string& name) {
  std::u32string lower;
  for (const char byte : name) lower.push_back(Lower(Cp1251ToUnicode(static_cast<unsigned char>(byte))));
  return lower;
}

bool Begins(std::u32string_view name, std::u32string_view start) {
  return name.substr(0, start.size()) == start;
}

bool Begins(const char* latin, std::u32string_view start) {
  return Begins(std::u32string(latin, latin + std::char_traits<char>::length(latin)), start);
}

}  // namespace

std::vector<int> RunesNamed(std::u32string_view start, const TRuneValues& values) {
  std::vector<int> found;
  if (start.empty()) return found;
  const std::u32string lower = Lower(start);
  for (int rune = 0; rune < RuneCount; ++rune) {
    const auto at = static_cast<std::size_t>(rune);
    bool match = Begins(LowerName(values[at].name), lower);
    for (const char* latin : LatinNames[at]) match = match || Begins(latin, lower);
    if (match) found.push_back(rune);
  }
  return found;
}

namespace {

TRuneTyping Gathered(std::u32string start, int laid, const TRuneValues& values) {
  TRuneTyping typing;
  typing.candidates = RunesNamed(start, values);
  if (typing.candidates.empty()) return typing;
  typing.typed = std::move(start);
  if (laid >= 0) {
    typing.rune = laid;
  } else if (typing.candidates.size() == 1) {
    typing.rune = typing.candidates.front();
    typing.lay = true;
  }
  return typing;
}

}  // namespace

TRuneTyping TypeRuneLetter(const TRuneTyping& before, std::u32string_view letter, const TRuneValues& values) {
  if (letter.empty()) return before;
  TRuneTyping typing = Gathered(Lower(before.typed) + Lower(letter), before.rune, values);
  if (!typing.typed.empty()) return typing;
  typing = Gathered(Lower(letter), -1, values);
  typing.finished = FinishRuneName(before, values);
  typing.unmatched = typing.typed.empty();
  return typing;
}

TRuneTyping EraseRuneLetter(const TRuneTyping& before, const TRuneValues& values) {
  if (before.typed.empty()) return before;
  std::u32string start = before.typed;
  start.pop_back();
  TRuneTyping typing = Gathered(std::move(start), -1, values);
  // The rune laid stays named while the letters left tell it alone.
  if (typing.candidates.size() != 1) typing.rune = -1;
  typing.lay = false;
  return typing;
}

int FinishRuneName(const TRuneTyping& typing, const TRuneValues& values) {
  if (typing.rune >= 0 || typing.typed.empty()) return -1;
  for (const int rune : typing.candidates) {
    const auto at = static_cast<std::size_t>(rune);
    bool whole = LowerName(values[at].name) == typing.typed;
    for (const char* latin : LatinNames[at]) {
      whole = whole || typing.typed == std::u32string(latin, latin + std::char_traits<char>::length(latin));
    }
    if (whole) return rune;
  }
  return -1;
}
