// Building large benchmark inputs, and the rune texts the window benchmarks show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "knowledge/Values.h"

inline std::string Repeat(const std::string& piece, std::int64_t times) {
  std::string result;
  result.reserve(piece.size() * static_cast<std::size_t>(times));
  for (std::int64_t i = 0; i < times; ++i) result += piece;
  return result;
}

// The shipped knowledge when the benchmark runs in the run directory, else generated texts.
inline const TRuneValues& Knowledge() {
  static const TRuneValues values = [] {
    TRuneValues v;
    if (LoadValues("values.dat", v)) return v;
    for (std::size_t r = 0; r < v.size(); ++r) {
      v[r].name = "\xD0\xF3\xED\xE0 " + std::to_string(r);
      v[r].generalText = std::string(600, '\xE0') + "{3 5:%}";
      v[r].uprightText = v[r].reversedText = std::string(600, '\xEE');
    }
    return v;
  }();
  return values;
}
