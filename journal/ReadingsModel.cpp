#include "journal/ReadingsModel.h"

#include <algorithm>

#include <QDateTime>
#include <QTimeZone>

#include "journal/JournalKeeper.h"
#include "journal/JournalWorker.h"
#include "knowledge/Limits.h"
#include "knowledge/Values.h"
#include "platform/QtText.h"

namespace {

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// At most this many pages stay cached; the view needs only a screenful.
constexpr std::size_t PageLimit = 64;

}  // namespace

TReadingsModel::TReadingsModel(const TRuneValues& values, TJournalWorker& worker, QObject* parent)
    : QAbstractTableModel(parent), worker_(worker) {
  for (int rune = 0; rune < RuneCount; ++rune) runeNames_ << FromCp1251(RuneName(rune, values));
}

void TReadingsModel::Load(const TJournal* journal, const TJournalFilter& filter) {
  journal_ = journal;
  filter_ = filter;
  Reload();
}

void TReadingsModel::Reload() {
  if (!journal_) {
    worker_.CallOff(TJournalWorker::Readings);
    Show({});
    return;
  }
  worker_.Ask(
      TJournalWorker::Readings, journal_->Path(), this,
      [this, filter = filter_, sort = sort_, descending = descending_](const TJournal* journal, const std::atomic<bool>&) {
        return [this, ids = journal->Find(filter, sort, descending)]() mutable {
          told_ = false;
          Show(std::move(ids));
        };
      },
      [this](const TJournalError& error) {
        Show({});  // a journal gone bad shows no rows
        Fail(error, false);
      });
}

bool TReadingsModel::Loading() const { return worker_.Busy(TJournalWorker::Readings); }

void TReadingsModel::Show(std::vector<int64_t> ids) {
  beginResetModel();
  pages_.clear();
  ids_ = std::move(ids);
  endResetModel();
  emit Loaded();
}

void TReadingsModel::Fail(const TJournalError& error, bool whilePainting) const {
  if (told_) return;
  told_ = true;
  const QString what = QString::fromUtf8(error.what());
  const QString message = QStringLiteral("Расклады не прочитаны из журнала: %1%2. Файл: %3.")
                              .arg(what.left(1).toLower(), what.mid(1), TJournalKeeper::FileForUser(error.path));
  auto* self = const_cast<TReadingsModel*>(this);
  // From data(), while the table paints, it is told once the painting is over.
  if (!whilePainting) emit self->Failed(message);
  else QMetaObject::invokeMethod(self, [self, message] { emit self->Failed(message); }, Qt::QueuedConnection);
}

void TReadingsModel::Refresh(int64_t id) {
  const int row = RowOf(id);
  if (row < 0) return;
  pages_.erase(row / PageSize);
  emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int64_t TReadingsModel::IdAt(int row) const {
  return row >= 0 && row < static_cast<int>(ids_.size()) ? ids_[static_cast<std::size_t>(row)] : 0;
}

int TReadingsModel::RowOf(int64_t id) const {
  const auto found = std::find(ids_.begin(), ids_.end(), id);
  return found == ids_.end() ? -1 : static_cast<int>(found - ids_.begin());
}

QString TReadingsModel::DateText(int64_t utcMs, int32_t offsetMin) {
  return QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone(offsetMin * 60))
      .toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString TReadingsModel::RunesText(const std::vector<TRune>& runes) const {
  QStringList names;
  for (const TRune& r : runes) {
    if (!IsRuneNumber(r.rune)) continue;
    names << runeNames_[r.rune] + (r.upright ? QString() : QStringLiteral("↓"));
  }
  return names.join(QStringLiteral(", "));
}

const TReadingRow* TReadingsModel::RowAt(int row) const {
  const int page = row / PageSize;
  auto found = pages_.find(page);
  if (found == pages_.end()) {
    if (!journal_) return nullptr;
    if (pages_.size() >= PageLimit) pages_.clear();
    const std::size_t first = static_cast<std::size_t>(page) * PageSize;
    const std::size_t count = std::min<std::size_t>(PageSize, ids_.size() - first);
    std::vector<TReadingRow> rows;
    try {
      rows = journal_->Rows(std::span(ids_).subspan(first, count));
    } catch (const TJournalError& error) {
      Fail(error, true);  // the rows of this page stay empty
    }
    found = pages_.emplace(page, std::move(rows)).first;
  }
  const int64_t id = ids_[static_cast<std::size_t>(row)];
  for (const TReadingRow& r : found->second) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

int TReadingsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(ids_.size());
}

int TReadingsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TReadingsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  const TReadingRow* row = RowAt(index.row());
  if (!row) return {};
  switch (index.column()) {
    case DateColumn: return DateText(row->castUtcMs, row->utcOffsetMin);
    case SpreadColumn:
      return Utf8(row->spread) + (row->source == TReadingSource::Entered ? QStringLiteral(" (введён)") : QString());
    case QuestionColumn: return Utf8(row->question).simplified();
    case RunesColumn: return RunesText(row->runes);
    default: return {};
  }
}

QVariant TReadingsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const Titles[] = {"Дата", "Расклад", "Вопрос", "Руны"};
  return section >= 0 && section < ColumnCount ? QString::fromUtf8(Titles[section]) : QVariant();
}

void TReadingsModel::sort(int column, Qt::SortOrder order) {
  static const TJournalSort Sorts[] = {TJournalSort::Date, TJournalSort::Spread, TJournalSort::Question,
                                       TJournalSort::Runes};
  if (column < 0 || column >= ColumnCount) return;
  sort_ = Sorts[column];
  descending_ = order == Qt::DescendingOrder;
  Reload();
}
