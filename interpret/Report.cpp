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

// The path as UTF-8, for the message.
std::string ForMessage(const fs::path& file) {
  const std::u8string name = file.u8string();
  return std::string(name.begin(), name.end());
}

[[noreturn]] void Fail(const fs::path& file, const std::string& reason) {
  throw std::runtime_error("Не удалось сохранить отчёт в файл «" + ForMessage(file) + "»: " + reason);
}

// Opens a new file for writing; fails when the name is taken.
std::FILE* CreateNew(const fs::path& file) {
#ifdef _WIN32
  return _wfopen(file.c_str(), L"wbx");
#else
  return std::fopen(file.c_str(), "wbx");
#endif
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
    fs::path name = ".";
    name += target.filename();
    name += ".velanta-" + std::to_string(attempt) + ".tmp";
    const fs::path candidate = folder / name;
    file = CreateNew(candidate);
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
  SaveReport(desk, fs::path(fileName), tpl, values);
}

void SaveReport(const TRuneDesk& desk, const char* fileName, const TRuneDeskTpl& tpl,
                const TRuneValues& values) {
  SaveReport(desk, fs::path(fileName), tpl, values);
}

void SaveReport(const TRuneDesk& desk, const fs::path& target, const TRuneDeskTpl& tpl,
                const TRuneValues& values) {
  if (target.empty()) Fail(target, "не указано имя файла");
  const std::string bytes = WithCrLf(ReportText(desk, tpl, values));

  std::FILE* file = nullptr;
  const fs::path temporary = CreateTemporary(target, file);
  if (!file) Fail(target, SystemReason(errno));

  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int writeError = errno;
  const bool closed = std::fclose(file) == 0;
  const int closeError = errno;
  std::error_code moveError;
  if (written && closed) fs::rename(temporary, target, moveError);
  if (!written || !closed || moveError) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    if (!written) Fail(target, SystemReason(writeError));
    if (!closed) Fail(target, SystemReason(closeError));
    Fail(target, moveError.message());
  }
}
