// The learning tables in a real journal file in a temporary folder.
#include <gtest/gtest.h>
#include <sqlite3.h>

#if defined(__unix__)
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "helpers.h"
#include "journal/Journal.h"
#include "learning/LearningStore.h"

namespace fs = std::filesystem;
using TKind = TJournalError::TKind;

namespace {

// A fixed moment in milliseconds, so that the expected schedules do not depend on the clock.
constexpr int64_t Now = 1767225600000;

// Runs SQL over a connection of its own, past the journal classes, to bring a file into states
// they would not produce. A failed ASSERT leaves just this function; the calling test goes on.
void Exec(const fs::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(path.string().c_str(), &db);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TJournalReading OneReading() {
  TJournalReading r;
  r.castUtcMs = Now;
  r.tpl.name = "Rune";
  r.tpl.cols = 1;
  r.tpl.rows = 1;
  r.tpl.positions = {{0, 0, 0}};
  r.tpl.meanings = {"Now"};
  r.runes = {{6, true}};
  r.question = "Что будет?";
  return r;
}

// A journal of the version before the learning tables, with a reading in it.
fs::path JournalBeforeLearning(const TempDir& dir) {
  const fs::path path = dir.Path() / "journal.sqlite";
  { TJournal(path).Record(OneReading()); }
  // The journal is made by the current code and then taken back one version. The TJournal above is
  // a temporary, closed before this connection changes its tables.
  Exec(path, "DROP TABLE learning_answers; DROP TABLE learning_cards; PRAGMA user_version = " +
                 std::to_string(TJournal::SchemaVersion - 1));
  return path;
}

TEST(LearningStore, UpgradesTheJournalAndKeepsItsReadings) {
  TempDir dir;
  const fs::path path = JournalBeforeLearning(dir);
  {
    // Opening the store is what upgrades the file. The block closes it again before the journal
    // reads the same file.
    TLearningStore store(path);
    EXPECT_TRUE(store.States().empty());
    store.Answer({6, TCardKind::Name}, TGrade::Good, 6, Now, true);
  }
  TJournal journal(path);
  ASSERT_EQ(journal.Count({}), 1);
  EXPECT_EQ(journal.Load(journal.Find({}).front())->question, "Что будет?");
  EXPECT_EQ(TLearningStore(path).States().size(), 1u);
}

TEST(LearningStore, AnswersScheduleRegradeAndSurviveReopening) {
  TempDir dir;
  const fs::path path = dir.Path() / "journal.sqlite";
  { TJournal journal(path); }
  const TCardKey fehu{6, TCardKind::Name}, ansuz{1, TCardKind::Meaning};
  {
    TLearningStore store(path);
    store.Answer(fehu, TGrade::Good, 6, Now, true);
    // Answer returns the id of the stored answer, which Regrade needs to find it.
    const int64_t second = store.Answer(fehu, TGrade::Good, 6, Now + DayMs, true);
    store.Regrade(second, TGrade::Easy);
    store.Answer(ansuz, TGrade::Wrong, 13, Now, true);
    store.Answer(ansuz, TGrade::Wrong, 13, Now + 1, false);  // a repeat in the session
    // -1 says that no rune was chosen, so this answer cannot count as a confusion.
    store.Answer(ansuz, TGrade::Blackout, -1, Now + 2, false);
  }
  TLearningStore store(path);
  const TCardStates states = store.States();
  ASSERT_EQ(states.size(), 2u);
  TCardSchedule expected = Review(Review({}, TGrade::Good, Now), TGrade::Easy, Now + DayMs);
  // Regrading replaces the second review instead of adding a third: Good at Now, then Easy a day
  // later.
  EXPECT_EQ(states.at(fehu), expected);
  // The two repeats, passed with false, leave the schedule as the first wrong answer set it.
  EXPECT_EQ(states.at(ansuz), Review({}, TGrade::Wrong, Now));
  // Rune 13 was taken for rune 1 twice, the repeat included.
  EXPECT_EQ(store.Confusions(), (TConfusions{{{1, 13}, 2}}));
  // The bound is inclusive: both cards were first answered exactly at Now. From Now + 1 on there
  // are just repeats and a later review, so the count is 0.
  EXPECT_EQ(store.NewAnsweredSince(Now), 2);
  EXPECT_EQ(store.NewAnsweredSince(Now + 1), 0);
  // The export: a header, then every answer, oldest first, with the schedule after it.
  TRuneValues values{};
  // Names are held in Windows-1251 bytes, while the exported text is compared with UTF-8 literals,
  // so the export has to convert them.
  values[6].name = "\xD4\xE5\xF5\xF3";  // Феху
  values[1].name = "\xC0\xED\xF1\xF3\xE7";  // Ансуз
  values[13].name = "\xCB\xE0\xE3\xF3\xE7";  // Лагуз
  const std::string csv = LearningCsv(store.Answers(), values);
  std::vector<std::string> lines;
  // Cuts at each CRLF and skips its two characters. Text after the last CRLF would be dropped, so
  // six lines mean that the header and all five answers are properly ended.
  for (std::size_t at = 0, end; (end = csv.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(csv.substr(at, end - at));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].rfind("Дата,Руна,Карточка,Ответ,", 0), 0u) << lines[0];
  // Easiness 2500 is written as 2,500; its decimal comma is why the field is quoted.
  EXPECT_NE(lines[1].find(",Феху,имя,верно,Феху,4,да,1,\"2,500\",1,"), std::string::npos) << lines[1];
  EXPECT_NE(lines[3].find(",Ансуз,смысл,неверно,Лагуз,1,нет,0,\"1,960\",1,"), std::string::npos) << lines[3];
  EXPECT_NE(lines[4].find(",не знаю,,0,нет,"), std::string::npos) << lines[4];
  // Stored second but exported last, since rows go by time and this answer came a day later. It
  // shows the grade after regrading, 5.
  EXPECT_NE(lines[5].find(",Феху,имя,\"верно, легко\",Феху,5,да,2,\"2,600\",6,"), std::string::npos) << lines[5];
  store.ExportCsv(dir.Path() / "progress.csv", values);
  EXPECT_EQ(ReadBytes((dir.Path() / "progress.csv").string()), csv);
  // The journal itself is refused as a target, since the export would overwrite it.
  EXPECT_THROW(store.ExportCsv(path, values), std::runtime_error);
  // A backup of the journal holds the learning too.
  TJournal(path).Backup(dir.Path() / "copy.sqlite");
  EXPECT_EQ(TLearningStore(dir.Path() / "copy.sqlite").States(), states);
}

TEST(LearningStore, ForeignAndNewerFilesAreLeftAsTheyAre) {
  TempDir dir;
  const fs::path newer = dir.Path() / "newer.sqlite";
  { TJournal journal(newer); }
  Exec(newer, "PRAGMA user_version = " + std::to_string(TJournal::SchemaVersion + 1));
  const fs::path foreign = dir.Path() / "foreign.sqlite";
  // A valid SQLite database with somebody else's table, so it must be told apart by its content
  // and not by its format.
  Exec(foreign, "CREATE TABLE contacts(name TEXT)");
  for (const auto& [path, kind] : {std::pair{newer, TKind::TooNew}, std::pair{foreign, TKind::NotJournal}}) {
    SCOPED_TRACE(path.filename().string());
    const std::string before = ReadBytes(path.string());
    try {
      TLearningStore store(path);
      ADD_FAILURE() << "opened";
    } catch (const TJournalError& e) {
      EXPECT_EQ(e.kind, kind);
      EXPECT_TRUE(e.Damaged());
    }
    // Byte for byte, so that even a refused opening may not upgrade or mark the file.
    EXPECT_EQ(ReadBytes(path.string()), before);
  }
}

#if defined(__unix__)
TEST(LearningStore, AnAnswerSurvivesTheProgramBeingKilled) {
  TempDir dir;
  const fs::path path = dir.Path() / "journal.sqlite";
  { TJournal journal(path); }
  // The journal above is closed by now: an SQLite connection must not be carried across a fork.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TLearningStore store(path);
    store.Answer({6, TCardKind::Aett}, TGrade::Good, 6, Now, true);
    raise(SIGKILL);  // no close, no checkpoint
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Makes sure that the child died by a signal and did not simply exit, which could have closed
  // the store in order.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(TLearningStore(path).States().size(), 1u);
  // The journal opens after the kill too, and a learning answer does not count as a reading.
  EXPECT_EQ(TJournal(path).Count({}), 0);
}
#endif

}  // namespace
