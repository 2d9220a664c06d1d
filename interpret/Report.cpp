/*
 * Builds the RTF document of a spread and saves it. Both ReportText overloads end in Report, which
 * writes the optional title block, then the overview when the knowledge has one, then a heading
 * and a text for each rune in reading order. Report's line ends are plain line feeds; saving
 * passes them through WithCrLf and hands the bytes to SaveFileSafely.
 */
#include "interpret/Report.h"

#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "files/SafeSave.h"
#include "interpret/Engine.h"
#include "interpret/Overview.h"
#include "interpret/RtfText.h"
#include "knowledge/Cp1251.h"

namespace fs = std::filesystem;

namespace {

// Opens the document's outer group, which Report closes with its last brace. RTF counts font sizes
// in half points, so \fs20 is 10 points.
constexpr const char* Header = "{\\rtf1\\ansi\\ansicpg1251\\fs20{\\fonttbl{\\f0\\fswiss Arial Cyr;}}";

// The views may point into temporaries such as RtfEscape's result: these live until the end of the
// calling statement, and the text is copied before that.
void Append(std::string& out, std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) out.append(piece);
}

// An index past the template's meanings gives an empty text.
std::string MeaningAt(const TRuneDeskTpl& tpl, std::size_t index) {
  return index < tpl.meanings.size() ? tpl.meanings[index] : std::string();
}

// Text mode on every platform: each line feed is stored as carriage return + line feed.
std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    // The report's texts bring no carriage return of their own, since RtfEscape drops them, so
    // none is doubled here.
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

namespace {

// The program's own words (UTF-8 in the source) in the report's code page.
std::string Cp(std::string_view utf8) {
  std::string out;
  Utf8ToCp1251(utf8, out);
  return out;
}

// A text the reader typed: the characters that mean something to RTF are escaped too.
std::string ReaderText(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    // RtfEscape lets these three through, because knowledge texts carry RTF controls such as \b.
    // Typed text has to be escaped before it: "a{b" becomes "a\{b", and the brace can't unbalance
    // the document's groups.
    if (c == '\\' || c == '{' || c == '}') escaped += '\\';
    escaped += c;
  }
  return RtfEscape(escaped);
}

std::string Report(const TRuneDesk& desk, const TRuneDeskTpl& tpl, const TRuneValues& values,
                   const TReportTitle* title) {
  std::string out = Header;
  if (title) {
    Append(out, {"{\\fs32\\b ", ReaderText(tpl.name), "\\b0\\par}\n"});
    Append(out, {"{\\fs20\\ql ", RtfEscape(Cp("Расклад от ")), ReaderText(title->date),
                 title->enteredByHand ? RtfEscape(Cp(", введён вручную")) : "", "\\par}\n"});
    if (!title->question.empty())
      Append(out, {"{\\fs20\\ql ", RtfEscape(Cp("Вопрос: ")), ReaderText(title->question), "\\par}\n"});
  }
  const TOverview overview = ComposeOverview(desk, tpl, values);
  if (!overview.Empty()) AppendOverview(out, overview);
  const std::vector<std::size_t> order = ReadingOrder(tpl, desk.runes.size());
  for (std::size_t n = 0; n < order.size(); ++n) {
    // n counts places in reading order, i is the rune's index in the desk. The number printed is n
    // + 1, while the rune, its meaning and its interpretation are looked up by i: if order is {2,
    // 0, 1}, the heading numbered 1 belongs to rune 2.
    const std::size_t i = order[n];
    const TInterpret t = InterpretRune(desk, static_cast<int>(i), tpl, values);
    out += "{\\fs24\\b ";
    if (title) out += std::to_string(n + 1) + ". ";
    out += RtfEscape(RuneName(desk.runes[i].rune, values));
    if (title) out += RtfEscape(Cp(desk.runes[i].upright ? ", прямая" : ", перевёрнутая"));
    Append(out, {"\\b0\n", ". ", RtfEscape(MeaningAt(tpl, i)), "\\par}\n"});
    Append(out, {"{\\fs20\\ql {\\i ", RtfEscape(t.general), "\\line}", RtfEscape(t.specific), "\\par}\n"});
  }
  out += "}";
  return out;
}

}  // namespace

std::string ReportText(const TRuneDesk& desk, const TRuneDeskTpl& tpl, const TRuneValues& values) {
  return Report(desk, tpl, values, nullptr);
}

std::string ReportText(const TRuneDesk& desk, const TRuneDeskTpl& tpl, const TRuneValues& values,
                       const TReportTitle& title) {
  return Report(desk, tpl, values, &title);
}

void SaveReport(const TRuneDesk& desk, const fs::path& target, const TRuneDeskTpl& tpl, const TRuneValues& values,
                const TReportTitle& title) {
  SaveFileSafely(target, WithCrLf(ReportText(desk, tpl, values, title)), "отчёт");
}

void SaveReport(const TRuneDesk& desk, const std::string& fileName, const TRuneDeskTpl& tpl,
                const TRuneValues& values) {
  SaveReport(desk, fs::path(fileName), tpl, values);
}

// A string literal converts equally well to std::string and to fs::path; this overload keeps such
// a call from being ambiguous.
void SaveReport(const TRuneDesk& desk, const char* fileName, const TRuneDeskTpl& tpl,
                const TRuneValues& values) {
  SaveReport(desk, fs::path(fileName), tpl, values);
}

void SaveReport(const TRuneDesk& desk, const fs::path& target, const TRuneDeskTpl& tpl,
                const TRuneValues& values) {
  SaveFileSafely(target, WithCrLf(ReportText(desk, tpl, values)), "отчёт");
}
