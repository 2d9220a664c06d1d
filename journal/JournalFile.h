// The journal store's own: the journal file on disk before SQLite opens it (its header, a
// new file for the owner only) and the files the store must never write over. Only the
// store's units include it.
#pragma once

#include <filesystem>
#include <string>

// Creates `path` for the owner only, and its folder when missing; false (with the cause, a
// Russian sentence) when it cannot, or is there.
bool CreateOwnerOnlyFile(const std::filesystem::path& path, std::string& cause);

// Looks at the file's header before SQLite does: a file that is not a database, or that is
// shorter than its header says, is reported as such (TJournalError) rather than as "malformed".
// True when the file is in write-ahead-log mode already: opening it for the journal then
// changes nothing in the file itself.
bool CheckHeader(const std::filesystem::path& path);

// The journal at `path` (there or to be created) must be writable, and so must its folder, where
// SQLite keeps its log beside it: else TJournalError (Unwritable) naming which is read-only.
// Checked before SQLite opens the file, which would open it read-only and leave an empty log.
void CheckWritable(const std::filesystem::path& path, bool exists);

// True when the disk that holds `folder` has almost no space left.
bool DiskFull(const std::filesystem::path& folder);

// A copy or an export written over the journal itself would destroy it: TJournalError.
void RefuseOwnFile(const std::filesystem::path& target, const std::filesystem::path& journal);
