// The printed document of one reading: its title block, the picture of the spread and, position
// by position, the meaning, the rune and its interpretation. Built here alone, for the printer,
// the preview and the PDF alike.
#pragma once

#include <memory>

#include <QDateTime>
#include <QString>

#include "knowledge/Templates.h"
#include "knowledge/Values.h"
#include "print/PagedDocument.h"
#include "spread/RuneDesk.h"

class QPaintDevice;
class QTextDocument;

// What is known of a reading besides its runes; every part may be missing.
struct TReadingDetails {
  QDateTime cast;              // when the runes were cast; invalid when not known
  QString question;            // the question asked, if any
  QString notes;               // the reader's notes, if any
  bool enteredByHand = false;  // the runes were entered by hand, not cast by the program
  QString outcome;             // how it came out («Как вышло»), if written
};

// One reading: the spread, the template it was cast from, the rune texts and the details.
// The referenced objects must outlive every document built from it.
struct TPrintedReading {
  const TRuneDesk& desk;
  const TRuneDeskTpl& tpl;
  const TRuneValues& values;
  TReadingDetails details;
};

// The date the document gives the reading: the cast's, or `now` when the cast's is unknown.
QDateTime ReadingDate(const TReadingDetails& details, const QDateTime& now);
// "22 декабря 2026 г., 05:50".
QString LongDateText(const QDateTime& when);
// The document's title: "<spread> — <date>".
QString ReadingTitle(const TPrintedReading& reading, const QDateTime& now);
// The file name proposed for the PDF: "<spread> <yyyy-MM-dd>.pdf", without the characters
// that file systems refuse.
QString ReadingPdfName(const TPrintedReading& reading, const QDateTime& now);

// Builds the document of `reading`, laid out for `device` (its resolution sets the units;
// pages are the device's paper) and paginated. `now` stands for the date when the reading has
// none.
std::unique_ptr<QTextDocument> BuildReadingDocument(const TPrintedReading& reading,
                                                    const TDocumentStyle& style,
                                                    QPaintDevice& device, const QDateTime& now);
