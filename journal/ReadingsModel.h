// The journal window's table: the readings that pass the filter, counted and read a page at a
// time on the journal window's worker (a newer filter or order calls off the reading before).
// The table has as many rows as the count says; a row whose page is still to come is drawn
// empty and filled when the page comes.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QAbstractTableModel>
#include <QStringList>

#include "journal/Journal.h"

class TJournalWorker;

class TReadingsModel : public QAbstractTableModel {
  Q_OBJECT

public:
  enum TColumn { DateColumn, SpreadColumn, QuestionColumn, RunesColumn, ColumnCount };
  static constexpr int PageSize = 64;
  // A page of the table, rows [index × PageSize, ...), with the keys that other pages go on from.
  struct TPage {
    std::vector<TReadingRow> rows;
    TRowKey first, last;
    bool stale = false;  // its rows changed: shown until they are read again
  };

  // Reads on `worker`; the rune names are taken from `values` now.
  TReadingsModel(const TRuneValues& values, TJournalWorker& worker, QObject* parent = nullptr);

  // Asks for the readings that pass `filter` in `journal` (null: none, at once) in the current
  // order; their count and first rows replace the rows shown when they come (Loaded). The row
  // of reading `keep`, when it passes, comes with them.
  void Load(const TJournal* journal, const TJournalFilter& filter, int64_t keep = 0);
  // Asks for them again, keeping the filter and order.
  void Reload(int64_t keep = 0);
  // Whether the rows of a Load, Reload or sort are still to come.
  bool Loading() const;
  // Whether pages the view asked for are still to come.
  bool Filling() const;
  // Whether a failure to read the journal was told (Failed) and no search has succeeded since.
  bool Failing() const { return told_; }
  // Reads again the row of a reading whose texts changed.
  void Refresh(int64_t id);

  // The reading at `row`, or 0 when its page is not here (yet).
  int64_t IdAt(int row) const;
  // The row of reading `id` among the rows here, or -1.
  int RowOf(int64_t id) const;
  // The ids of `rows`, in their order, to `then` on the window's thread: at once when their pages
  // are here, else once the worker has found them by the filter and order (unless the rows are
  // asked for again meanwhile, or the journal is found changed: the rows are then read again).
  void IdsOf(std::vector<int> rows, std::function<void(std::vector<int64_t>)> then);
  const TJournalFilter& Filter() const { return filter_; }
  TJournalSort Sort() const { return sort_; }
  bool Descending() const { return descending_; }

  // "22.12.2026 08:40" in the local time of the cast.
  static QString DateText(int64_t utcMs, int32_t offsetMin);
  // Rune names in position order, a reversed rune marked with "↓".
  QString RunesText(const std::vector<TRune>& runes) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

signals:
  // The count and the first rows asked for last are shown.
  void Loaded();
  // Pages of rows came and are shown.
  void RowsCame();
  // The journal could not be read: a sentence for the user, given once until a search succeeds.
  void Failed(const QString& message);

private:
  const TReadingRow* RowAt(int row) const;
  void Want(int page) const;
  void AskPages();
  void Show(int64_t count, std::map<int, TPage> pages);
  void Fail(const TJournalError& error) const;

  TJournalWorker& worker_;
  QStringList runeNames_;
  const TJournal* journal_ = nullptr;
  TJournalFilter filter_;
  TJournalSort sort_ = TJournalSort::Date;
  bool descending_ = true;
  int count_ = 0;
  std::map<int, TPage> pages_;
  unsigned asked_ = 0, shown_ = 0;       // the generations of the rows asked for last and shown
  mutable std::vector<int> wanted_;      // pages the view asked for, not yet here, latest last
  mutable bool asking_ = false;          // a request of the wanted pages is on its way
  mutable bool told_ = false;            // of a failure, since the last search that succeeded
};
