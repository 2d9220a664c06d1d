// The journal window's table: the readings that pass the filter, their rows read from the
// journal a page at a time as the view asks for them.
#pragma once

#include <unordered_map>
#include <vector>

#include <QAbstractTableModel>
#include <QStringList>

#include "journal/Journal.h"

class TReadingsModel : public QAbstractTableModel {
  Q_OBJECT

public:
  enum TColumn { DateColumn, SpreadColumn, QuestionColumn, RunesColumn, ColumnCount };

  explicit TReadingsModel(const TRuneValues& values, QObject* parent = nullptr);

  // Reads the readings that pass `filter` from `journal` (null: none) in the current order.
  void Load(const TJournal* journal, const TJournalFilter& filter);
  // Reads them again, keeping the filter and order.
  void Reload();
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

private:
  static constexpr int PageSize = 64;
  const TReadingRow* RowAt(int row) const;

  QStringList runeNames_;
  const TJournal* journal_ = nullptr;
  TJournalFilter filter_;
  TJournalSort sort_ = TJournalSort::Date;
  bool descending_ = true;
  std::vector<int64_t> ids_;
  mutable std::unordered_map<int, std::vector<TReadingRow>> pages_;
};
