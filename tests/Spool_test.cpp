/*
 * Checks that journal changes written with SaveSpool come back from LoadSpool in the same order
 * and with the same contents, and that damage is reported. EveryKind supplies a record, a text
 * change and a deletion, and both tests save that list into a temporary directory. The first
 * compares fields after loading; the second cuts or alters the saved bytes and expects false along
 * with the changes that stood before the damage. A missing file counts as an empty spool, not as
 * damage.
 */
#include "journal/Spool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "helpers.h"

namespace fs = std::filesystem;

namespace {

std::vector<TJournalChange> EveryKind() {
  TJournalChange record;
  record.reading.castUtcMs = 1767225600000;
  record.reading.utcOffsetMin = -300;
  record.reading.source = TReadingSource::Entered;
  record.reading.tpl.name = "\xD2\xF0\xE8";  // CP1251, as loaded
  record.reading.tpl.cols = 2;
  record.reading.tpl.rows = 1;
  record.reading.tpl.positions = {{0, 0, 0}, {1, 0, 2}};
  // The explicit length 3 keeps the zero byte inside the second meaning; built from the literal
  // alone, the string would end after "b" and test nothing.
  record.reading.tpl.meanings = {"a", std::string("b\0c", 3)};
  record.reading.runes = {{3, true}, {24, false}};
  record.reading.question = "вопрос";
  record.reading.notes = std::string("\xFF\0", 2);  // kept byte for byte
  record.reading.outcomeChanged = 7;
  TJournalChange text;
  text.kind = TJournalChange::TKind::SetText;
  text.id = 42;
  text.which = TReadingText::Outcome;
  text.text = "сбылось";
  text.changedUtcMs = 99;
  TJournalChange remove;
  remove.kind = TJournalChange::TKind::Delete;
  remove.ids = {1, 5, -3};
  return {record, text, remove};
}

TEST(Spool, EveryKindOfChangeComesBackAsSaved) {
  TempDir dir;
  const fs::path spool = SpoolPath(dir.Path() / "journal.sqlite");
  EXPECT_EQ(spool, dir.Path() / "journal.sqlite-waiting");
  std::vector<TJournalChange> back;
  EXPECT_TRUE(LoadSpool(spool, back));  // none yet
  EXPECT_TRUE(back.empty());

  const std::vector<TJournalChange> saved = EveryKind();
  SaveSpool(spool, saved);
  ASSERT_TRUE(LoadSpool(spool, back));
  ASSERT_EQ(back.size(), 3u);
  const TJournalReading& r = back[0].reading;
  EXPECT_EQ(back[0].kind, TJournalChange::TKind::Record);
  EXPECT_EQ(r.castUtcMs, saved[0].reading.castUtcMs);
  EXPECT_EQ(r.utcOffsetMin, -300);
  EXPECT_EQ(r.source, TReadingSource::Entered);
  EXPECT_EQ(r.tpl.name, saved[0].reading.tpl.name);
  EXPECT_EQ(r.tpl.cols, 2);
  ASSERT_EQ(r.tpl.positions.size(), 2u);
  EXPECT_EQ(r.tpl.positions[1].kind, 2);
  EXPECT_EQ(r.tpl.meanings, saved[0].reading.tpl.meanings);
  ASSERT_EQ(r.runes.size(), 2u);
  EXPECT_EQ(r.runes[1].rune, 24);
  EXPECT_FALSE(r.runes[1].upright);
  EXPECT_EQ(r.question, "вопрос");
  EXPECT_EQ(r.notes, saved[0].reading.notes);
  EXPECT_EQ(r.outcomeChanged, 7);
  EXPECT_EQ(back[1].kind, TJournalChange::TKind::SetText);
  EXPECT_EQ(back[1].id, 42);
  EXPECT_EQ(back[1].which, TReadingText::Outcome);
  EXPECT_EQ(back[1].text, "сбылось");
  EXPECT_EQ(back[1].changedUtcMs, 99);
  EXPECT_EQ(back[2].ids, (std::vector<int64_t>{1, 5, -3}));

  SaveSpool(spool, {});  // nothing waits: no file
  EXPECT_FALSE(fs::exists(spool));
}

// A file cut short or changed is told as damaged; what came before the damage is still given.
TEST(Spool, ADamagedFileGivesWhatItCanAndSaysSo) {
  TempDir dir;
  const fs::path spool = dir.Path() / "w";
  SaveSpool(spool, EveryKind());
  const std::string whole = ReadBytes(spool.string());
  // `before` is how many whole changes precede the damage. Losing the last 3 bytes spoils only the
  // deletion, so 2 remain; 40 bytes end inside the record, so 0 do; a stray byte after three good
  // changes still gives 3, yet the load must fail.
  const struct {
    const char* name;
    std::string bytes;
    std::size_t before;
  } cases[] = {
      {"cut in the last change", whole.substr(0, whole.size() - 3), 2},
      {"cut in the first change", whole.substr(0, 40), 0},
      {"an unknown kind of change", whole + "\x09", 3},
      {"not a waiting file", "SQLite format 3", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Overwrites the file `spool` names, so each case starts from its own bytes alone.
    dir.Write("w", c.bytes);
    std::vector<TJournalChange> back;
    EXPECT_FALSE(LoadSpool(spool, back));
    EXPECT_EQ(back.size(), c.before);
  }
}

}  // namespace
