#include "statistics/Summary.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const std::string kNoBreakSpace = "\u00A0";

std::string Superscript(long long n) {
  static const char* const digits[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
  std::string out = n < 0 ? "⁻" : "";
  const std::string plain = std::to_string(n < 0 ? -n : n);
  for (char c : plain) out += digits[c - '0'];
  return out;
}

std::string Times(std::int64_t n) { return FormatCount(n) + " " + PluralForm(n, "раз", "раза", "раз"); }

// «Иса (14 раз при ожидаемых 7,5)»
std::string RuneWithCount(const RuneFigures& f, const RuneNames& names) {
  return names[static_cast<std::size_t>(f.rune)] + " (" + Times(f.cast) + " при ожидаемых " +
         FormatExpected(f.expected) + ")";
}

std::string JoinedList(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 == items.size() ? " и " : ", ";
    out += items[i];
  }
  return out;
}

std::string RunesDeviating(const JournalStatistics& s, const RuneNames& names, Deviation which) {
  std::vector<std::string> items;
  for (int rune : s.outstanding) {
    const RuneFigures& f = s.perRune[static_cast<std::size_t>(rune)];
    if (f.deviation == which) items.push_back(RuneWithCount(f, names));
  }
  if (items.empty()) return {};
  return std::string(which == Deviation::TooOften ? " Чаще" : " Реже") + ", чем можно объяснить случаем, " +
         (items.size() == 1 ? "выпадала " : "выпадали ") + JoinedList(items) + ".";
}

// Pairs that fall together too often; a pair with a rune that already falls too often is left
// out, since that rune alone brings it about. At most three are named.
std::string PairsStandingOut(const JournalStatistics& s, const RuneNames& names) {
  auto outstanding = [&](int rune) { return s.perRune[static_cast<std::size_t>(rune)].deviation != Deviation::None; };
  std::vector<std::string> items;
  std::int64_t more = 0;
  for (const PairFigures& p : s.topPairs) {
    if (!p.standsOut || outstanding(p.first) || outstanding(p.second)) continue;
    if (items.size() == 3) {
      ++more;
      continue;
    }
    items.push_back(names[static_cast<std::size_t>(p.first)] + " с " + names[static_cast<std::size_t>(p.second)] + " (" +
                    Times(p.cast) + " при ожидаемых " + FormatExpected(s.pairExpected) + ")");
  }
  if (items.empty()) return {};
  if (more > 0) items.push_back("ещё " + FormatCount(more) + " " + PluralForm(more, "пара", "пары", "пар"));
  return " Чаще, чем можно объяснить случаем, вместе выпадали " + JoinedList(items) + ".";
}

std::string ReversedSentence(const ReversedFigures& r) {
  if (r.deviation == Deviation::None) return {};
  return std::string(" Перевёрнутыми руны ложились ") + (r.deviation == Deviation::TooOften ? "чаще" : "реже") +
         ", чем можно объяснить случаем: " + FormatDecimal(100 * r.share) + " % из " + FormatCount(r.runes) + ".";
}

}  // namespace

const std::string& PluralForm(std::int64_t n, const std::string& one, const std::string& few, const std::string& many) {
  const std::int64_t tens = n % 100, units = n % 10;
  if (tens >= 11 && tens <= 14) return many;
  if (units == 1) return one;
  if (units >= 2 && units <= 4) return few;
  return many;
}

std::string FormatCount(std::int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  if (digits.size() > 4) {
    for (std::size_t at = digits.size() - 3; at > 0; at = at > 3 ? at - 3 : 0) digits.insert(at, kNoBreakSpace);
  }
  return (n < 0 ? "-" : "") + digits;
}

std::string FormatDecimal(double value, int decimals) {
  if (!std::isfinite(value)) return "—";
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string out = text;
  const std::size_t point = out.find('.');
  if (point != std::string::npos) out[point] = ',';
  return out;
}

std::string FormatExpected(double value) { return FormatDecimal(value, value < 0.995 ? 2 : 1); }

std::string FormatProbability(double logP) {
  if (std::isnan(logP)) return "—";
  if (logP >= 0) return "1";
  const double log10p = logP / std::log(10.0);
  if (log10p >= -2) return FormatDecimal(std::exp(logP), 2);
  if (log10p >= -3) return FormatDecimal(std::exp(logP), 3);
  if (!std::isfinite(log10p)) return "0";
  // m · 10^e with one decimal of the mantissa, from the logarithm, so that it holds far below
  // the smallest double.
  long long exponent = static_cast<long long>(std::floor(log10p));
  double mantissa = std::pow(10.0, log10p - static_cast<double>(exponent));
  if (std::round(mantissa * 10) >= 100) {
    mantissa /= 10;
    ++exponent;
  }
  return FormatDecimal(mantissa, 1) + "·10" + Superscript(exponent);
}

std::string StatisticsSummary(const JournalStatistics& s, const RuneNames& names, const std::string& period) {
  if (s.readings == 0) return period + " в журнале нет ни одного расклада.";
  std::string out = period + " — " + FormatCount(s.readings) + " " +
                    PluralForm(s.readings, "расклад", "расклада", "раскладов") + ", " + FormatCount(s.runes) + " " +
                    PluralForm(s.runes, "руна", "руны", "рун") + ".";
  if (s.byHandReadings > 0) {
    out += " Из них " + FormatCount(s.byHandReadings) + " " +
           PluralForm(s.byHandReadings, "внесён", "внесены", "внесены") +
           " вручную: в проверке случайности они не участвуют.";
  }
  if (!s.tested) {
    return out + (s.readings == 1 ? " Одного расклада мало, чтобы судить о случайности: ниже только счёт рун."
                                  : " Раскладов, брошенных программой, меньше двух: проверять случайность не на чем, "
                                    "ниже только счёт рун.");
  }
  const std::string often = RunesDeviating(s, names, Deviation::TooOften);
  const std::string rarely = RunesDeviating(s, names, Deviation::TooRarely);
  out += often + rarely;
  if (often.empty() && rarely.empty()) out += " Ни одна руна не выпадала чаще или реже, чем можно объяснить случаем.";
  return out + PairsStandingOut(s, names) + ReversedSentence(s.reversedShare);
}
