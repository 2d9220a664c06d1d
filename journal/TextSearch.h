// The journal store's own: the user's texts as the store handles them (cut at a character,
// compared case-folded, searched word by word). Pure functions; only the store's units and
// their tests include it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "journal/Sqlite.h"

struct TJournalFilter;

// The longest start of `text` of at most `limit` bytes that does not split a UTF-8 sequence.
std::string_view CutAtCharacter(std::string_view text, std::size_t limit);

// Orders UTF-8 texts case-folded for Latin and Cyrillic, «ё» right after «е» (the collation
// velanta_fold); bytes that are not valid UTF-8 stand for themselves. <0, 0 or >0.
int FoldCompare(std::string_view a, std::string_view b);

// The full-text query for the user's words: every word must start a word of the reading.
// Each word is quoted, so nothing the user types is read as query syntax, and «ё» is written
// «е», as the index holds it. Empty when no word has a letter or digit.
std::string MatchQuery(std::string_view text);

struct TWhere {
  std::string sql;  // empty, or " WHERE ..." over readings aliased r
  std::vector<TValue> values;  // one per placeholder, in order
};
// With `inCastOrder`, the rune and text terms test each reading met while the query reads them
// by the cast index, instead of naming the readings it reads: faster for the first rows in that
// order when many readings pass.
TWhere WhereOf(const TJournalFilter& filter, bool inCastOrder = false);
