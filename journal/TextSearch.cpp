/*
 * Cuts, compares and searches UTF-8 texts, and turns a journal filter into a WHERE clause.
 * FoldCompare walks two texts by code point and compares their fold keys, while MatchQuery works
 * on bytes and builds the full-text query. WhereOf puts that query among its bound values, never
 * into the SQL itself. Nothing here keeps state between calls.
 */
#include "journal/TextSearch.h"

#include <algorithm>
#include <cstdint>

#include "journal/Journal.h"

namespace {

// Reads one code point; a byte that starts no valid sequence stands for itself.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
  // `at` must be inside the text. It moves forward by at least one byte on each call, so loops
  // over broken text still end.
  const auto lead = static_cast<unsigned char>(text[at]);
  int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
  if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) {
    ++at;
    return lead;
  }
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for two, three or four bytes. For
  // «ё», D1 91, it leaves 0x11, and (0x11 << 6) | 0x11 is 0x451.
  char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return lead;
    }
    code = (code << 6) | (next & 0x3F);
  }
  at += static_cast<std::size_t>(length);
  return code;
}

// The sort key of a code point: case folded for Latin and Cyrillic, «ё» right after «е».
uint64_t FoldKey(char32_t c) {
  // Keys are doubled to leave a free odd number after each letter: «е» is 0x86A, «ё» 0x86B, «ж»
  // 0x86C. Folding comes first, so that «Ё» (0x401) has become 0x451 by the time it is tested.
  if (c >= U'A' && c <= U'Z') c += 32;
  else if (c >= 0x410 && c <= 0x42F) c += 0x20;
  else if (c >= 0x400 && c <= 0x40F) c += 0x50;
  if (c == 0x451) return uint64_t{0x435} * 2 + 1;
  return uint64_t{c} * 2;
}

bool WordCharacter(unsigned char c) {
  return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::string_view CutAtCharacter(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // text[end] is the first byte dropped; while it is a continuation byte, the cut lies inside a
  // character. For «да» (D0 B4 D0 B0) and limit 3, end steps from 3 to 2 and «д» remains.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

int FoldCompare(std::string_view x, std::string_view y) {
  std::size_t i = 0, j = 0;
  while (i < x.size() && j < y.size()) {
    const uint64_t p = FoldKey(NextCodePoint(x, i)), q = FoldKey(NextCodePoint(y, j));
    if (p != q) return p < q ? -1 : 1;
  }
  // One text is the start of the other here, and the shorter one sorts first.
  if (i < x.size()) return 1;
  if (j < y.size()) return -1;
  return 0;
}

// Each word becomes a quoted prefix phrase, with inner quotes doubled: ёлка "x gives "елка"*
// """x"*.
std::string MatchQuery(std::string_view text) {
  std::string query;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find_first_of(" \t\r\n\f\v", at), text.size());
    const std::string_view word = text.substr(at, end - at);
    at = end + 1;
    bool searchable = false;
    for (char c : word) searchable = searchable || WordCharacter(static_cast<unsigned char>(c));
    // A word such as "--" is dropped rather than quoted.
    if (!searchable) continue;
    if (!query.empty()) query += ' ';
    query += '"';
    for (std::size_t i = 0; i < word.size(); ++i) {
      // «ё» and «Ё» (D1 91, D0 81) as the index holds them: «е», «Е».
      if (word[i] == '\xD1' && i + 1 < word.size() && word[i + 1] == '\x91') {
        query += "\xD0\xB5";
        ++i;
        continue;
      }
      if (word[i] == '\xD0' && i + 1 < word.size() && word[i + 1] == '\x81') {
        query += "\xD0\x95";
        ++i;
        continue;
      }
      if (word[i] == '"') query += '"';
      query += word[i];
    }
    query += "\"*";
  }
  return query;
}

TWhere WhereOf(const TJournalFilter& filter, bool inCastOrder) {
  // The unary plus keeps SQLite from using the term for a rowid lookup, which leaves it free to
  // read in cast order.
  const std::string id = inCastOrder ? "+r.id" : "r.id";
  TWhere where;
  std::vector<std::string> terms;
  // Each term is added together with its value, so the values stay in placeholder order. The time
  // range includes its start and excludes its end.
  if (filter.fromUtcMs) {
    terms.emplace_back("r.cast_utc >= ?");
    where.values.emplace_back(*filter.fromUtcMs);
  }
  if (filter.toUtcMs) {
    terms.emplace_back("r.cast_utc < ?");
    where.values.emplace_back(*filter.toUtcMs);
  }
  if (filter.rune >= 0) {
    // In cast order each reading met is looked up in the runes' key; else the readings with the
    // rune are named from the runes' index.
    std::string term = inCastOrder ? "EXISTS (SELECT 1 FROM reading_runes WHERE reading_id = r.id AND rune = ?"
                                   : "r.id IN (SELECT reading_id FROM reading_runes WHERE rune = ?";
    where.values.emplace_back(int64_t{filter.rune});
    if (filter.lie != TRuneLie::Any) {
      term += " AND upright = ?";
      where.values.emplace_back(int64_t{filter.lie == TRuneLie::Upright ? 1 : 0});
    }
    terms.push_back(term + ")");
  }
  const std::string match = MatchQuery(filter.text);
  // Text without a searchable word adds no term, so it does not narrow the result.
  if (!match.empty()) {
    terms.push_back(id + " IN (SELECT rowid FROM readings_text WHERE readings_text MATCH ?)");
    where.values.emplace_back(match);
  }
  for (std::size_t i = 0; i < terms.size(); ++i) where.sql += (i == 0 ? " WHERE " : " AND ") + terms[i];
  return where;
}
