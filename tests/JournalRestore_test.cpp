#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "damaged_journal.h"
#include "helpers.h"
#include "journal/Journal.h"

namespace fs = std::filesystem;
using TKind = TJournalError::TKind;

namespace {

TJournalReading Reading(int first, const std::string& question) {
  TJournalReading r;
  r.castUtcMs = 1767225600000 + first;
  r.utcOffsetMin = 180;
  r.tpl.name = Cp1251("Две");
  r.tpl.cols = 2;
  r.tpl.rows = 1;
  r.tpl.positions = {{0, 0, 0}, {1, 0, 0}};
  r.tpl.meanings = {Cp1251("Было"), Cp1251("Будет")};
  r.runes = {{first % 25, true}, {(first + 1) % 25, false}};
  r.question = question;
  return r;
}

// Records `count` readings in a process of its own, which then dies without closing the
// journal: its write-ahead log stays beside the file, never checkpointed, as after a crash.
void RecordAndDie(const fs::path& path, int count) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TJournal journal(path);
    for (int i = 0; i < count; ++i) journal.Record(Reading(10 + i, "после копии"));
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

// The case a file copied over the journal gets wrong: a backup put back after a crash.
TEST(JournalRestore, ACopyPutBackAfterACrashHoldsExactlyItsReadings) {
  TempDir dir;
  const fs::path path = dir.Path() / "journal.sqlite", copy = dir.Path() / "copy.sqlite",
                 kept = dir.Path() / "journal before.sqlite";
  {
    TJournal journal(path);
    journal.Record(Reading(0, "всё ли будет"));
    journal.Record(Reading(1, "второй"));
    journal.Backup(copy);
  }
  RecordAndDie(path, 3);
  fs::path wal = path;
  wal += "-wal";
  ASSERT_GT(fs::file_size(wal), 0u);
  {
    TJournal journal(path);
    TJournal reader(path, TJournal::TReadOnly{});
    ASSERT_EQ(journal.Count({}), 5);
    journal.Restore(copy, kept);
    EXPECT_EQ(journal.Count({}), 2);
    EXPECT_EQ(reader.Count({}), 2);  // the window's own connection sees it at once
    TJournalFilter words;
    words.text = "все";
    EXPECT_EQ(journal.Count(words), 1);  // the search follows the copy
    journal.Record(Reading(5, "после восстановления"));
  }
  TJournal again(path);
  EXPECT_EQ(again.Count({}), 3);
  EXPECT_EQ(TJournal(kept).Count({}), 5);  // the journal as it was, kept beside it
}

TEST(JournalRestore, ACopyThatIsNoJournalIsRefusedAndTheJournalLeftAsItWas) {
  TempDir dir;
  const fs::path path = dir.Path() / "journal.sqlite", kept = dir.Path() / "kept.sqlite";
  TJournal journal(path);
  journal.Record(Reading(0, "мой"));
  const fs::path other = dir.Path() / "other.sqlite", empty = dir.Path() / "empty.sqlite",
                 newer = dir.Path() / "newer.sqlite";
  {
    sqlite3* db = nullptr;
    sqlite3_open(other.string().c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE contacts(name TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    sqlite3_open(empty.string().c_str(), &db);
    sqlite3_exec(db, "PRAGMA user_version=0; CREATE TABLE t(x); DROP TABLE t", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    journal.Backup(newer);
    sqlite3_open(newer.string().c_str(), &db);
    const std::string stamp = "PRAGMA user_version=" + std::to_string(TJournal::SchemaVersion + 1);
    sqlite3_exec(db, stamp.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  struct Case {
    fs::path copy;
    TKind kind;
  };
  const Case cases[] = {
      {dir.Write("text.sqlite", "Дата,Расклад\r\n"), TKind::NotDatabase},
      {other, TKind::NotJournal},
      {empty, TKind::NotJournal},
      {newer, TKind::TooNew},
      {path, TKind::NotJournal},  // the journal itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copy.filename().string());
    try {
      journal.Restore(c.copy, kept);
      ADD_FAILURE() << "restored";
    } catch (const TJournalError& error) {
      EXPECT_EQ(error.kind, c.kind) << error.what();
    }
    EXPECT_EQ(journal.Count({}), 1);
    EXPECT_FALSE(fs::exists(kept));
  }
}

// The copy is checked fully before it replaces anything; a journal that fails the check itself
// is still kept beside it as it was, and replaced.
TEST(JournalRestore, TheCopyIsCheckedFullyAndADamagedJournalIsKeptAndReplaced) {
  TempDir dir;
  const fs::path path = dir.Path() / "journal.sqlite", copy = dir.Path() / "copy.sqlite",
                 kept = dir.Path() / "kept.sqlite", damagedCopy = dir.Path() / "damaged copy.sqlite";
  {
    TJournal journal(path);
    journal.Record(Reading(0, "в копии"));
    journal.Backup(copy);
    journal.Record(Reading(1, "после копии"));
  }
  fs::copy_file(copy, damagedCopy);
  MismatchIndex(damagedCopy);
  {
    TJournal journal(path);
    try {
      journal.Restore(damagedCopy, kept);
      ADD_FAILURE() << "restored";
    } catch (const TJournalError& error) {
      EXPECT_EQ(error.kind, TKind::Damaged) << error.what();
    }
    EXPECT_EQ(journal.Count({}), 2);
    EXPECT_FALSE(fs::exists(kept));
  }
  MismatchIndex(path);
  {
    TJournal journal(path);
    journal.Restore(copy, kept);
    EXPECT_EQ(journal.Count({}), 1);
    journal.CheckIntegrity(TJournalCheck::Full);
  }
  EXPECT_EQ(TJournal(kept).Count({}), 2);
  EXPECT_THROW(TJournal(kept, nullptr, TJournalCheck::Full), TJournalError);
}
