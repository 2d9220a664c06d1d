// The RTF control words the reader acts on, in one sorted table grouped by kind.
#pragma once

#include <cstdint>
#include <string_view>

enum class RtfKind : std::uint8_t {
  Flag,         // sets or resets a property; a parameter means nothing
  Destination,  // the group it opens holds something other than document text
  Symbol,       // stands for one character
  Toggle,       // switches a character property on; the parameter 0 switches it off
  Value,        // carries a number
};

enum class RtfWord : std::uint8_t {
  // flags
  Pard, Plain, AlignLeft, AlignCenter, AlignRight, AlignJustify, UnderlineNone,
  // destinations
  FontTable, ColorTable, Ignored,
  // symbols (the character is in the table)
  Character,
  // toggles
  Bold, Italic, Underline, Strike,
  // values
  CodePage, Red, Green, Blue, Color, DefaultFont, Font, FontSize, Unicode, UnicodeSkip,
};

// A symbol whose character is this one ends the paragraph instead of adding a character.
inline constexpr char16_t kRtfParagraphEnd = 0x2029;

struct RtfKeyword {
  std::string_view name;
  RtfKind kind;
  RtfWord word;
  char16_t character = 0;  // for symbols
};

// The entry for a control word's name, or nullptr for a word the reader ignores.
const RtfKeyword* FindRtfKeyword(std::string_view name);
