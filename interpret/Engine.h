// The text language of the rune texts: groups that depend on the runes of the spread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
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

// How a text's walk ended: cleanly, or at a fault that makes the whole expansion empty.
enum class TextFault {
  None,
  UnclosedGroup,  // a "{" with no "}" after it
  StrayClose,     // a "}" with no "{" before it
  NoColon,        // a group without ":"
};

struct TTextGroup {
  std::string selector, body;
};

// Walks a text as the expansion reads it: `literal` gets the text between groups, `group`
// each group, in order. Stops at the first fault and returns it, with its offset in *at.
TextFault WalkText(const std::string& text, const std::function<void(std::string_view)>& literal,
                   const std::function<void(const TTextGroup&)>& group, std::size_t* at = nullptr);
