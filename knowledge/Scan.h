// Reading integers the way the C scan format "%d" reads them, without its undefined
// behaviour on overflow: values beyond 32 bits are clamped.
#pragma once

#include <cstdint>

// Leading white space, an optional sign, then decimal digits up to the first other
// character. Returns false (value untouched) when no digit follows. *end, when given, gets
// the first character after the number.
bool ScanInt(const char* text, int32_t& value, const char** end = nullptr);

// "%d %d": two numbers with optional white space between them. Returns how many were read
// (0, 1 or 2); the fields not read keep their values.
int ScanTwoInts(const char* text, int32_t& first, int32_t& second);
