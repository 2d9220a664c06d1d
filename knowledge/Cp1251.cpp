/*
 * Converts text between CP1251 and UTF-8 through single code points, and checks UTF-8 for
 * malformed sequences. ASCII and the main Russian letters are computed by offset; the other high
 * bytes go through HighTable in both directions. Utf8ToCp1251 and ScanUtf8 share one strict
 * decoder, but the first stops at an error while the second counts it and goes on.
 */
#include "knowledge/Cp1251.h"

#include <array>

namespace {

// Code points of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr std::array<char16_t, 64> HighTable = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// Writes at most three bytes, enough because each code point of the code page is below 0x10000.
// The euro sign, 0x20AC, becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Decodes one UTF-8 sequence at `i`; returns false on malformed input: a stray or missing
// continuation byte, an overlong form, a surrogate or a code point past U+10FFFF.
bool NextUtf8(std::string_view s, std::size_t& i, char32_t& cp) {
  // `i` moves only on success, so a caller can report the failing offset or step past it; `cp` may
  // be changed even on failure.
  const auto lead = static_cast<unsigned char>(s[i]);
  int extra = 0;
  char32_t least = 0;
  if (lead < 0x80) { cp = lead; }
  else if ((lead & 0xE0) == 0xC0) { cp = lead & 0x1F; extra = 1; least = 0x80; }
  else if ((lead & 0xF0) == 0xE0) { cp = lead & 0x0F; extra = 2; least = 0x800; }
  else if ((lead & 0xF8) == 0xF0) { cp = lead & 0x07; extra = 3; least = 0x10000; }
  else return false;
  // A sequence cut off by the end of the text fails before any byte past the end is read.
  if (i + static_cast<std::size_t>(extra) >= s.size() && extra > 0) return false;
  for (int k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((next & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (next & 0x3F);
  }
  // `least` is the smallest value that needs this length, which rejects overlong forms: C0 80
  // decodes to 0, below 0x80.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += static_cast<std::size_t>(extra) + 1;
  return true;
}

}  // namespace

char32_t Cp1251ToUnicode(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return char32_t{0x0410} + (byte - 0xC0);
  return HighTable[byte - 0x80];
}

int UnicodeToCp1251(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<int>(codePoint);
  if (codePoint >= 0x0410 && codePoint <= 0x044F) return static_cast<int>(0xC0 + (codePoint - 0x0410));
  // U+FFFD stands in the table for the unassigned byte 0x98; without this test the search would
  // return that byte for it.
  if (codePoint == 0xFFFD) return -1;
  for (std::size_t i = 0; i < HighTable.size(); ++i) {
    // The position gives the byte: «Ё» (0x401) is at index 40, so 0x80 + 40 = 0xA8.
    if (HighTable[i] == codePoint) return static_cast<int>(0x80 + i);
  }
  return -1;
}

std::string Cp1251ToUtf8(std::string_view text) {
  std::string out;
  // Two bytes per character suit Cyrillic; the three-byte signs may still make the string grow.
  out.reserve(text.size() * 2);
  for (char c : text) AppendUtf8(out, Cp1251ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

bool Utf8ToCp1251(std::string_view utf8, std::string& out, std::size_t* badOffset) {
  // `out` is emptied before reading, so `utf8` must not view it. On failure it keeps the part
  // converted so far.
  out.clear();
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::size_t start = i;
    char32_t cp = 0;
    const int byte = NextUtf8(utf8, i, cp) ? UnicodeToCp1251(cp) : -1;
    if (byte < 0) {
      if (badOffset) *badOffset = start;
      return false;
    }
    out.push_back(static_cast<char>(byte));
  }
  return true;
}

TUtf8Scan ScanUtf8(std::string_view text) {
  TUtf8Scan scan;
  std::size_t i = 0;
  char32_t cp = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    if (NextUtf8(text, i, cp)) {
      if (i - start > 1) ++scan.multiByte;
      continue;
    }
    if (scan.malformed++ == 0) scan.firstMalformed = start;
    // Scanning resumes one byte later, so a broken sequence can count more than once: E2 82 41
    // gives two malformed bytes, then a good "A".
    i = start + 1;
  }
  return scan;
}

// Empty text passes, as nothing in it is malformed.
bool IsUtf8(std::string_view text) { return ScanUtf8(text).malformed == 0; }
