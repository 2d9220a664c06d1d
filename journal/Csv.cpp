#include "journal/Csv.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "journal/Journal.h"
#include "knowledge/Cp1251.h"
#include "knowledge/Values.h"

namespace {

std::string TwoDigits(unsigned value) { return (value < 10 ? "0" : "") + std::to_string(value); }

void CsvField(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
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
  const sys_time<milliseconds> at{milliseconds(utcMs + int64_t{offsetMin} * 60000)};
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
