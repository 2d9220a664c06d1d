/*
 * Wraps SQLite's C calls so that their failures arrive as TJournalError with a Russian cause. A
 * TStatement compiles one SQL text, takes its values by Bind, is stepped row by row and read by
 * column, and finalizes itself when destroyed. Result codes from prepare, bind, step and ExecSql
 * go to SqliteFail, which picks the kind of error; a failed open throws its own Unwritable. The
 * statement keeps only a reference to the path, so the path must outlive it.
 */
#include "journal/Sqlite.h"

#include <sqlite3.h>

#include "files/SystemErrorText.h"
#include "journal/Journal.h"

namespace fs = std::filesystem;
using TKind = TJournalError::TKind;

sqlite3* OpenConnection(const std::filesystem::path& path, int flags, int busyMs) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.string().c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite may hand back a connection even when the open fails, so it is closed here; closing a
    // null one does nothing.
    sqlite3_close(db);
    throw TJournalError(TKind::Unwritable, "Журнал не открывается: " + SqliteCause(rc), path);
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, busyMs);
  return db;
}

std::string SqliteCause(int code) {
  // The low byte of an extended code is its primary code: 522 (a short read) & 0xFF gives 10,
  // SQLITE_IOERR. The default branch prints the full code, which keeps the detail.
  switch (code & 0xFF) {
    case SQLITE_FULL: return "диск заполнен";
    case SQLITE_READONLY: return "файл доступен только для чтения";
    case SQLITE_PERM:
    case SQLITE_AUTH: return "нет прав на запись";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "журнал занят другой копией программы";
    case SQLITE_IOERR: return "ошибка чтения или записи диска";
    case SQLITE_CANTOPEN: return "файл не открывается";
    case SQLITE_CORRUPT: return "файл повреждён";
    case SQLITE_NOTADB: return "файл не является базой данных";
    case SQLITE_NOMEM: return "не хватает памяти";
    case SQLITE_ERROR: return "база данных устроена не так, как ждёт программа";
    default: return "ошибка SQLite " + std::to_string(code);
  }
}

std::string SystemCause(const std::error_code& error) {
  // Comparing with std::errc goes through the portable error conditions, so the system's own
  // numbers match too.
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
    return "нет прав на запись";
  if (error == std::errc::read_only_file_system) return "файловая система доступна только для чтения";
  if (error == std::errc::no_space_on_device) return "диск заполнен";
  if (error == std::errc::not_a_directory) return "на пути к папке лежит файл";
  if (error == std::errc::file_exists) return "файл уже есть";
  return SystemErrorText(error);
}

// Tells a foreign or damaged file apart from every other failure, because those two have kinds of
// their own. The rest, a busy file included, becomes WriteFailed, and only there is `what` used.
void SqliteFail(int code, const fs::path& path, const std::string& what) {
  const int primary = code & 0xFF;
  if (primary == SQLITE_NOTADB)
    throw TJournalError(TKind::NotDatabase, "Файл журнала не является базой данных", path);
  if (primary == SQLITE_CORRUPT)
    throw TJournalError(TKind::Damaged, "Файл журнала повреждён", path);
  throw TJournalError(TKind::WriteFailed, what + ": " + SqliteCause(code), path);
}

TStatement::TStatement(sqlite3* db, std::string_view sql, const fs::path& path) : path_(path) {
  // The length is passed, so `sql` needs no closing zero. If this fails, the destructor will not
  // run, but SQLite has left stmt_ null and nothing leaks.
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) SqliteFail(rc, path_, "Журнал не читается");
}

TStatement::~TStatement() { sqlite3_finalize(stmt_); }

// The variant holds exactly one type, so one of the five branches binds. Indexes count from 1, and
// SQLITE_TRANSIENT makes SQLite copy the bytes, so `value` may go away before Step.
TStatement& TStatement::Bind(int index, const TValue& value) {
  int rc = SQLITE_OK;
  if (std::holds_alternative<std::nullptr_t>(value)) rc = sqlite3_bind_null(stmt_, index);
  if (const auto* n = std::get_if<int64_t>(&value)) rc = sqlite3_bind_int64(stmt_, index, *n);
  if (const auto* d = std::get_if<double>(&value)) rc = sqlite3_bind_double(stmt_, index, *d);
  if (const auto* s = std::get_if<std::string>(&value))
    rc = sqlite3_bind_text64(stmt_, index, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  // An empty vector may have a null data(), which SQLite would bind as NULL; the "" keeps it an
  // empty blob.
  if (const auto* b = std::get_if<std::vector<unsigned char>>(&value))
    rc = sqlite3_bind_blob64(stmt_, index, b->empty() ? "" : static_cast<const void*>(b->data()), b->size(),
                             SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) SqliteFail(rc, path_, "Журнал не записан");
  return *this;
}

TStatement& TStatement::BindAll(const std::vector<TValue>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) Bind(static_cast<int>(i) + 1, values[i]);
  return *this;
}

TStatement& TStatement::BindText(int index, std::string_view text) {
  const int rc = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) SqliteFail(rc, path_, "Журнал не записан");
  return *this;
}

bool TStatement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // SqliteFail does not return, so no value is needed after it.
  SqliteFail(rc, path_, "Журнал не прочитан или не записан");
}

// Bindings survive sqlite3_reset, so they are cleared separately; otherwise a parameter left
// unbound in the next run would reuse the old value.
void TStatement::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int64_t TStatement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

// Columns count from 0, unlike bind indexes. The length comes from SQLite, so zero bytes inside
// the text are kept; NULL reads as an empty string.
std::string TStatement::Text(int column) const {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
  return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

TValue TStatement::Value(int column) const {
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return int64_t{sqlite3_column_int64(stmt_, column)};
    case SQLITE_FLOAT: return sqlite3_column_double(stmt_, column);
    case SQLITE_TEXT: return Text(column);
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, column));
      return std::vector<unsigned char>(bytes, bytes + sqlite3_column_bytes(stmt_, column));
    }
    default: return nullptr;
  }
}

void ExecSql(sqlite3* db, const char* sql, const fs::path& path, const std::string& what) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) SqliteFail(rc, path, what);
}

// The result is ignored: after some errors SQLite has already rolled back by itself, and this
// ROLLBACK then merely fails.
void RollBack(sqlite3* db) { sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr); }
