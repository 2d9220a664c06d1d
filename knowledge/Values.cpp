#include "knowledge/Values.h"

#include <algorithm>
#include <cstddef>

#include "knowledge/Cp1251.h"
#include "knowledge/Scan.h"
#include "knowledge/TextLines.h"

TRuneValues RuneValues;

namespace {

// The key as the user wrote it, shortened for a message.
std::string Quoted(const std::string& key) {
  constexpr std::size_t shown = 24;
  std::string text = Cp1251ToUtf8(key.substr(0, shown));
  if (key.size() > shown) text += "…";
  return "«" + text + "»";
}

// A number as the file gives it (its sign and digits, without the blanks before it),
// shortened for a message.
std::string AsWritten(const char* begin, const char* end) {
  while (begin < end && (*begin == ' ' || (*begin >= '\t' && *begin <= '\r'))) ++begin;
  constexpr std::ptrdiff_t shown = 24;
  std::string text(begin, std::min(end - begin, shown));
  if (end - begin > shown) text += "…";
  return text;
}

bool Fail(TValuesError* error, int line, std::string reason) {
  if (error) *error = TValuesError{line, std::move(reason)};
  return false;
}

std::string* FieldOf(TRuneValue& value, char key) {
  switch (key) {
    case '!': return &value.name;
    case '[': return &value.uprightText;
    case ']': return &value.reversedText;
    case '$': return &value.generalText;
    default: return nullptr;
  }
}

int* TracedFieldOf(TValuesTrace::Fields& fields, char key) {
  switch (key) {
    case '!': return &fields.name;
    case '[': return &fields.upright;
    case ']': return &fields.reversed;
    default: return &fields.general;
  }
}

// "key=text" after the prefix. A line without "=" stays the comment it is to older readers.
void ReadOverviewLine(const std::string& line, int number, TOverviewTexts& into, TValuesTrace* trace) {
  std::string key, text;
  if (SplitAt(line, '=', &key, &text) == std::string::npos) {
    if (trace) trace->overviewWithoutEquals.emplace_back(number, line);
    return;
  }
  if (trace) trace->overview[key] = number;
  into.texts[key] = std::move(text);
}

}  // namespace

const std::string& TOverviewTexts::Text(std::string_view utf8Key) const {
  static const std::string none;
  std::string key;
  if (!Utf8ToCp1251(utf8Key, key)) return none;
  const auto found = texts.find(key);
  return found == texts.end() ? none : found->second;
}

std::string RuneName(int rune, const TRuneValues& values) {
  if (!IsRuneNumber(rune)) return {};
  return values[static_cast<std::size_t>(rune)].name;
}

std::string::size_type SplitAt(const std::string& text, char separator, std::string* before,
                               std::string* after) {
  const auto at = text.find(separator);
  if (at == std::string::npos) {
    if (before) *before = text;
    if (after) after->clear();
    return at;
  }
  if (before) before->assign(text, 0, at);
  if (after) after->assign(text, at + 1, std::string::npos);
  return at;
}

bool LoadValues(const std::filesystem::path& file, TRuneValues& into, TValuesError* error,
                TValuesTrace* trace) {
  std::string content;
  TReadError readError;
  if (!ReadTextFile(file, content, &readError)) return Fail(error, 0, readError.reason);
  return ReadValues(content, into, error, trace);
}

bool LoadValues(const std::string& fileName, TRuneValues& into, TValuesError* error,
                TValuesTrace* trace) {
  return LoadValues(std::filesystem::path(fileName), into, error, trace);
}

bool LoadValues(const char* fileName, TRuneValues& into, TValuesError* error, TValuesTrace* trace) {
  return LoadValues(std::filesystem::path(fileName), into, error, trace);
}

bool ReadValues(std::string_view content, TRuneValues& into, TValuesError* error, TValuesTrace* trace) {
  TextLines lines(content, ValueLineLimit);
  std::string line, key, value;
  while (lines.Next(line)) {
    const int number = lines.LineNumber();
    if (trace && lines.WasCut() && !lines.IsContinuation()) {
      trace->cutLines.push_back(number);
      trace->cutPieces.push_back(lines.PiecesOfLine());
    }
    if (line.compare(0, OverviewPrefix.size(), OverviewPrefix) == 0) {
      ReadOverviewLine(line.substr(OverviewPrefix.size()), number, into.overview, trace);
      continue;
    }
    if (line.empty() || line[0] == ';') continue;

    if (SplitAt(line, '=', &key, &value) == std::string::npos) {
      return Fail(error, number, "в строке нет знака «=»");
    }
    if (key.empty()) return Fail(error, number, "перед знаком «=» нет ключа");
    std::string* field = FieldOf(into[0], key[0]);
    if (!field) {
      return Fail(error, number,
                  "ключ " + Quoted(key) + " должен начинаться с «!», «$», «[» или «]»");
    }
    int32_t rune = 0;
    const char* digitsEnd = nullptr;
    if (!ScanInt(key.c_str() + 1, rune, &digitsEnd)) {
      return Fail(error, number, "в ключе " + Quoted(key) + " нет номера руны");
    }
    if (!IsRuneNumber(rune)) {
      return Fail(error, number,
                  "номер руны " + AsWritten(key.c_str() + 1, digitsEnd) + " " + OutsideRuneNumbers());
    }
    *FieldOf(into[static_cast<std::size_t>(rune)], key[0]) = value;
    if (trace) *TracedFieldOf(trace->runes[static_cast<std::size_t>(rune)], key[0]) = number;
  }
  return true;
}
