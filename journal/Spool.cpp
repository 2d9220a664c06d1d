/*
 * Keeps journal changes that are still waiting in a file beside the journal. SaveSpool writes the
 * whole list anew, LoadSpool turns the file back into the same list in the same order, and
 * ApplyChange carries one change out on a journal. The records hold no field names and no total
 * length, so SaveSpool and the reading code must go through the fields of each kind in exactly the
 * same order. A change to that order makes existing files unreadable unless the format named in
 * the first line changes with it.
 */
#include "journal/Spool.h"

#include <stdexcept>
#include <string_view>
#include <system_error>

#include "files/FileReader.h"
#include "files/SafeSave.h"
#include "journal/Encoding.h"
#include "journal/Sqlite.h"

namespace fs = std::filesystem;
using TKind = TJournalError::TKind;

namespace {

// The first line names the format; each change follows as its kind byte and its fields, numbers
// little-endian in 8 bytes, byte strings as their length and bytes.
const std::string_view Magic = "Velanta waiting changes 1\n";
// Far above any real set of waiting changes: a larger file is not one of ours.
constexpr std::uint64_t SpoolCap = 256u << 20;

// Lowest byte first, whatever the machine's own order: 258 becomes 02 01 and six zero bytes. The
// unsigned copy keeps the shifts well defined for negative values, so -1 becomes eight FF bytes.
void PutNumber(std::string& out, int64_t value) {
  const auto bits = static_cast<uint64_t>(value);
  for (int i = 0; i < 8; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

void PutBytes(std::string& out, std::string_view bytes) {
  PutNumber(out, static_cast<int64_t>(bytes.size()));
  out += bytes;
}

// Walks over the bytes without owning them, so the string behind the view must outlive the reader.
// Each read returns false when too little is left; pos_ stays within the size, so the subtractions
// below cannot wrap round.
class TReader {
public:
  explicit TReader(std::string_view bytes) : bytes_(bytes) {}
  bool AtEnd() const { return pos_ == bytes_.size(); }
  bool Number(int64_t& value) {
    if (bytes_.size() - pos_ < 8) return false;
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(bytes_[pos_ + static_cast<std::size_t>(i)]);
    pos_ += 8;
    value = static_cast<int64_t>(bits);
    return true;
  }
  bool Bytes(std::string& value) {
    int64_t size = 0;
    // The length is compared with what is left rather than added to pos_, which a huge length
    // could overflow. The sign is tested first, as a negative length would turn into a large
    // unsigned one.
    if (!Number(size) || size < 0 || static_cast<uint64_t>(size) > bytes_.size() - pos_) return false;
    value.assign(bytes_.substr(pos_, static_cast<std::size_t>(size)));
    pos_ += static_cast<std::size_t>(size);
    return true;
  }
  bool Byte(uint8_t& value) {
    if (pos_ == bytes_.size()) return false;
    value = static_cast<uint8_t>(bytes_[pos_++]);
    return true;
  }

private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

std::string AsText(const std::vector<unsigned char>& bytes) { return {bytes.begin(), bytes.end()}; }

// Takes the fields in the order SaveSpool writes them for a Record. The ranges are tested on the
// 64-bit values, before the casts to narrower types could hide a wrong one.
bool ReadReading(TReader& in, TJournalReading& r) {
  int64_t offset = 0, source = 0, cols = 0, rows = 0;
  std::string body, runes;
  if (!in.Number(r.castUtcMs) || !in.Number(offset) || !in.Number(source) || !in.Bytes(r.tpl.name) ||
      !in.Number(cols) || !in.Number(rows) || !in.Bytes(body) || !in.Bytes(runes) || !in.Bytes(r.question) ||
      !in.Bytes(r.notes) || !in.Bytes(r.outcome) || !in.Number(r.questionChanged) || !in.Number(r.notesChanged) ||
      !in.Number(r.outcomeChanged))
    return false;
  if (offset < -UtcOffsetLimitMin || offset > UtcOffsetLimitMin || (source != 0 && source != 1)) return false;
  if (cols < 0 || rows < 0 || cols > INT32_MAX || rows > INT32_MAX) return false;
  r.utcOffsetMin = static_cast<int32_t>(offset);
  r.source = static_cast<TReadingSource>(source);
  r.tpl.cols = static_cast<int32_t>(cols);
  r.tpl.rows = static_cast<int32_t>(rows);
  if (!ReadTemplateBody(body, r.tpl)) return false;
  r.runes = RunesFromBlob(runes);
  return ValidRunes(r.runes);
}

}  // namespace

fs::path SpoolPath(const fs::path& journal) {
  fs::path spool = journal;
  spool += "-waiting";
  return spool;
}

void SaveSpool(const fs::path& spool, std::span<const TJournalChange> changes) {
  if (changes.empty()) {
    std::error_code error;
    // With nothing waiting there is no file; one that is already gone is as good as removed.
    fs::remove(spool, error);
    if (error && error != std::errc::no_such_file_or_directory)
      throw TJournalError(TKind::WriteFailed, "Файл ожидающих записей не удалён: " + SystemCause(error), spool);
    return;
  }
  std::string out(Magic);
  for (const TJournalChange& c : changes) {
    out += static_cast<char>(c.kind);
    switch (c.kind) {
      case TJournalChange::TKind::Record: {
        const TJournalReading& r = c.reading;
        PutNumber(out, r.castUtcMs);
        PutNumber(out, r.utcOffsetMin);
        PutNumber(out, static_cast<int64_t>(r.source));
        PutBytes(out, r.tpl.name);
        PutNumber(out, r.tpl.cols);
        PutNumber(out, r.tpl.rows);
        PutBytes(out, AsText(TemplateBody(r.tpl)));
        PutBytes(out, AsText(RunesBlob(r.runes)));
        PutBytes(out, r.question);
        PutBytes(out, r.notes);
        PutBytes(out, r.outcome);
        PutNumber(out, r.questionChanged);
        PutNumber(out, r.notesChanged);
        PutNumber(out, r.outcomeChanged);
        break;
      }
      case TJournalChange::TKind::SetText:
        PutNumber(out, c.id);
        PutNumber(out, static_cast<int64_t>(c.which));
        PutBytes(out, c.text);
        PutNumber(out, c.changedUtcMs);
        break;
      case TJournalChange::TKind::Delete:
        // The count tells the reader where the list ends: two ids take 1 byte for the kind, 8 for
        // the count and 16 for the ids, 25 in all.
        PutNumber(out, static_cast<int64_t>(c.ids.size()));
        for (int64_t id : c.ids) PutNumber(out, id);
        break;
    }
  }
  try {
    SaveFileSafely(spool, out, "ожидающие записи журнала");
  } catch (const std::runtime_error& error) {
    throw TJournalError(TKind::WriteFailed, error.what(), spool);
  }
}

// True with an empty list when there is no file; false when the file cannot be read in full, and
// `changes` may then hold those that came before the bad one.
bool LoadSpool(const fs::path& spool, std::vector<TJournalChange>& changes) {
  changes.clear();
  std::error_code error;
  if (!fs::exists(fs::symlink_status(spool, error))) return true;
  std::string bytes;
  // A file shorter than the first line also compares unequal, so the substr below stays in range.
  if (!ReadWholeFile(spool, SpoolCap, bytes) || bytes.compare(0, Magic.size(), Magic) != 0) return false;
  TReader in(std::string_view(bytes).substr(Magic.size()));
  while (!in.AtEnd()) {
    TJournalChange c;
    uint8_t kind = 0;
    // Cannot fail, as the loop has just seen that a byte is left. A kind outside the enum matches
    // no case and leaves ok false.
    in.Byte(kind);
    c.kind = static_cast<TJournalChange::TKind>(kind);
    bool ok = false;
    switch (c.kind) {
      case TJournalChange::TKind::Record: ok = ReadReading(in, c.reading); break;
      case TJournalChange::TKind::SetText: {
        int64_t which = 0;
        ok = in.Number(c.id) && in.Number(which) && which >= 0 && which <= 2 && in.Bytes(c.text) &&
             in.Number(c.changedUtcMs);
        c.which = static_cast<TReadingText>(which);
        break;
      }
      case TJournalChange::TKind::Delete: {
        int64_t count = 0;
        ok = in.Number(count) && count >= 0;
        // Nothing is reserved by the count, which may be damaged: the loop ends at the first id
        // the bytes do not hold, and the whole change is dropped.
        for (int64_t i = 0; ok && i < count; ++i) ok = in.Number(c.ids.emplace_back());
        break;
      }
    }
    if (!ok) return false;
    changes.push_back(std::move(c));
  }
  return true;
}

// Gives what Record returns for a new reading and 0 for the other kinds. Errors from the journal
// pass through to the caller.
int64_t ApplyChange(TJournal& journal, const TJournalChange& change) {
  switch (change.kind) {
    case TJournalChange::TKind::Record: return journal.Record(change.reading);
    case TJournalChange::TKind::SetText: journal.SetText(change.id, change.which, change.text, change.changedUtcMs); return 0;
    case TJournalChange::TKind::Delete: journal.Delete(change.ids); return 0;
  }
  return 0;
}
