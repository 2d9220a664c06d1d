// The changes waiting for the journal: readings to record, texts to save and readings to
// delete that the journal could not take yet (another copy of the program holds it, the disk is
// full), kept in a small file beside it until they are written, so that a crash or the end of
// the program loses none of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "journal/Journal.h"

struct TJournalChange {
  enum class TKind : uint8_t { Record = 1, SetText = 2, Delete = 3 };
  TKind kind = TKind::Record;
  TJournalReading reading;                         // Record
  int64_t id = 0;                                  // SetText
  TReadingText which = TReadingText::Question;     // SetText
  std::string text;                                // SetText
  int64_t changedUtcMs = 0;                        // SetText
  std::vector<int64_t> ids;                        // Delete
};

// The waiting file of the journal at `journal`: "<journal>-waiting".
std::filesystem::path SpoolPath(const std::filesystem::path& journal);

// Replaces the waiting file with `changes` (safely: a temporary file, then a rename), or removes
// it when there are none. Throws TJournalError (WriteFailed) when it cannot.
void SaveSpool(const std::filesystem::path& spool, std::span<const TJournalChange> changes);

// The changes in the waiting file, in order; none when there is no file. False when the file is
// damaged: `changes` then holds those read before the damage.
bool LoadSpool(const std::filesystem::path& spool, std::vector<TJournalChange>& changes);

// Makes `change` in `journal`: the new reading's id for a Record, else 0. Throws TJournalError.
int64_t ApplyChange(TJournal& journal, const TJournalChange& change);
