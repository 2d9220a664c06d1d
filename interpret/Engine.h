// The text language of the rune texts: groups that depend on the runes of the spread.
#pragma once

#include <string>
#include <vector>

#include "knowledge/Templates.h"
#include "knowledge/Values.h"
#include "spread/RuneDesk.h"

struct TInterpret {
  std::string general, specific;
};

TInterpret InterpretRune(const TRuneDesk& desk, int index, const TRuneDeskTpl& tpl,
                         const TRuneValues& values = RuneValues);
std::string ExpandText(const TRuneDesk& desk, std::string text, int index,
                       const TRuneDeskTpl& tpl, const TRuneValues& values = RuneValues);
std::string JoinRuneNames(const std::vector<int>& list, const TRuneDesk& desk,
                          const TRuneValues& values = RuneValues);
int ParseNumbers(const char* text, std::vector<int>& list);
int FindRune(const TRuneDesk& desk, int rune);
