/*
 * Shows rune statistics as a summary, a chart and two sortable tables, or as a note when there is
 * nothing to count. SetQuery and SetReadings hand the sums to a journal worker, whose answer is a
 * closure that calls Show; errors go to ShowFailure instead. Show replaces stats_ first, because
 * the chart and both fill methods take their figures from it. Sums of recent queries are kept
 * under a key of journal, filter, selection and change count, and shownKey_ holds the key of the
 * query whose figures are on view, if any.
 */
#include "statistics/StatisticsView.h"

#include <algorithm>

#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "help/Htmlhelp.h"
#include "journal/JournalKeeper.h"
#include "journal/JournalWorker.h"
#include "knowledge/Values.h"
#include "platform/HelpPages.h"
#include "platform/QtText.h"
#include "statistics/FromJournal.h"
#include "statistics/RuneChart.h"
#include "statistics/Summary.h"

namespace {

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

constexpr int kSortRole = Qt::UserRole;
constexpr int kRuneRole = Qt::UserRole + 1;
constexpr int kRuneColumns = 7;
constexpr int kByHandColumn = 2;  // in both tables
constexpr int kPairColumns = 5;
// Periods and searches looked at in turn, each shown again at once while the readings stay.
constexpr std::size_t kKeptQueries = 8;

// A cell shown as text and sorted by the number behind it.
class NumberItem : public QTableWidgetItem {
public:
  NumberItem(const QString& text, double sortKey, Qt::Alignment alignment = Qt::AlignRight)
      : QTableWidgetItem(text) {
    setData(kSortRole, sortKey);
    setTextAlignment(alignment | Qt::AlignVCenter);
  }
  // Both sides are read as numbers, since as text "10" would sort before "9". A cell without a key
  // reads as 0.
  bool operator<(const QTableWidgetItem& other) const override {
    return data(kSortRole).toDouble() < other.data(kSortRole).toDouble();
  }
};

QTableWidget* MakeTable(const QStringList& headers, QWidget* parent) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setHorizontalHeaderLabels(headers);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table->horizontalHeader()->setStretchLastSection(true);
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
  return table;
}

// The summary and the help link above the chart: as tall as their text at the width they have;
// in a window too short for that, they scroll instead of being cut off.
class SummaryScroll : public QScrollArea {
public:
  SummaryScroll(QWidget* inside, const QLabel* summary, QWidget* parent) : QScrollArea(parent), summary_(summary) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The inner widget follows the viewport's width, so the labels wrap to it and no horizontal
    // scroll bar is needed.
    setWidgetResizable(true);
    setWidget(inside);
  }
  QSize sizeHint() const override {
    const QWidget* inside = widget();
    // Before the first layout the viewport may have no width yet, and the inner widget's own hint
    // stands in for it.
    const int width = viewport()->width() > 0 ? viewport()->width() : inside->sizeHint().width();
    const int height = inside->hasHeightForWidth() ? inside->heightForWidth(width) : inside->sizeHint().height();
    return {inside->sizeHint().width(), height};
  }
  // Squeezed, it keeps three lines of the summary, the rest a scroll away.
  QSize minimumSizeHint() const override {
    // With a line spacing of 20, a summary area 140 tall may shrink to 60, while one only 45 tall
    // keeps its 45.
    return {QScrollArea::minimumSizeHint().width(),
            std::min(sizeHint().height(), 3 * summary_->fontMetrics().lineSpacing())};
  }

protected:
  void resizeEvent(QResizeEvent* event) override {
    QScrollArea::resizeEvent(event);
    // Only a new width changes the wrapped height, so a change of height alone asks for no new
    // layout.
    if (event->size().width() != event->oldSize().width()) updateGeometry();  // the text wraps anew
  }

private:
  const QLabel* summary_;
};

}  // namespace

QStringList StatisticsView::RuneNamesOf(const TRuneValues& values) {
  QStringList names;
  for (int r = 0; r < kStatRunes; ++r) names.append(FromCp1251(RuneName(r, values)));
  return names;
}

const char* StatisticsView::HelpTopic() { return "Velanta.chm::/statistics.html"; }

StatisticsView::StatisticsView(const QStringList& runeNames, QWidget* parent) : QWidget(parent), names_(runeNames) {
  SetHelpPage(this, QStringLiteral("statistics.html"));
  while (names_.size() < kStatRunes) names_.append(QString());
  // After this names_[r] is non-empty for every r below kStatRunes, which the tables and the
  // summary rely on. Given only "A", the list becomes "A", "1", "2" and so on.
  for (int r = 0; r < kStatRunes; ++r) {
    if (names_[r].isEmpty()) names_[r] = QString::number(r);
  }
  BuildWindow();
  // BuildWindow has to come first, as Show writes to the widgets it makes. This first call does
  // its sums directly, without a worker.
  Show(ComputeStatistics({}), QStringLiteral("За всё время"));
}

// A worker of its own is a child, joined as the view goes; one given outlives the view.
StatisticsView::~StatisticsView() = default;

void StatisticsView::BuildWindow() {
  auto* layout = new QVBoxLayout(this);
  auto* head = new QWidget;
  auto* headLayout = new QVBoxLayout(head);
  headLayout->setContentsMargins(0, 0, 0, 0);
  summary_ = new QLabel(head);
  summary_->setWordWrap(true);
  summary_->setTextFormat(Qt::PlainText);
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont larger = summary_->font();
  larger.setPointSizeF(larger.pointSizeF() * 1.15);
  summary_->setFont(larger);
  headLayout->addWidget(summary_);

  helpLink_ = new QLabel(
      QStringLiteral("<a href=\"help\">Как читать эти числа: что значит «ожидалось» и почему частая руна — ещё не знак</a>"),
      head);
  helpLink_->setTextFormat(Qt::RichText);
  helpLink_->setWordWrap(true);
  helpLink_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  connect(helpLink_, &QLabel::linkActivated, this, &StatisticsView::HelpLinkActivated);
  headLayout->addWidget(helpLink_);
  layout->addWidget(new SummaryScroll(head, summary_, this));

  pages_ = new QStackedWidget(this);
  emptyNote_ = new QLabel(pages_);
  emptyNote_->setAlignment(Qt::AlignCenter);
  emptyNote_->setWordWrap(true);
  pages_->addWidget(emptyNote_);

  auto* splitter = splitter_ = new QSplitter(Qt::Horizontal, pages_);
  // setSizes does not send this signal, so the widths FitTables sets are not mistaken for the
  // user's own.
  connect(splitter, &QSplitter::splitterMoved, this, [this] { splitterMoved_ = true; });
  // On a small screen the chart keeps rows tall enough to read and scrolls.
  auto* chartScroll = new QScrollArea(splitter);
  chartScroll->setWidgetResizable(true);
  chartScroll->setFrameShape(QFrame::NoFrame);
  chart_ = new RuneChart(chartScroll);
  chart_->setAccessibleName(QStringLiteral("Диаграмма: сколько раз выпала каждая руна и сколько ожидалось"));
  chartScroll->setWidget(chart_);
  connect(chart_, &RuneChart::RuneClicked, this, &StatisticsView::RuneChosen);
  auto* tables = new QSplitter(Qt::Vertical, splitter);
  runeTable_ = MakeTable({QStringLiteral("Руна"), QStringLiteral("Выпала"), QStringLiteral("Вручную"),
                          QStringLiteral("Ожидалось"), QStringLiteral("Отношение"), QStringLiteral("p с поправкой"),
                          QStringLiteral("Прямо / перев.")},
                         tables);
  // A click on a row, or Enter on it, chooses its rune.
  const auto choose = [this](int row, int) {
    // The rune is read from the cell and not taken from the row number, because sorting moves the
    // rows.
    if (QTableWidgetItem* item = runeTable_->item(row, 0)) emit RuneChosen(item->data(kRuneRole).toInt());
  };
  connect(runeTable_, &QTableWidget::cellClicked, this, choose);
  connect(runeTable_, &QTableWidget::cellActivated, this, choose);
  pairTable_ = MakeTable({QStringLiteral("Пара рун"), QStringLiteral("Вместе"), QStringLiteral("Вручную"),
                          QStringLiteral("Ожидалось"), QStringLiteral("p с поправкой")},
                         tables);
  tables->addWidget(runeTable_);
  tables->addWidget(pairTable_);
  tables->setStretchFactor(0, 3);
  tables->setStretchFactor(1, 1);
  splitter->addWidget(chartScroll);
  splitter->addWidget(tables);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);
  // Sets the order the tables start with. Each fill turns sorting back on, which sorts at once by
  // the column and direction then chosen, so a user's later choice survives new figures.
  runeTable_->sortByColumn(0, Qt::AscendingOrder);
  pairTable_->sortByColumn(0, Qt::AscendingOrder);
  // Added after the note, this is page 1. ShowsChart, ShowComputing and Show use that index, so
  // another page has to go after it.
  pages_->addWidget(splitter);
  layout->addWidget(pages_, 1);
}

void StatisticsView::ComputeOn(TJournalWorker& worker) { worker_ = &worker; }

// The worker is made at the first question, so a view given one through ComputeOn before that does
// not create its own.
TJournalWorker& StatisticsView::Worker() {
  if (!worker_) worker_ = new TJournalWorker(this);
  return *worker_;
}

// Reads worker_ directly, because calling Worker() here would create a worker merely to learn that
// it is idle.
bool StatisticsView::Computing() const { return worker_ && worker_->Busy(TJournalWorker::Statistics); }

// The count is part of each query's key, so neither the figures shown nor the sums kept under an
// earlier count match the next query.
void StatisticsView::ReadingsChanged() { ++changes_; }

// While the sums are made the tab says so, and shows no figures of another selection.
void StatisticsView::ShowComputing() {
  // The figures are about to be cleared, so no query may count as shown any longer. Going from
  // query A to B and back to A, the second A must be drawn again even if its sums are still kept.
  shownKey_.reset();
  summary_->setText(QStringLiteral("Статистика считается…"));
  stats_ = JournalStatistics();
  chart_->SetStatistics(stats_, names_);
  runeTable_->setRowCount(0);
  pairTable_->setRowCount(0);
  pages_->setCurrentIndex(1);
}

void StatisticsView::SetReadings(std::vector<StatReading> readings, const QString& period, Selection selection) {
  ShowComputing();
  // Shared, so that copying the task does not copy the readings.
  auto given = std::make_shared<std::vector<StatReading>>(std::move(readings));
  Worker().Ask(
      TJournalWorker::Statistics, {}, this,
      [this, given, period, selection](const TJournal*, const std::atomic<bool>&) {
        // The sums are made in the capture, while the task builds its answer. The body touches the
        // widgets and runs only when the answer is called.
        return TJournalWorker::TAnswer(
            [this, stats = ComputeStatistics(*given, {selection}), period] { Show(stats, period); });
      },
      [this](const TJournalError& error) { ShowFailure(error); });
}

void StatisticsView::SetQuery(const std::filesystem::path& journal, const TJournalFilter& filter,
                              const QString& period, Selection selection) {
  // The period's wording is not in the key, since it alters the summary and not the sums. The same
  // query under another wording is therefore drawn again, from the kept sums if they are still
  // there.
  TQueryKey key{journal, filter, selection, changes_};
  // The same query as shown: the worker only checks that no other copy of the program has
  // changed the journal since.
  const bool shown = shownKey_ == key && shownPeriod_ == period;
  // When the query is already shown its figures stay in place during the check, so an unchanged
  // journal causes no flicker. If the version has changed, they stay until the new ones replace
  // them.
  if (!shown) ShowComputing();
  // What the task itself reads is captured by value. It uses `this` only to pass it on to the
  // answer, so no widget or member of the view is touched while the sums are made.
  Worker().Ask(
      TJournalWorker::Statistics, journal, this,
      [this, kept = kept_, key, period, shown](const TJournal* j, const std::atomic<bool>& stop) {
        const std::int64_t version = j->DataVersion();
        // Sums kept under another data version may no longer hold, so all of them are dropped, not
        // only those of this query.
        if (kept->version != version) {
          kept->queries.clear();
          kept->version = version;
        }
        auto& queries = kept->queries;
        auto found = std::find_if(queries.begin(), queries.end(), [&](const auto& q) { return q.first == key; });
        if (found != queries.end()) {
          // Nothing to redraw: the empty answer leaves the view as it is, and Shown is not
          // emitted.
          if (shown) return TJournalWorker::TAnswer([] {});
          // Moves the query found to the front and keeps the order of the rest: with A B C D kept,
          // asking for C gives C A B D. The last entry is thus the one asked for longest ago.
          std::rotate(queries.begin(), found, found + 1);
        } else {
          const TJournalRunes runes = j->Runes(key.filter);
          if (stop) return TJournalWorker::TAnswer();  // superseded: the sums would be thrown away
          // Makes room before inserting, so the list never exceeds kKeptQueries: with eight kept,
          // a ninth query pushes out the last.
          if (queries.size() == kKeptQueries) queries.pop_back();
          queries.insert(queries.begin(), {key, StatisticsOf(runes, {key.selection})});
        }
        // In both branches the query asked for is now at the front. Its sums are copied into the
        // answer, so later changes to the kept list cannot affect what is shown.
        return TJournalWorker::TAnswer([this, stats = queries.front().second, key, period] {
          Show(stats, period);
          // Recorded only once the figures are on view; an answer that never runs leaves the query
          // unmarked, and asking again starts afresh.
          shownKey_ = key;
          shownPeriod_ = period;
        });
      },
      [this](const TJournalError& error) { ShowFailure(error); });
}

void StatisticsView::ShowFailure(const TJournalError& error) {
  ShowTrouble(QStringLiteral("Статистика не построена: %1. Файл: %2.")
                  .arg(LowerFirst(QString::fromUtf8(error.what())), TJournalKeeper::FileForUser(error.path)));
}

void StatisticsView::Show(const JournalStatistics& stats, const QString& period) {
  stats_ = stats;
  RuneNames names;
  for (int r = 0; r < kStatRunes; ++r) names[static_cast<std::size_t>(r)] = names_[r].toStdString();
  summary_->setText(Utf8(StatisticsSummary(stats_, names, period.toStdString())));
  // With no readings the chart and tables are not filled, since the note's page covers them; the
  // summary above is still written.
  if (stats_.readings == 0) {
    emptyNote_->setText(QStringLiteral("Статистику строить не из чего: выберите другой период или уберите "
                                       "условия поиска."));
    pages_->setCurrentWidget(emptyNote_);
  } else {
    chart_->SetStatistics(stats_, names_);
    FillRuneTable();
    FillPairTable();
    pages_->setCurrentIndex(1);
    // Comes after the tables are filled, because the width they need depends on the contents of
    // their columns.
    FitTables();
  }
  emit Shown();
}

void StatisticsView::ShowTrouble(const QString& message) {
  // The figures give way to a message, so the same query asked again after a failure must not
  // count as already shown.
  shownKey_.reset();
  summary_->setText(message);
  emptyNote_->setText(QStringLiteral("Статистику сейчас не построить: журнал не читается."));
  pages_->setCurrentWidget(emptyNote_);
  emit Shown();
}

// Gives the tables the width their columns need (up to half the view), until the
// user moves the divider.
void StatisticsView::FitTables() {
  if (splitterMoved_) return;
  const int needed = runeTable_->horizontalHeader()->length() + runeTable_->verticalScrollBar()->sizeHint().width() +
                     2 * runeTable_->frameWidth() + 4;
  const int total = splitter_->width();
  // In a splitter 1000 wide, a need of 380 leaves 620 for the chart, while a need of 620 is cut to
  // 500 and the table scrolls.
  const int tables = std::min(needed, total / 2);
  splitter_->setSizes({total - tables, tables});
}

void StatisticsView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // While the note is up the fitting can wait, as Show fits the tables itself when it brings the
  // chart back.
  if (ShowsChart()) FitTables();
}

QString StatisticsView::SummaryText() const { return summary_->text(); }

bool StatisticsView::ShowsChart() const { return pages_->currentIndex() == 1; }

// The tables show the program's casts, which the expectation is for, and their readings by hand
// apart; a journal of readings entered by hand only shows those.
const Audit& StatisticsView::TableAudit() const { return stats_.castReadings > 0 ? stats_.program : stats_.own; }

void StatisticsView::FillRuneTable() {
  // Sorting must be off during the fill. Otherwise setting a cell in the sorted column could move
  // its row at once, and the cells after it would land in another rune's row.
  runeTable_->setSortingEnabled(false);
  runeTable_->setRowCount(kStatRunes);
  const Audit& audit = TableAudit();
  // An audit without readings has nothing to expect, so its column shows a dash and not a zero.
  const bool expectation = audit.readings > 0;
  QFont bold = runeTable_->font();
  bold.setBold(true);
  for (int r = 0; r < kStatRunes; ++r) {
    const RuneFigures& f = stats_.perRune[static_cast<std::size_t>(r)];
    const RuneTest& t = audit.runes[static_cast<std::size_t>(r)];
    const QString mark = RuneChart::MarkOf(stats_, r);
    const QString orientation = f.looksAlikeBothWays ? QStringLiteral("—")
                                                     : Utf8(FormatCount(f.upright)) + QStringLiteral(" / ") +
                                                           Utf8(FormatCount(f.reversed));
    // Cells that show a dash still carry a numeric key, so every column can be sorted. The
    // orientation column sorts by the reversed count alone: "12 / 3" comes before "2 / 5".
    QTableWidgetItem* cells[kRuneColumns] = {
        // The runes sort in their own order, as the chart lists them.
        new NumberItem(mark.isEmpty() ? names_[r] : names_[r] + QStringLiteral(" — ") + mark, r, Qt::AlignLeft),
        new NumberItem(Utf8(FormatCount(t.count)), static_cast<double>(t.count)),
        new NumberItem(Utf8(FormatCount(f.byHand)), static_cast<double>(f.byHand)),
        new NumberItem(expectation ? Utf8(FormatExpected(audit.expected)) : QStringLiteral("—"), audit.expected),
        new NumberItem(audit.expected > 0 ? Utf8(FormatDecimal(t.ratio, 2)) : QStringLiteral("—"), t.ratio),
        new NumberItem(audit.tested ? Utf8(FormatProbability(t.logCorrected)) : QStringLiteral("—"),
                       audit.tested ? t.logCorrected : 0.0),
        new NumberItem(orientation, static_cast<double>(f.reversed)),
    };
    if (f.looksAlikeBothWays) {
      cells[kRuneColumns - 1]->setData(Qt::ToolTipRole, QStringLiteral("Знак этой руны одинаков с обеих сторон: "
                                                                       "как она легла, не видно."));
    }
    for (int column = 0; column < kRuneColumns; ++column) {
      QTableWidgetItem* cell = cells[column];
      if (RuneChart::Marked(stats_, r)) cell->setFont(bold);
      cell->setData(kRuneRole, r);
      // Skips a cell that already has a tip, so the explanation set above for runes alike both
      // ways is kept.
      if (cell->toolTip().isEmpty()) cell->setToolTip(QStringLiteral("Щелчок покажет расклады с этой руной."));
      // The table takes ownership of the cell and deletes the one it replaces, so refilling does
      // not leak.
      runeTable_->setItem(r, column, cell);
    }
  }
  // The column is of use only when both kinds of reading are present. Without readings by hand it
  // would hold nothing but zeros, and without casts the count column already shows the readings by
  // hand, as TableAudit then picks their audit.
  runeTable_->setColumnHidden(kByHandColumn, stats_.byHandReadings == 0 || stats_.castReadings == 0);
  runeTable_->setSortingEnabled(true);
}

void StatisticsView::FillPairTable() {
  pairTable_->setSortingEnabled(false);
  const Audit& audit = TableAudit();
  // The number of pairs varies between audits and may be zero, which leaves only the headers.
  pairTable_->setRowCount(static_cast<int>(audit.topPairs.size()));
  QFont bold = pairTable_->font();
  bold.setBold(true);
  for (int row = 0; row < static_cast<int>(audit.topPairs.size()); ++row) {
    const PairFigures& p = audit.topPairs[static_cast<std::size_t>(row)];
    // The first column's key is the place in topPairs, so the starting sort keeps the audit's
    // order and not an alphabetical one. The third column is what remains outside the tested
    // count: 9 together with 7 tested gives 2.
    QTableWidgetItem* cells[kPairColumns] = {
        new NumberItem(names_[p.first] + QStringLiteral(" и ") + names_[p.second], row, Qt::AlignLeft),
        new NumberItem(Utf8(FormatCount(p.tested)), static_cast<double>(p.tested)),
        new NumberItem(Utf8(FormatCount(p.together - p.tested)), static_cast<double>(p.together - p.tested)),
        new NumberItem(Utf8(FormatExpected(p.expected)), p.expected),
        new NumberItem(audit.tested ? Utf8(FormatProbability(p.logCorrected)) : QStringLiteral("—"), p.logCorrected),
    };
    for (int column = 0; column < kPairColumns; ++column) {
      if (p.standsOut) cells[column]->setFont(bold);
      pairTable_->setItem(row, column, cells[column]);
    }
  }
  pairTable_->setColumnHidden(kByHandColumn, stats_.byHandReadings == 0 || stats_.castReadings == 0);
  // Sorts the finished rows at once; from here on a row number no longer tells the place in
  // topPairs.
  pairTable_->setSortingEnabled(true);
}

// The slot ignores the link's "help" address, which only makes the text clickable; the page opened
// comes from HelpTopic.
void StatisticsView::HelpLinkActivated() { HH(window(), HelpTopic(), HH_DISPLAY_TOPIC); }
