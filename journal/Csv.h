// The journal store's own: readings as CSV (RFC 4180, UTF-8) for ReadingsCsv and ExportCsv.
// Only the store's units include it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "2026-12-22 08:40:05" in the local time of the cast.
std::string LocalDateTime(int64_t utcMs, int32_t offsetMin);
// Appends one line of `fields`, each quoted when it must be, ended by CR LF.
void CsvLine(std::string& out, const std::vector<std::string>& fields);
