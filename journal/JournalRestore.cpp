// The journal put back from a copy, in place, through SQLite's backup of one connection into
// another: what a file copied over the journal would not do safely.
#include <sqlite3.h>

#include <chrono>
#include <system_error>
#include <thread>

#include "journal/Journal.h"
#include "journal/JournalFile.h"
#include "journal/Schema.h"
#include "journal/Sqlite.h"

namespace fs = std::filesystem;
using TKind = TJournalError::TKind;

void TJournal::Restore(const fs::path& copy, const fs::path& kept) {
  std::error_code same;
  if (fs::equivalent(copy, path_, same))
    throw TJournalError(TKind::NotJournal, "Выбран сам журнал, а не его копия", copy);
  CheckHeader(copy);
  sqlite3* source = nullptr;
  int rc = sqlite3_open_v2(copy.string().c_str(), &source, SQLITE_OPEN_READONLY, nullptr);
  struct TClose {
    sqlite3* db;
    ~TClose() { sqlite3_close(db); }
  } close{source};
  if (rc != SQLITE_OK)
    throw TJournalError(TKind::NotDatabase, "Копия не открывается: " + SqliteCause(rc), copy);
  CheckSchema(source, copy);
  ::CheckIntegrity(source, copy, true);
  {
    // CheckSchema takes an empty database for a journal not yet made; a copy must be one.
    TStatement id(source, "PRAGMA application_id", copy);
    if (!id.Step() || id.Int(0) != ApplicationId)
      throw TJournalError(TKind::NotJournal, "Файл — не копия журнала Веланты", copy);
  }
  // The journal as it is, damaged or not, is kept: checking it would change nothing here.
  SaveCopy(kept, false);
  sqlite3_backup* backup = sqlite3_backup_init(db_, "main", source, "main");
  if (!backup) throw TJournalError(TKind::WriteFailed, "Журнал не восстановлен: " + SqliteCause(sqlite3_errcode(db_)), path_);
  // Another copy of the program writing to the journal holds it up for a moment, not longer.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
    if (rc != SQLITE_OK && std::chrono::steady_clock::now() > deadline) break;
    if (rc != SQLITE_OK) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const int finish = sqlite3_backup_finish(backup);
  if (rc == SQLITE_DONE) rc = finish;
  if (rc != SQLITE_OK) throw TJournalError(TKind::WriteFailed, "Журнал не восстановлен: " + SqliteCause(rc), path_);
  // A copy made by an older version is brought up to date like any journal it opens.
  UpgradeSchema(db_, path_);
}
