/*
 * Turns the figures of JournalStatistics into one paragraph of Russian text, and writes numbers
 * the Russian way for it and for other callers. StatisticsSummary starts with the sentence of
 * counts. A period or a search ends there with a caveat, while the whole journal goes on to
 * ProgramAudit and then OwnAudit. These two assemble their text from helpers whose fragments start
 * with a space and are empty when there is nothing to say, so fragments can be joined without
 * separators. No state is kept between calls.
 */
#include "statistics/Summary.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Two bytes in UTF-8, so inserting it moves what follows by two positions; the grouping loops
// below work from right to left for that reason.
const std::string kNoBreakSpace = "\u00A0";

// A superscript digit takes several bytes in UTF-8, hence a table of strings rather than
// arithmetic on characters: -5 gives «⁻⁵».
std::string Superscript(long long n) {
  static const char* const digits[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
  std::string out = n < 0 ? "⁻" : "";
  const std::string plain = std::to_string(n < 0 ? -n : n);
  for (char c : plain) out += digits[c - '0'];
  return out;
}

// The forms for one and for many are the same word here: 1 раз, 3 раза, 5 раз, 21 раз.
std::string Times(std::int64_t n) { return FormatCount(n) + " " + PluralForm(n, "раз", "раза", "раз"); }

// «Иса (14 раз при ожидаемых 7,5)»
std::string RuneWithCount(const Audit& a, int rune, const RuneNames& names) {
  // `rune` indexes both the names and the audit's figures unchecked, so it must be a valid rune
  // number.
  return names[static_cast<std::size_t>(rune)] + " (" + Times(a.runes[static_cast<std::size_t>(rune)].count) +
         " при ожидаемых " + FormatExpected(a.expected) + ")";
}

// One item stands alone, two give «A и B», three give «A, B и C»; an empty list gives an empty
// string.
std::string JoinedList(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 == items.size() ? " и " : ", ";
    out += items[i];
  }
  return out;
}

// At most three named, the rest counted: «Иса (…), Феху (…), Ансуз (…) и ещё 4 руны».
struct NamedList {
  // Ready to join: up to three names and, if some were left out, a last item that counts them.
  std::vector<std::string> items;
  // Counts the unnamed ones too, so that the verb agrees with the whole number and not with the
  // length of `items`.
  std::int64_t total = 0;
};

// Seven runes give three names and «ещё 4 руны»; exactly three give no tail. The first three are
// taken, so the caller's order decides who is named.
NamedList Capped(const std::vector<std::string>& all, const std::string& one, const std::string& few,
                 const std::string& many) {
  NamedList list{{}, static_cast<std::int64_t>(all.size())};
  for (std::size_t i = 0; i < all.size() && i < 3; ++i) list.items.push_back(all[i]);
  // Must be worked out before the tail is added, since the tail is itself an item.
  const std::int64_t more = list.total - static_cast<std::int64_t>(list.items.size());
  if (more > 0) list.items.push_back("ещё " + FormatCount(more) + " " + PluralForm(more, one, few, many));
  return list;
}

// Keeps the order of `outstanding`, which therefore settles the runes that Capped names.
std::vector<std::string> Deviating(const Audit& a, const RuneNames& names, Deviation which) {
  std::vector<std::string> items;
  for (int rune : a.outstanding) {
    if (a.runes[static_cast<std::size_t>(rune)].deviation == which) items.push_back(RuneWithCount(a, rune, names));
  }
  return items;
}

std::string Fell(std::int64_t n) { return n == 1 ? "выпадала " : "выпадали "; }

// The marked runes of an audit: those that fall too often, then those too rarely, with the
// reason why these come with those.
std::string RuneMarks(const Audit& a, const RuneNames& names, const std::string& chance) {
  // The result continues a sentence the caller has ended with a colon, so it begins in lower case.
  // If both kinds are present, the second becomes a sentence of its own with a capital and does
  // not repeat the `chance` phrase.
  const std::vector<std::string> often = Deviating(a, names, Deviation::TooOften);
  const std::vector<std::string> rarely = Deviating(a, names, Deviation::TooRarely);
  std::string out;
  if (!often.empty()) {
    const NamedList list = Capped(often, "руна", "руны", "рун");
    out += " заметно чаще, " + chance + ", " + Fell(list.total) + JoinedList(list.items) + ".";
  }
  if (!rarely.empty()) {
    const NamedList list = Capped(rarely, "руна", "руны", "рун");
    out += std::string(often.empty() ? " заметно реже, " + chance + ", " : " Заметно реже ") + Fell(list.total) +
           JoinedList(list.items);
    // The explanation makes sense only next to runes that fall too often; with rare ones alone the
    // sentence just ends.
    out += often.empty() ? "." : ": когда одна руна выпадает чаще, на долю остальных приходится меньше.";
  }
  return out;
}

// `topPairs` may hold pairs that are merely the highest in the table; those without `standsOut`
// are passed over, and if none is left nothing is said.
std::string PairMarks(const Audit& a, const RuneNames& names) {
  std::vector<std::string> all;
  for (const PairFigures& p : a.topPairs) {
    if (!p.standsOut) continue;
    all.push_back(names[static_cast<std::size_t>(p.first)] + " и " + names[static_cast<std::size_t>(p.second)] + " (" +
                  Times(p.tested) + " при ожидаемых " + FormatExpected(p.expected) + ")");
  }
  if (all.empty()) return {};
  const NamedList list = Capped(all, "пара", "пары", "пар");
  return " Заметно чаще обычного вместе " + Fell(list.total) + JoinedList(list.items) + ".";
}

// `share` is a fraction, shown as a percentage: 0.625 becomes «62,5 %».
std::string ReversedMarks(const ReversedFigures& r) {
  if (r.deviation == Deviation::None) return {};
  return std::string(" Перевёрнутыми руны ложились заметно ") + (r.deviation == Deviation::TooOften ? "чаще" : "реже") +
         ", чем бывает при случайном выпадении: " + FormatDecimal(100 * r.share) + " % из " + FormatCount(r.runes) + ".";
}

// Looks at the runes, the share of reversed ones and the pairs, because one mark of whichever kind
// is enough to call for the closing caveat.
bool Marked(const Audit& a) {
  if (!a.outstanding.empty() || a.reversedShare.deviation != Deviation::None) return true;
  for (const PairFigures& p : a.topPairs) {
    if (p.standsOut) return true;
  }
  return false;
}

// How large a deviation the audit could have shown, when it shows none.
std::string Reach(const Audit& a) {
  if (a.detectableRatio <= 0) return {};
  // One decimal would turn 1.04 into «1,0», as if no deviation were needed, so small ratios get
  // two. From 1.095 up two decimals would round to 1,10 or more, and one is enough.
  const std::string ratio = FormatDecimal(a.detectableRatio, a.detectableRatio < 1.095 ? 2 : 1);
  if (a.detectableRatio > 3) {
    return " При таком числе раскладов заметным было бы только очень сильное отклонение: руна, выпадающая примерно в " +
           ratio + " раза чаще обычного.";
  }
  return " При таком числе раскладов заметной была бы руна, выпадающая примерно в " + ratio + " раза чаще обычного.";
}

// Ends in one of four ways: too few readings, enough to count but not to mark, marks with their
// caveat, or no marks and the size of deviation that would have shown.
std::string ProgramAudit(const JournalStatistics& s, const RuneNames& names) {
  const Audit& a = s.program;
  if (a.why == Untested::TooFew) {
    // With no readings cast by the program this part stays silent, and the summary passes straight
    // to the runes entered by hand.
    if (s.castReadings == 0) return {};
    return s.readings == 1 ? " Одного расклада мало, чтобы судить о случайности: ниже только счёт рун."
                           : " Раскладов, брошенных программой, меньше двух: проверять случайность программы не на чем.";
  }
  std::string out = " Проверка случайности программы:";
  // Must come before the marks are looked at: where no rune could be marked, saying that none
  // stood out would sound like a passed check.
  if (!a.canMark) return out + " для неё пока слишком мало данных: при таком числе раскладов отметить нельзя ни одну руну.";
  const std::string runes = RuneMarks(a, names, "чем обычно бывает при случайном выпадении");
  out += runes.empty() ? " ни одна руна не выпадала заметно чаще или реже, чем обычно бывает при случайном выпадении." : runes;
  out += PairMarks(a, names) + ReversedMarks(a.reversedShare);
  // The «1 из 20» is fixed text, not taken from the audit, so a change of the audit's error level
  // has to be repeated here.
  if (Marked(a)) {
    return out + " На честной программе такая отметка появляется не больше чем в одном журнале из 20 за всю его жизнь, "
                 "как бы часто его ни открывали. Она может быть редкой игрой случая, сбоем в том, как программа тянет "
                 "руны, или следом удалённых раскладов; если отметка держится и дальше, стоит проверить программу.";
  }
  return out + Reach(a);
}

// Follows the steps of ProgramAudit for readings entered by hand, but closes with another caveat,
// since the user chose what to enter, and does not add the Reach sentence.
std::string OwnAudit(const JournalStatistics& s, const RuneNames& names) {
  const Audit& a = s.own;
  if (a.readings == 0) return {};
  if (a.why == Untested::TooFew) return " Раскладов, внесённых вручную, пока слишком мало, чтобы проверять их руны.";
  std::string out = " Ваши руны (расклады, внесённые вручную):";
  if (!a.canMark) return out + " для проверки их пока слишком мало.";
  const std::string runes = RuneMarks(a, names, "чем при случайном выпадении");
  out += runes.empty() ? " ни одна руна не выпадала заметно чаще или реже, чем при случайном выпадении." : runes;
  // Counted afresh from the full list, because RuneMarks returns only text and names three runes
  // at most.
  const std::size_t often = Deviating(a, names, Deviation::TooOften).size();
  if (often > 0) {
    out += often == 1 ? " Похоже, эта руна следует за вами." : " Похоже, эти руны следуют за вами.";
  }
  out += PairMarks(a, names) + ReversedMarks(a.reversedShare);
  if (Marked(a)) {
    out += " Но расклады, внесённые по выбору, — не случайная выборка: какие из них внести, решали вы, а неровный "
           "набор рун или привычка тянуть их одинаково тоже дают перекос.";
  }
  return out;
}

}  // namespace

// Returns a reference to one of its arguments. Called with literals it refers to a temporary that
// dies at the end of the full expression, so use or copy the result at once and do not bind it to
// a reference.
const std::string& PluralForm(std::int64_t n, const std::string& one, const std::string& few, const std::string& many) {
  const std::int64_t tens = n % 100, units = n % 10;
  // Tested before the units: 11 and 112 would otherwise take the forms of 1 and 2. So 21 gives
  // `one`, 11 gives `many`, 23 gives `few`.
  if (tens >= 11 && tens <= 14) return many;
  if (units == 1) return one;
  if (units >= 2 && units <= 4) return few;
  return many;
}

std::string FormatCount(std::int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  // Four digits stay together: 1234 is left as it is, 12345 is split after 12.
  if (digits.size() > 4) {
    // For 1234567 the separator goes in at 4 and then at 1. The condition inside the step keeps
    // the unsigned position from wrapping below zero.
    for (std::size_t at = digits.size() - 3; at > 0; at = at > 3 ? at - 3 : 0) digits.insert(at, kNoBreakSpace);
  }
  return (n < 0 ? "-" : "") + digits;
}

// Infinity and NaN become a dash. With `decimals` of 0 there is no point to replace, and the whole
// text counts as the whole part.
std::string FormatDecimal(double value, int decimals) {
  if (!std::isfinite(value)) return "—";
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string out = text;
  const std::size_t point = out.find('.');
  if (point != std::string::npos) out[point] = ',';
  // The whole part grouped as FormatCount groups a count.
  const std::size_t sign = out[0] == '-' ? 1 : 0;
  // The sign is not a digit: in -12345,6 the whole part is 5 long, and the separator goes in at 3,
  // giving -12 345,6.
  const std::size_t whole = (point == std::string::npos ? out.size() : point) - sign;
  if (whole > 4) {
    for (std::size_t at = sign + whole - 3; at > sign; at = at > sign + 3 ? at - 3 : sign) out.insert(at, kNoBreakSpace);
  }
  return out;
}

// The limit is 0.995 and not 1 because two decimals would round from there to 1,00; 0.04 stays
// «0,04».
std::string FormatExpected(double value) { return FormatDecimal(value, value < 0.995 ? 2 : 1); }

std::string FormatProbability(double logP) {
  if (std::isnan(logP)) return "—";
  // A logarithm slightly above zero, left by rounding, is also shown as 1.
  if (logP >= 0) return "1";
  const double log10p = logP / std::log(10.0);
  if (log10p >= -2) return FormatDecimal(std::exp(logP), 2);
  if (log10p >= -3) return FormatDecimal(std::exp(logP), 3);
  // Minus infinity, a probability of zero, gets past the comparisons above and has to stop here,
  // before its exponent is turned into an integer.
  if (!std::isfinite(log10p)) return "0";
  // m · 10^e with one decimal of the mantissa, from the logarithm, so that it holds far below
  // the smallest double.
  long long exponent = static_cast<long long>(std::floor(log10p));
  // For logP = -10.68, log10p is about -4.638, the exponent -5 and the mantissa 10^0.362, so the
  // result is «2,3·10⁻⁵».
  double mantissa = std::pow(10.0, log10p - static_cast<double>(exponent));
  // A mantissa of 9.97 would print as «10,0»; it becomes 0.997, printed «1,0», with the exponent
  // one higher.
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
  // Said only for a mixed journal, where the total above differs from the number of readings the
  // program's check can use.
  if (s.byHandReadings > 0 && s.castReadings > 0) {
    const std::int64_t n = s.byHandReadings;
    out += " Из них " + FormatCount(n) + " " + PluralForm(n, "внесён", "внесены", "внесены") +
           " вручную: в проверке случайности программы " +
           PluralForm(n, "он не участвует.", "они не участвуют.", "они не участвуют.");
  }
  // Period and Search return before the audits, so no mark can reach their text whatever the
  // figures hold.
  switch (s.selection) {
    case Selection::Period:
      return out + " Показан только счёт, без отметок: отметки ставятся только по всему журналу. Каждый взгляд на "
                   "короткий период — новая проверка, и среди многих таких взглядов какой-нибудь рано или поздно "
                   "покажет «необычную» руну по чистой случайности.";
    case Selection::Search:
      return out + " Показан только счёт, без отметок: поиск может отобрать расклады по самим рунам (например, по "
                   "имени руны в заметках), и тогда эти руны выглядят частыми при любой программе.";
    case Selection::WholeJournal: break;
  }
  return out + ProgramAudit(s, names) + OwnAudit(s, names);
}
