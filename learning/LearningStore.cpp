/*
 * Keeps learning progress in two SQLite tables: learning_cards holds a card's present schedule,
 * learning_answers one row per answer together with the schedule the card had before it. Answer
 * writes both in one transaction. Because the earlier schedule is stored, Regrade and the CSV
 * export can run Review again from it instead of undoing anything. The constructor opens, checks
 * and upgrades the file, and the other methods rely on the connection it leaves.
 */
#include "learning/LearningStore.h"

#include <sqlite3.h>

#include <stdexcept>

#include "files/SafeSave.h"
#include "journal/Csv.h"
#include "journal/Journal.h"
#include "journal/Schema.h"
#include "journal/Sqlite.h"
#include "knowledge/Cp1251.h"

namespace fs = std::filesystem;
using TKind = TJournalError::TKind;

namespace {

// Short: the window waits on it, and an answer that finds the file busy waits in the window
// and is written later, so nothing is lost by giving up soon.
constexpr int BusyTimeoutMs = 250;

// Takes six consecutive columns by position, so a SELECT feeding it must list repetitions,
// easiness, interval, due, last and lapses in exactly this order; BindSchedule writes them in the
// same one.
TCardSchedule ScheduleAt(const TStatement& s, int first) {
  TCardSchedule c;
  c.repetitions = static_cast<int32_t>(s.Int(first));
  c.easiness = static_cast<int32_t>(s.Int(first + 1));
  c.intervalDays = static_cast<int32_t>(s.Int(first + 2));
  c.dueUtcMs = s.Int(first + 3);
  c.lastUtcMs = s.Int(first + 4);
  c.lapses = static_cast<int32_t>(s.Int(first + 5));
  return c;
}

// Binds the six numbers of a schedule from parameter `first` on.
void BindSchedule(TStatement& s, int first, const TCardSchedule& c) {
  s.Bind(first, int64_t{c.repetitions});
  s.Bind(first + 1, int64_t{c.easiness});
  s.Bind(first + 2, int64_t{c.intervalDays});
  s.Bind(first + 3, c.dueUtcMs);
  s.Bind(first + 4, c.lastUtcMs);
  s.Bind(first + 5, int64_t{c.lapses});
}

}  // namespace

TLearningStore::TLearningStore(const fs::path& path) : path_(path) {
  db_ = OpenConnection(path, SQLITE_OPEN_READWRITE, BusyTimeoutMs);
  try {
    const auto pragma = [&](const char* sql) {
      TStatement s(db_, sql, path_);
      return s.Step() ? s.Int(0) : 0;
    };
    const int64_t schema = pragma("PRAGMA user_version");
    const int64_t application = pragma("PRAGMA application_id");
    // The keeper checked this file whole when it opened it; anything unexpected is checked again.
    if (schema != TJournal::SchemaVersion || application != ApplicationId) CheckSchema(db_, path_);
    // SQLite may fall back to a read-only connection although read-write was asked for, so a
    // successful open proves nothing. This comes before the journal mode and the upgrade, which
    // both need to write.
    if (sqlite3_db_readonly(db_, "main") == 1)
      throw TJournalError(TKind::Unwritable, "Файл журнала доступен только для чтения", path);
    // The WAL mode stays with the file, while synchronous belongs to the connection and has to be
    // set at each opening. Together they let readers go on during a write; a power cut may cost
    // the latest commits but not the file's consistency.
    ExecSql(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", path_, "Журнал не открывается");
    UpgradeSchema(db_, path_);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the connection has to
    // be closed here.
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

TLearningStore::~TLearningStore() { sqlite3_close(db_); }

// A card without a row is absent from the map, and PlanSession takes such a card as new.
TCardStates TLearningStore::States() const {
  TCardStates states;
  TStatement s(db_,
               "SELECT rune, kind, repetitions, easiness, interval_days, due_utc, last_utc, lapses FROM learning_cards",
               path_);
  while (s.Step()) {
    const TCardKey key{static_cast<int32_t>(s.Int(0)), static_cast<TCardKind>(s.Int(1))};
    states[key] = ScheduleAt(s, 2);
  }
  return states;
}

TConfusions TLearningStore::Confusions() const {
  TConfusions mixed;
  // The conditions drop «Не знаю» (-1) and right answers. If rune 3 was twice taken for rune 7,
  // the result holds {3, 7} with 2.
  TStatement s(db_, "SELECT rune, chosen, count(*) FROM learning_answers WHERE chosen >= 0 AND chosen <> rune "
                    "GROUP BY rune, chosen", path_);
  while (s.Step()) mixed[{static_cast<int32_t>(s.Int(0)), static_cast<int32_t>(s.Int(1))}] = static_cast<int32_t>(s.Int(2));
  return mixed;
}

int32_t TLearningStore::NewAnsweredSince(int64_t sinceUtcMs) const {
  // A zero before_last_utc marks a card that had never been scheduled. Its first scheduled answer
  // sets the time, so later answers to it are not counted here.
  TStatement s(db_, "SELECT count(*) FROM learning_answers WHERE answered_utc >= ? AND before_last_utc = 0 "
                    "AND scheduled = 1", path_);
  s.Bind(1, sinceUtcMs);
  return s.Step() ? static_cast<int32_t>(s.Int(0)) : 0;
}

int64_t TLearningStore::Answer(const TCardKey& key, TGrade grade, int32_t chosen, int64_t nowUtcMs, bool scheduled) {
  int64_t id = 0;
  InTransaction(db_, path_, [&] {
    TStatement find(db_, "SELECT repetitions, easiness, interval_days, due_utc, last_utc, lapses FROM learning_cards "
                         "WHERE rune = ? AND kind = ?", path_);
    find.BindAll({int64_t{key.rune}, int64_t{static_cast<int32_t>(key.kind)}});
    // Read from the file inside the transaction, so the answer row and the card row start from the
    // same state. A card without a row starts from the defaults: no repetitions, easiness 2500.
    const TCardSchedule before = find.Step() ? ScheduleAt(find, 0) : TCardSchedule{};
    // Ends the read before the writes begin, so no open cursor on learning_cards remains while its
    // row is replaced.
    find.Reset();
    TStatement add(db_, "INSERT INTO learning_answers(rune, kind, answered_utc, grade, chosen, scheduled, "
                        "before_repetitions, before_easiness, before_interval_days, before_due_utc, before_last_utc, "
                        "before_lapses) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", path_);
    add.BindAll({int64_t{key.rune}, int64_t{static_cast<int32_t>(key.kind)}, nowUtcMs,
                 int64_t{static_cast<int32_t>(grade)}, int64_t{chosen}, int64_t{scheduled ? 1 : 0}});
    // The six values above fill parameters 1 to 6; the schedule takes 7 to 12.
    BindSchedule(add, 7, before);
    add.Run();
    // Must be read before the next INSERT, which could replace the connection's last row id with
    // that of the card.
    id = sqlite3_last_insert_rowid(db_);
    // Leaves only the lambda: the answer row is already added, and its id is still returned.
    if (!scheduled) return;
    TStatement put(db_, "INSERT OR REPLACE INTO learning_cards(rune, kind, repetitions, easiness, interval_days, "
                        "due_utc, last_utc, lapses) VALUES (?, ?, ?, ?, ?, ?, ?, ?)", path_);
    put.Bind(1, int64_t{key.rune}).Bind(2, int64_t{static_cast<int32_t>(key.kind)});
    BindSchedule(put, 3, Review(before, grade, nowUtcMs));
    put.Run();
  });
  return id;
}

// Starts from the schedule stored with the answer, since starting from the card's present one
// would count the answer twice. With 2 repetitions, 6 days and easiness 2500 before, Good gave 15
// days and 2500; regrading to Easy gives 15 days and 2600. The card's row is overwritten, so this
// suits only its latest scheduled answer. An unknown id changes nothing.
void TLearningStore::Regrade(int64_t answerId, TGrade grade) {
  InTransaction(db_, path_, [&] {
    TStatement find(db_, "SELECT rune, kind, answered_utc, scheduled, before_repetitions, before_easiness, "
                         "before_interval_days, before_due_utc, before_last_utc, before_lapses "
                         "FROM learning_answers WHERE id = ?", path_);
    find.Bind(1, answerId);
    if (!find.Step()) return;
    const TCardKey key{static_cast<int32_t>(find.Int(0)), static_cast<TCardKind>(find.Int(1))};
    // The next due time is counted from the moment of the answer, not from the moment of
    // regrading.
    const int64_t at = find.Int(2);
    const bool scheduled = find.Int(3) != 0;
    const TCardSchedule before = ScheduleAt(find, 4);
    TStatement set(db_, "UPDATE learning_answers SET grade = ? WHERE id = ?", path_);
    set.BindAll({int64_t{static_cast<int32_t>(grade)}, answerId}).Run();
    if (!scheduled) return;
    TStatement put(db_, "UPDATE learning_cards SET repetitions = ?, easiness = ?, interval_days = ?, due_utc = ?, "
                        "last_utc = ?, lapses = ? WHERE rune = ? AND kind = ?", path_);
    BindSchedule(put, 1, Review(before, grade, at));
    put.Bind(7, int64_t{key.rune}).Bind(8, int64_t{static_cast<int32_t>(key.kind)});
    put.Run();
  });
}

std::vector<TLearningAnswer> TLearningStore::Answers() const {
  std::vector<TLearningAnswer> answers;
  // The id settles the order of answers given in the same millisecond.
  TStatement s(db_, "SELECT rune, kind, answered_utc, grade, chosen, scheduled, before_repetitions, before_easiness, "
                    "before_interval_days, before_due_utc, before_last_utc, before_lapses "
                    "FROM learning_answers ORDER BY answered_utc, id", path_);
  while (s.Step()) {
    TLearningAnswer a;
    a.key = {static_cast<int32_t>(s.Int(0)), static_cast<TCardKind>(s.Int(1))};
    a.atUtcMs = s.Int(2);
    a.grade = static_cast<TGrade>(s.Int(3));
    a.chosen = static_cast<int32_t>(s.Int(4));
    a.scheduled = s.Int(5) != 0;
    a.before = ScheduleAt(s, 6);
    answers.push_back(a);
  }
  return answers;
}

void TLearningStore::ExportCsv(const fs::path& target, const TRuneValues& values) const {
  std::error_code error;
  // Compares the files themselves, so another spelling of the path is caught too. With an error
  // code, a target that does not exist yet gives false instead of throwing.
  if (fs::equivalent(target, path_, error))
    throw std::runtime_error("Прогресс нельзя сохранить поверх самого журнала");
  SaveFileSafely(target, LearningCsv(Answers(), values), "прогресс учёбы");
}

namespace {

// Prints thousandths with a decimal comma and always three decimals: 2050 becomes 2,050.
std::string Milli(int32_t thousandths) {
  return std::to_string(thousandths / 1000) + "," + std::to_string(thousandths % 1000 / 100) +
         std::to_string(thousandths % 100 / 10) + std::to_string(thousandths % 10);
}

// Indexed by the numeric value of the card's kind, so the order here has to follow that
// enumeration.
const char* const KindNames[] = {"имя", "смысл", "перевёрнутая", "атт"};

std::string GradeName(TGrade grade) {
  switch (grade) {
    case TGrade::Blackout: return "не знаю";
    case TGrade::Wrong: return "неверно";
    case TGrade::Hard: return "верно, трудно";
    case TGrade::Good: return "верно";
    case TGrade::Easy: return "верно, легко";
  }
  // Reached when the stored number matches no grade, since Answers casts it unchecked.
  return std::to_string(static_cast<int32_t>(grade));
}

}  // namespace

std::string LearningCsv(const std::vector<TLearningAnswer>& answers, const TRuneValues& values) {
  // The range check guards the index into `values`; a choice of -1 leaves the field empty.
  const auto name = [&](int32_t rune) {
    return IsRuneNumber(rune) ? Cp1251ToUtf8(values[static_cast<std::size_t>(rune)].name) : std::string();
  };
  std::string out;
  CsvLine(out, {"Дата", "Руна", "Карточка", "Ответ", "Выбрана руна", "Оценка", "В расписании", "Повторений подряд",
                "Лёгкость", "Промежуток, дней", "Следующий показ"});
  for (const TLearningAnswer& a : answers) {
    const TCardSchedule after = a.After();
    // A negative kind turns into a huge unsigned number, so the single upper bound below covers
    // both ends.
    const auto kind = static_cast<std::size_t>(a.key.kind);
    // The fields must keep the order of the heading line. Each time gets the offset of its own
    // moment, as clocks may change between the answer and the next showing.
    CsvLine(out, {LocalDateTime(a.atUtcMs, LocalOffsetMin(a.atUtcMs)), name(a.key.rune),
                  kind < std::size(KindNames) ? KindNames[kind] : std::to_string(kind), GradeName(a.grade),
                  name(a.chosen), std::to_string(static_cast<int32_t>(a.grade)), a.scheduled ? "да" : "нет",
                  std::to_string(after.repetitions), Milli(after.easiness), std::to_string(after.intervalDays),
                  LocalDateTime(after.dueUtcMs, LocalOffsetMin(after.dueUtcMs))});
  }
  return out;
}
