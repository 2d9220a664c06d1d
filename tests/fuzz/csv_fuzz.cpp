// Fuzz target: the CSV export of readings whose texts and template texts are arbitrary bytes.
// What it writes must read back as the same number of fields on every line, as valid UTF-8
// without a NUL, and with no field that a spreadsheet would take for a formula.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "journal/Journal.h"

namespace {

struct TBytes {
  const uint8_t* data;
  std::size_t size;
  std::size_t pos = 0;
  int Next() { return pos < size ? data[pos++] : 0; }
  // Bytes up to the next 0xFE.
  std::string Text() {
    std::string out;
    while (pos < size && data[pos] != 0xFE) out += static_cast<char>(data[pos++]);
    if (pos < size) ++pos;
    return out;
  }
};

bool ValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// Splits RFC 4180 text into lines of fields; aborts on a quote out of place.
std::vector<std::vector<std::string>> Parse(std::string_view csv) {
  std::vector<std::vector<std::string>> lines(1);
  std::string field;
  bool quoted = false, wasQuoted = false;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    if (quoted) {
      if (c != '"') field += c;
      else if (i + 1 < csv.size() && csv[i + 1] == '"') field += csv[++i];
      else quoted = false;
    } else if (c == '"') {
      if (!field.empty() || wasQuoted) std::abort();
      quoted = wasQuoted = true;
    } else if (c == ',' || c == '\r') {
      lines.back().push_back(field);
      field.clear();
      wasQuoted = false;
      if (c == '\r') {
        if (i + 1 >= csv.size() || csv[i + 1] != '\n') std::abort();
        ++i;
        lines.emplace_back();
      }
    } else {
      if (wasQuoted || c == '\n') std::abort();
      field += c;
    }
  }
  if (quoted || !field.empty() || !lines.back().empty()) std::abort();
  lines.pop_back();
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  TBytes in{data, size};
  std::vector<TJournalReading> readings(static_cast<std::size_t>(in.Next() % 4));
  for (TJournalReading& r : readings) {
    r.castUtcMs = static_cast<int64_t>(static_cast<uint64_t>(in.Next()) << (in.Next() % 64));
    r.utcOffsetMin = static_cast<int32_t>((in.Next() - 128) * (in.Next() << 16));
    const int positions = in.Next() % 6;
    r.tpl.name = in.Text();
    for (int i = 0; i < positions; ++i) {
      r.tpl.positions.push_back({i, 0, 0});
      r.tpl.meanings.push_back(in.Text());
      r.runes.push_back({in.Next() % RuneCount, (in.Next() & 1) != 0});
    }
    r.question = in.Text();
    r.notes = in.Text();
    r.outcome = in.Text();
  }
  const std::string csv = ReadingsCsv(readings);
  if (!ValidUtf8(csv) || csv.find('\0') != std::string::npos) std::abort();
  const auto lines = Parse(csv);
  if (lines.size() != readings.size() + 1) std::abort();
  for (const auto& line : lines) {
    if (line.size() != lines.front().size()) std::abort();
    for (const std::string& field : line) {
      if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos) std::abort();
    }
  }
  return 0;
}
