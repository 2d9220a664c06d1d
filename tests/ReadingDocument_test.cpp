/*
 * Checks the printed form of a spread at two levels: the QTextDocument that BuildReadingDocument
 * returns, walked block by block, and the PDF that WritePdf leaves on disk, read back as text and
 * properties. Tests on the Knowledge fixture use the shipped templates and texts, while the plain
 * tests fill small templates and values by hand. Runes come from a seeded or constant draw, so a
 * failure can be repeated. CastTime is the date that the expected titles, date lines and file
 * names spell out.
 */
#include "print/ReadingDocument.h"

#include <memory>
#include <string>
#include <vector>

#include <QBuffer>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

#include "helpers.h"
#include "pdf_helpers.h"
#include "interpret/Engine.h"
#include "interpret/RtfText.h"
#include "knowledge/Cp1251.h"
#include "platform/QtText.h"
#include "platform/RichEdit.h"
#include "print/PagedDocument.h"
#include "print/PrintJob.h"

namespace {

QString Utf(const char* utf8) { return QString::fromUtf8(utf8); }

// The first `count` words of the plain text that the RTF reader makes of an interpretation text.
QString FirstWords(const std::string& text, int count) {
  QTextDocument doc;
  // The text passes through the RTF reader, so formatting words in it act as formatting and do not
  // turn up among the words looked for.
  RtfToDocument("{\\rtf1\\ansi " + RtfEscape(text) + "}", doc);
  // simplified() turns paragraph ends, line breaks and runs of blanks into single blanks, the form
  // in which the PDF's text is compared.
  QStringList words = doc.toPlainText().simplified().split(u' ', Qt::SkipEmptyParts);
  return words.mid(0, count).join(u' ');
}

// A fixed sequence of draws, so that every run casts the same spread.
std::function<int()> Draws(unsigned seed) {
  // The state belongs to the returned function object, so each call of Draws starts its sequence
  // afresh. Unsigned arithmetic wraps by definition, and the mask keeps results within 0..32767,
  // never negative. Seed 1 gives the state 1103527590, whose upper half makes the first draw
  // 16838.
  return [state = seed]() mutable {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7fff);
  };
}

// The hour has a single digit, so the expected «05:50» and «05-50» check the leading zero as well.
const QDateTime CastTime(QDate(2026, 12, 22), QTime(5, 50));

// The shipped knowledge files, as the program reads them.
struct Knowledge : ::testing::Test {
  Knowledge() {
    const std::string run = VELANTA_RUN_DIR;
    LoadTemplates(run + "/templates.dat", tpls);
    // EXPECT and not ASSERT: a fatal assertion returns from its function, which GoogleTest does
    // not allow in a constructor.
    EXPECT_TRUE(LoadValues(run + "/values.dat", values));
  }

  // Gives the first template with that many places. When none has, the test is marked as failed
  // and the first template stands in, so that the caller still gets a valid reference; this needs
  // at least one loaded template.
  const TRuneDeskTpl& WithPositions(std::size_t count) const {
    for (const TRuneDeskTpl& tpl : tpls.items) {
      if (tpl.positions.size() == count) return tpl;
    }
    ADD_FAILURE() << "no spread of " << count << " positions";
    return tpls.items.front();
  }

  // Writes the reading into the fixture's folder and gives back the path. WritePdf reports failure
  // by a message, so the empty string means success.
  std::string Pdf(const TPrintedReading& reading, const std::string& name) const {
    const std::string file = dir.File(name);
    EXPECT_EQ(WritePdf(ReadingJob(reading, CastTime), QString::fromStdString(file)), QString());

    return file;
  }

  TRuneDeskTpls tpls;
  TRuneValues values;
  TempDir dir;
};

TEST_F(Knowledge, ThirteenPositionsReadBackFromThePdfInOrder) {
  const TRuneDeskTpl& tpl = WithPositions(13);
  const TRuneDesk desk(tpl, Draws(7));
  // The details in braces are the time of the cast, the question, the notes, the mark of entry by
  // hand and the outcome; here just the time is known.
  const std::string file = Pdf({desk, tpl, values, {CastTime, {}, {}, false, {}}}, "wheel.pdf");

  const QString text = PdfText(file);
  qsizetype at = 0;
  // Each search starts where the last match ended, so a text that is present but too early counts
  // as missing. After a miss the cursor stays put, and one lost text does not drag down the checks
  // after it.
  const auto expectNext = [&](const QString& needle, std::size_t position) {
    const qsizetype found = text.indexOf(needle, at);
    EXPECT_NE(found, -1) << "position " << position + 1 << ": «" << needle.toStdString()
                         << "» missing or out of order";
    if (found != -1) at = found + needle.size();
  };
  // The overview first, a line per month from January, then the places in reading order.
  expectNext(Utf("Обзор расклада"), 0);
  expectNext(Utf("В раскладе тринадцать рун."), 0);
  const char* months[] = {"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль",
                          "Август", "Сентябрь", "Октябрь", "Ноябрь", "Декабрь", "Сердце года"};
  // These matches use up the overview, so the headings looked for below must come after its last
  // line.
  for (const char* month : months) expectNext(Utf(month) + Utf(" — "), 0);
  // Two indexes run here: k is the place's turn in reading, i its index in the template. Runes and
  // meanings go by i, while the printed number and the month go by k.
  const std::vector<std::size_t> order = ReadingOrder(tpl);
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::size_t i = order[k];
    const TRune& rune = desk.runes[i];
    const TInterpret texts = InterpretRune(desk, static_cast<int>(i), tpl, values);
    EXPECT_EQ(FromCp1251(PlaceName(tpl.meanings[i])), Utf(months[k]));
    expectNext(QStringLiteral("%1. ").arg(k + 1) + FromCp1251(tpl.meanings[i]), i);
    expectNext(FromCp1251(values[rune.rune].name) +
                   (rune.upright ? Utf(" — прямая") : Utf(" — перевёрнутая")), i);
    // Four words identify a text and keep the needle short; a long one could cross a page end,
    // where the footer comes between. An empty text gives an empty needle, which matches at the
    // cursor.
    expectNext(FirstWords(texts.general, 4), i);
    expectNext(FirstWords(texts.specific, 4), i);
  }

  // A missing or unreadable property becomes 0 and fails the lower bound. A range is checked
  // because the count depends on the metrics of the fonts.
  const int pages = PdfInfo(file, QStringLiteral("Pages")).toInt();
  EXPECT_GE(pages, 3);
  EXPECT_LE(pages, 8);
  EXPECT_TRUE(text.contains(QStringLiteral("стр. 1 из %1").arg(pages)));
  // arg() replaces both marks with the same number, so for 5 pages this is the last footer, «стр.
  // 5 из 5».
  EXPECT_TRUE(text.contains(QStringLiteral("стр. %1 из %1").arg(pages)));
  EXPECT_EQ(PdfInfo(file, QStringLiteral("Title")),
            FromCp1251(tpl.name) + Utf(" — 22 декабря 2026 г., 05:50"));
  EXPECT_EQ(PdfInfo(file, QStringLiteral("Creator")), Utf("Веланта"));
  EXPECT_TRUE(PdfInfo(file, QStringLiteral("Page size")).contains(QStringLiteral("(A4)")));
}

TEST_F(Knowledge, OneRuneFillsOnePage) {
  const TRuneDeskTpl& tpl = WithPositions(1);
  const TRuneDesk desk(tpl, Draws(3));
  const std::string file = Pdf({desk, tpl, values, {}}, "day.pdf");
  EXPECT_EQ(PdfInfo(file, QStringLiteral("Pages")), QStringLiteral("1"));
  const QString text = PdfText(file);
  EXPECT_TRUE(text.contains(FromCp1251(values[desk.runes[0].rune].name))) << text.toStdString();
  EXPECT_TRUE(text.contains(Utf("стр. 1 из 1")));
  EXPECT_TRUE(text.contains(Utf("Веланта")));
}

TEST_F(Knowledge, AnEmptySpreadPrintsItsTitleAndSaysItHasNoRunes) {
  TRuneDeskTpl empty;
  empty.name = Cp1251("Пустой расклад");
  // The grid has a size but no places, so the desk gets no runes and the document has to do
  // without any position blocks.
  empty.cols = 3;
  empty.rows = 2;
  const TRuneDesk desk(empty, Draws(1));
  const std::string file = Pdf({desk, empty, values, {CastTime, {}, {}, false, {}}}, "empty.pdf");
  EXPECT_EQ(PdfInfo(file, QStringLiteral("Pages")), QStringLiteral("1"));
  const QString text = PdfText(file);
  // The test on the start of the text fixes the order of title, date line and sentence, and that
  // nothing is printed before them.
  EXPECT_TRUE(text.startsWith(Utf("Пустой расклад Расклад от 22 декабря 2026 г., 05:50 "
                                  "В раскладе нет рун."))) << text.toStdString();
}

// A position's heading and the rune's line below it never end a page: for every shipped
// spread and many casts, each stands on the page of the block after it.
TEST_F(Knowledge, HeadingsStayOnThePageOfTheirText) {
  // The writer is only the paint device that BuildReadingDocument takes; its output goes to memory
  // and is not looked at. The buffer is declared first so that it outlives the writer.
  QBuffer sink;
  sink.open(QIODevice::WriteOnly);
  QPdfWriter writer(&sink);
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  int checked = 0;
  for (const TRuneDeskTpl& tpl : tpls.items) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
      const TRuneDesk desk(tpl, Draws(seed));
      const std::unique_ptr<QTextDocument> doc =
          BuildReadingDocument({desk, tpl, values, {}}, {}, writer, CastTime);
      for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        // Headings are known by their number, as in «12. »; other blocks are passed over.
        if (!block.text().contains(QRegularExpression(QStringLiteral("^\\d+\\. ")))) continue;
        // Three neighbouring blocks are compared: the heading, the rune's line after it and the
        // beginning of the rune's text.
        const int page = PageOf(*doc, block, true);
        EXPECT_EQ(page, PageOf(*doc, block.next(), true)) << block.text().toStdString();
        EXPECT_EQ(page, PageOf(*doc, block.next().next())) << block.text().toStdString();
        ++checked;
      }
    }
  }
  // Guards against passing with nothing checked, as would happen if headings changed their form.
  // With 12 casts of each spread, 42 headings over all the spreads make 504, which is enough.
  EXPECT_GT(checked, 500);
}

// The title block: the date of the cast or else of the document, the question, the notes, and
// the mark of a spread entered by hand.
TEST(ReadingDocument, TitleBlockShowsWhatIsKnown) {
  TRuneValues values;
  values[0].name = Cp1251("Феху");
  TRuneDeskTpl tpl;
  tpl.name = Cp1251("Руна дня");
  tpl.positions = {{0, 0, 0}};
  tpl.meanings = {Cp1251("Совет")};
  tpl.cols = tpl.rows = 1;
  TRuneDesk desk(tpl, [] { return 0; });
  const QDateTime now(QDate(2027, 1, 3), QTime(9, 5));
  struct Case {
    TReadingDetails details;
    std::vector<const char*> shown;
    std::vector<const char*> absent;
  };
  // Each case lists texts that must and must not appear. The first has no time of cast and falls
  // back on `now`; the second shows blanks around the question being trimmed; the third and fourth
  // show each line of the notes and of the outcome becoming a paragraph of its own.
  const Case cases[] = {
      {{}, {"Документ составлен 3 января 2027 г., 09:05"}, {"Вопрос", "вручную", "Заметки"}},
      {{CastTime, Utf("  Что ждёт меня в пути?  "), {}, true, {}},
       {"Расклад от 22 декабря 2026 г., 05:50, введён вручную\u2029Вопрос: Что ждёт меня в пути?\u2029"},
       {"Документ составлен", "Заметки"}},
      {{CastTime, {}, Utf("Первая мысль.\nВторая мысль."), false, {}},
       {"Заметки\u2029Первая мысль.\u2029Вторая мысль."}, {"Вопрос", "вручную", "Как вышло"}},
      {{CastTime, {}, Utf("Мысль."), false, Utf("  Сбылось к весне.\nНе сразу.  ")},
       {"Заметки\u2029Мысль.\u2029Как вышло\u2029Сбылось к весне.\u2029Не сразу."}, {"вручную"}},
      {{CastTime, {}, {}, false, Utf("Сбылось.")}, {"Как вышло\u2029Сбылось."}, {"Заметки"}},
  };
  QBuffer sink;
  sink.open(QIODevice::WriteOnly);
  QPdfWriter writer(&sink);
  for (const Case& c : cases) {
    const std::unique_ptr<QTextDocument> doc =
        BuildReadingDocument({desk, tpl, values, c.details}, {}, writer, now);
    // The raw text keeps U+2029 between paragraphs, so an expected string that holds it proves
    // that two lines are neighbouring paragraphs. toPlainText would give the same newline for a
    // mere line break.
    const QString text = doc->toRawText();
    for (const char* shown : c.shown) EXPECT_TRUE(text.contains(Utf(shown))) << shown;
    for (const char* absent : c.absent) EXPECT_FALSE(text.contains(Utf(absent))) << absent;
  }
}

// The texts' own formatting words reach the page: bold, italics turned off inside the general
// text, and paragraphs.
TEST(ReadingDocument, TextsKeepTheirBoldItalicsAndParagraphs) {
  TRuneValues values;
  values[5].name = Cp1251("Райдо");
  // The general text is set in italics from outside, so \i0 makes an upright island and \i goes
  // back. The first blank after a control word ends the word; the second is text.
  values[5].generalText = Cp1251("Общее \\i0 прямо\\i  снова");
  values[5].uprightText = Cp1251("Начало \\b жирное\\b0  обычное\\par Второй абзац");
  TRuneDeskTpl tpl;
  tpl.name = Cp1251("Руна дня");
  tpl.positions = {{0, 0, 0}};
  tpl.cols = tpl.rows = 1;
  TRuneDesk desk(tpl, [] { return 0; });
  // Puts rune 5, upright, in place of the drawn one, so the texts filled in above are the ones
  // printed.
  desk.runes = {{5, true}};
  QBuffer sink;
  sink.open(QIODevice::WriteOnly);
  QPdfWriter writer(&sink);
  const std::unique_ptr<QTextDocument> doc = BuildReadingDocument({desk, tpl, values, {}}, {}, writer, CastTime);

  struct Expect {
    const char* text;
    bool bold;
    bool italic;
  };
  const Expect fragments[] = {{"Общее ", false, true}, {"прямо", false, false}, {"снова", false, true},
                              {"Начало ", false, false}, {"жирное", true, false},
                              {"обычное", false, false}, {"Второй абзац", false, false}};
  for (const Expect& e : fragments) {
    bool found = false;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        // A fragment is a run of one character format, so a change of format splits the text
        // exactly at the formatting words. Every fragment that holds the text is checked, not just
        // the first.
        if (!fragment.text().contains(Utf(e.text))) continue;
        found = true;
        EXPECT_EQ(fragment.charFormat().fontWeight() == QFont::Bold, e.bold) << e.text;
        EXPECT_EQ(fragment.charFormat().fontItalic(), e.italic) << e.text;
      }
    }
    EXPECT_TRUE(found) << e.text;
  }
  bool ownParagraph = false;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    // Equality, not contains(): the text after \par must fill its block alone.
    if (block.text() == Utf("Второй абзац")) ownParagraph = true;
  }
  EXPECT_TRUE(ownParagraph);
}

TEST(ReadingDocument, ProposedFileNameAndTitle) {
  TRuneValues values;
  TRuneDeskTpl tpl;
  tpl.name = Cp1251("Крест: вопрос/ответ?");
  const TRuneDesk desk(tpl, [] { return 0; });
  const TPrintedReading cast{desk, tpl, values, {CastTime, {}, {}, false, {}}};
  // The colon, the slash and the question mark each become a hyphen in the file name, as does the
  // colon in the time; the title keeps them. The reading has its own date, so the null date passed
  // as the second argument is not used.
  EXPECT_EQ(ReadingPdfName(cast, {}), Utf("Крест- вопрос-ответ- 2026-12-22 05-50.pdf"));
  EXPECT_EQ(ReadingTitle(cast, {}), Utf("Крест: вопрос/ответ? — 22 декабря 2026 г., 05:50"));
  // Without a date of its own the reading takes the one passed in, and midnight still prints as
  // 00-00.
  const TPrintedReading undated{desk, tpl, values, {}};
  EXPECT_EQ(ReadingPdfName(undated, QDateTime(QDate(2027, 2, 1), QTime(0, 0))),
            Utf("Крест- вопрос-ответ- 2027-02-01 00-00.pdf"));
}

}  // namespace
