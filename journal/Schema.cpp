/*
 * Decides whether an SQLite file is a journal this program can open, tests it for damage, and
 * brings its tables up to the current version. Two numbers in the file's header carry the state:
 * application_id says whose file it is, and user_version how many of the SchemaSteps have run.
 * CheckSchema and CheckIntegrity only read and throw, while UpgradeSchema runs the remaining steps
 * and stamps both numbers in one transaction. UpgradeSchema does not test whose file it is, so
 * CheckSchema has to pass first, or tables would be created in another program's database.
 */
#include "journal/Schema.h"

#include <string>

#include "journal/Journal.h"
#include "journal/Sqlite.h"

namespace fs = std::filesystem;
using TKind = TJournalError::TKind;

namespace {

// Each step takes the schema from version i to i + 1.
const char* const SchemaSteps[] = {
    // 1: readings, their templates (each distinct template stored once) and their runes.
    R"sql(
CREATE TABLE templates(
  id INTEGER PRIMARY KEY,
  name BLOB NOT NULL,
  cols INTEGER NOT NULL,
  rows INTEGER NOT NULL,
  body BLOB NOT NULL,
  UNIQUE(name, cols, rows, body));
CREATE TABLE readings(
  id INTEGER PRIMARY KEY,
  cast_utc INTEGER NOT NULL,
  utc_offset INTEGER NOT NULL,
  template_id INTEGER NOT NULL REFERENCES templates(id),
  spread TEXT NOT NULL,
  runes BLOB NOT NULL,
  question TEXT NOT NULL DEFAULT '',
  notes TEXT NOT NULL DEFAULT '',
  outcome TEXT NOT NULL DEFAULT '');
CREATE TABLE reading_runes(
  reading_id INTEGER NOT NULL REFERENCES readings(id) ON DELETE CASCADE,
  rune INTEGER NOT NULL,
  upright INTEGER NOT NULL,
  PRIMARY KEY(reading_id, rune)) WITHOUT ROWID;
CREATE INDEX readings_cast ON readings(cast_utc);
CREATE INDEX reading_runes_rune ON reading_runes(rune, upright, reading_id);
)sql",
    // 2: the source of a reading, when each text last changed, and the text search.
    R"sql(
ALTER TABLE readings ADD COLUMN source INTEGER NOT NULL DEFAULT 0;
ALTER TABLE readings ADD COLUMN question_changed INTEGER NOT NULL DEFAULT 0;
ALTER TABLE readings ADD COLUMN notes_changed INTEGER NOT NULL DEFAULT 0;
ALTER TABLE readings ADD COLUMN outcome_changed INTEGER NOT NULL DEFAULT 0;
CREATE VIRTUAL TABLE readings_text USING fts5(
  spread, question, notes, outcome,
  content='readings', content_rowid='id', tokenize='unicode61 remove_diacritics 0');
CREATE TRIGGER readings_text_insert AFTER INSERT ON readings BEGIN
  INSERT INTO readings_text(rowid, spread, question, notes, outcome)
    VALUES (new.id, new.spread, new.question, new.notes, new.outcome);
END;
CREATE TRIGGER readings_text_delete AFTER DELETE ON readings BEGIN
  INSERT INTO readings_text(readings_text, rowid, spread, question, notes, outcome)
    VALUES ('delete', old.id, old.spread, old.question, old.notes, old.outcome);
END;
CREATE TRIGGER readings_text_update AFTER UPDATE OF spread, question, notes, outcome ON readings BEGIN
  INSERT INTO readings_text(readings_text, rowid, spread, question, notes, outcome)
    VALUES ('delete', old.id, old.spread, old.question, old.notes, old.outcome);
  INSERT INTO readings_text(rowid, spread, question, notes, outcome)
    VALUES (new.id, new.spread, new.question, new.notes, new.outcome);
END;
INSERT INTO readings_text(readings_text) VALUES ('rebuild');
)sql",
    // 3: the text search finds «ё» as «е»: the index holds the texts with «ё» written «е» (the
    // readings keep them as written), and the query is folded alike.
    R"sql(
DROP TRIGGER readings_text_insert;
DROP TRIGGER readings_text_delete;
DROP TRIGGER readings_text_update;
CREATE TRIGGER readings_text_insert AFTER INSERT ON readings BEGIN
  INSERT INTO readings_text(rowid, spread, question, notes, outcome)
    VALUES (new.id, replace(replace(new.spread, 'ё', 'е'), 'Ё', 'Е'),
            replace(replace(new.question, 'ё', 'е'), 'Ё', 'Е'),
            replace(replace(new.notes, 'ё', 'е'), 'Ё', 'Е'),
            replace(replace(new.outcome, 'ё', 'е'), 'Ё', 'Е'));
END;
CREATE TRIGGER readings_text_delete AFTER DELETE ON readings BEGIN
  INSERT INTO readings_text(readings_text, rowid, spread, question, notes, outcome)
    VALUES ('delete', old.id, replace(replace(old.spread, 'ё', 'е'), 'Ё', 'Е'),
            replace(replace(old.question, 'ё', 'е'), 'Ё', 'Е'),
            replace(replace(old.notes, 'ё', 'е'), 'Ё', 'Е'),
            replace(replace(old.outcome, 'ё', 'е'), 'Ё', 'Е'));
END;
CREATE TRIGGER readings_text_update AFTER UPDATE OF spread, question, notes, outcome ON readings BEGIN
  INSERT INTO readings_text(readings_text, rowid, spread, question, notes, outcome)
    VALUES ('delete', old.id, replace(replace(old.spread, 'ё', 'е'), 'Ё', 'Е'),
            replace(replace(old.question, 'ё', 'е'), 'Ё', 'Е'),
            replace(replace(old.notes, 'ё', 'е'), 'Ё', 'Е'),
            replace(replace(old.outcome, 'ё', 'е'), 'Ё', 'Е'));
  INSERT INTO readings_text(rowid, spread, question, notes, outcome)
    VALUES (new.id, replace(replace(new.spread, 'ё', 'е'), 'Ё', 'Е'),
            replace(replace(new.question, 'ё', 'е'), 'Ё', 'Е'),
            replace(replace(new.notes, 'ё', 'е'), 'Ё', 'Е'),
            replace(replace(new.outcome, 'ё', 'е'), 'Ё', 'Е'));
END;
INSERT INTO readings_text(readings_text) VALUES ('delete-all');
INSERT INTO readings_text(rowid, spread, question, notes, outcome)
  SELECT id, replace(replace(spread, 'ё', 'е'), 'Ё', 'Е'), replace(replace(question, 'ё', 'е'), 'Ё', 'Е'),
         replace(replace(notes, 'ё', 'е'), 'Ё', 'Е'), replace(replace(outcome, 'ё', 'е'), 'Ё', 'Е')
  FROM readings;
)sql",
    // 4: learning: each card's schedule, and every answer with the schedule it found.
    R"sql(
CREATE TABLE learning_cards(
  rune INTEGER NOT NULL,
  kind INTEGER NOT NULL,
  repetitions INTEGER NOT NULL,
  easiness INTEGER NOT NULL,
  interval_days INTEGER NOT NULL,
  due_utc INTEGER NOT NULL,
  last_utc INTEGER NOT NULL,
  lapses INTEGER NOT NULL,
  PRIMARY KEY(rune, kind)) WITHOUT ROWID;
CREATE TABLE learning_answers(
  id INTEGER PRIMARY KEY,
  rune INTEGER NOT NULL,
  kind INTEGER NOT NULL,
  answered_utc INTEGER NOT NULL,
  grade INTEGER NOT NULL,
  chosen INTEGER NOT NULL,
  scheduled INTEGER NOT NULL,
  before_repetitions INTEGER NOT NULL,
  before_easiness INTEGER NOT NULL,
  before_interval_days INTEGER NOT NULL,
  before_due_utc INTEGER NOT NULL,
  before_last_utc INTEGER NOT NULL,
  before_lapses INTEGER NOT NULL);
CREATE INDEX learning_answers_card ON learning_answers(rune, kind, answered_utc);
)sql",
};
// With 4 steps the version must be 4; a step added without raising SchemaVersion stops the build.
// A file already past a step does not run it again, so a change to the tables needs a new step at
// the end: an edit to an older one reaches only files still below it. A step that touches the
// texts must keep the search index in line: FTS5's 'delete' has to be given the very values that
// were indexed, hence the same replacement of «ё» on the old values as on the new.
static_assert(std::size(SchemaSteps) == TJournal::SchemaVersion);

}  // namespace

void CheckSchema(sqlite3* db, const fs::path& path) {
  TStatement id(db, "PRAGMA application_id", path);
  const int64_t application = id.Step() ? id.Int(0) : 0;
  TStatement version(db, "PRAGMA user_version", path);
  const int64_t schema = version.Step() ? version.Int(0) : 0;
  TStatement objects(db, "SELECT count(*) FROM sqlite_schema", path);
  const int64_t count = objects.Step() ? objects.Int(0) : 0;
  // A file just created has application_id 0 and no tables, and passes as a journal still to be
  // built. With id 0 and even one table it belongs to someone else, as many programs leave the id
  // unset; any other id that is not ours is refused even when the file is empty.
  if (application != ApplicationId && (application != 0 || count > 0))
    throw TJournalError(TKind::NotJournal, "Файл журнала — база данных другой программы, не журнал Веланты", path);
  if (schema < 0)
    throw TJournalError(TKind::Damaged,
                        "Файл журнала повреждён: в нём записана неверная версия (" + std::to_string(schema) + ")", path);
  if (schema > TJournal::SchemaVersion)
    throw TJournalError(TKind::TooNew,
                        "Журнал записан более новой версией программы (версия журнала " + std::to_string(schema) +
                            ", эта программа знает версии до " + std::to_string(TJournal::SchemaVersion) + ")",
                        path);
}

// The argument 1 makes SQLite stop at the first problem, since one is enough to refuse the file. A
// sound file gives the single row "ok"; no row at all leaves the verdict empty and counts as
// damage.
void CheckIntegrity(sqlite3* db, const fs::path& path, bool full) {
  TStatement check(db, full ? "PRAGMA integrity_check(1)" : "PRAGMA quick_check(1)", path);
  const std::string verdict = check.Step() ? check.Text(0) : std::string();
  if (verdict != "ok")
    throw TJournalError(TKind::Damaged, "Файл журнала повреждён: он не проходит проверку целостности", path);
}

// True for whatever differs from the current stamp, so also for a newer version, for a foreign id
// and for an empty file. It relies on CheckSchema having refused the wrong files, and
// UpgradeSchema tests the version again before it writes.
bool SchemaIsOld(sqlite3* db, const fs::path& path) {
  TStatement version(db, "PRAGMA user_version", path);
  TStatement id(db, "PRAGMA application_id", path);
  return !(version.Step() && version.Int(0) == TJournal::SchemaVersion && id.Step() && id.Int(0) == ApplicationId);
}

void UpgradeSchema(sqlite3* db, const fs::path& path) {
  // A journal already up to date takes no write lock: another copy of the program may hold one
  // for a long while, and opening must not wait for it.
  if (!SchemaIsOld(db, path)) return;
  // The steps and the stamp belong to one transaction because a step cannot be run twice: its
  // CREATE TABLE would fail on tables that already exist. Tables without the new version number
  // would therefore block the next upgrade.
  InTransaction(db, path, [&] {
    // Read again inside the transaction: another copy of the program may have upgraded it.
    TStatement version(db, "PRAGMA user_version", path);
    const int64_t from = version.Step() ? version.Int(0) : 0;
    // CheckSchema made this test too, but outside the transaction; a newer program may have
    // upgraded the file between the two.
    if (from > TJournal::SchemaVersion)
      throw TJournalError(TKind::TooNew, "Журнал записан более новой версией программы", path);
    // A negative version would make the loop below read before the start of SchemaSteps.
    if (from < 0) throw TJournalError(TKind::Damaged, "Файл журнала повреждён: в нём записана неверная версия", path);
    // The version is also the index of the next step: a file at version 2 runs SchemaSteps[2] and
    // SchemaSteps[3], the steps commented 3 and 4, and an empty file runs all of them from 0. When
    // another copy has finished the upgrade first, the loop has nothing to do.
    for (int64_t step = from; step < TJournal::SchemaVersion; ++step)
      ExecSql(db, SchemaSteps[step], path, "Журнал не обновлён до новой версии");
    if (from < TJournal::SchemaVersion) {
      const std::string stamp = "PRAGMA application_id=" + std::to_string(ApplicationId) +
                                "; PRAGMA user_version=" + std::to_string(TJournal::SchemaVersion);
      ExecSql(db, stamp.c_str(), path, "Журнал не обновлён до новой версии");
    }
  });
}
