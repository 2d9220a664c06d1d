#include "knowledge/Scan.h"

#include <limits>

namespace {

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

bool ScanInt(const char* text, int32_t& value, const char** end) {
  const char* p = text;
  while (IsCSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;

  constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (magnitude < limit) magnitude = magnitude * 10 + (*p - '0');
  }
  if (magnitude > limit) magnitude = limit;
  int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > std::numeric_limits<int32_t>::max()) signedValue = std::numeric_limits<int32_t>::max();
  value = static_cast<int32_t>(signedValue);
  if (end) *end = p;
  return true;
}

int ScanTwoInts(const char* text, int32_t& first, int32_t& second) {
  const char* rest = text;
  if (!ScanInt(rest, first, &rest)) return 0;
  // The blank of the format matches any white space, or none; ScanInt skips it itself.
  if (!ScanInt(rest, second)) return 1;
  return 2;
}
