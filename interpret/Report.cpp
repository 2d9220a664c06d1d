#include "interpret/Report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "interpret/Engine.h"
#include "interpret/RtfText.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* Header = "{\\rtf1\\ansi\\ansicpg1251\\fs20{\\fonttbl{\\f0\\fswiss Arial Cyr;}}";

void Append(std::string& out, std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) out.append(piece);
}

std::string MeaningAt(const TRuneDeskTpl& tpl, std::size_t index) {
  return index < tpl.meanings.size() ? tpl.meanings[index] : std::string();
}

[[noreturn]] void Fail(const std::string& fileName, const std::string& reason) {
  throw std::runtime_error("Не удалось сохранить отчёт в файл «" + fileName + "»: " + reason);
}

std::string SystemReason(int error) { return std::generic_category().message(error); }

// Text mode on every platform: each line feed is stored as carriage return + line feed.
std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

// Creates a new file beside `target` that no other save is using; returns its path.
fs::path CreateTemporary(const fs::path& target, std::FILE*& file) {
  const fs::path folder = target.parent_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = ".";
    name.append(target.filename().string()).append(".velanta-").append(std::to_string(attempt)).append(".tmp");
    const fs::path candidate = folder / name;
    file = std::fopen(candidate.string().c_str(), "wbx");
    if (file) return candidate;
    if (errno != EEXIST) break;
  }
  return {};
}

}  // namespace

std::string ReportText(const TRuneDesk& desk, const TRuneDeskTpl& tpl, const TRuneValues& values) {
  std::string out = Header;
  for (std::size_t i = 0; i < desk.runes.size(); ++i) {
    const TInterpret t = InterpretRune(desk, static_cast<int>(i), tpl, values);
    Append(out, {"{\\fs24\\b ", RtfEscape(RuneName(desk.runes[i].rune, values)), "\\b0\n"});
    Append(out, {". ", RtfEscape(MeaningAt(tpl, i)), "\\par}\n"});
    Append(out, {"{\\fs20\\ql {\\i ", RtfEscape(t.general), "\\line}", RtfEscape(t.specific), "\\par}\n"});
  }
  out += "}";
  return out;
}

void SaveReport(const TRuneDesk& desk, const std::string& fileName, const TRuneDeskTpl& tpl,
                const TRuneValues& values) {
  if (fileName.empty()) Fail(fileName, "не указано имя файла");
  const std::string bytes = WithCrLf(ReportText(desk, tpl, values));
  const fs::path target(fileName);

  std::FILE* file = nullptr;
  const fs::path temporary = CreateTemporary(target, file);
  if (!file) Fail(fileName, SystemReason(errno));

  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int writeError = errno;
  const bool closed = std::fclose(file) == 0;
  const int closeError = errno;
  std::error_code moveError;
  if (written && closed) fs::rename(temporary, target, moveError);
  if (!written || !closed || moveError) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    if (!written) Fail(fileName, SystemReason(writeError));
    if (!closed) Fail(fileName, SystemReason(closeError));
    Fail(fileName, moveError.message());
  }
}
