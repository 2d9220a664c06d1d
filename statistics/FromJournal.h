// The statistics of the readings a journal query returned, counted as the statistics take them:
// whether the program cast each one, and its runes with their orientation. Kept apart from the
// arithmetic, which knows no database.
#pragma once

#include "journal/Journal.h"
#include "statistics/JournalStatistics.h"

JournalStatistics StatisticsOf(const TJournalRunes& readings, const StatisticsRequest& request = {});
