// Building large benchmark inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline std::string Repeat(const std::string& piece, std::int64_t times) {
  std::string result;
  result.reserve(piece.size() * static_cast<std::size_t>(times));
  for (std::int64_t i = 0; i < times; ++i) result += piece;
  return result;
}
