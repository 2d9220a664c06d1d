#include "knowledge/UserKnowledge.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "files/FileReader.h"
#include "knowledge/Cp1251.h"
#include "knowledge/TextLines.h"

namespace {

bool HasNonAscii(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

int LineAt(std::string_view text, std::size_t offset) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// The UTF-8 character that starts at `offset`.
std::string CharacterAt(std::string_view text, std::size_t offset) {
  std::size_t end = offset + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return std::string(text.substr(offset, end - offset));
}

char32_t CodePointOf(std::string_view utf8) {
  const auto lead = static_cast<unsigned char>(utf8[0]);
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
  for (std::size_t k = 1; k < utf8.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[k]) & 0x3F);
  return cp;
}

// Characters that show nothing, or only a gap, on the screen: named by their number alone.
bool IsInvisible(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0xA0) || cp == 0xAD || (cp >= 0x2000 && cp <= 0x200F) ||
         (cp >= 0x2028 && cp <= 0x202F) || (cp >= 0x205F && cp <= 0x206F) || cp == 0x3000 || cp == 0xFEFF ||
         (cp >= 0xFFF9 && cp <= 0xFFFB);
}

std::string CodePointName(char32_t cp) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
  return name;
}

std::string HexBytes(std::string_view bytes) {
  std::string shown;
  for (char c : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
    if (!shown.empty()) shown += ' ';
    shown += hex;
  }
  return shown;
}

// Why the character at `offset` of UTF-8 text has no place in CP1251.
std::string NoCp1251Reason(std::string_view text, std::size_t offset) {
  const std::string character = CharacterAt(text, offset);
  const char32_t cp = CodePointOf(character);
  const std::string shown = IsInvisible(cp) ? "невидимый символ " + CodePointName(cp)
                                            : "символ «" + character + "» (" + CodePointName(cp) + ")";
  return shown + " нельзя записать в кодировке Windows-1251";
}

std::string MalformedReason(std::string_view text, std::size_t offset) {
  const std::size_t end = std::min(text.size(), offset + 4);
  std::size_t length = 1;
  while (offset + length < end && (static_cast<unsigned char>(text[offset + length]) & 0xC0) == 0x80) ++length;
  return "неверная последовательность UTF-8 (байты " + HexBytes(text.substr(offset, length)) + ")";
}

// Reads `file` for the loaders. False with `problem` filled when it exists but cannot be taken;
// false with an empty reason when it does not exist.
bool ReadUserFile(const std::filesystem::path& file, std::string& content, TUserKnowledgeProblem& problem) {
  problem = {file, 0, {}};
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return false;
  std::string raw;
  TReadError error;
  if (!ReadTextFile(file.string(), raw, &error)) {
    problem.reason = error.reason.empty() ? "файл не удалось прочитать" : error.reason;
    return false;
  }
  if (!UserTextToCp1251(raw, content, &problem.line, &problem.reason)) return false;
  return true;
}

}  // namespace

bool UserTextToCp1251(std::string_view raw, std::string& cp1251, int* line, std::string* reason) {
  const bool marked = raw.substr(0, Utf8Bom.size()) == Utf8Bom;
  const std::string_view text = marked ? raw.substr(Utf8Bom.size()) : raw;
  const TUtf8Scan scan = ScanUtf8(text);
  const bool utf8 = marked || (scan.malformed == 0 ? HasNonAscii(text) : scan.multiByte > scan.malformed);
  if (!utf8) {
    cp1251.assign(raw);
    return true;
  }
  // Offsets and lines below count in `raw`, the mark included: it holds no line feed.
  const std::size_t skipped = raw.size() - text.size();
  std::size_t bad = 0;
  std::string why;
  if (scan.malformed > 0) {
    bad = scan.firstMalformed;
    why = MalformedReason(text, bad);
  } else if (Utf8ToCp1251(text, cp1251, &bad)) {
    return true;
  } else {
    why = NoCp1251Reason(text, bad);
  }
  if (line) *line = LineAt(raw, skipped + bad);
  if (reason) *reason = std::move(why);
  cp1251.clear();
  return false;
}

std::vector<TUserKnowledgeProblem> AddUserKnowledge(const std::filesystem::path& folder,
                                                    TRuneDeskTpls& tpls, TRuneValues& values) {
  std::vector<TUserKnowledgeProblem> problems;
  TUserKnowledgeProblem problem;
  std::string content;

  if (ReadUserFile(folder / TemplatesFileName, content, problem)) {
    ReadTemplates(content, tpls);
  } else if (!problem.reason.empty()) {
    problems.push_back(problem);
  }

  if (ReadUserFile(folder / ValuesFileName, content, problem)) {
    TRuneValues laid = values;
    TValuesError error;
    if (ReadValues(content, laid, &error)) {
      values = std::move(laid);
    } else {
      problems.push_back({folder / ValuesFileName, error.line, error.reason});
    }
  } else if (!problem.reason.empty()) {
    problems.push_back(problem);
  }
  return problems;
}
