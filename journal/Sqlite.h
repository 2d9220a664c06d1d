// The journal store's own: SQLite statements, transactions and the Russian causes of their
// failures. Only the store's units include it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// SQLite's own messages are English; the user gets the cause in Russian.
std::string SqliteCause(int code);
std::string SystemCause(const std::error_code& error);

// A connection to the journal file at `path`, opened with SQLite's `flags`, with extended result
// codes and a busy wait of `busyMs`; throws TJournalError («Журнал не открывается: …») when the
// file does not open.
sqlite3* OpenConnection(const std::filesystem::path& path, int flags, int busyMs);

// A failure of SQLite while the file is read or changed, thrown as TJournalError.
[[noreturn]] void SqliteFail(int code, const std::filesystem::path& path, const std::string& what);

using TValue = std::variant<std::nullptr_t, int64_t, double, std::string, std::vector<unsigned char>>;

class TStatement {
public:
  TStatement(sqlite3* db, std::string_view sql, const std::filesystem::path& path);
  ~TStatement();
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  TStatement& Bind(int index, const TValue& value);
  TStatement& BindAll(const std::vector<TValue>& values);
  TStatement& BindText(int index, std::string_view text);

  // True while there is a row.
  bool Step();
  void Run() { while (Step()) {} }
  void Reset();

  int64_t Int(int column) const;
  std::string Text(int column) const;
  // The column's value with the type it is stored with.
  TValue Value(int column) const;

private:
  const std::filesystem::path& path_;
  sqlite3_stmt* stmt_ = nullptr;
};

void ExecSql(sqlite3* db, const char* sql, const std::filesystem::path& path, const std::string& what);
// Undoes the open transaction; a failure here leaves nothing more to undo.
void RollBack(sqlite3* db);

// Runs `change` as one write transaction; on any failure nothing of it stays.
template <class F>
void InTransaction(sqlite3* db, const std::filesystem::path& path, F&& change) {
  ExecSql(db, "BEGIN IMMEDIATE", path, "Журнал не записан");
  try {
    change();
    ExecSql(db, "COMMIT", path, "Журнал не записан");
  } catch (...) {
    RollBack(db);
    throw;
  }
}
