// Fuzz target: the journal store over arbitrary file bytes: open (the header and integrity
// checks, the schema upgrade), read every row, page and reading, reopen, and export as CSV.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "journal/Journal.h"
#include "tests/fuzz/TemporaryFile.h"

namespace {

void WriteFile(const std::string& path, const uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void ReadEverything(const TJournal& journal, const std::string& csv) {
  const std::vector<int64_t> ids = journal.Find({});
  if (journal.Count({}) != static_cast<int64_t>(ids.size())) std::abort();
  for (TJournalSort sort : {TJournalSort::Spread, TJournalSort::Question, TJournalSort::Runes})
    if (journal.Find({}, sort, false).size() != ids.size()) std::abort();
  // Page by page, each from the key of the one before, every order is the full sort's.
  for (TJournalSort sort : {TJournalSort::Date, TJournalSort::Spread, TJournalSort::Question, TJournalSort::Runes}) {
    for (bool descending : {true, false}) {
      std::vector<int64_t> paged;
      TRowKey after;
      for (;;) {
        TReadingPage page = journal.Page({}, sort, descending, after, 0, 3);
        for (const TReadingRow& row : page.rows) paged.push_back(row.id);
        if (page.rows.size() < 3 || paged.size() > ids.size()) break;  // more rows than there are: a fault
        after = std::move(page.last);
      }
      if (paged != journal.Find({}, sort, descending)) std::abort();
    }
  }
  const std::vector<TReadingRow> rows = journal.Rows(ids);
  if (rows.size() > ids.size()) std::abort();
  for (int64_t id : ids) {
    try {
      const auto reading = journal.Load(id);
      if (reading && reading->runes.size() > reading->tpl.positions.size()) std::abort();
    } catch (const TJournalError&) {
      // A damaged template body: told, not read.
    }
  }
  journal.Runes({});
  journal.CountRunes({});
  TJournalFilter words;
  words.text = "вопрос OR * \"";
  journal.Find(words);
  try {
    journal.ExportCsv(ids, csv);
  } catch (const TJournalError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const TemporaryFile file("velanta-fuzz-journal", ".sqlite");
  const TemporaryFile csv("velanta-fuzz-journal", ".csv");
  std::error_code ignored;
  WriteFile(file.Path(), data, size);
  for (int round = 0; round < 2; ++round) {
    try {
      TJournal journal(file.Path());
      ReadEverything(journal, csv.Path());
    } catch (const TJournalError&) {
      // Refused with a message: the expected end for most inputs.
    }
  }
  for (const char* side : {"-wal", "-shm", "-journal"}) std::filesystem::remove(file.Path() + side, ignored);
  return 0;
}
