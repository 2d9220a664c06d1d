// The journal window's worker, over real journal files: the newest request of a kind wins and
// the one before is called off (also inside SQLite), kinds do not call each other off, errors
// come back once as the journal's own, an export outlives the worker, and an answer whose
// receiver is gone is dropped.
#include "journal/JournalWorker.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "helpers.h"
#include "sample_records.h"
#include "statistics/SampleJournal.h"

namespace fs = std::filesystem;

namespace {

struct JournalWorkerTest : ::testing::Test {
  void SetUp() override {
    TJournal journal(path);
    journal.RecordAll(SampleRecords(SampleJournal({.seed = 2, .readings = 300}), [](std::size_t i) {
      return int64_t{1700000000000} + static_cast<int64_t>(i) * 60000;
    }));
  }

  // A query that waits until it is called off (or a second has passed), then answers `value`.
  static TJournalWorker::TQuery Waiting(int value, std::vector<int>& answers, bool& calledOff) {
    return [value, &answers, &calledOff](const TJournal*, const std::atomic<bool>& stop) {
      for (int i = 0; i < 1000 && !stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      calledOff = stop;
      return TJournalWorker::TAnswer([value, &answers] { answers.push_back(value); });
    };
  }

  static TJournalWorker::TQuery Counting(const TJournalFilter& filter, std::vector<int>& answers) {
    return [filter, &answers](const TJournal* journal, const std::atomic<bool>&) {
      return TJournalWorker::TAnswer(
          [&answers, count = static_cast<int>(journal->Count(filter))] { answers.push_back(count); });
    };
  }

  TempDir dir;
  fs::path path = dir.Path() / "journal.sqlite";
  QObject receiver;
  QStringList failures;
  TJournalWorker::TFailure tell = [this](const TJournalError& error) { failures << QString::fromUtf8(error.what()); };
};

TEST_F(JournalWorkerTest, TheNewestRequestOfAKindWinsAndTheOneBeforeIsCalledOff) {
  TJournalWorker worker;
  std::vector<int> answers;
  bool calledOff = false;
  worker.Ask(TJournalWorker::Readings, path, &receiver, Waiting(1, answers, calledOff), tell);
  QTest::qWait(20);  // the first is running
  TJournalFilter recent;
  recent.fromUtcMs = int64_t{1700000000000} + 200 * 60000;
  worker.Ask(TJournalWorker::Readings, path, &receiver, Counting(recent, answers), tell);
  EXPECT_TRUE(worker.Busy(TJournalWorker::Readings));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !worker.Busy(TJournalWorker::Readings); }, 10000));
  EXPECT_TRUE(calledOff);
  EXPECT_EQ(answers, std::vector<int>{100});
  QTest::qWait(20);
  EXPECT_EQ(answers, std::vector<int>{100});  // the first never answers
  EXPECT_TRUE(failures.isEmpty());

  // A request of another kind runs after the one running, neither calling the other off.
  answers.clear();
  worker.Ask(TJournalWorker::Readings, path, &receiver, Waiting(1, answers, calledOff), tell);
  worker.Ask(TJournalWorker::Statistics, path, &receiver, Counting({}, answers), tell);
  QTest::qWait(20);
  worker.CallOff(TJournalWorker::Readings);
  EXPECT_FALSE(worker.Busy(TJournalWorker::Readings));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !worker.Busy(TJournalWorker::Statistics); }, 10000));
  EXPECT_EQ(answers, std::vector<int>{300});
}

// The worker's own connection reads only, and a query called off stops inside SQLite.
TEST_F(JournalWorkerTest, ASecondConnectionReadsBesideTheWriterAndStopsWhenCalledOff) {
  TJournal writer(path);
  std::atomic<bool> stop = false;
  const TJournal reader(path, TJournal::TReadOnly{&stop});
  EXPECT_EQ(reader.Count({}), 300);
  writer.Record(writer.Load(1).value());
  EXPECT_EQ(reader.Count({}), 301);  // what the writer committed
  EXPECT_THROW(const_cast<TJournal&>(reader).Delete(std::vector<int64_t>{1}), TJournalError);
  stop = true;
  EXPECT_THROW(reader.Runes({}), TJournalError);
  stop = false;
  EXPECT_EQ(reader.Runes({}).size(), 301u);
  EXPECT_EQ(writer.Count({}), 301);
}

TEST_F(JournalWorkerTest, AFailureComesBackOnceAsTheJournalsOwnWords) {
  TJournalWorker worker;
  std::vector<int> answers;
  worker.Ask(TJournalWorker::Statistics, dir.Path() / "missing.sqlite", &receiver, Counting({}, answers), tell);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !worker.Busy(TJournalWorker::Statistics); }, 10000));
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures.front().startsWith(QStringLiteral("Журнал не открывается"))) << failures.front().toStdString();
  EXPECT_TRUE(answers.empty());
  EXPECT_FALSE(fs::exists(dir.Path() / "missing.sqlite"));  // a reader creates nothing

  // Any other exception is turned into one.
  worker.Ask(
      TJournalWorker::Statistics, path, &receiver,
      [](const TJournal*, const std::atomic<bool>&) -> TJournalWorker::TAnswer { throw std::runtime_error("сбой"); },
      tell);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !worker.Busy(TJournalWorker::Statistics); }, 10000));
  ASSERT_EQ(failures.size(), 2);
  EXPECT_EQ(failures.back(), QStringLiteral("Журнал не прочитан: сбой"));
}

TEST_F(JournalWorkerTest, AnExportRunsToItsEndWhenTheWorkerGoesAndAGoneReceiverHearsNothing) {
  std::atomic<bool> written = false;
  std::vector<int> answers;
  bool calledOff = false;
  {
    TJournalWorker worker;
    auto gone = std::make_unique<QObject>();
    worker.Ask(TJournalWorker::Readings, path, gone.get(), Counting({}, answers), tell);
    gone.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !worker.Busy(TJournalWorker::Readings); }, 10000));
    worker.Ask(TJournalWorker::Statistics, path, &receiver, Waiting(7, answers, calledOff), tell);
    worker.Ask(
        TJournalWorker::Export, path, &receiver,
        [&written](const TJournal*, const std::atomic<bool>& stop) {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          written = !stop;
          return TJournalWorker::TAnswer([] {});
        },
        tell);
    QTest::qWait(10);
  }
  EXPECT_TRUE(written);
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(failures.isEmpty());
}

}  // namespace
