// The opening overview of a reading: how many runes lie and how many reversed, which ætt leads,
// the blank rune, the places of trial and of counsel, and one line per place in reading order.
// Its sentences are the knowledge's (TRuneValues::overview); without them there is none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "knowledge/Templates.h"
#include "knowledge/Values.h"
#include "spread/RuneDesk.h"

struct TOverview {
  std::string heading;             // empty: the knowledge has no overview
  std::string summary;             // the sentences, one paragraph
  std::vector<std::string> lines;  // "Январь — Феху: достаток", one per rune in reading order

  bool Empty() const { return heading.empty(); }
};

// The keys of the overview texts, as the guide of values.dat names them.
namespace OverviewKey {
inline constexpr std::string_view Heading = "заголовок";
inline constexpr std::string_view NumberWords = "числа";        // "одна|две|…", from one up
inline constexpr std::string_view CountOne = "всего.1";         // 1, 21, 31…: "# руна"
inline constexpr std::string_view CountFew = "всего.2";         // 2–4, 22–24…: "# руны"
inline constexpr std::string_view CountMany = "всего.5";        // 5–20, 25…: "# рун"
inline constexpr std::string_view NoneReversed = "перевёрнуто.0";
inline constexpr std::string_view Reversed = "перевёрнуто";     // "#": how many lie reversed
inline constexpr std::string_view Aett1 = "атт.1";              // "runes:text", for each ætt
inline constexpr std::string_view Aett2 = "атт.2";
inline constexpr std::string_view Aett3 = "атт.3";
inline constexpr std::string_view NoAettLeads = "атт.нет";
inline constexpr std::string_view Blank = "пустая";             // "runes:text"
inline constexpr std::string_view Trial = "испытание";          // "%": the runes on such places
inline constexpr std::string_view Counsel = "совет";
}  // namespace OverviewKey

// Every key above, for the checker.
std::vector<std::string_view> OverviewKeys();

// The keys whose text is "rune numbers:text".
bool IsRuneListKey(std::string_view utf8Key);

// The Russian number form a count takes: 1 for 1, 21, 31…; 2 for 2–4, 22–24…; 5 for the rest.
int NumberForm(int count);

// The bold keyword that opens a rune text ("\b Достаток. \b0 …" gives "достаток"), empty when
// the text opens with none.
std::string Keyword(const std::string& text);

TOverview ComposeOverview(const TRuneDesk& desk, const TRuneDeskTpl& tpl,
                          const TRuneValues& values = RuneValues);
