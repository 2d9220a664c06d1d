// Turns fuzz bytes into a spread, its template and a values table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "knowledge/Templates.h"
#include "knowledge/Values.h"
#include "spread/RuneDesk.h"

// Layout of the input: byte 0 = number of positions (mod 30), then one byte per position for
// its kind (mod 3), then draw bytes until a 0xFF, then the 100 texts of the table separated by
// 0xFE bytes (names first, then general, upright and reversed texts, rune by rune).
struct FuzzSpread {
  TRuneDeskTpl tpl;
  TRuneValues values;
  TRuneDesk desk{TRuneDeskTpl{}};

  FuzzSpread(const uint8_t* data, std::size_t size) {
    std::size_t pos = 0;
    auto next = [&]() -> int { return pos < size ? data[pos++] : 0; };
    const int positions = next() % 30;
    for (int i = 0; i < positions; ++i) {
      tpl.positions.push_back(TRunePos{i, 0, static_cast<int8_t>(next() % 3)});
      tpl.meanings.push_back("m" + std::to_string(i));
    }
    const std::size_t drawsEnd = Find(data, size, pos, 0xFF);
    int counter = 0;
    desk = TRuneDesk(tpl, [&]() -> int { return pos < drawsEnd ? data[pos++] : counter++; });
    pos = drawsEnd < size ? drawsEnd + 1 : size;
    for (std::size_t field = 0; field < 100 && pos <= size; ++field) {
      const std::size_t end = Find(data, size, pos, 0xFE);
      TRuneValue& v = values[field % 25];
      std::string& target = field < 25 ? v.name : field < 50 ? v.generalText : field < 75 ? v.uprightText : v.reversedText;
      target.assign(reinterpret_cast<const char*>(data) + pos, end - pos);
      pos = end + 1;
    }
  }

  static std::size_t Find(const uint8_t* data, std::size_t size, std::size_t from, uint8_t byte) {
    while (from < size && data[from] != byte) ++from;
    return from;
  }
};
