// The one table of the Windows Cyrillic code page 1251: bytes <-> Unicode, and UTF-8 helpers.
#pragma once

#include <string>
#include <string_view>

// The Unicode code point of a CP1251 byte. Bytes 0x00..0x7F map to themselves; the one
// unassigned byte (0x98) maps to U+FFFD.
char32_t Cp1251ToUnicode(unsigned char byte);

// The CP1251 byte of a code point, or -1 when the code page has none.
int UnicodeToCp1251(char32_t codePoint);

// Whole-text conversions. Utf8ToCp1251 returns false (and stops) at the first code point the
// code page cannot hold or at malformed UTF-8; *badOffset then gets its byte offset.
std::string Cp1251ToUtf8(std::string_view text);
bool Utf8ToCp1251(std::string_view utf8, std::string& out, std::size_t* badOffset = nullptr);

// True when `text` is well-formed UTF-8 throughout: no overlong form, no surrogate, nothing
// past U+10FFFF.
bool IsUtf8(std::string_view text);

// What `text` looks like read as UTF-8: its well-formed sequences of two or more bytes, the
// bytes where a malformed one starts, and the offset of the first of those.
struct TUtf8Scan {
  std::size_t multiByte = 0;
  std::size_t malformed = 0;
  std::size_t firstMalformed = std::string_view::npos;
};
TUtf8Scan ScanUtf8(std::string_view text);

// The byte-order mark some editors put before UTF-8 text.
inline constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
