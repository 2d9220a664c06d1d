// The «Статистика» tab of the journal window, over a real journal file: it counts the readings of
// the window's period and search (not its rune filter), follows changes of the filter and new
// readings, and a rune chosen in it filters the readings table to that rune.
#include "statistics/StatisticsTab.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "app/Main.h"
#include "gui_helpers.h"
#include "helpers.h"
#include "program_fixture.h"
#include "journal/JournalForm.h"
#include "journal/JournalKeeper.h"
#include "sample_records.h"
#include "spread/ChildWin.h"
#include "statistics/SampleJournal.h"
#include "statistics/StatisticsView.h"

namespace fs = std::filesystem;

namespace {

// `readings` as journal records: the first `old` of them a year ago, the rest within the last
// week.
std::vector<TJournalReading> Records(const std::vector<StatReading>& readings, std::size_t old) {
  const int64_t now = NowUtcMs(), day = 24 * 3600 * 1000LL;
  return SampleRecords(readings, [&](std::size_t i) {
    return i < old ? now - 365 * day : now - static_cast<int64_t>(i % 5) * day - 3600 * 1000;
  });
}

struct StatisticsTabTest : ::testing::Test {

  // The program with a journal of 60 readings (40 of them a year old), its journal window open.
  TJournalForm* Open() {
    {
      TJournal journal(path);
      journal.RecordAll(Records(SampleJournal({.seed = 6, .readings = 60, .byHandShare = 0.2}), 40));
    }
    main = std::make_unique<TMainForm>(files);
    main->Journal->ShowMessage = [](const QString&) {};
    main->Journal->OpenNow(path);
    main->resize(1200, 800);
    main->show();
    main->Journal1->trigger();
    return main->JournalWindow();
  }

  static StatisticsView* TabOf(TJournalForm* form) {
    for (int i = 0; i < form->Tabs->count(); ++i) {
      if (auto* view = qobject_cast<StatisticsView*>(form->Tabs->widget(i))) return view;
    }
    return nullptr;
  }

  // Shows the tab and waits until its statistics are on the screen.
  static void ShowTab(TJournalForm* form, StatisticsView* view) {
    form->Tabs->setCurrentWidget(view);
    ASSERT_TRUE(QTest::qWaitFor([view] { return !view->Computing(); }, 10000));
  }

  TempDir dir;
  fs::path path = dir.Path() / "journal.sqlite";
  TKnowledgeFiles files = FreshProgram();
  std::unique_ptr<TMainForm> main;
};

TEST_F(StatisticsTabTest, CountsTheReadingsOfTheWindowsPeriod) {
  TJournalForm* form = Open();
  ASSERT_TRUE(form);
  StatisticsView* view = TabOf(form);
  ASSERT_TRUE(view);
  EXPECT_EQ(form->Tabs->tabText(form->Tabs->indexOf(view)), QStringLiteral("Статистика"));

  ShowTab(form, view);
  EXPECT_EQ(view->Statistics().readings, 60);
  EXPECT_GT(view->Statistics().byHandReadings, 0);
  EXPECT_TRUE(view->SummaryText().startsWith(QStringLiteral("За всё время — 60 раскладов")));

  // A shorter period, chosen on the readings tab, is counted when the tab is shown again.
  form->Tabs->setCurrentIndex(0);
  form->PeriodBox->setCurrentIndex(static_cast<int>(TPeriod::Week));
  ShowTab(form, view);
  EXPECT_EQ(view->Statistics().readings, 20);
  EXPECT_TRUE(view->SummaryText().startsWith(QStringLiteral("За 7 дней — 20 раскладов")));
  EXPECT_EQ(view->Statistics().selection, Selection::Period);  // counted, not tested

  // A spread cast while the tab is shown is counted at once.
  main->New2->actions()[0]->trigger();
  // Given to the journal once its window is painted, written on the journal's own thread, then
  // counted.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return main->ActiveChild()->ReadingId() != 0 && !main->Journal->Writing() && !view->Computing();
  }, 10000));
  EXPECT_EQ(view->Statistics().readings, 21);
  EXPECT_EQ(view->Statistics().castReadings, 21 - view->Statistics().byHandReadings);
}

TEST_F(StatisticsTabTest, ARuneChosenFiltersTheReadingsButNotTheStatistics) {
  TJournalForm* form = Open();
  StatisticsView* view = TabOf(form);
  ASSERT_TRUE(view);
  ShowTab(form, view);
  const std::int64_t withFehu = view->Statistics().perRune[6].count;
  ASSERT_GT(withFehu, 0);

  // A click on Fehu's row of the table.
  QTableWidget* table = view->RuneTable();
  int row = 0;
  while (row < table->rowCount() && !table->item(row, 0)->text().startsWith(QStringLiteral("Феху"))) ++row;
  ASSERT_LT(row, table->rowCount());
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(row, 1)).center());
  EXPECT_EQ(form->Tabs->currentIndex(), 0);
  EXPECT_EQ(form->RuneBox->currentData().toInt(), 6);
  ASSERT_TRUE(QTest::qWaitFor([form] { return !form->Busy(); }, 10000));
  EXPECT_EQ(form->Table->model()->rowCount(), withFehu);

  // Back on the statistics: still every reading of the period, not only those with Fehu.
  ShowTab(form, view);
  EXPECT_EQ(view->Statistics().readings, 60);
}

}  // namespace
