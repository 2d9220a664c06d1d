#include "journal/Csv.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "journal/Journal.h"
#include "knowledge/Cp1251.h"
#include "knowledge/Values.h"

namespace {

std::string TwoDigits(unsigned value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// The text as valid UTF-8 without NUL: a NUL, and each byte that starts no well-formed
// character, becomes U+FFFD, so the file is all that it says it is.
std::string CleanUtf8(std::string_view text) {
  static const std::string Replacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : (c & 0xF0) == 0xE0 ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
      // The second byte's narrower ranges keep out overlong forms, surrogates and code points
      // beyond U+10FFFF.
      const unsigned char low = k > 1 ? 0x80 : c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
      const unsigned char high = k > 1 ? 0xBF : c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
      if (next < low || next > high) length = 0;
    }
    if (length == 0 || c == 0) {
      out += Replacement;
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}

// A spreadsheet takes a cell that begins with = + - or @ for a formula, also after a leading tab
// or carriage return: such a field gets a leading apostrophe, so that it is read as text.
bool LooksLikeFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

void CsvField(std::string& out, std::string_view raw) {
  std::string text = CleanUtf8(raw);
  const bool formula = LooksLikeFormula(text);
  if (formula) text.insert(0, 1, '\'');
  if (!formula && text.find_first_of(",\"\r\n") == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string LocalDateTime(int64_t utcMs, int32_t offsetMin) {
  using namespace std::chrono;
  // Also a reading made by hand in memory: brought into the journal's range first.
  const int64_t local = std::clamp(utcMs, EarliestCastUtcMs, LatestCastUtcMs) +
                        int64_t{std::clamp(offsetMin, -UtcOffsetLimitMin, UtcOffsetLimitMin)} * 60000;
  const sys_time<milliseconds> at{milliseconds(local)};
  const auto day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss time{floor<seconds>(at - day)};
  return std::to_string(static_cast<int>(date.year())) + "-" + TwoDigits(static_cast<unsigned>(date.month())) + "-" +
         TwoDigits(static_cast<unsigned>(date.day())) + " " + TwoDigits(static_cast<unsigned>(time.hours().count())) +
         ":" + TwoDigits(static_cast<unsigned>(time.minutes().count())) + ":" +
         TwoDigits(static_cast<unsigned>(time.seconds().count()));
}

void CsvLine(std::string& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    CsvField(out, fields[i]);
  }
  out += "\r\n";
}

std::string ReadingsCsv(const std::vector<TJournalReading>& readings, const TRuneValues& values) {
  std::size_t positions = 0;
  for (const TJournalReading& r : readings) positions = std::max(positions, r.runes.size());
  std::vector<std::string> header = {"Дата", "Расклад", "Вопрос", "Заметки", "Как вышло"};
  for (std::size_t i = 1; i <= positions; ++i) {
    const std::string n = " " + std::to_string(i);
    header.insert(header.end(), {"Позиция" + n, "Значение" + n, "Руна" + n, "Положение" + n});
  }
  // Last, so that every column before stays where it was.
  header.emplace_back("Введён вручную");
  // A byte-order mark: spreadsheet programs then read the file as UTF-8.
  std::string out = "\xEF\xBB\xBF";
  CsvLine(out, header);
  for (const TJournalReading& r : readings) {
    std::vector<std::string> fields = {LocalDateTime(r.castUtcMs, r.utcOffsetMin), Cp1251ToUtf8(r.tpl.name),
                                       r.question, r.notes, r.outcome};
    for (std::size_t i = 0; i < r.runes.size(); ++i) {
      fields.push_back(std::to_string(i + 1));
      fields.push_back(i < r.tpl.meanings.size() ? Cp1251ToUtf8(r.tpl.meanings[i]) : std::string());
      fields.push_back(Cp1251ToUtf8(RuneName(r.runes[i].rune, values)));
      fields.emplace_back(r.runes[i].upright ? "прямая" : "перевёрнутая");
    }
    fields.resize(header.size() - 1);  // every line has the header's number of fields
    fields.emplace_back(r.source == TReadingSource::Entered ? "да" : "нет");
    CsvLine(out, fields);
  }
  return out;
}
