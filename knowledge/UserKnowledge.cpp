#include "knowledge/UserKnowledge.h"

#include <algorithm>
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
  std::string character;
  if (!UserTextToCp1251(raw, content, &problem.line, &character)) {
    problem.reason = "символ «" + character + "» нельзя записать в кодировке Windows-1251";
    return false;
  }
  return true;
}

}  // namespace

bool UserTextToCp1251(std::string_view raw, std::string& cp1251, int* line, std::string* character) {
  if (!HasNonAscii(raw) || !IsUtf8(raw)) {
    cp1251.assign(raw);
    return true;
  }
  std::size_t bad = 0;
  if (Utf8ToCp1251(raw, cp1251, &bad)) return true;
  if (line) *line = LineAt(raw, bad);
  if (character) *character = CharacterAt(raw, bad);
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
