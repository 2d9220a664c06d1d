/*
 * Presents the readings that match a filter as a table while holding only some pages of its rows.
 * Reload has the worker count the rows and read the first page; painting a row whose page is
 * absent or stale goes through RowAt and Want to AskPages, which fetches the wanted pages
 * together. Queries run on the worker with copies of the filter and order, and their answers
 * change the model on the window's thread. asked_ numbers the latest reload and shown_ the one
 * whose rows are displayed; while they differ, pages are neither asked for nor accepted.
 */
#include "journal/ReadingsModel.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

#include <QDateTime>
#include <QTimeZone>

#include "journal/JournalKeeper.h"
#include "journal/JournalWorker.h"
#include "knowledge/Limits.h"
#include "knowledge/Values.h"
#include "platform/QtText.h"

namespace {

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

using TPage = TReadingsModel::TPage;
constexpr int64_t PageSize = TReadingsModel::PageSize;
// At most this many pages stay here; the view needs only a screenful.
constexpr std::size_t PageLimit = 64;
// At most this many pages are asked for at once: the latest the view asked for.
constexpr std::size_t WantedLimit = 8;

// Where a page here begins and ends in the order, for reading other pages from it.
struct TEnds {
  TRowKey first, last;
  int64_t rows = 0;
};
using TKnown = std::map<int, TEnds>;

// Stale pages are left out because their end keys may no longer match the journal, and empty ones
// because they have no keys to read from.
TKnown EndsOf(const std::map<int, TPage>& pages) {
  TKnown known;
  for (const auto& [index, page] : pages) {
    if (!page.rows.empty() && !page.stale) known[index] = {page.first, page.last, static_cast<int64_t>(page.rows.size())};
  }
  return known;
}

// How to read page `index` of `count` rows: by key from the nearest page known, or from an end
// of the order, skipping the fewest rows; backwards when the way from a later page is shorter.
struct TPageAsk {
  TRowKey after;
  int64_t skip = 0, limit = 0;
  bool backwards = false;
};

// If a page held 100 rows and count were 950, page 8 would be rows 800 to 899: 800 rows to skip
// from the start, but 50 when read backwards from the end. With page 7 known and full, the skip
// after its last row is 800 - (700 + 100) = 0, so that plan wins.
TPageAsk PlanPage(int index, const TKnown& known, int64_t count) {
  const int64_t begin = index * PageSize, end = std::min(count, begin + PageSize);
  TPageAsk best{{}, begin, end - begin, false};
  const auto consider = [&](TPageAsk ask) {
    // The comparison is strict, so on a tie the plan considered earlier stays.
    if (ask.skip >= 0 && ask.skip < best.skip) best = std::move(ask);
  };
  consider({{}, count - end, end - begin, true});
  // upper_bound gives the nearest known page after this one, and the entry before it may be this
  // very page, which the test at < index rules out as a starting point.
  auto later = known.upper_bound(index);
  if (later != known.end()) consider({later->second.first, later->first * PageSize - end, end - begin, true});
  if (later != known.begin()) {
    const auto& [at, ends] = *std::prev(later);
    if (at < index) consider({ends.last, begin - (at * PageSize + ends.rows), end - begin, false});
  }
  return best;
}

TPage ReadPage(const TJournal& journal, const TJournalFilter& filter, TJournalSort sort, bool descending,
               const TPageAsk& ask, int64_t count) {
  TReadingPage read = journal.Page(filter, sort, ask.backwards ? !descending : descending, ask.after, ask.skip,
                                   ask.limit, count);
  // A backwards read returns the rows in the opposite order, so both the rows and the end keys are
  // turned round; pages read later from these keys rely on first and last following the table's
  // order.
  if (ask.backwards) {
    std::reverse(read.rows.begin(), read.rows.end());
    std::swap(read.first, read.last);
  }
  return {std::move(read.rows), std::move(read.first), std::move(read.last), false};
}

}  // namespace

TReadingsModel::TReadingsModel(const TRuneValues& values, TJournalWorker& worker, QObject* parent)
    : QAbstractTableModel(parent), worker_(worker) {
  for (int rune = 0; rune < RuneCount; ++rune) runeNames_ << FromCp1251(RuneName(rune, values));
}

void TReadingsModel::Load(const TJournal* journal, const TJournalFilter& filter, int64_t keep) {
  // The pointer is kept, not owned: later requests take the path from it, so the journal must
  // outlive its use here or be replaced by another Load. The queries themselves go through the
  // worker's own connection.
  journal_ = journal;
  filter_ = filter;
  Reload(keep);
}

void TReadingsModel::Reload(int64_t keep) {
  const unsigned generation = ++asked_;
  wanted_.clear();
  // Page and id requests under way count rows in the old order, so they are called off before the
  // new one is asked for.
  worker_.CallOff(TJournalWorker::Rows);
  worker_.CallOff(TJournalWorker::Ids);
  if (!journal_) {
    worker_.CallOff(TJournalWorker::Readings);
    // With no journal there is nothing to wait for: the table is emptied before this call returns,
    // and the generation counts as shown.
    shown_ = generation;
    Show(0, {});
    return;
  }
  worker_.Ask(
      TJournalWorker::Readings, journal_->Path(), this,
      [this, generation, keep, filter = filter_, sort = sort_, descending = descending_](const TJournal* journal,
                                                                                       const std::atomic<bool>&) {
        const int64_t count = journal->Count(filter);
        std::map<int, TPage> pages;
        if (count > 0) pages[0] = ReadPage(*journal, filter, sort, descending, PlanPage(0, {}, count), count);
        // The reading kept current comes with its page, wherever it is.
        if (const auto place = keep != 0 ? journal->PlaceOf(keep, filter, sort, descending) : std::nullopt;
            place && *place >= PageSize && *place < count) {
          const int index = static_cast<int>(*place / PageSize);
          pages[index] = ReadPage(*journal, filter, sort, descending, PlanPage(index, EndsOf(pages), count), count);
        }
        return [this, generation, count, pages = std::move(pages)]() mutable {
          if (generation != asked_) return;
          shown_ = generation;
          // A successful load lets the next failure be told again; until then Fail speaks once.
          told_ = false;
          Show(count, std::move(pages));
        };
      },
      [this, generation](const TJournalError& error) {
        if (generation != asked_) return;
        // A failed reload also counts as shown; otherwise asked_ and shown_ would stay apart and
        // Want would refuse pages.
        shown_ = generation;
        Show(0, {});  // a journal gone bad shows no rows
        Fail(error);
      });
}

bool TReadingsModel::Loading() const { return worker_.Busy(TJournalWorker::Readings); }

bool TReadingsModel::Filling() const {
  // asking_ covers the time between Want and AskPages, when the worker has not yet heard of the
  // request.
  return asking_ || worker_.Busy(TJournalWorker::Rows) || worker_.Busy(TJournalWorker::Ids);
}

void TReadingsModel::Show(int64_t count, std::map<int, TPage> pages) {
  beginResetModel();
  // Qt counts rows in int, so a larger count is cut to the greatest int.
  count_ = static_cast<int>(std::clamp<int64_t>(count, 0, std::numeric_limits<int>::max()));
  pages_ = std::move(pages);
  wanted_.clear();
  endResetModel();
  emit Loaded();
}

void TReadingsModel::Fail(const TJournalError& error) const {
  if (told_) return;
  told_ = true;
  const QString message = QStringLiteral("Расклады не прочитаны из журнала: %1. Файл: %2.")
                              .arg(LowerFirst(QString::fromUtf8(error.what())), TJournalKeeper::FileForUser(error.path));
  emit const_cast<TReadingsModel*>(this)->Failed(message);
}

void TReadingsModel::Refresh(int64_t id) {
  const int row = RowOf(id);
  if (row < 0) return;
  // The old rows stay visible until the new page replaces them. A reading whose page is not held
  // needs nothing, since that page is read when it is next painted.
  pages_[row / PageSize].stale = true;
  Want(row / PageSize);
}

void TReadingsModel::Want(int page) const {
  if (!journal_ || asked_ != shown_) return;  // the rows shown are on their way out
  // A page stays in the list until its answer comes, so repeated painting does not ask for it
  // again. One pushed out by the limit is asked for again when it is next painted.
  if (std::find(wanted_.begin(), wanted_.end(), page) != wanted_.end()) return;
  wanted_.push_back(page);
  if (wanted_.size() > WantedLimit) wanted_.erase(wanted_.begin());
  if (asking_) return;
  // Asked once the view has said every page it paints.
  asking_ = true;
  auto* self = const_cast<TReadingsModel*>(this);
  QMetaObject::invokeMethod(self, &TReadingsModel::AskPages, Qt::QueuedConnection);
}

void TReadingsModel::AskPages() {
  asking_ = false;
  if (!journal_ || asked_ != shown_ || wanted_.empty()) return;
  // The whole list is sent, including pages asked for earlier and not yet answered, because this
  // request supersedes the previous one of its kind.
  std::vector<int> wanted = wanted_;
  // In ascending order each page can start from the one just read: for 40, 41 and 42, page 41
  // begins right after the last key of page 40, with no rows skipped.
  std::sort(wanted.begin(), wanted.end());
  worker_.Ask(
      TJournalWorker::Rows, journal_->Path(), this,
      [this, generation = shown_, wanted, known = EndsOf(pages_), count = count_, filter = filter_, sort = sort_,
       descending = descending_](const TJournal* journal, const std::atomic<bool>& stop) mutable {
        std::vector<std::pair<int, TPage>> read;
        for (const int index : wanted) {
          // A superseded request is never delivered, so what has been read up to here may be
          // incomplete.
          if (stop) break;
          read.emplace_back(index, ReadPage(*journal, filter, sort, descending, PlanPage(index, known, count), count));
          const TPage& page = read.back().second;
          if (!page.rows.empty()) known[index] = {page.first, page.last, static_cast<int64_t>(page.rows.size())};
        }
        return [this, generation, read = std::move(read)]() mutable {
          if (generation != shown_ || asked_ != shown_) return;
          for (auto& [index, page] : read) {
            pages_[index] = std::move(page);
            wanted_.erase(std::remove(wanted_.begin(), wanted_.end(), index), wanted_.end());
            // Pages far from the one that came go first.
            while (pages_.size() > PageLimit) {
              // If page 70 has just come, page 5 at distance 65 goes before page 90 at distance
              // 20. The new page is at distance 0 and survives.
              const auto far = std::max_element(pages_.begin(), pages_.end(), [&](const auto& a, const auto& b) {
                return std::abs(a.first - index) < std::abs(b.first - index);
              });
              pages_.erase(far);
            }
            const int first = index * PageSize;
            emit dataChanged(this->index(first, 0),
                             this->index(std::min(first + PageSize, count_) - 1, ColumnCount - 1));
          }
          emit RowsCame();
        };
      },
      [this, generation = shown_, wanted](const TJournalError& error) {
        if (generation != shown_ || asked_ != shown_) return;
        // The rows of these pages stay empty, or as they were.
        for (const int index : wanted) {
          // For a page not held, this also creates an empty one, so RowAt finds it and does not
          // ask again at each repaint, which would repeat the failing query endlessly.
          pages_[index].stale = false;
          wanted_.erase(std::remove(wanted_.begin(), wanted_.end(), index), wanted_.end());
        }
        Fail(error);
      });
}

// When the ids are all here, `then` runs before this returns; otherwise it runs later, or not at
// all if the query fails, a reload intervenes or the rows no longer match.
void TReadingsModel::IdsOf(std::vector<int> rows, std::function<void(std::vector<int64_t>)> then) {
  std::vector<int64_t> ids;
  for (const int row : rows) {
    const int64_t id = IdAt(row);
    if (id == 0) break;
    ids.push_back(id);
  }
  if (ids.size() == rows.size()) {
    then(std::move(ids));
    return;
  }
  if (!journal_) return;
  // The rows here must be where the worker finds them: else the journal changed since they
  // were read, and a row would no longer name the reading the user chose.
  std::vector<std::pair<int64_t, int64_t>> here;
  for (const auto& [index, page] : pages_) {
    for (std::size_t i = 0; i < page.rows.size(); ++i)
      if (!page.stale) here.emplace_back(index * int64_t{PageSize} + static_cast<int64_t>(i), page.rows[i].id);
  }
  worker_.Ask(
      TJournalWorker::Ids, journal_->Path(), this,
      [this, generation = shown_, rows = std::move(rows), here = std::move(here), count = count_, filter = filter_,
       sort = sort_, descending = descending_, then = std::move(then)](const TJournal* journal,
                                                                      const std::atomic<bool>&) {
        const std::vector<int64_t> all = journal->Find(filter, sort, descending);
        // The count alone would miss one reading removed and another added, so the ids held here
        // are compared by place as well.
        bool same = static_cast<int64_t>(all.size()) == count;
        // `same` is tested first, so `all` is indexed only when its size equals count and the row
        // lies within it.
        for (const auto& [row, id] : here) same = same && row < count && all[static_cast<std::size_t>(row)] == id;
        std::vector<int64_t> ids;
        for (const int row : rows) {
          if (same && row >= 0 && row < count) ids.push_back(all[static_cast<std::size_t>(row)]);
        }
        return [this, generation, same, ids = std::move(ids), then]() mutable {
          if (generation != shown_ || asked_ != shown_) return;
          // The chosen rows may now name other readings, so the table is read again and the
          // command is dropped.
          if (!same) Reload();
          else then(std::move(ids));
        };
      },
      [this](const TJournalError& error) { Fail(error); });
}

// Looks only at the pages held and asks for none; 0 means that the row is out of range or its id
// is not here.
int64_t TReadingsModel::IdAt(int row) const {
  if (row < 0 || row >= count_) return 0;
  const auto found = pages_.find(row / PageSize);
  if (found == pages_.end()) return 0;
  const auto at = static_cast<std::size_t>(row % PageSize);
  return at < found->second.rows.size() ? found->second.rows[at].id : 0;
}

// -1 means only that the reading is not in a page held here; it may still be in the journal.
int TReadingsModel::RowOf(int64_t id) const {
  for (const auto& [index, page] : pages_) {
    for (std::size_t i = 0; i < page.rows.size(); ++i) {
      if (page.rows[i].id == id) return index * PageSize + static_cast<int>(i);
    }
  }
  return -1;
}

QString TReadingsModel::DateText(int64_t utcMs, int32_t offsetMin) {
  // QTimeZone takes seconds: an offset of 180 minutes becomes 10800, so a cast at 12:00 UTC shows
  // as 15:00, whatever the zone of this computer.
  return QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone(offsetMin * 60))
      .toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString TReadingsModel::RunesText(const std::vector<TRune>& runes) const {
  QStringList names;
  for (const TRune& r : runes) {
    // The number indexes runeNames_ below, so one outside the runes' range is skipped.
    if (!IsRuneNumber(r.rune)) continue;
    names << runeNames_[r.rune] + (r.upright ? QString() : QStringLiteral("↓"));
  }
  return names.join(QStringLiteral(", "));
}

const TReadingRow* TReadingsModel::RowAt(int row) const {
  const int index = row / PageSize;
  const auto found = pages_.find(index);
  // Want only queues the request, so `found` stays valid and a stale page still supplies its old
  // row. The pointer returned lasts until that page is replaced or dropped.
  if (found == pages_.end() || found->second.stale) Want(index);
  if (found == pages_.end()) return nullptr;
  const auto at = static_cast<std::size_t>(row % PageSize);
  return at < found->second.rows.size() ? &found->second.rows[at] : nullptr;
}

int TReadingsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(count_); }

int TReadingsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TReadingsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  const TReadingRow* row = RowAt(index.row());
  if (!row) return {};
  switch (index.column()) {
    case DateColumn: return DateText(row->castUtcMs, row->utcOffsetMin);
    case SpreadColumn:
      return Utf8(row->spread) + (row->source == TReadingSource::Entered ? QStringLiteral(" (введён)") : QString());
    // simplified() turns line breaks and runs of spaces into single spaces, so a question of
    // several lines fits its cell.
    case QuestionColumn: return Utf8(row->question).simplified();
    case RunesColumn: return RunesText(row->runes);
    default: return {};
  }
}

QVariant TReadingsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // These titles, the entries of Sorts and the cases in data() must keep the same column order.
  static const char* const Titles[] = {"Дата", "Расклад", "Вопрос", "Руны"};
  return section >= 0 && section < ColumnCount ? QString::fromUtf8(Titles[section]) : QVariant();
}

void TReadingsModel::sort(int column, Qt::SortOrder order) {
  static const TJournalSort Sorts[] = {TJournalSort::Date, TJournalSort::Spread, TJournalSort::Question,
                                       TJournalSort::Runes};
  // Qt passes -1 for a view without a sort column; the present order then stays.
  if (column < 0 || column >= ColumnCount) return;
  sort_ = Sorts[column];
  descending_ = order == Qt::DescendingOrder;
  // Only some of the rows are here, so they cannot be sorted in place; the journal is asked for
  // them in the new order.
  Reload();
}
