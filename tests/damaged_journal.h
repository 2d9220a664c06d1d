// Journal files damaged as a failing disk or a careless program would damage them, for the
// tests of the journal's checks. Both damages leave the file an SQLite database.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

// Overwrites the last page of the index of the readings' runes with bytes no page holds: the
// quick check finds it. The journal needs a few hundred readings for that index to pass its
// first page.
inline void OverwriteIndexPage(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.string().c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT max(pageno) FROM dbstat WHERE name = 'reading_runes_rune'", -1, &stmt, nullptr);
  const int64_t page = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  if (page < 2) throw std::runtime_error("the index has no page of its own to overwrite");
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  for (int i = 0; i < 4096; i += 7) {
    file.seekp((page - 1) * 4096 + i);
    file.put('\x5A');
  }
}

// Declares the index of the readings' dates to be one of another column: every page stays
// whole and readable, but the index no longer matches its table, which only the full check finds.
inline void MismatchIndex(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.string().c_str(), &db);
  const int rc = sqlite3_exec(db,
                              "PRAGMA writable_schema=ON; "
                              "UPDATE sqlite_schema SET sql = 'CREATE INDEX readings_cast ON readings(utc_offset)' "
                              "WHERE name = 'readings_cast'; PRAGMA writable_schema=OFF",
                              nullptr, nullptr, nullptr);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error("the index was not redeclared");
}
