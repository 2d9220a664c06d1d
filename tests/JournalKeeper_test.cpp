#include "journal/JournalKeeper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QEvent>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "damaged_journal.h"
#include "helpers.h"
#include "journal/Spool.h"
#include "platform/Settings.h"
#include "sample_records.h"

#include <sqlite3.h>

namespace fs = std::filesystem;

namespace {

const std::vector<TRune> Runes = {{0, true}, {5, false}, {24, true}};

// Lets the event loop run until `done` holds, for at most five seconds.
bool WaitFor(const std::function<bool()>& done, int limitMs = 5000) {
  const QDeadlineTimer deadline(limitMs);
  while (!done() && !deadline.hasExpired()) QTest::qWait(5);
  return done();
}

struct JournalKeeperTest : ::testing::Test {
  JournalKeeperTest() {
    keeper.ShowMessage = [this](const QString& message) { messages << message; };
    keeper.SetRecording(true);
  }

  // Records a new reading for `window`; the ids it is given are kept in `ids`.
  void Record(QObject* window, std::shared_ptr<std::vector<int64_t>> ids) {
    keeper.Record(NewReading(OneRowTemplate(3), Runes, QString()), window, [ids](int64_t id) { ids->push_back(id); });
  }

  TempDir dir;
  TJournalKeeper keeper;
  QStringList messages;
};

}  // namespace

// The question typed while the journal opens goes in with the reading; a window closed in the
// meantime loses nothing of its reading and is not called.
TEST_F(JournalKeeperTest, CastsWhileTheJournalOpensAreRecordedWhenItIsOpen) {
  const fs::path path = dir.Path() / "journal.sqlite";
  QSignalSpy opened(&keeper, &TJournalKeeper::StateChanged);
  keeper.Open(path);
  auto asked = std::make_unique<QObject>();
  auto closed = std::make_unique<QObject>();
  auto askedIds = std::make_shared<std::vector<int64_t>>();
  auto closedIds = std::make_shared<std::vector<int64_t>>();
  Record(asked.get(), askedIds);
  Record(closed.get(), closedIds);
  keeper.SaveQuestion(asked.get(), 0, QStringLiteral("Куда ведёт дорога?"));
  keeper.SaveQuestion(closed.get(), 0, QStringLiteral("последний вопрос"));
  closed.reset();
  EXPECT_TRUE(askedIds->empty());  // nothing before the journal is open

  ASSERT_TRUE(opened.wait(5000));
  ASSERT_NE(keeper.Journal(), nullptr);
  ASSERT_TRUE(WaitFor([&] { return !keeper.Writing(); }));
  ASSERT_EQ(askedIds->size(), 1u);
  EXPECT_TRUE(closedIds->empty());
  EXPECT_EQ(keeper.Journal()->Count({}), 2);
  const auto reading = keeper.Journal()->Load(askedIds->front());
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->question, "Куда ведёт дорога?");
  EXPECT_EQ(reading->runes.size(), Runes.size());
  EXPECT_EQ(reading->runes[1].rune, 5);
  EXPECT_FALSE(reading->runes[1].upright);
  const std::vector<int64_t> all = keeper.Journal()->Find({});
  ASSERT_EQ(all.size(), 2u);
  const int64_t other = all[0] == askedIds->front() ? all[1] : all[0];
  EXPECT_EQ(keeper.Journal()->Load(other)->question, "последний вопрос");

  // Once open, a reading is recorded at once, and the question saved to it.
  auto later = std::make_shared<std::vector<int64_t>>();
  Record(asked.get(), later);
  ASSERT_TRUE(WaitFor([&] { return !keeper.Writing(); }));
  ASSERT_EQ(later->size(), 1u);
  keeper.SaveQuestion(asked.get(), later->front(), QStringLiteral("ещё"));
  ASSERT_TRUE(WaitFor([&] { return !keeper.Writing(); }));
  EXPECT_EQ(keeper.Journal()->Load(later->front())->question, "ещё");
  EXPECT_TRUE(messages.isEmpty());
}

// A second opening calls the first off: what the first would have opened is never used, and a
// reading waiting meanwhile goes into the journal opened last, once.
TEST_F(JournalKeeperTest, ASecondOpeningSupersedesTheFirst) {
  const fs::path first = dir.Path() / "first.sqlite", second = dir.Path() / "second.sqlite";
  QSignalSpy changed(&keeper, &TJournalKeeper::StateChanged);
  keeper.Open(first);
  auto window = std::make_unique<QObject>();
  auto ids = std::make_shared<std::vector<int64_t>>();
  Record(window.get(), ids);
  keeper.Open(second);
  ASSERT_TRUE(WaitFor([&] { return keeper.Journal() != nullptr && !keeper.Writing(); }));
  QTest::qWait(20);  // anything still posted would arrive now
  EXPECT_EQ(keeper.Journal()->Path(), second);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
  EXPECT_TRUE(keeper.Trouble().isEmpty());
  ASSERT_EQ(ids->size(), 1u);
  EXPECT_EQ(keeper.Journal()->Count({}), 1);
  std::error_code error;
  if (fs::exists(first, error)) {
    EXPECT_EQ(TJournal(first).Count({}), 0);
  }
}

namespace {

// Another copy of the program in the middle of a long change: a second real connection to the
// file that holds its write lock until it is let go.
class TLockHolder {
public:
  explicit TLockHolder(const fs::path& path) {
    sqlite3_open(path.string().c_str(), &db_);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~TLockHolder() { Release(); }
  void Release() {
    if (!db_) return;
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

private:
  sqlite3* db_ = nullptr;
};

}  // namespace

// While another copy holds the journal longer than any wait, the window goes on at once; what is
// cast, typed and deleted meanwhile waits in a file beside the journal (all a kill would leave)
// and is written in order once the lock goes, with one message each way. The lock held at start
// does not keep the journal from opening.
TEST_F(JournalKeeperTest, ChangesWaitWhileAnotherCopyHoldsTheJournalAndLoseNothing) {
  const fs::path path = dir.Path() / "journal.sqlite";
  int64_t kept = 0;
  {
    TJournal journal(path);
    kept = journal.Record(NewReading(OneRowTemplate(3), Runes, QStringLiteral("старый")));
    journal.Record(NewReading(OneRowTemplate(3), Runes, QStringLiteral("удалить")));
  }
  const int64_t doomed = kept + 1;
  TLockHolder other(path);
  keeper.OpenNow(path);
  ASSERT_NE(keeper.Journal(), nullptr) << messages.join(u'\n').toStdString();

  auto window = std::make_unique<QObject>();
  auto ids = std::make_shared<std::vector<int64_t>>();
  for (int i = 0; i < 3; ++i) Record(window.get(), ids);
  keeper.SaveQuestion(window.get(), 0, QStringLiteral("вопрос, пока журнал занят"));
  keeper.SetText(kept, TReadingText::Notes, QStringLiteral("заметка"));
  keeper.Delete({doomed});
  EXPECT_TRUE(ids->empty());  // Record did not wait for the journal
  EXPECT_TRUE(keeper.Writing());
  EXPECT_EQ(keeper.Load(kept)->notes, "заметка");  // what the windows show meanwhile
  EXPECT_FALSE(keeper.Load(doomed));

  // Longer than the ten seconds a change once waited before it was dropped.
  QTest::qWait(11000);
  EXPECT_TRUE(ids->empty());
  ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
  EXPECT_TRUE(messages[0].contains(QStringLiteral("занят другой копией"))) << messages[0].toStdString();
  std::vector<TJournalChange> waiting;
  ASSERT_TRUE(LoadSpool(SpoolPath(path), waiting));
  ASSERT_EQ(waiting.size(), 5u);
  EXPECT_EQ(waiting[0].kind, TJournalChange::TKind::Record);
  EXPECT_EQ(waiting[2].reading.runes.size(), Runes.size());
  EXPECT_EQ(waiting[4].kind, TJournalChange::TKind::Delete);

  other.Release();
  ASSERT_TRUE(WaitFor([&] { return !keeper.Writing() && messages.size() == 2; }, 10000));
  ASSERT_EQ(ids->size(), 3u);
  EXPECT_LT((*ids)[0], (*ids)[1]);
  EXPECT_LT((*ids)[1], (*ids)[2]);
  EXPECT_EQ(keeper.Journal()->Load(ids->front())->question, "вопрос, пока журнал занят");
  EXPECT_EQ(keeper.Journal()->Load(kept)->notes, "заметка");
  EXPECT_FALSE(keeper.Journal()->Load(doomed));
  EXPECT_EQ(keeper.Journal()->Count({}), 4);
  ASSERT_EQ(messages.size(), 2);
  EXPECT_TRUE(messages[1].contains(QStringLiteral("записаны")));
  std::error_code error;
  EXPECT_FALSE(fs::exists(SpoolPath(path), error));
}

// What the windows load while the journal's own thread writes holds every text given before,
// also in the moment a change is committed and leaves the line.
TEST_F(JournalKeeperTest, ATextGivenIsLoadedAtOnceWhileItIsWritten) {
  const fs::path path = dir.Path() / "journal.sqlite";
  int64_t id = 0;
  {
    TJournal journal(path);
    id = journal.Record(NewReading(OneRowTemplate(3), Runes, QString()));
  }
  keeper.OpenNow(path);
  ASSERT_NE(keeper.Journal(), nullptr) << messages.join(u'\n').toStdString();
  ASSERT_TRUE(WaitFor([&] { return !keeper.Writing(); }));
  int wrong = 0;
  for (int i = 0; i < 300; ++i) {
    const std::string notes = "заметка " + std::to_string(i);
    keeper.SetText(id, TReadingText::Notes, QString::fromStdString(notes));
    // Loaded while the thread writes it, now and then a moment later.
    if (i % 3) std::this_thread::sleep_for(std::chrono::microseconds(50 * (i % 7)));
    const auto reading = keeper.Load(id);
    if (!reading || reading->notes != notes) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  ASSERT_TRUE(WaitFor([&] { return !keeper.Writing(); }));
  EXPECT_EQ(keeper.Journal()->Load(id)->notes, "заметка 299");
}

// Changes left waiting by a run that ended (or was killed) while another copy held the journal
// are written first when the journal next opens; a damaged waiting file is kept, not lost.
TEST_F(JournalKeeperTest, ChangesLeftWaitingAreWrittenAtTheNextOpening) {
  const fs::path path = dir.Path() / "journal.sqlite";
  { TJournal create(path); }
  {
    TLockHolder other(path);
    TJournalKeeper first;
    first.ShowMessage = [](const QString&) {};
    first.OpenNow(path);
    first.Record(NewReading(OneRowTemplate(3), Runes, QStringLiteral("первый")), &first, [](int64_t) {});
    first.Record(NewReading(OneRowTemplate(2), {{7, true}, {8, false}}, QStringLiteral("второй")), &first, [](int64_t) {});
    ASSERT_TRUE(WaitFor([&] { return fs::exists(SpoolPath(path)); }));
  }  // the program ends with the journal still held
  EXPECT_EQ(TJournal(path).Count({}), 0);

  keeper.Open(path);
  ASSERT_TRUE(WaitFor([&] { return keeper.Journal() != nullptr && !keeper.Writing(); }));
  const std::vector<int64_t> ids = keeper.Journal()->Find({}, TJournalSort::Date, false);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(keeper.Journal()->Load(ids[0])->question, "первый");
  EXPECT_EQ(keeper.Journal()->Load(ids[1])->runes.size(), 2u);
  std::error_code error;
  EXPECT_FALSE(fs::exists(SpoolPath(path), error));

  dir.Write("journal.sqlite-waiting", "Velanta waiting changes 1\n\x01garbage");
  TJournalKeeper again;
  QStringList told;
  again.ShowMessage = [&](const QString& message) { told << message; };
  again.OpenNow(path);
  EXPECT_EQ(told.size(), 1);
  EXPECT_TRUE(fs::exists(dir.Path() / "journal.sqlite-waiting-damaged"));
}

// A cast given while the journal is still opening is not lost when the program ends first, nor
// when the opening fails and the user goes on without the journal: it waits beside the file.
TEST_F(JournalKeeperTest, CastsGivenWhileTheJournalOpensWaitWhenTheOpeningNeverEnds) {
  const fs::path path = dir.Path() / "journal.sqlite";
  {
    TJournalKeeper first;
    first.ShowMessage = [](const QString&) {};
    first.Open(path);
    first.Record(NewReading(OneRowTemplate(3), Runes, QStringLiteral("до открытия")), &first, [](int64_t) {});
  }  // the program ends before the opening is delivered
  ASSERT_TRUE(fs::exists(SpoolPath(path)));
  keeper.Open(path);
  ASSERT_TRUE(WaitFor([&] { return keeper.Journal() != nullptr && !keeper.Writing(); }));
  const std::vector<int64_t> ids = keeper.Journal()->Find({});
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(keeper.Journal()->Load(ids[0])->question, "до открытия");

  const fs::path damaged = dir.Write("damaged.sqlite", "SQLite format 3" + std::string(200, '\x7f'));
  TJournalKeeper without;
  without.ShowMessage = [](const QString&) {};
  without.AskAboutDamage = [](const TJournalError&) { return TJournalKeeper::TDamagedChoice::GoOnWithout; };
  without.Open(damaged);
  without.Record(NewReading(OneRowTemplate(3), Runes, QStringLiteral("при повреждённом")), &without, [](int64_t) {});
  ASSERT_TRUE(WaitFor([&] { return !without.Opening(); }));
  EXPECT_EQ(without.Journal(), nullptr);
  std::vector<TJournalChange> waiting;
  ASSERT_TRUE(LoadSpool(SpoolPath(damaged), waiting));
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0].reading.question, "при повреждённом");
}

namespace {

// A closed journal of 400 readings of 13 runes: enough for each index to fill pages of its own.
void MakeJournal(const fs::path& path) {
  std::vector<TRune> runes;
  for (int i = 0; i < 13; ++i) runes.push_back({i, i % 2 == 0});
  const std::vector<TJournalReading> many(400, NewReading(OneRowTemplate(13), runes, QStringLiteral("вопрос")));
  TJournal(path).RecordAll(many);
}

void RememberFullCheck(const fs::path& path, qint64 secondsAgo) {
  ProgramSettings().setValue(TJournalKeeper::FullCheckKey(path),
                             QDateTime::currentDateTimeUtc().addSecs(-secondsAgo).toString(Qt::ISODate));
}

int64_t Readings(const fs::path& path) { return TJournal(path, TJournal::TReadOnly{}).Count({}); }

constexpr qint64 DaySeconds = 24 * 3600;

}  // namespace

// The journal is readable as soon as it opens; its pages are checked meanwhile (fully when a
// week has passed since the last full check), and a cast made before the check has passed
// waits for it. A file the check finds damaged is refused as before and never written to: the
// cast then goes into the new journal the user starts, or waits beside the damaged one.
TEST(JournalKeeperCheck, TheCheckAtOpeningHoldsTheChangesAndRefusesADamagedFile) {
  using TChoice = TJournalKeeper::TDamagedChoice;
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
    std::optional<qint64> lastFullCheckSecondsAgo;
    bool refused;
    TChoice choice = TChoice::StartNew;
  };
  const Case cases[] = {
      {"whole, full check due", nullptr, 8 * DaySeconds, false},
      {"whole, full check not due", nullptr, DaySeconds, false},
      {"pages overwritten: the quick check finds them", OverwriteIndexPage, DaySeconds, true},
      {"pages overwritten, going on without the journal", OverwriteIndexPage, DaySeconds, true, TChoice::GoOnWithout},
      {"index mismatched, never checked fully", MismatchIndex, std::nullopt, true},
      {"index mismatched, full check due again", MismatchIndex, 8 * DaySeconds, true},
      {"index mismatched, full check not due", MismatchIndex, DaySeconds, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path path = dir.Path() / "journal.sqlite";
    MakeJournal(path);
    if (c.damage) c.damage(path);
    if (c.lastFullCheckSecondsAgo) RememberFullCheck(path, *c.lastFullCheckSecondsAgo);
    const std::string before = ReadBytes(path.string());

    TJournalKeeper keeper;
    keeper.SetRecording(true);
    QStringList messages;
    int asked = 0;
    keeper.ShowMessage = [&](const QString& message) { messages << message; };
    keeper.AskAboutDamage = [&](const TJournalError& error) {
      ++asked;
      EXPECT_STREQ(error.what(), "Файл журнала повреждён: он не проходит проверку целостности");
      return c.choice;
    };
    QObject window;
    auto ids = std::make_shared<std::vector<int64_t>>();
    bool castWhileChecking = false;
    QObject::connect(&keeper, &TJournalKeeper::StateChanged, &keeper, [&] {
      if (!keeper.Journal() || castWhileChecking) return;
      castWhileChecking = keeper.Checking();
      EXPECT_EQ(keeper.Journal()->Count({}), 400);  // readable at once
      keeper.Record(NewReading(OneRowTemplate(3), Runes, QStringLiteral("во время проверки")), &window,
                    [ids](int64_t id) { ids->push_back(id); });
    });
    keeper.Open(path);
    ASSERT_TRUE(WaitFor([&] { return !keeper.Opening() && !keeper.Checking() && !keeper.Writing(); }));
    EXPECT_TRUE(castWhileChecking);
    EXPECT_EQ(asked, c.refused ? 1 : 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    if (!c.refused) {
      ASSERT_EQ(ids->size(), 1u);
      EXPECT_EQ(Readings(path), 401);
      const QDateTime last = QDateTime::fromString(
          ProgramSettings().value(TJournalKeeper::FullCheckKey(path)).toString(), Qt::ISODate);
      if (c.lastFullCheckSecondsAgo == 8 * DaySeconds) {
        EXPECT_GT(last.secsTo(QDateTime::currentDateTimeUtc()), -5);  // remembered now
        EXPECT_LT(last.secsTo(QDateTime::currentDateTimeUtc()), 60);
      }
      continue;
    }
    EXPECT_EQ(ReadBytes(path.string()), before);
    std::vector<TJournalChange> waiting;
    EXPECT_TRUE(LoadSpool(SpoolPath(path), waiting));
    if (c.choice == TChoice::StartNew) {
      ASSERT_NE(keeper.Journal(), nullptr);
      EXPECT_NE(keeper.Journal()->Path(), path);
      EXPECT_EQ(keeper.Journal()->Count({}), 1);
      EXPECT_EQ(ids->size(), 1u);
      EXPECT_TRUE(waiting.empty());
    } else {
      EXPECT_EQ(keeper.Journal(), nullptr);
      ASSERT_EQ(waiting.size(), 1u);
      EXPECT_EQ(waiting[0].reading.question, "во время проверки");
    }
  }
}

// The weekly full check also runs while the journal is in use. Damage it finds is told once,
// the journal stays readable, and from then on every change waits beside the file.
TEST(JournalKeeperCheck, DamageTheWeeklyCheckFindsInUseHoldsEveryLaterChange) {
  TempDir dir;
  const fs::path path = dir.Path() / "journal.sqlite";
  MakeJournal(path);
  MismatchIndex(path);
  RememberFullCheck(path, 7 * DaySeconds - 4);  // due in a few seconds, well after the opening
  TJournalKeeper keeper;
  keeper.SetRecording(true);
  QStringList messages;
  keeper.ShowMessage = [&](const QString& message) { messages << message; };
  keeper.AskAboutDamage = [](const TJournalError&) {
    ADD_FAILURE() << "asked";
    return TJournalKeeper::TDamagedChoice::GoOnWithout;
  };
  QObject window;
  const auto cast = [&] { keeper.Record(NewReading(OneRowTemplate(3), Runes, QString()), &window, [](int64_t) {}); };
  keeper.Open(path);
  ASSERT_TRUE(WaitFor([&] { return keeper.Journal() && !keeper.Checking() && !keeper.Writing(); }));
  cast();
  ASSERT_TRUE(WaitFor([&] { return !keeper.Writing(); }));
  EXPECT_EQ(Readings(path), 401);

  ASSERT_TRUE(WaitFor([&] { return !messages.isEmpty(); }, 10000));
  EXPECT_TRUE(messages[0].contains(QStringLiteral("не проходит проверку целостности"))) << messages[0].toStdString();
  EXPECT_TRUE(keeper.FoundDamaged());  // the journal window refuses a restore until the next start
  cast();
  std::vector<TJournalChange> waiting;
  ASSERT_TRUE(WaitFor([&] { return LoadSpool(SpoolPath(path), waiting) && waiting.size() == 1; }));
  EXPECT_EQ(Readings(path), 401);
  EXPECT_TRUE(keeper.Writing());
  ASSERT_NE(keeper.Journal(), nullptr);
  EXPECT_EQ(keeper.Journal()->Count({}), 401);
  EXPECT_EQ(messages.size(), 1);
}

namespace {

// Notes whether the journal file appears while the watched window is first painted: an
// opening begun before would have created it on its thread by the end of the wait.
class TPaintWatch : public QObject {
public:
  TPaintWatch(QWidget& window, fs::path journal) : journal_(std::move(journal)) { window.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && paints++ == 0) {
      const QDeadlineTimer limit(200);
      while (!fs::exists(journal_) && !limit.hasExpired()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      fileAtFirstPaint = fs::exists(journal_);
    }
    return false;
  }
  int paints = 0;
  bool fileAtFirstPaint = false;

private:
  fs::path journal_;
};

}  // namespace

// The start's opening waits for the window's first frame; without a window to wait for it
// begins when the event loop first waits. A cast made before is recorded once it is open.
TEST(JournalKeeperCheck, TheStartsOpeningBeginsAfterTheFirstPaint) {
  enum class TWindow { Shown, None, NeverShown };
  for (TWindow which : {TWindow::Shown, TWindow::None, TWindow::NeverShown}) {
    SCOPED_TRACE(static_cast<int>(which));
    TempDir dir;
    const fs::path path = dir.Path() / "journal.sqlite";
    QWidget window;
    window.resize(200, 100);
    TPaintWatch watch(window, path);
    TJournalKeeper keeper;
    keeper.SetRecording(true);
    keeper.ShowMessage = [](const QString& message) { ADD_FAILURE() << message.toStdString(); };
    keeper.OpenAfterFirstPaint(path, true, which == TWindow::None ? nullptr : &window);
    auto ids = std::make_shared<std::vector<int64_t>>();
    keeper.Record(NewReading(OneRowTemplate(3), Runes, QString()), &window, [ids](int64_t id) { ids->push_back(id); });
    if (which == TWindow::Shown) window.show();
    // A loop that waits: the opening may begin when it first does.
    QSignalSpy opened(&keeper, &TJournalKeeper::StateChanged);
    ASSERT_TRUE(opened.wait(5000));
    ASSERT_TRUE(WaitFor([&] { return keeper.Journal() && !keeper.Writing(); }));
    EXPECT_EQ(ids->size(), 1u);
    if (which == TWindow::Shown) {
      EXPECT_GT(watch.paints, 0);
      EXPECT_FALSE(watch.fileAtFirstPaint);
    }
  }
}
