/*
 * Checks the RTF that the program writes for a spread, often byte for byte. ReportText builds the
 * string, with an optional title block and an overview that depends on the texts in the knowledge;
 * SaveReport puts it into a file with CRLF line ends and throws std::runtime_error when it cannot.
 * Hand-filled spreads keep the expected bytes short, and one test reads the shipped knowledge. The
 * saving tests also check that a failed save leaves the old file intact.
 */
#include "interpret/Report.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "helpers.h"
#include "interpret/Engine.h"
#include "interpret/RtfText.h"

namespace {

// The beginning that every expected report shares. It is compared literally, so a change of the
// font table or of the base size has to be made here too.
constexpr const char* Header = "{\\rtf1\\ansi\\ansicpg1251\\fs20{\\fonttbl{\\f0\\fswiss Arial Cyr;}}";

struct OneRune {
  TRuneValues values;
  TRuneDeskTpl tpl;
  // Built from an empty template, so nothing is drawn; the constructor then adds the one rune
  // itself.
  TRuneDesk desk{TRuneDeskTpl{}};
  OneRune() {
    // Texts are held in CP1251, so the name is given as bytes; a UTF-8 literal would be escaped
    // into other codes.
    values[6].name = "\xD4\xE5\xF5\xF3";  // Феху
    values[6].generalText = "General 100%";
    values[6].uprightText = "Upright";
    values[6].reversedText = "Reversed";
    tpl.positions.push_back(TRunePos{});
    tpl.meanings.push_back("Past");
    // The rune is reversed, so reports use reversedText and "Upright" must not appear. The `used`
    // mark below keeps the desk consistent with its runes.
    desk.runes.push_back(TRune{6, false});
    desk.used[6] = true;
  }
};

}  // namespace

TEST(Report, EmptySpread) {
  TempDir dir;
  SaveReport(TRuneDesk(TRuneDeskTpl{}), dir.File("r.rtf"), TRuneDeskTpl{}, TRuneValues{});
  // With no runes just the header and its closing brace are left.
  EXPECT_EQ(ReadBytes(dir.File("r.rtf")), std::string(Header) + "}");
}

TEST(Report, OneRuneExactBytes) {
  TempDir dir;
  const OneRune s;
  SaveReport(s.desk, dir.File("r.rtf"), s.tpl, s.values);
  // Bytes above ASCII become \'XX escapes, while "General 100%" passes unchanged. The file has
  // CRLF where ReportText gives a bare line feed.
  EXPECT_EQ(ReadBytes(dir.File("r.rtf")),
            std::string(Header) +
                "{\\fs24\\b \\'D4\\'E5\\'F5\\'F3\\b0\r\n"
                ". Past\\par}\r\n"
                "{\\fs20\\ql {\\i General 100%\\line}Reversed\\par}\r\n"
                "}");
}

TEST(Report, TextsEqualTheInterpretationAndLineFeedsBecomeParagraphs) {
  OneRune s;
  s.values[6].reversedText = "one\ntwo";
  s.tpl.meanings.clear();  // a missing meaning is written as the empty text
  const std::string text = ReportText(s.desk, s.tpl, s.values);
  const TInterpret t = InterpretRune(s.desk, 0, s.tpl, s.values);
  // A line feed inside a text is written as \par plus the line feed, since RTF ignores a bare one.
  // The general text ends in \line and so stays in the same paragraph as the specific one.
  EXPECT_NE(text.find("{\\i " + t.general + "\\line}one\\par\ntwo\\par}"), std::string::npos);
  EXPECT_NE(text.find("\\b0\n. \\par}"), std::string::npos);
}

// Three places, their runes A, B and C; the report follows the template's reading order, and
// the overview, when the knowledge has its texts, comes first.
struct ThreeRunes {
  TRuneValues values;
  TRuneDeskTpl tpl;
  TRuneDesk desk{TRuneDeskTpl{}};
  ThreeRunes() {
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
      values[i].name = names[i];
      // The bold opening is the phrase that the overview quotes, with its first letter lowered and
      // the full stop dropped: "KeyB." shows up there as "keyB".
      values[i].uprightText = std::string("\\b Key") + names[i] + ". \\b0 Text";
      tpl.positions.push_back(TRunePos{i, 0, 0});
      // \x97 is the CP1251 em dash. The overview uses only the part before it, so "PlaceA — what"
      // is listed as "PlaceA".
      tpl.meanings.push_back(std::string("Place") + names[i] + " \x97 what");
      desk.runes.push_back(TRune{i, true});
    }
  }
  // The position of each rune's heading in the report, in the order they come.
  std::string HeadingOrder(const std::string& text) const {
    std::string order;
    std::size_t at = 0;
    for (;;) {
      at = text.find("{\\fs24\\b ", at);
      if (at == std::string::npos) return order;
      at += 9;
      order += text[at];
    }
  }
};

TEST(Report, PlacesInReadingOrder) {
  ThreeRunes s;
  const std::string gridOrder = ReportText(s.desk, s.tpl, s.values);
  EXPECT_EQ(s.HeadingOrder(gridOrder), "ABC");
  // The order numbers places from 1: 3, 1, 2 means the third place first, which gives C, A, B.
  s.tpl.order = {3, 1, 2};
  EXPECT_EQ(s.HeadingOrder(ReportText(s.desk, s.tpl, s.values)), "CAB");
  // Place 3 comes twice and place 2 not at all, so the whole order is dropped instead of being
  // followed in part.
  s.tpl.order = {3, 1, 3};  // faulty: grid order, byte for byte
  EXPECT_EQ(ReportText(s.desk, s.tpl, s.values), gridOrder);
}

TEST(Report, OverviewFirstWhenTheKnowledgeHasIt) {
  ThreeRunes s;
  s.tpl.order = {2, 3, 1};
  // With no overview texts the section is left out entirely; this report is also the expected tail
  // of the one below.
  const std::string without = ReportText(s.desk, s.tpl, s.values);
  EXPECT_EQ(without.find("Overview"), std::string::npos);
  s.values.overview.texts["\xE7\xE0\xE3\xEE\xEB\xEE\xE2\xEE\xEA"] = "Overview";  // заголовок
  // For three runes the entry with the suffix .2 is picked, and # is replaced by the count, giving
  // "3 runes."
  s.values.overview.texts["\xE2\xF1\xE5\xE3\xEE.2"] = "# runes.";                    // всего.2
  const std::string with = ReportText(s.desk, s.tpl, s.values);
  // The overview goes between the header and the first rune, in the reading order B, C, A; after
  // it the report equals the earlier one byte for byte.
  EXPECT_EQ(with, std::string(Header) +
                      "{\\fs24\\b Overview\\b0\\par}\n"
                      "{\\fs20\\ql 3 runes.\\par}\n"
                      "{\\fs20\\ql PlaceB \\'97 B: keyB\\line\n"
                      "PlaceC \\'97 C: keyC\\line\n"
                      "PlaceA \\'97 A: keyA\\par}\n" +
                      without.substr(std::string(Header).size()));
}

// The shipped year: the overview, then the months from January, the heart of the year last.
TEST(Report, TheShippedYearReadsFromJanuary) {
  const TShippedKnowledge shipped = ShippedKnowledge();
  ASSERT_TRUE(shipped.valuesLoaded);
  const TRuneValues& values = shipped.values;
  const TRuneDeskTpl* year = shipped.Named("Колесо года");
  ASSERT_NE(year, nullptr);
  // The draw is left to the desk's default; the test looks only at places, so it does not matter
  // which runes fall.
  const TRuneDesk desk(*year);
  const std::string text = ReportText(desk, *year, values);
  std::size_t at = text.find(RtfEscape(Cp1251("Обзор расклада")));
  ASSERT_NE(at, std::string::npos);
  for (const char* month : {"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль", "Август",
                            "Сентябрь", "Октябрь", "Ноябрь", "Декабрь", "Сердце года"}) {
    // "\b0\n. " closes the rune's name in a heading, which keeps the overview's lines from
    // matching. After a miss `at` is npos, so the following months fail as well.
    at = text.find("\\b0\n. " + RtfEscape(Cp1251(month)) + " ", at);
    EXPECT_NE(at, std::string::npos) << month;
  }
}

TEST(Report, SavingTwiceReplacesTheFile) {
  TempDir dir;
  OneRune s;
  // The old content is far longer than the report, so a write that did not shorten the file would
  // leave an x at its end. The second save then replaces a report with a report.
  const std::string file = dir.Write("r.rtf", std::string(100000, 'x'));
  SaveReport(s.desk, file, s.tpl, s.values);
  SaveReport(s.desk, file, s.tpl, s.values);
  EXPECT_EQ(ReadBytes(file).front(), '{');
  EXPECT_EQ(ReadBytes(file).back(), '}');
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1)
      << "no temporary file is left behind";
}

TEST(Report, FailedSaveKeepsTheOldFileAndSaysWhy) {
  TempDir dir;
  const OneRune s;
  struct Row { const char* name; std::string file; };
  const std::string old = dir.Write("old.rtf", "old report");
  std::filesystem::create_directory(dir.Path() / "folder.rtf");
  // Three ways to fail before anything is replaced: no parent folder, a folder in the target's
  // place, and no name at all.
  for (const Row& row : {Row{"missing folder", dir.File("no/such/folder/r.rtf")},
                         Row{"target is a folder", dir.File("folder.rtf")}, Row{"empty name", ""}}) {
    try {
      SaveReport(s.desk, row.file, s.tpl, s.values);
      ADD_FAILURE() << row.name << ": no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("Не удалось сохранить отчёт"), std::string::npos) << row.name;
      // The message has to name the file. For the empty name this is true of any text, so that row
      // rests on the check above it.
      EXPECT_NE(std::string(e.what()).find(row.file), std::string::npos) << row.name;
    }
  }
  EXPECT_EQ(ReadBytes(old), "old report");
}

// Also under root, which CI runs as: the save is made by an unprivileged child process.
TEST(Report, ReadOnlyFolderKeepsTheOldFile) {
  TempDir dir;
  const OneRune s;
  const std::string old = dir.Write("old.rtf", "old report");
  std::filesystem::permissions(dir.Path(), std::filesystem::perms(0555));
  // The file itself stays writable and only the folder is closed, so the refusal has to come from
  // the folder, and the message has to say so.
  std::filesystem::permissions(old, std::filesystem::perms(0666));
  // An assertion made in a child process would not reach this one, so the outcome comes back as a
  // string, empty on success. An unexpected message is returned whole and shows up in the failure.
  EXPECT_EQ(AsUnprivilegedUser([&]() -> std::string {
              try {
                SaveReport(s.desk, old, s.tpl, s.values);
                return "saved into a read-only folder";
              } catch (const std::runtime_error& e) {
                if (std::string(e.what()).find("нет прав на запись в папку") == std::string::npos) return e.what();
              }
              return ReadBytes(old) == "old report" ? "" : "the old file changed";
            }),
            "");
  EXPECT_EQ(ReadBytes(old), "old report");
}

// The report the program saves opens with what it knows of the reading; the runes' headings
// carry their places' numbers and how they lie. Without that the bytes are the plain report's.
TEST(Report, ATitleBlockWhenTheProgramKnowsTheReading) {
  OneRune s;
  s.tpl.name = Cp1251("Руна дня");
  TReportTitle title;
  title.date = Cp1251("25 декабря 2026 г., 16:10");
  // Braces are RTF syntax, so a question that holds them has to come out with \{ and \}; otherwise
  // it would open a group.
  title.question = Cp1251("Что {важно}?");
  title.enteredByHand = true;
  const std::string text = ReportText(s.desk, s.tpl, s.values, title);
  // Given a title, the heading gains the place's number and the word for how the rune lies: "1.
  // Феху, перевёрнутая". The same spread without one has neither.
  EXPECT_EQ(text, std::string(Header) + "{\\fs32\\b " + RtfEscape(s.tpl.name) + "\\b0\\par}\n" +
                      "{\\fs20\\ql " + RtfEscape(Cp1251("Расклад от 25 декабря 2026 г., 16:10")) +
                      RtfEscape(Cp1251(", введён вручную")) + "\\par}\n" + "{\\fs20\\ql " +
                      RtfEscape(Cp1251("Вопрос: Что \\{важно\\}?")) + "\\par}\n" + "{\\fs24\\b 1. " +
                      RtfEscape(Cp1251("Феху, перевёрнутая")) + "\\b0\n. Past\\par}\n" +
                      "{\\fs20\\ql {\\i General 100%\\line}Reversed\\par}\n}");

  title = {};  // nothing known but the date: no question line, no «вручную»
  // Any text will do as a date; it is printed as given, and the question and the mark of entry by
  // hand have to leave no trace.
  title.date = "1";
  const std::string bare = ReportText(s.desk, s.tpl, s.values, title);
  EXPECT_EQ(bare.find(RtfEscape(Cp1251("Вопрос"))), std::string::npos);
  EXPECT_EQ(bare.find(RtfEscape(Cp1251("вручную"))), std::string::npos);
  EXPECT_EQ(ReportText(s.desk, s.tpl, s.values).find("1. "), std::string::npos);

  TempDir dir;
  SaveReport(s.desk, std::filesystem::path(dir.File("r.rtf")), s.tpl, s.values, title);
  // Holds only if the first line feed comes right after a carriage return, so the title block gets
  // CRLF in the file as the rest does.
  EXPECT_EQ(ReadBytes(dir.File("r.rtf")).find('\n'), ReadBytes(dir.File("r.rtf")).find("\r\n") + 1);
}
