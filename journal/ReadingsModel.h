// The journal window's table: the readings that pass the filter, found on the journal window's
// worker (a newer filter or order calls off the search before), their rows then read from the
// journal a page at a time as the view asks for them.
#pragma once

#include <unordered_map>
#include <vector>

#include <QAbstractTableModel>
#include <QStringList>

#include "journal/Journal.h"

class TJournalWorker;

class TReadingsModel : public QAbstractTableModel {
  Q_OBJECT

public:
  enum TColumn { DateColumn, SpreadColumn, QuestionColumn, RunesColumn, ColumnCount };

  // Searches on `worker`; the rune names are taken from `values` now.
  TReadingsModel(const TRuneValues& values, TJournalWorker& worker, QObject* parent = nullptr);

  // Asks for the readings that pass `filter` in `journal` (null: none, at once) in the current
  // order; they replace the rows shown when they come (Loaded).
  void Load(const TJournal* journal, const TJournalFilter& filter);
  // Asks for them again, keeping the filter and order.
  void Reload();
  // Whether the rows of a Load, Reload or sort are still to come.
  bool Loading() const;
  // Whether a failure to read the journal was told (Failed) and no search has succeeded since.
  bool Failing() const { return told_; }
  // Forgets the cached row of a reading whose texts changed.
  void Refresh(int64_t id);

  int64_t IdAt(int row) const;
  int RowOf(int64_t id) const;
  const std::vector<int64_t>& Ids() const { return ids_; }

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
  // The rows asked for last are shown.
  void Loaded();
  // The journal could not be read: a sentence for the user, given once until a search succeeds.
  void Failed(const QString& message);

private:
  static constexpr int PageSize = 64;
  const TReadingRow* RowAt(int row) const;
  void Show(std::vector<int64_t> ids);
  void Fail(const TJournalError& error, bool whilePainting) const;

  TJournalWorker& worker_;
  QStringList runeNames_;
  const TJournal* journal_ = nullptr;
  TJournalFilter filter_;
  TJournalSort sort_ = TJournalSort::Date;
  bool descending_ = true;
  std::vector<int64_t> ids_;
  mutable std::unordered_map<int, std::vector<TReadingRow>> pages_;
  mutable bool told_ = false;  // of a failure, since the last search that succeeded
};
