// The «Статистика» tab of the journal window, over a real journal file: it counts the readings of
// the window's period and search (not its rune filter), follows changes of the filter and new
// readings, shows a selection looked at before again as computed afresh but never with figures
// the readings have outgrown, and a rune chosen in it filters the readings table to that rune.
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
#include "statistics/FromJournal.h"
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

// What the view shows against the statistics of the journal file as it is now, read afresh.
void ExpectAsComputedAfresh(const StatisticsView* view, const fs::path& path, const TJournalFilter& filter,
                            Selection selection) {
  const JournalStatistics fresh = StatisticsOf(TJournal(path).Runes(filter), {selection});
  const JournalStatistics& shown = view->Statistics();
  EXPECT_EQ(shown.readings, fresh.readings);
  EXPECT_EQ(shown.byHandReadings, fresh.byHandReadings);
  EXPECT_EQ(shown.runes, fresh.runes);
  for (std::size_t r = 0; r < kStatRunes; ++r) {
    EXPECT_EQ(shown.perRune[r].count, fresh.perRune[r].count) << "rune " << r;
    EXPECT_EQ(shown.perRune[r].reversed, fresh.perRune[r].reversed) << "rune " << r;
    EXPECT_EQ(shown.program.runes[r].logCorrected, fresh.program.runes[r].logCorrected) << "rune " << r;
  }
  ASSERT_EQ(shown.program.topPairs.size(), fresh.program.topPairs.size());
  for (std::size_t i = 0; i < fresh.program.topPairs.size(); ++i)
    EXPECT_EQ(shown.program.topPairs[i].together, fresh.program.topPairs[i].together) << "pair " << i;
}

// Shows the tab and checks that, until its new statistics come, it says it is computing and
// shows no figures: none of the selection or the readings it showed before.
void ShowTabAnew(TJournalForm* form, StatisticsView* view) {
  form->Tabs->setCurrentWidget(view);
  if (view->Computing()) {
    EXPECT_EQ(view->SummaryText(), QStringLiteral("Статистика считается…"));
    EXPECT_EQ(view->Statistics().readings, 0);
    EXPECT_EQ(view->RuneTable()->rowCount(), 0);
  }
  ASSERT_TRUE(QTest::qWaitFor([view] { return !view->Computing(); }, 10000));
}

TEST_F(StatisticsTabTest, ASelectionShownAgainIsAsComputedAfreshAndChangesAreNeverShownWithOldFigures) {
  TJournalForm* form = Open();
  StatisticsView* view = TabOf(form);
  ASSERT_TRUE(view);
  const auto showPeriod = [&](TPeriod period) {
    form->Tabs->setCurrentIndex(0);
    form->PeriodBox->setCurrentIndex(static_cast<int>(period));
    ShowTabAnew(form, view);
  };
  ShowTabAnew(form, view);
  ExpectAsComputedAfresh(view, path, StatisticsFilter(*form), Selection::WholeJournal);
  const QString wholeSummary = view->SummaryText();

  // The week, then the whole journal again: the kept statistics, the same as computed afresh.
  showPeriod(TPeriod::Week);
  EXPECT_EQ(view->Statistics().readings, 20);
  showPeriod(TPeriod::AllTime);
  EXPECT_EQ(view->SummaryText(), wholeSummary);
  ExpectAsComputedAfresh(view, path, StatisticsFilter(*form), Selection::WholeJournal);

  // A reading cast while the tab is hidden.
  form->Tabs->setCurrentIndex(0);
  main->New2->actions()[0]->trigger();
  // Given to the journal once its window is painted.
  ASSERT_TRUE(QTest::qWaitFor([&] { return main->ActiveChild()->ReadingId() != 0 && !main->Journal->Writing(); }, 10000));
  ShowTabAnew(form, view);
  EXPECT_EQ(view->Statistics().readings, 61);
  ExpectAsComputedAfresh(view, path, StatisticsFilter(*form), Selection::WholeJournal);

  // A reading deleted while the tab is hidden.
  form->Tabs->setCurrentIndex(0);
  main->Journal->Delete({1});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !main->Journal->Writing(); }, 10000));
  ShowTabAnew(form, view);
  EXPECT_EQ(view->Statistics().readings, 60);
  ExpectAsComputedAfresh(view, path, StatisticsFilter(*form), Selection::WholeJournal);

  // Readings added by another copy of the program, which this one is not told of: the week and
  // back again, and the whole journal is counted anew.
  showPeriod(TPeriod::Week);
  {
    TJournal other(path);
    TJournalReading reading = other.Load(2).value();
    other.RecordAll(std::vector<TJournalReading>(2, reading));
  }
  showPeriod(TPeriod::AllTime);
  EXPECT_EQ(view->Statistics().readings, 62);
  ExpectAsComputedAfresh(view, path, StatisticsFilter(*form), Selection::WholeJournal);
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
