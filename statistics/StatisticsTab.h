// The «Статистика» tab of the journal window: the statistics view fed by the journal's query for
// the window's period and search, brought up to date when they or the readings change (while
// the tab is shown, else when it is next shown); a rune chosen there filters the readings table.
// The query and the arithmetic run on the window's worker.
#pragma once

#include <QString>

#include "journal/Journal.h"
#include "statistics/JournalStatistics.h"

class StatisticsView;
class TJournalForm;
struct TJournalSelection;

// Adds the tab to `form` and returns its view, owned by the form. The rune names are those of
// the knowledge the form holds.
StatisticsView* AddStatisticsTab(TJournalForm& form);

// The words that open the statistics' sentence for a period and search: «За 30 дней»,
// «С 01.12.2026 по 22.12.2026 по поиску «дорога»».
QString PeriodPhrase(const TJournalSelection& selection);

// What a period and search select: only the whole journal, unsearched, is tested.
Selection SelectionOf(const TJournalSelection& selection);

// The form's filter as the statistics take it: its period and search, but not its rune filter,
// which would make the chosen rune fall in every reading counted.
TJournalFilter StatisticsFilter(const TJournalForm& form);
