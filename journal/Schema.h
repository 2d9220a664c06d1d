// The journal store's own: the tables of the journal file and their upgrades from each older
// version, and the check of whose file it is. Only the store's units include it.
#pragma once

#include <cstdint>
#include <filesystem>

struct sqlite3;

// "Velj" in the file's header: tells our journal from other programs' SQLite files.
inline constexpr int32_t ApplicationId = 0x56656C6A;

// Reads only: whose file this is and its version. Throws TJournalError (not a journal, too new,
// a version that cannot be).
void CheckSchema(sqlite3* db, const std::filesystem::path& path);
// Reads only: the file's pages, quickly (every page and record readable) or fully (indexes
// matching their tables too, several times longer). Throws TJournalError (Damaged).
void CheckIntegrity(sqlite3* db, const std::filesystem::path& path, bool full);
// True when the journal's schema is older than the one this program writes (UpgradeSchema
// will write to the file).
bool SchemaIsOld(sqlite3* db, const std::filesystem::path& path);
// Brings the schema up to the version this program writes, in one transaction.
void UpgradeSchema(sqlite3* db, const std::filesystem::path& path);
