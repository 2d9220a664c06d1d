#include "journal/Journal.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <system_error>
#include <thread>
#include <utility>

#include "files/SafeSave.h"
#include "journal/Encoding.h"
#include "journal/JournalFile.h"
#include "journal/Schema.h"
#include "journal/Sqlite.h"
#include "journal/TextSearch.h"
#include "knowledge/Cp1251.h"
#include "knowledge/Limits.h"

namespace fs = std::filesystem;
using TKind = TJournalError::TKind;

namespace {

constexpr int BusyTimeoutMs = 10000;

// The collation that sorts and compares the typed texts as the user reads them.
void AddFoldCollation(sqlite3* db) {
  sqlite3_create_collation(db, "velanta_fold", SQLITE_UTF8, nullptr,
                           [](void*, int lengthA, const void* a, int lengthB, const void* b) {
                             return FoldCompare({static_cast<const char*>(a), static_cast<std::size_t>(lengthA)},
                                                {static_cast<const char*>(b), static_cast<std::size_t>(lengthB)});
                           });
}

void PrepareConnection(sqlite3* db, const fs::path& path) {
  ExecSql(db, "PRAGMA journal_mode=WAL", path, "Журнал не открывается");
  // In WAL mode a commit that has returned survives the program being killed; the log is
  // synced at checkpoints, so a power loss can cost at most the latest changes, never the file.
  ExecSql(db, "PRAGMA synchronous=NORMAL", path, "Журнал не открывается");
  ExecSql(db, "PRAGMA foreign_keys=ON", path, "Журнал не открывается");
  AddFoldCollation(db);
}

int64_t StoredTime(int64_t stored) { return std::clamp(stored, EarliestCastUtcMs, LatestCastUtcMs); }
int32_t StoredOffset(int64_t stored) {
  return static_cast<int32_t>(std::clamp<int64_t>(stored, -UtcOffsetLimitMin, UtcOffsetLimitMin));
}

TReadingSource SourceOf(int64_t stored) { return stored == 1 ? TReadingSource::Entered : TReadingSource::Cast; }

}  // namespace

// ---- time ----------------------------------------------------------------------------

int64_t NowUtcMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int32_t LocalOffsetMin(int64_t utcMs) {
  const std::time_t seconds = static_cast<std::time_t>(utcMs / 1000);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  using namespace std::chrono;
  const sys_days day{year(local.tm_year + 1900) / month(static_cast<unsigned>(local.tm_mon + 1)) /
                     static_cast<unsigned>(local.tm_mday)};
  const int64_t asUtc = day.time_since_epoch().count() * 86400 + local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  return static_cast<int32_t>((asUtc - static_cast<int64_t>(seconds)) / 60);
}

// ---- the journal ---------------------------------------------------------------------

void TJournalCancel::Cancel() {
  const std::lock_guard lock(mutex_);
  cancelled_ = true;
  if (db_) sqlite3_interrupt(db_);
}

bool TJournalCancel::Cancelled() const {
  const std::lock_guard lock(mutex_);
  return cancelled_;
}

void TJournalCancel::Watch(sqlite3* db) {
  const std::lock_guard lock(mutex_);
  db_ = db;
  if (db && cancelled_) sqlite3_interrupt(db);
}

TJournal::TJournal(const fs::path& path, TJournalCancel* cancel, TJournalCheck check) : path_(path) {
  if (path.empty())
    throw TJournalError(TKind::Unwritable, "Не найдена папка данных пользователя для журнала", path);
  std::error_code error;
  const bool fresh = !fs::exists(fs::symlink_status(path, error));
  const bool inLogMode = !fresh && CheckHeader(path);
  if (fs::exists(path.parent_path(), error) || path.parent_path().empty()) CheckWritable(path, !fresh);
  if (fresh) {
    std::string cause;
    if (!CreateOwnerOnlyFile(path, cause)) throw TJournalError(TKind::Unwritable, cause, path);
  }
  db_ = OpenConnection(path, SQLITE_OPEN_READWRITE, BusyTimeoutMs);
  try {
    if (cancel) {
      // An interrupt only stops a statement already running; the handler catches a call-off
      // that came before. Asked every thousand steps: asked at each one, it made the check of a
      // large journal take three times as long.
      cancel->Watch(db_);
      sqlite3_progress_handler(db_, 1000, [](void* c) { return static_cast<TJournalCancel*>(c)->Cancelled() ? 1 : 0; },
                               cancel);
    }
    try {
      if (!fresh) {
        CheckSchema(db_, path_);
        // A damaged file is never written to: where opening would write, it is checked first.
        if (check == TJournalCheck::None && (!inLogMode || SchemaIsOld(db_, path_))) check = TJournalCheck::Quick;
        if (check != TJournalCheck::None) ::CheckIntegrity(db_, path_, check == TJournalCheck::Full);
      }
    } catch (const TJournalError&) {
      sqlite3_progress_handler(db_, 0, nullptr, nullptr);
      if (cancel) cancel->Watch(nullptr);
      if (cancel && cancel->Cancelled()) throw TJournalError(TKind::Cancelled, "Открытие журнала прервано", path);
      throw;
    }
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    if (cancel) cancel->Watch(nullptr);
    if (cancel && cancel->Cancelled()) throw TJournalError(TKind::Cancelled, "Открытие журнала прервано", path);
    if (sqlite3_db_readonly(db_, "main") == 1)
      throw TJournalError(TKind::Unwritable, "Файл журнала доступен только для чтения", path);
    PrepareConnection(db_, path_);
    UpgradeSchema(db_, path_);
  } catch (const TJournalError& failure) {
    sqlite3_close(db_);
    db_ = nullptr;
    // SQLite reports a disk too full for its log at opening as an input/output error.
    if (!failure.Damaged() && failure.kind != TKind::Cancelled && DiskFull(path.parent_path()))
      throw TJournalError(TKind::Unwritable, "Журнал не открывается: диск заполнен", path);
    throw;
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

TJournal::~TJournal() { sqlite3_close(db_); }

TJournal::TJournal(const fs::path& path, TReadOnly readOnly) : path_(path) {
  db_ = OpenConnection(path, SQLITE_OPEN_READONLY, BusyTimeoutMs);
  AddFoldCollation(db_);
  if (readOnly.stop) {
    sqlite3_progress_handler(
        db_, 1000, [](void* stop) { return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0; },
        const_cast<std::atomic<bool>*>(readOnly.stop));
  }
}

void TJournal::CheckIntegrity(TJournalCheck depth, TJournalCancel* cancel) const {
  if (depth == TJournalCheck::None) return;
  if (cancel) {
    // As at opening: the handler catches a call-off that came before the check began.
    cancel->Watch(db_);
    sqlite3_progress_handler(db_, 1000, [](void* c) { return static_cast<TJournalCancel*>(c)->Cancelled() ? 1 : 0; },
                             cancel);
  }
  const auto done = [&] {
    if (!cancel) return;
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    cancel->Watch(nullptr);
    if (cancel->Cancelled()) throw TJournalError(TKind::Cancelled, "Проверка журнала прервана", path_);
  };
  try {
    ::CheckIntegrity(db_, path_, depth == TJournalCheck::Full);
  } catch (const TJournalError&) {
    done();
    throw;
  }
  done();
}

void TJournal::SetBusyWait(int milliseconds) { sqlite3_busy_timeout(db_, milliseconds); }

int64_t TJournal::Record(const TJournalReading& reading) { return RecordAll(std::span(&reading, 1)).front(); }

std::vector<int64_t> TJournal::RecordAll(std::span<const TJournalReading> readings) {
  for (const TJournalReading& reading : readings) {
    if (!ValidRunes(reading.runes))
      throw TJournalError(TKind::Refused, "Расклад не записан в журнал: его руны неверны", path_);
  }
  std::vector<int64_t> ids;
  InTransaction(db_, path_, [&] {
    TStatement addTemplate(db_, "INSERT OR IGNORE INTO templates(name, cols, rows, body) VALUES (?, ?, ?, ?)", path_);
    TStatement findTemplate(db_, "SELECT id FROM templates WHERE name = ? AND cols = ? AND rows = ? AND body = ?", path_);
    TStatement addReading(db_,
                          "INSERT INTO readings(cast_utc, utc_offset, template_id, spread, runes, question, notes, "
                          "outcome, source, question_changed, notes_changed, outcome_changed) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                          path_);
    TStatement addRune(db_, "INSERT INTO reading_runes(reading_id, rune, upright) VALUES (?, ?, ?)", path_);
    for (const TJournalReading& r : readings) {
      const std::vector<TValue> tpl = {std::vector<unsigned char>(r.tpl.name.begin(), r.tpl.name.end()),
                                       int64_t{r.tpl.cols}, int64_t{r.tpl.rows}, TemplateBody(r.tpl)};
      addTemplate.BindAll(tpl).Run();
      addTemplate.Reset();
      findTemplate.BindAll(tpl);
      findTemplate.Step();
      const int64_t templateId = findTemplate.Int(0);
      findTemplate.Reset();
      addReading.BindAll({r.castUtcMs, int64_t{r.utcOffsetMin}, templateId, Cp1251ToUtf8(r.tpl.name),
                          RunesBlob(r.runes), std::string(CutAtCharacter(r.question, TextLimit)),
                          std::string(CutAtCharacter(r.notes, TextLimit)),
                          std::string(CutAtCharacter(r.outcome, TextLimit)), int64_t{static_cast<int32_t>(r.source)},
                          r.questionChanged, r.notesChanged, r.outcomeChanged})
          .Run();
      addReading.Reset();
      const int64_t id = sqlite3_last_insert_rowid(db_);
      for (const TRune& rune : r.runes) {
        addRune.BindAll({id, int64_t{rune.rune}, int64_t{rune.upright ? 1 : 0}}).Run();
        addRune.Reset();
      }
      ids.push_back(id);
    }
  });
  return ids;
}

bool TJournal::SetText(int64_t id, TReadingText which, std::string_view text, int64_t nowUtcMs) {
  static const char* const Updates[] = {
      "UPDATE readings SET question = ?, question_changed = ? WHERE id = ? AND question IS NOT ?",
      "UPDATE readings SET notes = ?, notes_changed = ? WHERE id = ? AND notes IS NOT ?",
      "UPDATE readings SET outcome = ?, outcome_changed = ? WHERE id = ? AND outcome IS NOT ?",
  };
  const std::string_view kept = CutAtCharacter(text, TextLimit);
  InTransaction(db_, path_, [&] {
    TStatement update(db_, Updates[static_cast<int>(which)], path_);
    update.BindText(1, kept).Bind(2, nowUtcMs).Bind(3, id).BindText(4, kept).Run();
  });
  return kept.size() == text.size();
}

void TJournal::Delete(std::span<const int64_t> ids) {
  InTransaction(db_, path_, [&] {
    TStatement remove(db_, "DELETE FROM readings WHERE id = ?", path_);
    for (int64_t id : ids) {
      remove.Bind(1, id).Run();
      remove.Reset();
    }
  });
}

std::optional<TJournalReading> TJournal::Load(int64_t id) const {
  TStatement select(db_,
                    "SELECT r.cast_utc, r.utc_offset, r.source, t.name, t.cols, t.rows, t.body, r.runes, "
                    "r.question, r.notes, r.outcome, r.question_changed, r.notes_changed, r.outcome_changed "
                    "FROM readings r JOIN templates t ON t.id = r.template_id WHERE r.id = ?",
                    path_);
  select.Bind(1, id);
  if (!select.Step()) return std::nullopt;
  TJournalReading r;
  r.id = id;
  r.castUtcMs = StoredTime(select.Int(0));
  r.utcOffsetMin = StoredOffset(select.Int(1));
  r.source = SourceOf(select.Int(2));
  r.tpl.name = select.Text(3);
  r.tpl.cols = static_cast<int32_t>(select.Int(4));
  r.tpl.rows = static_cast<int32_t>(select.Int(5));
  if (!ReadTemplateBody(select.Text(6), r.tpl))
    throw TJournalError(TKind::Damaged, "Запись журнала повреждена: шаблон расклада не читается", path_);
  r.runes = RunesFromBlob(select.Text(7));
  if (r.runes.size() > r.tpl.positions.size()) r.runes.resize(r.tpl.positions.size());
  r.question = select.Text(8);
  r.notes = select.Text(9);
  r.outcome = select.Text(10);
  r.questionChanged = select.Int(11);
  r.notesChanged = select.Int(12);
  r.outcomeChanged = select.Int(13);
  return r;
}

namespace {

// What each sort orders by: its own column (none for the date), then the cast time and the id,
// so that every row has a place of its own. The typed texts are compared as the user reads them.
const char* const SortColumns[] = {nullptr, "r.spread", "r.question", "r.runes"};

// The sort's own term, or empty for the date.
std::string SortTerm(TJournalSort sort) {
  const char* column = SortColumns[static_cast<int>(sort)];
  if (!column) return {};
  const bool folded = sort == TJournalSort::Spread || sort == TJournalSort::Question;
  return std::string(column) + (folded ? " COLLATE velanta_fold" : "");
}

std::string KeyTerms(TJournalSort sort) {
  const std::string term = SortTerm(sort);
  return (term.empty() ? term : term + ", ") + "r.cast_utc, r.id";
}

std::string OrderBy(TJournalSort sort, bool descending) {
  const std::string direction = descending ? " DESC" : " ASC";
  const std::string term = SortTerm(sort);
  return " ORDER BY " + (term.empty() ? term : term + direction + ", ") + "r.cast_utc" + direction + ", r.id" + direction;
}

// " WHERE " or " AND ": what joins one more term to `where`.
const char* Joiner(const TWhere& where) { return where.sql.empty() ? " WHERE " : " AND "; }

// The rows that come after `key` in the order: `(key terms) < (?, ?, ?)` going down.
std::string AfterKey(TJournalSort sort, bool descending, std::size_t values) {
  std::string places = "?";
  for (std::size_t i = 1; i < values; ++i) places += ", ?";
  return "(" + KeyTerms(sort) + (descending ? ") < (" : ") > (") + places + ")";
}

}  // namespace

std::vector<int64_t> TJournal::Find(const TJournalFilter& filter, TJournalSort sort, bool descending) const {
  const TWhere where = WhereOf(filter);
  TStatement select(db_, "SELECT r.id FROM readings r" + where.sql + OrderBy(sort, descending), path_);
  select.BindAll(where.values);
  std::vector<int64_t> ids;
  while (select.Step()) ids.push_back(select.Int(0));
  return ids;
}

int64_t TJournal::Count(const TJournalFilter& filter) const {
  // Without a period the readings themselves need not be read: the rune index has a row for
  // each reading with the rune, the text index one for each reading, kept with it in every change.
  const std::string match = MatchQuery(filter.text);
  TWhere where;
  std::string sql;
  if (filter.fromUtcMs || filter.toUtcMs || (filter.rune < 0 && match.empty())) {
    where = WhereOf(filter);
    sql = "SELECT count(*) FROM readings r" + where.sql;
  } else if (filter.rune < 0) {
    sql = "SELECT count(*) FROM readings_text WHERE readings_text MATCH ?";
    where.values = {match};
  } else {
    sql = "SELECT count(*) FROM reading_runes WHERE rune = ?";
    where.values = {int64_t{filter.rune}};
    if (filter.lie != TRuneLie::Any) {
      sql += " AND upright = ?";
      where.values.emplace_back(int64_t{filter.lie == TRuneLie::Upright ? 1 : 0});
    }
    if (!match.empty()) {
      // Each reading with the rune is looked for among those with the words, not the other way.
      sql += " AND +reading_id IN (SELECT rowid FROM readings_text WHERE readings_text MATCH ?)";
      where.values.emplace_back(match);
    }
  }
  TStatement select(db_, sql, path_);
  select.BindAll(where.values);
  return select.Step() ? select.Int(0) : 0;
}

std::vector<TReadingRow> TJournal::Rows(std::span<const int64_t> ids) const {
  TStatement select(db_,
                    "SELECT cast_utc, utc_offset, source, spread, substr(question, 1, ?), runes "
                    "FROM readings WHERE id = ?",
                    path_);
  std::vector<TReadingRow> rows;
  rows.reserve(ids.size());
  for (int64_t id : ids) {
    select.Bind(1, static_cast<int64_t>(RowQuestionLimit)).Bind(2, id);
    if (select.Step()) {
      rows.push_back({id, StoredTime(select.Int(0)), StoredOffset(select.Int(1)),
                      SourceOf(select.Int(2)), select.Text(3),
                      select.Text(4), RunesFromBlob(select.Text(5))});
    }
    select.Reset();
  }
  return rows;
}

TReadingPage TJournal::Page(const TJournalFilter& filter, TJournalSort sort, bool descending, const TRowKey& after,
                           int64_t skip, int64_t limit, int64_t passing) const {
  // By date, the page is read either by the cast index, testing each reading met, or from the
  // readings that pass, sorted. The first reads about (skip + limit) × all ÷ passing readings,
  // the second all that pass, each at several times the cost.
  bool inCastOrder = false;
  if (sort == TJournalSort::Date && passing > 0 && (filter.rune >= 0 || !MatchQuery(filter.text).empty())) {
    TStatement last(db_, "SELECT max(id) FROM readings", path_);
    // The highest id stands for the number of readings (a file may hold any id: in floating point).
    const double all = last.Step() ? static_cast<double>(last.Int(0)) : 0.0;
    const double read = static_cast<double>(std::max<int64_t>(skip, 0)) + static_cast<double>(std::max<int64_t>(limit, 0));
    inCastOrder = read * all < 4.0 * static_cast<double>(passing) * static_cast<double>(passing);
  }
  TWhere where = WhereOf(filter, inCastOrder);
  std::vector<TValue> values = {static_cast<int64_t>(RowQuestionLimit)};
  values.insert(values.end(), where.values.begin(), where.values.end());
  std::string sql = "SELECT r.id, r.cast_utc, r.utc_offset, r.source, r.spread, substr(r.question, 1, ?), r.runes";
  // The key's own column: the spread and the runes are read for the line anyway, the question
  // only in part.
  static const int KeyColumns[] = {-1, 4, 7, 6};
  const int keyColumn = KeyColumns[static_cast<int>(sort)];
  if (sort == TJournalSort::Question) sql += ", r.question";
  sql += " FROM readings r" + where.sql;
  if (!after.values.empty()) {
    sql += Joiner(where) + AfterKey(sort, descending, after.values.size());
    values.insert(values.end(), after.values.begin(), after.values.end());
  }
  sql += OrderBy(sort, descending) + " LIMIT ? OFFSET ?";
  values.emplace_back(std::max<int64_t>(limit, 0));
  values.emplace_back(std::max<int64_t>(skip, 0));
  TStatement select(db_, sql, path_);
  select.BindAll(values);
  TReadingPage page;
  while (select.Step()) {
    const int64_t id = select.Int(0);
    page.rows.push_back({id, StoredTime(select.Int(1)), StoredOffset(select.Int(2)), SourceOf(select.Int(3)),
                         select.Text(4), select.Text(5), RunesFromBlob(select.Text(6))});
    page.last.values.clear();
    if (keyColumn >= 0) page.last.values.push_back(select.Value(keyColumn));
    page.last.values.push_back(select.Value(1));
    page.last.values.emplace_back(id);
    if (page.rows.size() == 1) page.first = page.last;
  }
  return page;
}

std::optional<int64_t> TJournal::PlaceOf(int64_t id, const TJournalFilter& filter, TJournalSort sort,
                                         bool descending) const {
  const TWhere where = WhereOf(filter);
  const char* const column = SortColumns[static_cast<int>(sort)];
  TStatement key(db_, std::string("SELECT ") + (column ? column : "NULL") + ", r.cast_utc FROM readings r" + where.sql +
                          Joiner(where) + "r.id = ?",
                 path_);
  key.BindAll(where.values).Bind(static_cast<int>(where.values.size()) + 1, id);
  if (!key.Step()) return std::nullopt;
  std::vector<TValue> values = where.values;
  if (column) values.push_back(key.Value(0));
  values.push_back(key.Value(1));
  values.emplace_back(id);
  // The rows before it are those it comes after in the other direction.
  TStatement count(db_, "SELECT count(*) FROM readings r" + where.sql + Joiner(where) +
                            AfterKey(sort, !descending, values.size() - where.values.size()),
                   path_);
  count.BindAll(values);
  return count.Step() ? count.Int(0) : 0;
}

// No order is asked: the statistics need none, and the table's own order is then one read
// through it instead of a look-up of every reading by the date's index.
TJournalRunes TJournal::Runes(const TJournalFilter& filter) const {
  const TWhere where = WhereOf(filter);
  TStatement select(db_, "SELECT r.source, r.runes FROM readings r" + where.sql, path_);
  select.BindAll(where.values);
  TJournalRunes result;
  while (select.Step()) {
    result.sources.push_back(SourceOf(select.Int(0)));
    AppendRunesFromBlob(select.Text(1), result.runes);
    result.ends.push_back(result.runes.size());
  }
  return result;
}

std::array<TRuneCount, RuneCount> TJournal::CountRunes(const TJournalFilter& filter) const {
  const TWhere where = WhereOf(filter);
  TStatement select(db_, "SELECT x.rune, x.upright, count(*) FROM reading_runes x JOIN readings r ON r.id = x.reading_id" +
                             where.sql + " GROUP BY x.rune, x.upright", path_);
  select.BindAll(where.values);
  std::array<TRuneCount, RuneCount> counts{};
  while (select.Step()) {
    const int64_t rune = select.Int(0);
    if (!IsRuneNumber(rune)) continue;
    (select.Int(1) ? counts[static_cast<std::size_t>(rune)].upright : counts[static_cast<std::size_t>(rune)].reversed) =
        select.Int(2);
  }
  return counts;
}

int64_t TJournal::DataVersion() const {
  TStatement select(db_, "PRAGMA data_version", path_);
  return select.Step() ? select.Int(0) : 0;
}

void TJournal::Backup(const fs::path& target) const {
  if (!SaveCopy(target, true))
    throw TJournalError(TKind::Damaged,
                        "Резервная копия записана, но журнал повреждён: он не проходит полную проверку целостности, "
                        "и копия повреждена так же. Не удаляйте прежние копии журнала",
                        target);
}

bool TJournal::SaveCopy(const fs::path& target, bool check) const {
  RefuseOwnFile(target, path_);
  // A consistent copy is taken into memory, in steps so that another copy of the program is
  // never kept waiting long, and then saved as every other file the user keeps is saved.
  sqlite3* copy = nullptr;
  int rc = sqlite3_open_v2(":memory:", &copy, SQLITE_OPEN_READWRITE, nullptr);
  std::string bytes;
  bool whole = true;
  if (rc == SQLITE_OK) {
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db_, "main");
    if (!backup) {
      rc = sqlite3_errcode(copy);
    } else {
      while ((rc = sqlite3_backup_step(backup, 256)) == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (rc != SQLITE_OK) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      const int finish = sqlite3_backup_finish(backup);
      if (rc == SQLITE_DONE) rc = finish;
    }
    if (rc == SQLITE_OK && check) {
      // The copy is the journal page for page: its check is the journal's, and it is exactly
      // what is saved.
      try {
        ::CheckIntegrity(copy, target, true);
      } catch (const TJournalError&) {
        whole = false;
      }
    }
    if (rc == SQLITE_OK) {
      sqlite3_int64 size = 0;
      unsigned char* image = sqlite3_serialize(copy, "main", &size, 0);
      if (!image) rc = SQLITE_NOMEM;
      else bytes.assign(reinterpret_cast<const char*>(image), static_cast<std::size_t>(size));
      sqlite3_free(image);
    }
  }
  sqlite3_close(copy);
  if (rc != SQLITE_OK)
    throw TJournalError(TKind::WriteFailed, "Резервная копия не записана: " + SqliteCause(rc), target);
  // The copy is one self-contained file, without a write-ahead log beside it: its header says
  // so (the file format's read and write versions, 1 for a rollback journal).
  if (bytes.size() >= 100) bytes[18] = bytes[19] = 1;
  try {
    SaveFileSafely(target, bytes, "резервную копию журнала");
  } catch (const std::runtime_error& error) {
    throw TJournalError(TKind::WriteFailed, error.what(), target);
  }
  return whole;
}

void TJournal::ExportCsv(std::span<const int64_t> ids, const fs::path& target, const TRuneValues& values) const {
  RefuseOwnFile(target, path_);
  std::vector<TJournalReading> readings;
  readings.reserve(ids.size());
  for (int64_t id : ids) {
    if (auto reading = Load(id)) readings.push_back(std::move(*reading));
  }
  try {
    SaveFileSafely(target, ReadingsCsv(readings, values), "журнал");
  } catch (const std::runtime_error& error) {
    throw TJournalError(TKind::WriteFailed, error.what(), target);
  }
}
