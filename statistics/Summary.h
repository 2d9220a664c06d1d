// What the statistics of the journal show, said in plain Russian, and the numbers written the
// Russian way (decimal comma, grouped thousands, powers of ten). All texts are UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "statistics/JournalStatistics.h"

using RuneNames = std::array<std::string, kStatRunes>;

// The sentences at the top of the statistics view. `period` opens the first one, as in
// «За 30 дней» or «За всё время».
std::string StatisticsSummary(const JournalStatistics& stats, const RuneNames& names, const std::string& period);

// "расклад", "расклада", "раскладов" as the number n asks.
const std::string& PluralForm(std::int64_t n, const std::string& one, const std::string& few, const std::string& many);

std::string FormatCount(std::int64_t n);                   // 187, 12 345 (with a no-break space)
std::string FormatDecimal(double value, int decimals = 1);  // 7,5
// An expected count: one decimal, two below one (7,5; 0,24), so that a small expectation never
// reads as zero.
std::string FormatExpected(double value);
// A probability from its natural logarithm: 1, 0,23, 0,004, 2,3·10⁻⁵, 4·10⁻³⁴⁵.
std::string FormatProbability(double logP);
