#include "print/JournalPrint.h"

#include <stdexcept>
#include <string>

#include <QDateTime>
#include <QString>
#include <QTextDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "helpers.h"
#include "journal/Journal.h"
#include "knowledge/Cp1251.h"
#include "pdf_helpers.h"

namespace {

QString Utf(const char* utf8) { return QString::fromUtf8(utf8); }

// 22 December 2026, 05:50 UTC, cast three hours east of Greenwich; entered by hand.
TJournalReading JournalReading() {
  TJournalReading reading;
  reading.castUtcMs = QDateTime(QDate(2026, 12, 22), QTime(5, 50), QTimeZone::utc()).toMSecsSinceEpoch();
  reading.utcOffsetMin = 180;
  reading.source = TReadingSource::Entered;
  reading.tpl.name = Cp1251("Две руны");
  reading.tpl.positions = {{0, 0, 0}, {1, 0, 0}};
  reading.tpl.meanings = {Cp1251("Прошлое"), Cp1251("Будущее")};
  reading.tpl.cols = 2;
  reading.tpl.rows = 1;
  reading.runes = {{4, true}, {11, false}};
  reading.question = "Что принесёт весна?";
  reading.notes = "Записано после разговора.";
  reading.outcome = "Весна принесла переезд.";
  return reading;
}

TRuneValues Values() {
  TRuneValues values;
  for (int i = 0; i < RuneCount; ++i) values[i].name = Cp1251("Руна ") + std::to_string(i);
  return values;
}

// The job outlives the journal's reading and prints it with the time it was cast at, where
// it was cast, its question, notes, outcome and source.
TEST(JournalPrint, AJournalReadingPrintsWithItsDetails) {
  TempDir dir;
  const std::string file = dir.File("journal.pdf");
  TPrintJob job;
  {
    const TJournalReading reading = JournalReading();
    job = JournalReadingJob(reading, Values());
  }
  EXPECT_EQ(job.title, Utf("Две руны — 22 декабря 2026 г., 08:50"));
  EXPECT_EQ(job.pdfName, Utf("Две руны 2026-12-22 08-50.pdf"));  // two readings of a day: two names
  ASSERT_EQ(WritePdf(job, QString::fromStdString(file)), QString());
  const QString text = PdfText(file);
  EXPECT_TRUE(text.startsWith(Utf("Две руны Расклад от 22 декабря 2026 г., 08:50, введён вручную "
                                  "Вопрос: Что принесёт весна? ")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(Utf("1. Прошлое Руна 4 — прямая")));
  EXPECT_TRUE(text.contains(Utf("2. Будущее Руна 11 — перевёрнутая")));
  // Йера looks alike both ways: the spread's picture marks it as reversed, Эваз needs no mark.
  EXPECT_EQ(text.count(QStringLiteral("▼")), 1) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("▲")));
  EXPECT_TRUE(text.contains(Utf("Заметки Записано после разговора. Как вышло Весна принесла переезд.")))
      << text.toStdString();
}

TEST(JournalPrint, RunesThatDoNotFitTheTemplateAreRefused) {
  TJournalReading reading = JournalReading();
  reading.runes = {{4, true}, {4, false}};
  EXPECT_THROW(JournalReadingJob(reading, Values()), std::invalid_argument);
  const TJournalReading uncast = [] {
    TJournalReading r = JournalReading();
    r.castUtcMs = 0;
    return r;
  }();
  EXPECT_FALSE(JournalDetails(uncast).cast.isValid());
}

}  // namespace
