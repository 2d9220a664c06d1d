#include "journal/JournalKeeper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <QDeadlineTimer>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include "helpers.h"
#include "sample_records.h"

namespace fs = std::filesystem;

namespace {

const std::vector<TRune> Runes = {{0, true}, {5, false}, {24, true}};

// Lets the event loop run until `done` holds, for at most five seconds.
bool WaitFor(const std::function<bool()>& done) {
  const QDeadlineTimer deadline(5000);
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
  ASSERT_EQ(later->size(), 1u);
  keeper.SaveQuestion(asked.get(), later->front(), QStringLiteral("ещё"));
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
  ASSERT_TRUE(WaitFor([&] { return keeper.Journal() != nullptr; }));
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
