#include "interpret/Report.h"

#include <filesystem>
#include <initializer_list>
#include <string_view>

#include "files/SafeSave.h"
#include "interpret/Engine.h"
#include "interpret/Overview.h"
#include "interpret/RtfText.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* Header = "{\\rtf1\\ansi\\ansicpg1251\\fs20{\\fonttbl{\\f0\\fswiss Arial Cyr;}}";

void Append(std::string& out, std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) out.append(piece);
}

std::string MeaningAt(const TRuneDeskTpl& tpl, std::size_t index) {
  return index < tpl.meanings.size() ? tpl.meanings[index] : std::string();
}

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

// The overview first: its heading as a rune's, its sentences, then its lines one under another.
void AppendOverview(std::string& out, const TOverview& overview) {
  Append(out, {"{\\fs24\\b ", RtfEscape(overview.heading), "\\b0\\par}\n"});
  if (!overview.summary.empty()) Append(out, {"{\\fs20\\ql ", RtfEscape(overview.summary), "\\par}\n"});
  if (overview.lines.empty()) return;
  out += "{\\fs20\\ql ";
  for (std::size_t i = 0; i < overview.lines.size(); ++i) {
    Append(out, {i ? "\\line\n" : "", RtfEscape(overview.lines[i])});
  }
  out += "\\par}\n";
}

}  // namespace

std::string ReportText(const TRuneDesk& desk, const TRuneDeskTpl& tpl, const TRuneValues& values) {
  std::string out = Header;
  const TOverview overview = ComposeOverview(desk, tpl, values);
  if (!overview.Empty()) AppendOverview(out, overview);
  for (std::size_t i : ReadingOrder(tpl, desk.runes.size())) {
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
  SaveFileSafely(target, WithCrLf(ReportText(desk, tpl, values)), "отчёт");
}
