// The statistics view: what it shows for a journal, an empty selection and a single reading;
// clicks on the chart and the table asking for a rune's readings; a newer selection winning
// over one still being computed; the chart drawn from the palette, light or dark.
#include <QStyle>

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <memory>

#include "statistics/RuneChart.h"
#include "platform/Application.h"
#include "platform/Appearance.h"
#include "statistics/SampleJournal.h"
#include "statistics/StatisticsView.h"
#include "statistics/Summary.h"

namespace {

constexpr int kIsa = 10;

QStringList Names() {
  return {"Вуньо", "Ансуз", "Беркана", "Дагаз", "Эваз", "Эйваз", "Феху", "Гебо", "Хагалаз", "Ингуз", "Иса",
          "Йера", "Кеназ", "Лагуз", "Манназ", "Наутиз", "Отала", "Перт", "Райдо", "Соулу", "Тейваз", "Турисаз",
          "Уруз", "Пустая руна", "Альгиз"};
}

RuneNames Utf8Names() {
  RuneNames names;
  for (int r = 0; r < kStatRunes; ++r) names[static_cast<std::size_t>(r)] = Names()[r].toStdString();
  return names;
}

class StatisticsViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    view_ = std::make_unique<StatisticsView>(Names());
    view_->resize(1200, 700);
    view_->show();
  }

  // Sets the readings and waits until the view shows them.
  void ShowReadings(std::vector<StatReading> readings, const QString& period = QStringLiteral("За 30 дней")) {
    QSignalSpy shown(view_.get(), &StatisticsView::Shown);
    view_->SetReadings(std::move(readings), period);
    ASSERT_TRUE(shown.wait(10000));
  }

  int TableRowOf(int rune) const {
    for (int row = 0; row < view_->RuneTable()->rowCount(); ++row) {
      if (view_->RuneTable()->item(row, 0)->text().startsWith(Names()[rune])) return row;
    }
    return -1;
  }

  std::unique_ptr<StatisticsView> view_;
};

TEST_F(StatisticsViewTest, ShowsTheSentenceChartAndTablesOfAJournal) {
  const std::vector<StatReading> journal = SampleJournal({.seed = 4, .readings = 1000, .favouredRune = kIsa, .favour = 0.05});
  const JournalStatistics expected = ComputeStatistics(journal);
  ShowReadings(journal);
  EXPECT_TRUE(view_->ShowsChart());
  EXPECT_FALSE(view_->Computing());
  EXPECT_EQ(view_->SummaryText(), QString::fromStdString(StatisticsSummary(expected, Utf8Names(), "За 30 дней")));
  EXPECT_TRUE(view_->SummaryText().contains(QStringLiteral("выпадала Иса")));

  QTableWidget* table = view_->RuneTable();
  ASSERT_EQ(table->rowCount(), kStatRunes);
  const int isaRow = TableRowOf(kIsa);
  ASSERT_GE(isaRow, 0);
  EXPECT_EQ(table->item(isaRow, 0)->text(), QStringLiteral("Иса — заметно чаще"));
  EXPECT_TRUE(table->item(isaRow, 0)->font().bold());
  EXPECT_EQ(table->item(isaRow, 1)->text(), QString::fromStdString(FormatCount(expected.perRune[kIsa].count)));
  EXPECT_EQ(table->item(isaRow, 5)->text(),
            QString::fromStdString(FormatProbability(expected.program.runes[kIsa].logCorrected)));
  EXPECT_EQ(table->item(isaRow, 6)->text(), QStringLiteral("—"));  // Isa looks alike both ways
  const int fehuRow = TableRowOf(6);
  EXPECT_EQ(table->item(fehuRow, 6)->text(), QStringLiteral("%1 / %2")
                                                 .arg(expected.perRune[6].upright)
                                                 .arg(expected.perRune[6].reversed));
  // No readings by hand: their column stays hidden.
  EXPECT_TRUE(table->isColumnHidden(2));
  EXPECT_EQ(view_->PairTable()->rowCount(), 10);

  // Sorting by the count puts the favoured rune first.
  table->sortByColumn(1, Qt::DescendingOrder);
  EXPECT_TRUE(table->item(0, 0)->text().startsWith(QStringLiteral("Иса")));
}

// The summary is never cut off: in a short window it scrolls, in a tall one it is shown whole.
TEST_F(StatisticsViewTest, TheSummaryScrollsInAShortWindowAndIsWholeInATallOne) {
  ShowReadings(SampleJournal({.seed = 4, .readings = 1000, .favouredRune = kIsa, .favour = 0.05}));
  QLabel* summary = nullptr;
  for (QLabel* label : view_->findChildren<QLabel*>())
    if (label->text() == view_->SummaryText()) summary = label;
  ASSERT_NE(summary, nullptr);
  auto* scroll = qobject_cast<QScrollArea*>(summary->parentWidget()->parentWidget()->parentWidget());
  ASSERT_NE(scroll, nullptr);
  for (const QSize size : {QSize(420, 260), QSize(1200, 700), QSize(300, 700)}) {
    view_->resize(size);
    QTest::qWait(50);  // the layout's second pass, after the width has changed
    SCOPED_TRACE(QStringLiteral("%1×%2").arg(size.width()).arg(size.height()).toStdString());
    EXPECT_GE(summary->height(), summary->heightForWidth(summary->width()));
    const bool squeezed = size.height() < 300;
    EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, squeezed);
    EXPECT_GE(scroll->height(), 3 * summary->fontMetrics().lineSpacing());
  }
}

TEST_F(StatisticsViewTest, AnEmptySelectionSaysSoInsteadOfAChart) {
  ShowReadings(SampleJournal({.seed = 1, .readings = 50}));
  ASSERT_TRUE(view_->ShowsChart());
  ShowReadings({});
  EXPECT_FALSE(view_->ShowsChart());
  EXPECT_EQ(view_->SummaryText(), QStringLiteral("За 30 дней в журнале нет ни одного расклада."));
}

TEST_F(StatisticsViewTest, OneReadingShowsCountsWithoutTests) {
  ShowReadings({{true, {{kIsa, true}, {6, false}}}});
  EXPECT_TRUE(view_->ShowsChart());
  EXPECT_TRUE(view_->SummaryText().contains(QStringLiteral("ниже только счёт рун")));
  const int fehuRow = TableRowOf(6);
  EXPECT_EQ(view_->RuneTable()->item(fehuRow, 1)->text(), QStringLiteral("1"));
  EXPECT_EQ(view_->RuneTable()->item(fehuRow, 5)->text(), QStringLiteral("—"));
  for (int row = 0; row < view_->RuneTable()->rowCount(); ++row) {
    for (int column = 0; column < view_->RuneTable()->columnCount(); ++column) {
      const QString text = view_->RuneTable()->item(row, column)->text();
      EXPECT_FALSE(text.contains(QStringLiteral("nan"), Qt::CaseInsensitive) ||
                   text.contains(QStringLiteral("inf"), Qt::CaseInsensitive))
          << text.toStdString();
    }
  }
}

// A short period or a search: the counts, the expectation and the band, but no marks and no p.
TEST_F(StatisticsViewTest, APeriodOrASearchShowsCountsWithoutMarks) {
  const std::vector<StatReading> journal = SampleJournal({.seed = 4, .readings = 1000, .favouredRune = kIsa, .favour = 0.05});
  for (Selection selection : {Selection::Period, Selection::Search}) {
    QSignalSpy shown(view_.get(), &StatisticsView::Shown);
    view_->SetReadings(journal, QStringLiteral("За 30 дней"), selection);
    ASSERT_TRUE(shown.wait(10000));
    EXPECT_TRUE(view_->SummaryText().contains(QStringLiteral("Показан только счёт, без отметок")));
    QTableWidget* table = view_->RuneTable();
    const int isaRow = TableRowOf(kIsa);
    EXPECT_EQ(table->item(isaRow, 0)->text(), QStringLiteral("Иса"));
    EXPECT_FALSE(table->item(isaRow, 0)->font().bold());
    EXPECT_EQ(table->item(isaRow, 3)->text(), QString::fromStdString(FormatExpected(view_->Statistics().program.expected)));
    EXPECT_EQ(table->item(isaRow, 5)->text(), QStringLiteral("—"));
  }
}

TEST_F(StatisticsViewTest, ReadingsByHandGetTheirOwnColumn) {
  std::vector<StatReading> journal = SampleJournal({.seed = 8, .readings = 200});
  journal.push_back({false, {{kIsa, true}}});
  ShowReadings(journal);
  EXPECT_FALSE(view_->RuneTable()->isColumnHidden(2));
  EXPECT_EQ(view_->RuneTable()->item(TableRowOf(kIsa), 2)->text(), QStringLiteral("1"));
  // «Выпала» counts the program's casts, which «Ожидалось» is for.
  EXPECT_EQ(view_->RuneTable()->item(TableRowOf(kIsa), 1)->text(),
            QString::fromStdString(FormatCount(view_->Statistics().perRune[kIsa].cast)));
  EXPECT_TRUE(view_->SummaryText().contains(QStringLiteral("Из них 1 внесён вручную")));
}

TEST_F(StatisticsViewTest, ClickingARuneInTheChartOrTheTableAsksForItsReadings) {
  ShowReadings(SampleJournal({.seed = 2, .readings = 300}));
  QSignalSpy chosen(view_.get(), &StatisticsView::RuneChosen);
  RuneChart* chart = view_->Chart();
  // Find a point in Isa's row by asking the chart itself, then click there.
  QPoint inIsaRow;
  for (int y = 0; y < chart->height() && inIsaRow.isNull(); ++y) {
    if (chart->RuneAt(QPoint(chart->width() / 3, y)) == kIsa) inIsaRow = QPoint(chart->width() / 3, y + 2);
  }
  ASSERT_FALSE(inIsaRow.isNull());
  QTest::mouseClick(chart, Qt::LeftButton, {}, inIsaRow);
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.takeFirst().at(0).toInt(), kIsa);
  // Above the rows (the legend) nothing is chosen.
  QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(chart->width() / 3, 2));
  EXPECT_EQ(chosen.count(), 0);

  // In the table, sorted some other way, a click on any cell of a row chooses that row's rune.
  QTableWidget* table = view_->RuneTable();
  table->sortByColumn(1, Qt::DescendingOrder);
  const int row = TableRowOf(6);
  const QRect cell = table->visualRect(table->model()->index(row, 3));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.takeFirst().at(0).toInt(), 6);
  // From the keyboard: Enter on the current row.
  table->setCurrentCell(TableRowOf(kIsa), 0);
  table->setFocus();
  QTest::keyClick(table, Qt::Key_Return);
  ASSERT_GE(chosen.count(), 1);
  EXPECT_EQ(chosen.last().at(0).toInt(), kIsa);
}

TEST_F(StatisticsViewTest, ANewerSelectionWinsOverOneStillComputed) {
  QSignalSpy shown(view_.get(), &StatisticsView::Shown);
  view_->SetReadings(SampleJournal({.seed = 3, .readings = 3000}), QStringLiteral("За всё время"));
  view_->SetReadings(SampleJournal({.seed = 3, .readings = 7}), QStringLiteral("За 7 дней"));
  ASSERT_TRUE(QTest::qWaitFor([this] { return !view_->Computing(); }, 10000));
  QApplication::processEvents();
  EXPECT_EQ(view_->Statistics().readings, 7);
  EXPECT_TRUE(view_->SummaryText().startsWith(QStringLiteral("За 7 дней — 7 раскладов")));
  EXPECT_EQ(shown.count(), 1);
}

TEST_F(StatisticsViewTest, ClosingWhileComputingWaitsForTheWorker) {
  view_->SetReadings(SampleJournal({.seed = 3, .readings = 100000}), QStringLiteral("За всё время"));
  EXPECT_TRUE(view_->Computing());
  view_.reset();  // must neither crash nor leave a thread writing into a destroyed view
  QApplication::processEvents();
}

// The chart takes its colours from the palette: on a dark ground its background is dark and the
// rune names are drawn in the light text colour.
TEST(RuneChart, DrawsFromTheLightOrDarkPalette) {
  const JournalStatistics stats = ComputeStatistics(SampleJournal({.seed = 9, .readings = 400}));
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    RuneChart chart;
    QPalette palette = chart.palette();
    const QColor base = dark ? QColor(30, 30, 32) : QColor(255, 255, 255);
    const QColor text = dark ? QColor(230, 230, 230) : QColor(0, 0, 0);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    chart.setPalette(palette);
    chart.SetStatistics(stats, Names());
    chart.resize(700, 650);
    const QImage image = chart.grab().toImage();
    EXPECT_EQ(image.pixelColor(1, image.height() - 2), base);
    // Some pixel in the names' column is close to the text colour.
    bool textFound = false;
    for (int y = 0; y < image.height() && !textFound; ++y) {
      for (int x = 0; x < 90 && !textFound; ++x) {
        const QColor c = image.pixelColor(x, y);
        textFound = std::abs(c.lightness() - text.lightness()) < 40;
      }
    }
    EXPECT_TRUE(textFound);
  }
}

// Bars and marks stand out from the chart's ground by at least 3:1 and the text by 4.5:1, on
// the program's light and dark looks and on a platform palette whose highlight is pale.
TEST(RuneChart, ColoursKeepTheirContrastOnEveryLook) {
  QPalette pale = QApplication::style()->standardPalette();
  pale.setColor(QPalette::Highlight, QColor(200, 220, 240));
  pale.setColor(QPalette::Text, QColor(150, 150, 150));
  const std::pair<const char*, QPalette> palettes[] = {
      {"light", QApplication::style()->standardPalette()}, {"dark", DarkPalette()}, {"pale", pale}};
  for (const auto& [name, palette] : palettes) {
    const RuneChartColours c = RuneChartColoursOf(palette);
    EXPECT_GE(ContrastRatio(c.text, c.base), 4.5) << name << " text";
    EXPECT_GE(ContrastRatio(c.mark, c.base), 4.5) << name << " marks";
    for (const auto& [bar, colour] : {std::pair{"upright", c.upright}, std::pair{"reversed", c.reversed},
                                      std::pair{"alike", c.alike}, std::pair{"by hand", c.byHand}})
      EXPECT_GE(ContrastRatio(colour, c.base), 3.0) << name << " " << bar;
    EXPECT_GE(ContrastRatio(c.upright, c.reversed), 1.5) << name << ": upright told from reversed";
  }
}

}  // namespace
