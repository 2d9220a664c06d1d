/*
 * Turns a journal reading into a print job that no longer depends on the journal's row.
 * JournalReadingJob gathers the template, desk, values and details in one shared block, builds the
 * job from its parts and ties the block's lifetime to the job's build function.
 */
#include "print/JournalPrint.h"

#include <memory>

#include <QString>
#include <QTextDocument>
#include <QTimeZone>

#include "journal/Journal.h"

namespace {

// What a job keeps of a journal reading while it lives.
struct TKeptReading {
  TRuneDeskTpl tpl;
  TRuneDesk desk;
  TRuneValues values;
  TReadingDetails details;
};

}  // namespace

TReadingDetails JournalDetails(const TJournalReading& reading) {
  TReadingDetails details;
  // Zero stands for no recorded time; details.cast then stays as constructed.
  if (reading.castUtcMs != 0) {
    // QTimeZone takes seconds: an offset of 180 minutes becomes 10800, UTC+3.
    details.cast = QDateTime::fromMSecsSinceEpoch(reading.castUtcMs,
                                                  QTimeZone(reading.utcOffsetMin * 60));
  }
  details.question = QString::fromStdString(reading.question);
  details.notes = QString::fromStdString(reading.notes);
  details.outcome = QString::fromStdString(reading.outcome);
  details.enteredByHand = reading.source == TReadingSource::Entered;
  return details;
}

TPrintJob JournalReadingJob(const TJournalReading& reading, const TRuneValues& values, const QDateTime& now) {
  const auto kept = std::make_shared<const TKeptReading>(
      TKeptReading{reading.tpl, TRuneDesk::FromRunes(reading.tpl, reading.runes, values), values,
                   JournalDetails(reading)});
  TPrintJob job = ReadingJob({kept->desk, kept->tpl, kept->values, kept->details}, now);
  // The wrapper captures `kept` without reading it: the block lives as long as any copy of this
  // function, even if the inner one merely refers to its parts.
  job.build = [kept, inner = job.build](QPaintDevice& device, const TDocumentStyle& style) {
    return inner(device, style);
  };
  return job;
}
