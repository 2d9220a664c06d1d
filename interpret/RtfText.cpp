/*
 * Turns 8-bit text into RTF and wraps it into the interpretation dialog's two kinds of document,
 * for one rune and for the overview; RtfEscape does the conversion for both.
 */
#include "interpret/RtfText.h"

#include "interpret/Overview.h"

std::string RtfEscape(const std::string& text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) break;
    if (byte == '\n') {
      out += "\\par\n";
    } else if (byte >= 0x80) {
      out += "\\'";
      out.push_back(Hex[byte >> 4]);
      out.push_back(Hex[byte & 0x0F]);
    } else if (byte >= 0x20) {
      // Backslashes and braces go out as they are, so RTF controls in the text keep working.
      out.push_back(c);
    }
  }
  return out;
}

std::string InterpretationRtf(const std::string& general, const std::string& specific) {
  // RTF gives font sizes in half points.
  return "{\\rtf1\\ansi\\fs" + std::to_string(2 * InterpretationPointSize) +
         "{\\fonttbl{\\f0\\fswiss Times New Roman;}}{\\i " + RtfEscape(general) + "\\line}" +
         RtfEscape(specific) + "}";
}

std::string OverviewRtf(const TOverview& overview) {
  std::string out = "{\\rtf1\\ansi\\fs" + std::to_string(2 * InterpretationPointSize) +
                    "{\\fonttbl{\\f0\\fswiss Times New Roman;}}";
  if (!overview.summary.empty()) out += RtfEscape(overview.summary) + "\\par ";
  // The space after \line ends the control word; without it a letter that follows would be read as
  // part of its name.
  for (std::size_t i = 0; i < overview.lines.size(); ++i) out += (i ? "\\line " : "") + RtfEscape(overview.lines[i]);
  return out + "}";
}
