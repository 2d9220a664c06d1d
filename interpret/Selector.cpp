/*
 * Turns a group's selector into a kind and, for a rune list, its words with what was read from
 * each. ReadSelector settles the two one-character selectors first, then cuts the rest at blanks
 * and passes each word to ReadToken. A faulty word stays in the list with its offset and fault.
 */
#include "interpret/Selector.h"

#include <algorithm>

#include "knowledge/Limits.h"
#include "knowledge/Scan.h"

namespace {

TRuneLie LieOf(char mark) {
  if (mark == UprightMark) return TRuneLie::Upright;
  if (mark == ReversedMark) return TRuneLie::Reversed;
  return TRuneLie::Either;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The word must not be empty, as its first character is read at once; ReadSelector passes no empty
// one.
TSelectorToken ReadToken(std::string_view word, std::size_t offset) {
  TSelectorToken token;
  token.offset = offset;
  token.text = std::string(word);
  token.lie = LieOf(word.front());
  if (token.lie != TRuneLie::Either) {
    // The mark stands straight before the digits: no blank, no sign.
    word.remove_prefix(1);
    if (word.empty() || !IsDigit(word.front())) {
      token.fault = TTokenFault::MarkAlone;
      return token;
    }
  }
  const std::string counted(word.substr(0, RuneNumberLimit));
  const char* end = nullptr;
  token.read = ScanInt(counted.c_str(), token.number, &end);
  // The end pointer is looked at only once a number was read. "3x" gives 3 and ReadsAsLess, with
  // read still true.
  if (!token.read) token.fault = TTokenFault::NotANumber;
  else if (*end != '\0' || word.size() > counted.size()) token.fault = TTokenFault::ReadsAsLess;
  else if (!IsRuneNumber(token.number)) token.fault = TTokenFault::OutOfRange;
  return token;
}

}  // namespace

std::vector<int> TSelector::Runes() const {
  std::vector<int> runes;
  for (const TSelectorToken& token : tokens) {
    // Only read counts here, so a number out of range is listed too.
    if (token.read) runes.push_back(token.number);
  }
  return runes;
}

TSelector ReadSelector(std::string_view selector) {
  if (selector == "@") return {TSelectorKind::PositionKind1, {}};
  if (selector == "!") return {TSelectorKind::PositionKind2, {}};
  TSelector result{TSelectorKind::RuneList, {}};
  for (std::size_t start = 0; start <= selector.size();) {
    const std::size_t space = std::min(selector.find(' ', start), selector.size());
    // Two blanks in a row leave nothing between them: "1  2" gives words at offsets 0 and 3.
    if (space > start) result.tokens.push_back(ReadToken(selector.substr(start, space - start), start));
    start = space + 1;
  }
  const bool anyNumber = std::any_of(result.tokens.begin(), result.tokens.end(),
                                     [](const TSelectorToken& token) { return token.read; });
  // An empty selector ends here too, having no words.
  if (!anyNumber) result.kind = TSelectorKind::Malformed;
  return result;
}
