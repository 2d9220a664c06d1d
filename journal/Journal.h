// The journal: every reading the user has cast or entered, with its question, notes and
// outcome, kept in one SQLite file per user. Standard C++ and the SQLite C library only.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "knowledge/Limits.h"
#include "knowledge/Templates.h"
#include "knowledge/Values.h"
#include "spread/RuneDesk.h"

struct sqlite3;

// How a reading came into the journal.
enum class TReadingSource : int32_t { Cast = 0, Entered = 1 };

// One reading. Template texts are CP1251 bytes exactly as loaded; the user's texts are UTF-8
// (kept as given, also when they are not valid UTF-8). Times are milliseconds since the Unix
// epoch, UTC; 0 means never.
struct TJournalReading {
  int64_t id = 0;
  int64_t castUtcMs = 0;
  int32_t utcOffsetMin = 0;  // the local offset from UTC at the cast, in minutes
  TReadingSource source = TReadingSource::Cast;
  TRuneDeskTpl tpl;          // the whole template as it was
  std::vector<TRune> runes;  // one per position, in position order
  std::string question, notes, outcome;
  int64_t questionChanged = 0, notesChanged = 0, outcomeChanged = 0;
};

// The user's three texts of a reading.
enum class TReadingText { Question, Notes, Outcome };

// A line of the journal window's table.
struct TReadingRow {
  int64_t id = 0;
  int64_t castUtcMs = 0;
  int32_t utcOffsetMin = 0;
  TReadingSource source = TReadingSource::Cast;
  std::string spread;    // UTF-8
  std::string question;  // UTF-8, at most the first RowQuestionLimit bytes
  std::vector<TRune> runes;
};
inline constexpr std::size_t RowQuestionLimit = 400;

// Where a line of the table stands in its order: the values it is sorted by, as stored (the
// spread, question or runes, then the cast time and the id). A page goes on after it also when
// its reading has been deleted meanwhile.
using TSortValue = std::variant<std::nullptr_t, int64_t, double, std::string, std::vector<unsigned char>>;
struct TRowKey {
  std::vector<TSortValue> values;  // empty: before the first row
  bool operator==(const TRowKey&) const = default;
};

// A page of the table: its lines, and the keys of the first and the last of them.
struct TReadingPage {
  std::vector<TReadingRow> rows;
  TRowKey first, last;
};

// The runes alone of a set of readings, for the statistics: every reading's runes, in position
// order, one reading after another in one buffer.
struct TJournalRunes {
  std::vector<TRune> runes;
  std::vector<std::size_t> ends;         // reading i's runes end at runes[ends[i]]
  std::vector<TReadingSource> sources;   // by reading
  std::size_t size() const { return ends.size(); }
  std::span<const TRune> RunesOf(std::size_t reading) const {
    const std::size_t begin = reading == 0 ? 0 : ends[reading - 1];
    return std::span<const TRune>(runes).subspan(begin, ends[reading] - begin);
  }
};

// How a rune lay, for the rune filter.
enum class TRuneLie { Any, Upright, Reversed };

// What the journal window shows. Every part left at its default lets every reading through.
struct TJournalFilter {
  std::string text;                   // words (UTF-8); a reading must hold each word's start
  int32_t rune = -1;                  // 0..LastRune: only readings in which this rune fell
  TRuneLie lie = TRuneLie::Any;       // with `rune`: how it lay
  std::optional<int64_t> fromUtcMs;   // cast at or after
  std::optional<int64_t> toUtcMs;     // cast before
  bool operator==(const TJournalFilter&) const = default;
};

enum class TJournalSort { Date, Spread, Question, Runes };

// How often each rune fell in the filtered readings.
struct TRuneCount {
  int64_t upright = 0;
  int64_t reversed = 0;
};

// Everything that can go wrong with the journal. what() is a Russian sentence for the user
// (without the file's name, which `path` gives).
struct TJournalError : std::runtime_error {
  enum class TKind {
    NotDatabase,  // the file is not an SQLite database
    NotJournal,   // an SQLite database of something else
    Truncated,    // shorter than its header says
    Damaged,      // fails the integrity check, or SQLite finds it malformed
    TooNew,       // written by a newer version of the program
    Unwritable,   // the folder or file cannot be created or written
    WriteFailed,  // a change could not be made (full disk, I/O error, busy too long)
    Cancelled,    // the opening was called off
    Refused,      // the change itself can never be stored (a reading whose runes are wrong)
  };
  TJournalError(TKind kind, const std::string& message, std::filesystem::path path)
      : std::runtime_error(message), kind(kind), path(std::move(path)) {}
  // The file is there but must not be touched: the user decides what to do with it.
  bool Damaged() const {
    return kind != TKind::Unwritable && kind != TKind::WriteFailed && kind != TKind::Cancelled && kind != TKind::Refused;
  }
  TKind kind;
  std::filesystem::path path;
};

// The journal's place for this user: $XDG_DATA_HOME/velanta/journal.sqlite (with
// ~/.local/share when that is unset) on Linux and other Unix systems, the per-user
// application data folder on Windows and macOS. `env` looks up environment variables.
std::filesystem::path DefaultJournalPath(
    const std::function<const char*(const char*)>& env = [](const char* name) { return std::getenv(name); });

// A name beside `path` that no file has yet: journal-2.sqlite, journal-3.sqlite...
std::filesystem::path FreePathBeside(const std::filesystem::path& path);

// The current time, milliseconds since the Unix epoch.
int64_t NowUtcMs();
// The local offset from UTC at `utcMs`, in minutes.
int32_t LocalOffsetMin(int64_t utcMs);

// Lets another thread call off the opening of a journal, its check of a large file included.
class TJournalCancel {
public:
  void Cancel();
  bool Cancelled() const;

private:
  friend class TJournal;
  void Watch(sqlite3* db);
  mutable std::mutex mutex_;
  sqlite3* db_ = nullptr;
  bool cancelled_ = false;
};

// The times a reading may hold: from 0001-01-02 to 9999-12-30 UTC, and local offsets of at most
// 14 hours either way. A damaged row's values outside are brought to the nearest bound when read,
// so that every date made of them is a real one.
inline constexpr int64_t EarliestCastUtcMs = -62135510400000;
inline constexpr int64_t LatestCastUtcMs = 253402128000000;
inline constexpr int32_t UtcOffsetLimitMin = 14 * 60;

// Texts longer than this are cut (at a character boundary) when stored.
inline constexpr std::size_t TextLimit = 4u << 20;

// How deeply a journal file's pages are checked: Quick reads every page and record (about a
// fifth of the time of Full), Full also matches every index with its table. None leaves the
// check to the caller.
enum class TJournalCheck { None, Quick, Full };

// An open journal. Every change is one transaction; a change that fails throws TJournalError
// and leaves the file as it was.
class TJournal {
public:
  // The schema version this program writes.
  static constexpr int32_t SchemaVersion = 4;

  // Opens the journal at `path`, creating it (and its folder, for the owner only) when it is
  // not there, and brings its schema up to date. Throws TJournalError; a file found damaged,
  // foreign or too new is left exactly as it was. `cancel`, when given, may call the opening off
  // from another thread (TJournalError, kind Cancelled). `check` says how the file's pages are
  // checked first; with None they are not, unless opening would write to the file (a schema
  // to upgrade, a file not yet in write-ahead-log mode): it is then checked quickly all the same.
  explicit TJournal(const std::filesystem::path& path, TJournalCancel* cancel = nullptr,
                    TJournalCheck check = TJournalCheck::Quick);
  // A second connection, for reading only, to the journal at `path` that a TJournal holds open:
  // the file is in WAL mode, so its queries run on another thread beside the writer's. While
  // `*stop` is true, the statement running is called off (it throws TJournalError).
  struct TReadOnly { const std::atomic<bool>* stop = nullptr; };
  TJournal(const std::filesystem::path& path, TReadOnly readOnly);
  ~TJournal();
  TJournal(const TJournal&) = delete;
  TJournal& operator=(const TJournal&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // How long a change waits for another copy of the program that holds the journal before it
  // fails (10 s unless set).
  void SetBusyWait(int milliseconds);

  // Records a reading and returns its id. `reading.id` is ignored.
  int64_t Record(const TJournalReading& reading);
  // Records several readings in one transaction; returns their ids in order.
  std::vector<int64_t> RecordAll(std::span<const TJournalReading> readings);
  // Sets one of a reading's texts, cut to TextLimit; returns false when it had to be cut.
  // A reading that is no longer there is left alone.
  bool SetText(int64_t id, TReadingText which, std::string_view text, int64_t nowUtcMs = NowUtcMs());
  // Removes readings; ids that are not there are skipped.
  void Delete(std::span<const int64_t> ids);

  std::optional<TJournalReading> Load(int64_t id) const;
  // The ids of the readings that pass `filter`, in the order asked (newest first by default).
  std::vector<int64_t> Find(const TJournalFilter& filter, TJournalSort sort = TJournalSort::Date,
                            bool descending = true) const;
  int64_t Count(const TJournalFilter& filter) const;
  // The table lines of `ids`, in the order of `ids`; ids no longer there are left out.
  std::vector<TReadingRow> Rows(std::span<const int64_t> ids) const;
  // At most `limit` table lines of the readings that pass `filter`, in the order asked: after
  // the row whose key is `after` (from the first row when it has none), `skip` rows further on.
  // `passing`, the Count of `filter` when it is known, lets the journal choose the faster way.
  TReadingPage Page(const TJournalFilter& filter, TJournalSort sort, bool descending, const TRowKey& after = {},
                    int64_t skip = 0, int64_t limit = 64, int64_t passing = -1) const;
  // How many readings come before reading `id` among those that pass `filter`, in the order
  // asked; std::nullopt when it does not pass or is not there.
  std::optional<int64_t> PlaceOf(int64_t id, const TJournalFilter& filter, TJournalSort sort, bool descending) const;
  // Source and runes of every reading that passes `filter`, in no particular order.
  TJournalRunes Runes(const TJournalFilter& filter) const;
  std::array<TRuneCount, RuneCount> CountRunes(const TJournalFilter& filter) const;
  // A number that changes whenever another connection has changed the journal since this one
  // last asked: what was read before still holds while it stays the same.
  int64_t DataVersion() const;

  // Checks the journal's pages through this connection (TJournalError, kind Damaged, when they
  // fail; Cancelled when `cancel` calls it off). Nothing is written.
  void CheckIntegrity(TJournalCheck depth, TJournalCancel* cancel = nullptr) const;

  // Writes a consistent copy of the whole journal to `target` while the journal stays in use,
  // saved as SaveFileSafely saves: a link is written through, a read-only file is refused. The
  // copy is checked fully before it is saved; when it fails the check it is saved all the same
  // (it holds everything the journal holds) and TJournalError (Damaged) then says so.
  void Backup(const std::filesystem::path& target) const;
  // Puts back the readings of the copy at `copy` (a journal made by Backup, or any journal
  // file), while the journal stays open: the copy is checked first (a journal of this program,
  // whole, of a version it reads), the journal as it was is kept as a backup at `kept`, and the
  // copy's pages then replace the journal's through this connection, so that no write-ahead log
  // left beside the file by a crash is replayed over them. Throws TJournalError; the journal
  // is then as it was.
  void Restore(const std::filesystem::path& copy, const std::filesystem::path& kept);
  // Writes readings as CSV (RFC 4180, UTF-8): date, spread, question, notes, outcome, then
  // position, meaning, rune and orientation for each position. Rune names come from `values`.
  // A field that a spreadsheet would take for a formula gets a leading apostrophe; NUL and bytes
  // that are not UTF-8 become U+FFFD.
  void ExportCsv(std::span<const int64_t> ids, const std::filesystem::path& target,
                 const TRuneValues& values = RuneValues) const;

private:
  // Backup's work; returns whether the copy passed the full check (not checked unless `check`).
  bool SaveCopy(const std::filesystem::path& target, bool check) const;

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
};

// The CSV of readings, as ExportCsv writes it.
std::string ReadingsCsv(const std::vector<TJournalReading>& readings, const TRuneValues& values = RuneValues);

