#include "journal/Journal.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>

#include "files/SafeSave.h"
#include "interpret/RtfText.h"
#include "knowledge/Cp1251.h"

namespace fs = std::filesystem;
using TKind = TJournalError::TKind;

namespace {

// "Velj" in the file's header: tells our journal from other programs' SQLite files.
constexpr int32_t ApplicationId = 0x56656C6A;
constexpr int BusyTimeoutMs = 10000;
constexpr unsigned char ReversedBit = 0x80;

// ---- errors --------------------------------------------------------------------------

// SQLite's own messages are English; the user gets the cause in Russian.
std::string SqliteCause(int code) {
  switch (code & 0xFF) {
    case SQLITE_FULL: return "диск заполнен";
    case SQLITE_READONLY: return "файл доступен только для чтения";
    case SQLITE_PERM:
    case SQLITE_AUTH: return "нет прав на запись";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "журнал слишком долго занят другой копией программы";
    case SQLITE_IOERR: return "ошибка чтения или записи диска";
    case SQLITE_CANTOPEN: return "файл не открывается";
    case SQLITE_CORRUPT: return "файл повреждён";
    case SQLITE_NOTADB: return "файл не является базой данных";
    case SQLITE_NOMEM: return "не хватает памяти";
    default: return "ошибка SQLite " + std::to_string(code);
  }
}

std::string SystemCause(const std::error_code& error) {
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
    return "нет прав на запись";
  if (error == std::errc::read_only_file_system) return "файловая система доступна только для чтения";
  if (error == std::errc::no_space_on_device) return "диск заполнен";
  if (error == std::errc::not_a_directory) return "на пути к папке лежит файл";
  if (error == std::errc::file_exists) return "файл уже есть";
  return error.message();
}

// A failure of SQLite while the file is read or changed.
[[noreturn]] void Fail(int code, const fs::path& path, const std::string& what) {
  const int primary = code & 0xFF;
  if (primary == SQLITE_NOTADB)
    throw TJournalError(TKind::NotDatabase, "Файл журнала не является базой данных", path);
  if (primary == SQLITE_CORRUPT)
    throw TJournalError(TKind::Damaged, "Файл журнала повреждён", path);
  throw TJournalError(TKind::WriteFailed, what + ": " + SqliteCause(code), path);
}

// ---- statements ----------------------------------------------------------------------

using TValue = std::variant<std::nullptr_t, int64_t, std::string, std::vector<unsigned char>>;

class TStatement {
public:
  TStatement(sqlite3* db, std::string_view sql, const fs::path& path) : db_(db), path_(path) {
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) Fail(rc, path_, "Журнал не читается");
  }
  ~TStatement() { sqlite3_finalize(stmt_); }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  TStatement& Bind(int index, const TValue& value) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(value)) rc = sqlite3_bind_null(stmt_, index);
    if (const auto* n = std::get_if<int64_t>(&value)) rc = sqlite3_bind_int64(stmt_, index, *n);
    if (const auto* s = std::get_if<std::string>(&value))
      rc = sqlite3_bind_text64(stmt_, index, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (const auto* b = std::get_if<std::vector<unsigned char>>(&value))
      rc = sqlite3_bind_blob64(stmt_, index, b->empty() ? "" : static_cast<const void*>(b->data()),
                               b->size(), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) Fail(rc, path_, "Журнал не записан");
    return *this;
  }
  TStatement& BindAll(const std::vector<TValue>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) Bind(static_cast<int>(i) + 1, values[i]);
    return *this;
  }
  TStatement& BindText(int index, std::string_view text) {
    const int rc = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) Fail(rc, path_, "Журнал не записан");
    return *this;
  }

  // True while there is a row.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(rc, path_, "Журнал не прочитан или не записан");
  }
  void Run() { while (Step()) {} }
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

  int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  bool Null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  std::string Text(int column) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
  }

private:
  sqlite3* db_;
  const fs::path& path_;
  sqlite3_stmt* stmt_ = nullptr;
};

void Exec(sqlite3* db, const char* sql, const fs::path& path, const std::string& what) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Fail(rc, path, what);
}

// Runs `change` as one write transaction; on any failure nothing of it stays.
template <class F>
void InTransaction(sqlite3* db, const fs::path& path, F&& change) {
  Exec(db, "BEGIN IMMEDIATE", path, "Журнал не записан");
  try {
    change();
    Exec(db, "COMMIT", path, "Журнал не записан");
  } catch (...) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

// ---- the schema ----------------------------------------------------------------------

// Each step takes the schema from version i to i + 1.
const char* const SchemaSteps[] = {
    // 1: readings, their templates (each distinct template stored once) and their runes.
    R"sql(
CREATE TABLE templates(
  id INTEGER PRIMARY KEY,
  name BLOB NOT NULL,
  cols INTEGER NOT NULL,
  rows INTEGER NOT NULL,
  body BLOB NOT NULL,
  UNIQUE(name, cols, rows, body));
CREATE TABLE readings(
  id INTEGER PRIMARY KEY,
  cast_utc INTEGER NOT NULL,
  utc_offset INTEGER NOT NULL,
  template_id INTEGER NOT NULL REFERENCES templates(id),
  spread TEXT NOT NULL,
  runes BLOB NOT NULL,
  question TEXT NOT NULL DEFAULT '',
  notes TEXT NOT NULL DEFAULT '',
  outcome TEXT NOT NULL DEFAULT '');
CREATE TABLE reading_runes(
  reading_id INTEGER NOT NULL REFERENCES readings(id) ON DELETE CASCADE,
  rune INTEGER NOT NULL,
  upright INTEGER NOT NULL,
  PRIMARY KEY(reading_id, rune)) WITHOUT ROWID;
CREATE INDEX readings_cast ON readings(cast_utc);
CREATE INDEX reading_runes_rune ON reading_runes(rune, upright, reading_id);
)sql",
    // 2: the source of a reading, when each text last changed, and the text search.
    R"sql(
ALTER TABLE readings ADD COLUMN source INTEGER NOT NULL DEFAULT 0;
ALTER TABLE readings ADD COLUMN question_changed INTEGER NOT NULL DEFAULT 0;
ALTER TABLE readings ADD COLUMN notes_changed INTEGER NOT NULL DEFAULT 0;
ALTER TABLE readings ADD COLUMN outcome_changed INTEGER NOT NULL DEFAULT 0;
CREATE VIRTUAL TABLE readings_text USING fts5(
  spread, question, notes, outcome,
  content='readings', content_rowid='id', tokenize='unicode61 remove_diacritics 0');
CREATE TRIGGER readings_text_insert AFTER INSERT ON readings BEGIN
  INSERT INTO readings_text(rowid, spread, question, notes, outcome)
    VALUES (new.id, new.spread, new.question, new.notes, new.outcome);
END;
CREATE TRIGGER readings_text_delete AFTER DELETE ON readings BEGIN
  INSERT INTO readings_text(readings_text, rowid, spread, question, notes, outcome)
    VALUES ('delete', old.id, old.spread, old.question, old.notes, old.outcome);
END;
CREATE TRIGGER readings_text_update AFTER UPDATE OF spread, question, notes, outcome ON readings BEGIN
  INSERT INTO readings_text(readings_text, rowid, spread, question, notes, outcome)
    VALUES ('delete', old.id, old.spread, old.question, old.notes, old.outcome);
  INSERT INTO readings_text(rowid, spread, question, notes, outcome)
    VALUES (new.id, new.spread, new.question, new.notes, new.outcome);
END;
INSERT INTO readings_text(readings_text) VALUES ('rebuild');
)sql",
};
static_assert(std::size(SchemaSteps) == TJournal::SchemaVersion);

// ---- templates and runes as stored ---------------------------------------------------

void PutU32(std::vector<unsigned char>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Positions and meanings: a count, then col, row (32-bit) and kind (8-bit) per position; a
// count, then length and bytes per meaning. Little-endian.
std::vector<unsigned char> TemplateBody(const TRuneDeskTpl& tpl) {
  std::vector<unsigned char> body;
  PutU32(body, static_cast<uint32_t>(tpl.positions.size()));
  for (const TRunePos& pos : tpl.positions) {
    PutU32(body, static_cast<uint32_t>(pos.col));
    PutU32(body, static_cast<uint32_t>(pos.row));
    body.push_back(static_cast<unsigned char>(pos.kind));
  }
  PutU32(body, static_cast<uint32_t>(tpl.meanings.size()));
  for (const std::string& meaning : tpl.meanings) {
    PutU32(body, static_cast<uint32_t>(meaning.size()));
    body.insert(body.end(), meaning.begin(), meaning.end());
  }
  return body;
}

class TReader {
public:
  explicit TReader(std::string_view bytes) : bytes_(bytes) {}
  bool U32(uint32_t& value) {
    if (bytes_.size() - at_ < 4) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) value |= uint32_t{static_cast<unsigned char>(bytes_[at_ + i])} << (8 * i);
    at_ += 4;
    return true;
  }
  bool Byte(unsigned char& value) {
    if (at_ >= bytes_.size()) return false;
    value = static_cast<unsigned char>(bytes_[at_++]);
    return true;
  }
  bool Bytes(std::size_t count, std::string& out) {
    if (bytes_.size() - at_ < count) return false;
    out.assign(bytes_.substr(at_, count));
    at_ += count;
    return true;
  }
  std::size_t Left() const { return bytes_.size() - at_; }

private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// False when the body is malformed; the template then keeps what was read.
bool ReadTemplateBody(std::string_view body, TRuneDeskTpl& tpl) {
  TReader in(body);
  uint32_t count = 0;
  if (!in.U32(count) || count > in.Left() / 9) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t col = 0, row = 0;
    unsigned char kind = 0;
    if (!in.U32(col) || !in.U32(row) || !in.Byte(kind)) return false;
    tpl.positions.push_back({static_cast<int32_t>(col), static_cast<int32_t>(row), static_cast<int8_t>(kind)});
  }
  if (!in.U32(count) || count > in.Left() / 4) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    std::string meaning;
    if (!in.U32(length) || !in.Bytes(length, meaning)) return false;
    tpl.meanings.push_back(std::move(meaning));
  }
  return in.Left() == 0;
}

std::vector<unsigned char> RunesBlob(const std::vector<TRune>& runes) {
  std::vector<unsigned char> blob;
  for (const TRune& r : runes) blob.push_back(static_cast<unsigned char>(r.rune | (r.upright ? 0 : ReversedBit)));
  return blob;
}

// Bytes that name no rune are skipped: a damaged row shows the runes it still has.
std::vector<TRune> RunesFromBlob(std::string_view blob) {
  std::vector<TRune> runes;
  runes.reserve(blob.size());
  for (char c : blob) {
    const auto byte = static_cast<unsigned char>(c);
    const int rune = byte & ~ReversedBit;
    if (rune < 25) runes.push_back({rune, (byte & ReversedBit) == 0});
  }
  return runes;
}

bool ValidRunes(const std::vector<TRune>& runes) {
  std::array<bool, 25> seen{};
  for (const TRune& r : runes) {
    if (r.rune < 0 || r.rune > 24 || seen[static_cast<std::size_t>(r.rune)]) return false;
    seen[static_cast<std::size_t>(r.rune)] = true;
  }
  return true;
}

// ---- text ----------------------------------------------------------------------------

// The longest start of `text` of at most `limit` bytes that does not split a UTF-8 sequence.
std::string_view CutAtCharacter(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// Reads one code point; a byte that starts no valid sequence stands for itself.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
  if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) {
    ++at;
    return lead;
  }
  char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return lead;
    }
    code = (code << 6) | (next & 0x3F);
  }
  at += static_cast<std::size_t>(length);
  return code;
}

// The sort key of a code point: case folded for Latin and Cyrillic, «ё» right after «е».
uint64_t FoldKey(char32_t c) {
  if (c >= U'A' && c <= U'Z') c += 32;
  else if (c >= 0x410 && c <= 0x42F) c += 0x20;
  else if (c >= 0x400 && c <= 0x40F) c += 0x50;
  if (c == 0x451) return uint64_t{0x435} * 2 + 1;
  return uint64_t{c} * 2;
}

int FoldCompare(void*, int lengthA, const void* a, int lengthB, const void* b) {
  const std::string_view x(static_cast<const char*>(a), static_cast<std::size_t>(lengthA));
  const std::string_view y(static_cast<const char*>(b), static_cast<std::size_t>(lengthB));
  std::size_t i = 0, j = 0;
  while (i < x.size() && j < y.size()) {
    const uint64_t p = FoldKey(NextCodePoint(x, i)), q = FoldKey(NextCodePoint(y, j));
    if (p != q) return p < q ? -1 : 1;
  }
  if (i < x.size()) return 1;
  if (j < y.size()) return -1;
  return 0;
}

bool WordCharacter(unsigned char c) {
  return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The full-text query for the user's words: every word must start a word of the reading.
// Each word is quoted, so nothing the user types is read as query syntax.
std::string MatchQuery(std::string_view text) {
  std::string query;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find_first_of(" \t\r\n\f\v", at), text.size());
    const std::string_view word = text.substr(at, end - at);
    at = end + 1;
    bool searchable = false;
    for (char c : word) searchable = searchable || WordCharacter(static_cast<unsigned char>(c));
    if (!searchable) continue;
    if (!query.empty()) query += ' ';
    query += '"';
    for (char c : word) {
      if (c == '"') query += '"';
      query += c;
    }
    query += "\"*";
  }
  return query;
}

struct TWhere {
  std::string sql;  // empty, or " WHERE ..." over readings aliased r
  std::vector<TValue> values;
};

TWhere WhereOf(const TJournalFilter& filter) {
  TWhere where;
  std::vector<std::string> terms;
  if (filter.fromUtcMs) {
    terms.emplace_back("r.cast_utc >= ?");
    where.values.emplace_back(*filter.fromUtcMs);
  }
  if (filter.toUtcMs) {
    terms.emplace_back("r.cast_utc < ?");
    where.values.emplace_back(*filter.toUtcMs);
  }
  if (filter.rune >= 0) {
    std::string term = "r.id IN (SELECT reading_id FROM reading_runes WHERE rune = ?";
    where.values.emplace_back(int64_t{filter.rune});
    if (filter.lie != TRuneLie::Any) {
      term += " AND upright = ?";
      where.values.emplace_back(int64_t{filter.lie == TRuneLie::Upright ? 1 : 0});
    }
    terms.push_back(term + ")");
  }
  const std::string match = MatchQuery(filter.text);
  if (!match.empty()) {
    terms.emplace_back("r.id IN (SELECT rowid FROM readings_text WHERE readings_text MATCH ?)");
    where.values.emplace_back(match);
  }
  for (std::size_t i = 0; i < terms.size(); ++i) where.sql += (i == 0 ? " WHERE " : " AND ") + terms[i];
  return where;
}

// ---- files ---------------------------------------------------------------------------

// Creates `path` for the owner only; false (with the cause) when it cannot, or is there.
bool CreateOwnerOnlyFile(const fs::path& path, std::string& cause) {
  std::error_code error;
  const fs::path folder = path.parent_path();
  if (!folder.empty() && !fs::exists(folder, error)) {
    fs::create_directories(folder, error);
    if (error) {
      cause = "Невозможно создать папку журнала: " + SystemCause(error);
      return false;
    }
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
  }
  std::FILE* file = std::fopen(path.string().c_str(), "wbx");
  if (!file) {
    cause = "Невозможно создать файл журнала: " + SystemCause(std::error_code(errno, std::generic_category()));
    return false;
  }
  std::fclose(file);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, error);
  return true;
}

uint32_t BigEndian(const unsigned char* bytes, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

// Looks at the file's header before SQLite does: a file that is not a database, or that is
// shorter than its header says, is reported as such rather than as "malformed".
void CheckHeader(const fs::path& path) {
  static const char Magic[] = "SQLite format 3";  // and its terminating zero: 16 bytes
  std::ifstream in(path, std::ios::binary);
  if (!in) throw TJournalError(TKind::Unwritable, "Файл журнала не открывается для чтения", path);
  unsigned char header[100] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  const auto got = static_cast<std::size_t>(in.gcount());
  if (got == 0) return;  // an empty file is an empty database
  const bool magic = std::memcmp(header, Magic, std::min<std::size_t>(got, 16)) == 0;
  if (!magic) throw TJournalError(TKind::NotDatabase, "Файл журнала не является базой данных", path);
  const char* const truncated = "Файл журнала обрезан: он короче, чем записано в его заголовке";
  if (got < sizeof header) throw TJournalError(TKind::Truncated, truncated, path);
  // While the write-ahead log holds changes, the file may lag behind its header.
  std::error_code error;
  fs::path wal = path;
  wal += "-wal";
  if (fs::exists(wal, error) && fs::file_size(wal, error) > 0) return;
  uint32_t pageSize = BigEndian(header + 16, 2);
  if (pageSize == 1) pageSize = 65536;
  const uint32_t pages = BigEndian(header + 28, 4);
  const bool sizeValid = pages != 0 && BigEndian(header + 24, 4) == BigEndian(header + 92, 4);
  const auto fileSize = fs::file_size(path, error);
  if (!error && sizeValid && uint64_t{pages} * pageSize > fileSize) throw TJournalError(TKind::Truncated, truncated, path);
}

std::string TwoDigits(unsigned value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// "2026-12-22 08:40:05" in the local time of the cast.
std::string LocalDateTime(int64_t utcMs, int32_t offsetMin) {
  using namespace std::chrono;
  const sys_time<milliseconds> at{milliseconds(utcMs + int64_t{offsetMin} * 60000)};
  const auto day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss time{floor<seconds>(at - day)};
  return std::to_string(static_cast<int>(date.year())) + "-" + TwoDigits(static_cast<unsigned>(date.month())) + "-" +
         TwoDigits(static_cast<unsigned>(date.day())) + " " + TwoDigits(static_cast<unsigned>(time.hours().count())) +
         ":" + TwoDigits(static_cast<unsigned>(time.minutes().count())) + ":" +
         TwoDigits(static_cast<unsigned>(time.seconds().count()));
}

void CsvField(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void CsvLine(std::string& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    CsvField(out, fields[i]);
  }
  out += "\r\n";
}

// "Невозможно ..." as the second half of a sentence.
std::string LowerFirst(const std::string& sentence) {
  static const std::string Upper = "Н";
  return sentence.rfind(Upper, 0) == 0 ? "н" + sentence.substr(Upper.size()) : sentence;
}

// A copy or an export written over the journal itself would destroy it.
void RefuseOwnFile(const fs::path& target, const fs::path& journal) {
  std::error_code error;
  if (fs::exists(target, error) && fs::equivalent(target, journal, error))
    throw TJournalError(TKind::WriteFailed, "Нельзя записать файл поверх самого журнала", target);
}

}  // namespace

// ---- paths and time ------------------------------------------------------------------

fs::path DefaultJournalPath(const std::function<const char*(const char*)>& env) {
  const auto variable = [&](const char* name) -> fs::path {
    const char* value = env(name);
    return value && *value ? fs::path(value) : fs::path();
  };
#if defined(_WIN32)
  fs::path base = variable("APPDATA");
  return base.empty() ? fs::path() : base / "Velanta" / "journal.sqlite";
#elif defined(__APPLE__)
  fs::path home = variable("HOME");
  return home.empty() ? fs::path() : home / "Library" / "Application Support" / "Velanta" / "journal.sqlite";
#else
  fs::path base = variable("XDG_DATA_HOME");
  if (base.empty() || base.is_relative()) {  // relative values are to be ignored
    const fs::path home = variable("HOME");
    if (home.empty()) return {};
    base = home / ".local" / "share";
  }
  return base / "velanta" / "journal.sqlite";
#endif
}

fs::path FreePathBeside(const fs::path& path) {
  std::error_code error;
  for (int n = 2;; ++n) {
    fs::path candidate = path.parent_path() / (path.stem().string() + "-" + std::to_string(n) + path.extension().string());
    fs::path wal = candidate;
    wal += "-wal";
    if (!fs::exists(candidate, error) && !fs::exists(wal, error)) return candidate;
  }
}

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

TJournal::TJournal(const fs::path& path, TJournalCancel* cancel) : path_(path) {
  if (path.empty())
    throw TJournalError(TKind::Unwritable, "Не найдена папка данных пользователя для журнала", path);
  std::error_code error;
  const bool fresh = !fs::exists(fs::symlink_status(path, error));
  if (fresh) {
    std::string cause;
    if (!CreateOwnerOnlyFile(path, cause)) throw TJournalError(TKind::Unwritable, cause, path);
  } else {
    CheckHeader(path);
  }
  const int rc = sqlite3_open_v2(path.string().c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw TJournalError(TKind::Unwritable, "Журнал не открывается: " + SqliteCause(rc), path);
  }
  try {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, BusyTimeoutMs);
    if (cancel) {
      // An interrupt only stops a statement already running; the handler, asked before every
      // step, catches a call-off that came before.
      cancel->Watch(db_);
      sqlite3_progress_handler(db_, 1, [](void* c) { return static_cast<TJournalCancel*>(c)->Cancelled() ? 1 : 0; },
                               cancel);
    }
    try {
      if (!fresh) Check();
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
    Prepare();
    Upgrade();
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

TJournal::~TJournal() { sqlite3_close(db_); }

TJournal::TJournal(const fs::path& path, TReadOnly readOnly) : path_(path) {
  const int rc = sqlite3_open_v2(path.string().c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw TJournalError(TKind::Unwritable, "Журнал не открывается: " + SqliteCause(rc), path);
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, BusyTimeoutMs);
  sqlite3_create_collation(db_, "velanta_fold", SQLITE_UTF8, nullptr, FoldCompare);
  if (readOnly.stop) {
    sqlite3_progress_handler(
        db_, 1000, [](void* stop) { return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0; },
        const_cast<std::atomic<bool>*>(readOnly.stop));
  }
}

// Reads only: whose file this is, its version and its integrity.
void TJournal::Check() {
  TStatement id(db_, "PRAGMA application_id", path_);
  const int64_t application = id.Step() ? id.Int(0) : 0;
  TStatement version(db_, "PRAGMA user_version", path_);
  const int64_t schema = version.Step() ? version.Int(0) : 0;
  TStatement objects(db_, "SELECT count(*) FROM sqlite_schema", path_);
  const int64_t count = objects.Step() ? objects.Int(0) : 0;
  if (application != ApplicationId && (application != 0 || count > 0))
    throw TJournalError(TKind::NotJournal, "Файл журнала — база данных другой программы, не журнал Веланты", path_);
  if (schema > SchemaVersion)
    throw TJournalError(TKind::TooNew,
                        "Журнал записан более новой версией программы (версия журнала " + std::to_string(schema) +
                            ", эта программа знает версии до " + std::to_string(SchemaVersion) + ")",
                        path_);
  TStatement check(db_, "PRAGMA integrity_check(1)", path_);
  const std::string verdict = check.Step() ? check.Text(0) : std::string();
  if (verdict != "ok")
    throw TJournalError(TKind::Damaged, "Файл журнала повреждён: он не проходит проверку целостности", path_);
}

void TJournal::Prepare() {
  Exec(db_, "PRAGMA journal_mode=WAL", path_, "Журнал не открывается");
  // In WAL mode a commit that has returned survives the program being killed; the log is
  // synced at checkpoints, so a power loss can cost at most the latest changes, never the file.
  Exec(db_, "PRAGMA synchronous=NORMAL", path_, "Журнал не открывается");
  Exec(db_, "PRAGMA foreign_keys=ON", path_, "Журнал не открывается");
  sqlite3_create_collation(db_, "velanta_fold", SQLITE_UTF8, nullptr, FoldCompare);
}

void TJournal::Upgrade() {
  InTransaction(db_, path_, [&] {
    // Read again inside the transaction: another copy of the program may have upgraded it.
    TStatement version(db_, "PRAGMA user_version", path_);
    const int64_t from = version.Step() ? version.Int(0) : 0;
    if (from > SchemaVersion)
      throw TJournalError(TKind::TooNew, "Журнал записан более новой версией программы", path_);
    for (int64_t step = from; step < SchemaVersion; ++step)
      Exec(db_, SchemaSteps[step], path_, "Журнал не обновлён до новой версии");
    if (from < SchemaVersion) {
      const std::string stamp = "PRAGMA application_id=" + std::to_string(ApplicationId) +
                                "; PRAGMA user_version=" + std::to_string(SchemaVersion);
      Exec(db_, stamp.c_str(), path_, "Журнал не обновлён до новой версии");
    }
  });
}

int64_t TJournal::Record(const TJournalReading& reading) { return RecordAll(std::span(&reading, 1)).front(); }

std::vector<int64_t> TJournal::RecordAll(std::span<const TJournalReading> readings) {
  for (const TJournalReading& reading : readings) {
    if (!ValidRunes(reading.runes))
      throw TJournalError(TKind::WriteFailed, "Расклад не записан в журнал: его руны неверны", path_);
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
  r.castUtcMs = select.Int(0);
  r.utcOffsetMin = static_cast<int32_t>(select.Int(1));
  r.source = select.Int(2) == 1 ? TReadingSource::Entered : TReadingSource::Cast;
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

std::vector<int64_t> TJournal::Find(const TJournalFilter& filter, TJournalSort sort, bool descending) const {
  static const char* const Orders[] = {
      " ORDER BY r.cast_utc %, r.id %",
      " ORDER BY r.spread COLLATE velanta_fold %, r.cast_utc %, r.id %",
      " ORDER BY r.question COLLATE velanta_fold %, r.cast_utc %, r.id %",
      " ORDER BY r.runes %, r.cast_utc %, r.id %",
  };
  std::string order = Orders[static_cast<int>(sort)];
  for (std::size_t at; (at = order.find('%')) != std::string::npos;) order.replace(at, 1, descending ? "DESC" : "ASC");
  const TWhere where = WhereOf(filter);
  TStatement select(db_, "SELECT r.id FROM readings r" + where.sql + order, path_);
  select.BindAll(where.values);
  std::vector<int64_t> ids;
  while (select.Step()) ids.push_back(select.Int(0));
  return ids;
}

int64_t TJournal::Count(const TJournalFilter& filter) const {
  const TWhere where = WhereOf(filter);
  TStatement select(db_, "SELECT count(*) FROM readings r" + where.sql, path_);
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
      rows.push_back({id, select.Int(0), static_cast<int32_t>(select.Int(1)),
                      select.Int(2) == 1 ? TReadingSource::Entered : TReadingSource::Cast, select.Text(3),
                      select.Text(4), RunesFromBlob(select.Text(5))});
    }
    select.Reset();
  }
  return rows;
}

std::vector<TReadingRunes> TJournal::Runes(const TJournalFilter& filter) const {
  const TWhere where = WhereOf(filter);
  TStatement select(db_, "SELECT r.id, r.cast_utc, r.source, r.runes FROM readings r" + where.sql +
                             " ORDER BY r.cast_utc, r.id", path_);
  select.BindAll(where.values);
  std::vector<TReadingRunes> result;
  while (select.Step()) {
    result.push_back({select.Int(0), select.Int(1),
                      select.Int(2) == 1 ? TReadingSource::Entered : TReadingSource::Cast,
                      RunesFromBlob(select.Text(3))});
  }
  return result;
}

std::array<TRuneCount, 25> TJournal::CountRunes(const TJournalFilter& filter) const {
  const TWhere where = WhereOf(filter);
  TStatement select(db_, "SELECT x.rune, x.upright, count(*) FROM reading_runes x JOIN readings r ON r.id = x.reading_id" +
                             where.sql + " GROUP BY x.rune, x.upright", path_);
  select.BindAll(where.values);
  std::array<TRuneCount, 25> counts{};
  while (select.Step()) {
    const int64_t rune = select.Int(0);
    if (rune < 0 || rune > 24) continue;
    (select.Int(1) ? counts[static_cast<std::size_t>(rune)].upright : counts[static_cast<std::size_t>(rune)].reversed) =
        select.Int(2);
  }
  return counts;
}

void TJournal::Backup(const fs::path& target) const {
  RefuseOwnFile(target, path_);
  fs::path temp = target;
  temp += ".tmp";
  std::error_code error;
  fs::remove(temp, error);
  std::string cause;
  if (!CreateOwnerOnlyFile(temp, cause))
    throw TJournalError(TKind::WriteFailed, "Резервная копия не записана: " + LowerFirst(cause), target);
  sqlite3* copy = nullptr;
  int rc = sqlite3_open_v2(temp.string().c_str(), &copy, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db_, "main");
    if (!backup) {
      rc = sqlite3_errcode(copy);
    } else {
      // Copied in steps, so another copy of the program is never kept waiting long.
      while ((rc = sqlite3_backup_step(backup, 256)) == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (rc != SQLITE_OK) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      const int finish = sqlite3_backup_finish(backup);
      if (rc == SQLITE_DONE) rc = finish;
    }
    // The copy is one self-contained file, without a write-ahead log beside it.
    if (rc == SQLITE_OK) rc = sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  }
  sqlite3_close(copy);
  if (rc == SQLITE_OK) fs::rename(temp, target, error);
  if (rc != SQLITE_OK || error) {
    fs::remove(temp, error);
    throw TJournalError(TKind::WriteFailed,
                        "Резервная копия не записана: " + (rc != SQLITE_OK ? SqliteCause(rc) : SystemCause(error)),
                        target);
  }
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

std::string ReadingsCsv(const std::vector<TJournalReading>& readings, const TRuneValues& values) {
  std::size_t positions = 0;
  for (const TJournalReading& r : readings) positions = std::max(positions, r.runes.size());
  std::vector<std::string> header = {"Дата", "Расклад", "Вопрос", "Заметки", "Как вышло"};
  for (std::size_t i = 1; i <= positions; ++i) {
    const std::string n = " " + std::to_string(i);
    header.insert(header.end(), {"Позиция" + n, "Значение" + n, "Руна" + n, "Положение" + n});
  }
  std::string out;
  CsvLine(out, header);
  for (const TJournalReading& r : readings) {
    std::vector<std::string> fields = {LocalDateTime(r.castUtcMs, r.utcOffsetMin), Cp1251ToUtf8(r.tpl.name),
                                       r.question, r.notes, r.outcome};
    for (std::size_t i = 0; i < r.runes.size(); ++i) {
      fields.push_back(std::to_string(i + 1));
      fields.push_back(i < r.tpl.meanings.size() ? Cp1251ToUtf8(r.tpl.meanings[i]) : std::string());
      fields.push_back(Cp1251ToUtf8(RuneName(r.runes[i].rune, values)));
      fields.emplace_back(r.runes[i].upright ? "прямая" : "перевёрнутая");
    }
    fields.resize(header.size());  // every line has the header's number of fields
    CsvLine(out, fields);
  }
  return out;
}
