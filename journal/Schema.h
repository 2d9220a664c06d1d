// The journal store's own: the tables of the journal file and their upgrades from each older
// version, and the check of whose file it is. Only the store's units include it.
#pragma once

#include <cstdint>
#include <filesystem>

struct sqlite3;

// "Velj" in the file's header: tells our journal from other programs' SQLite files.
inline constexpr int32_t ApplicationId = 0x56656C6A;

// Reads only: whose file this is, its version and its integrity. Throws TJournalError (not a
// journal, too new, damaged).
void CheckSchema(sqlite3* db, const std::filesystem::path& path);
// Brings the schema up to the version this program writes, in one transaction.
void UpgradeSchema(sqlite3* db, const std::filesystem::path& path);
