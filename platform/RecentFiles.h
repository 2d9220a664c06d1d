// The reports the user opened or saved last, newest first, remembered across runs.
#pragma once

#include <QStringList>

// At most this many are kept.
inline constexpr int RecentReportCount = 10;

// Puts `fileName` (made absolute) first in the list, once.
void AddRecentReport(const QString& fileName);

// The list, newest first. Entries whose files no longer exist are dropped from it (and from the
// settings); `dropped`, when given, gets them.
QStringList RecentReports(QStringList* dropped = nullptr);
