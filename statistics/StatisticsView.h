// The statistics of a selection of journal readings: a sentence saying what the numbers show,
// a bar chart of the 25 runes, the table of their figures and the pairs that fall together most
// against chance. Read and computed on a worker thread (the journal window's, or one of its
// own), the statistics of the last few selections kept there while the journal stays as it was;
// clicking a rune asks to see its readings.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QStringList>
#include <QWidget>

#include "journal/Journal.h"
#include "knowledge/Values.h"
#include "statistics/JournalStatistics.h"

class QLabel;
class QSplitter;
class QStackedWidget;
class QTableWidget;
class RuneChart;
class TJournalWorker;

class StatisticsView : public QWidget {
  Q_OBJECT

public:
  // `runeNames`: the 25 names, by rune number.
  explicit StatisticsView(const QStringList& runeNames, QWidget* parent = nullptr);
  ~StatisticsView() override;

  // Computes and shows the statistics of `readings`; `period` opens the sentence at the top
  // («За 30 дней», «За всё время»); only the whole journal, unsearched, is tested against chance
  // (`selection`). A later call supersedes one still being computed.
  void SetReadings(std::vector<StatReading> readings, const QString& period,
                   Selection selection = Selection::WholeJournal);
  // The same for the readings that pass `filter` in the journal file `journal`, read on the
  // worker; a failure to read is shown in place of the statistics.
  void SetQuery(const std::filesystem::path& journal, const TJournalFilter& filter, const QString& period,
                Selection selection = Selection::WholeJournal);
  // Reads and computes on `worker` (the journal window's) from now on, not on a worker of its own.
  void ComputeOn(TJournalWorker& worker);
  // The journal's readings have changed, or another journal is open: statistics computed
  // before are not shown again. (A change made by another copy of the program is seen by the
  // worker's connection itself.)
  void ReadingsChanged();

  // What is shown now (after Shown()).
  const JournalStatistics& Statistics() const { return stats_; }
  QString SummaryText() const;
  bool ShowsChart() const;
  bool Computing() const;

  RuneChart* Chart() const { return chart_; }
  QTableWidget* RuneTable() const { return runeTable_; }
  QTableWidget* PairTable() const { return pairTable_; }

  // The 25 rune names of the knowledge base, as the view wants them.
  static QStringList RuneNamesOf(const TRuneValues& values);

  // The help page that explains the statistics, as the help engine opens it.
  static const char* HelpTopic();

signals:
  // The user chose a rune in the chart or the table: show the readings that hold it.
  void RuneChosen(int rune);
  // The statistics of the last SetReadings() are on the screen.
  void Shown();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void BuildWindow();
  void FitTables();
  // What a query's statistics depend on: the journal, the filter, the selection, and the
  // readings as they were when asked (a count of the changes told).
  struct TQueryKey {
    std::filesystem::path journal;
    TJournalFilter filter;
    Selection selection = Selection::WholeJournal;
    unsigned changes = 0;
    bool operator==(const TQueryKey&) const = default;
  };
  // The statistics of the last few queries, the newest first, kept on the worker's thread for
  // the journal's version as the worker's connection saw it.
  struct TKept {
    std::int64_t version = -1;
    std::vector<std::pair<TQueryKey, JournalStatistics>> queries;
  };
  void ShowComputing();
  TJournalWorker& Worker();
  void Show(const JournalStatistics& stats, const QString& period);
  void ShowTrouble(const QString& message);
  void ShowFailure(const TJournalError& error);
  void FillRuneTable();
  void FillPairTable();
  const Audit& TableAudit() const;
  void HelpLinkActivated();

  QStringList names_;
  JournalStatistics stats_;
  QLabel* summary_ = nullptr;
  QLabel* helpLink_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QSplitter* splitter_ = nullptr;
  bool splitterMoved_ = false;
  QLabel* emptyNote_ = nullptr;
  RuneChart* chart_ = nullptr;
  QTableWidget* runeTable_ = nullptr;
  QTableWidget* pairTable_ = nullptr;
  TJournalWorker* worker_ = nullptr;
  unsigned changes_ = 0;                 // ReadingsChanged() so far
  std::optional<TQueryKey> shownKey_;    // the query whose statistics are shown, if any
  QString shownPeriod_;
  std::shared_ptr<TKept> kept_ = std::make_shared<TKept>();  // used on the worker's thread only
};
