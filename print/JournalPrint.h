// A reading kept in the journal, put on paper: its details for the printed title block, and a
// print job that owns what it prints, so that it outlives the journal's row.
#pragma once

#include <QDateTime>

#include "knowledge/Values.h"
#include "print/PrintJob.h"
#include "print/ReadingDocument.h"

struct TJournalReading;

// The cast's time in the offset from UTC it was cast in, the question and notes, and whether
// the runes were entered by hand.
TReadingDetails JournalDetails(const TJournalReading& reading);

// The print job of a journal reading, its runes named with `values`. Throws
// std::invalid_argument (its message in Russian) when the runes do not fit the template.
TPrintJob JournalReadingJob(const TJournalReading& reading, const TRuneValues& values,
                            const QDateTime& now = QDateTime::currentDateTime());
