#include "journal/JournalKeeper.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include <QAbstractEventDispatcher>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <QWidget>

#include "platform/FirstPaint.h"
#include "platform/QtText.h"
#include "platform/Settings.h"

namespace {

const char* const RecordKey = "journal/record";
const char* const FileKey = JournalFileKey;

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

void MessageBox(QWidget* parent, const QString& message) {
  QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), message, QMessageBox::Ok, parent);
  box.exec();
}

TJournalKeeper::TDamagedChoice AskWithBox(QWidget* parent, const TJournalError& error) {
  QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                  Utf8(error.what()) + QStringLiteral(".\n\nФайл: ") + TJournalKeeper::FileForUser(error.path) +
                      QStringLiteral("\n\nФайл оставлен как есть: программа его не изменит и не удалит. "
                                     "Можно работать без журнала или начать новый журнал рядом со старым."),
                  QMessageBox::NoButton, parent);
  QPushButton* without = box.addButton(QStringLiteral("Продолжить без журнала"), QMessageBox::RejectRole);
  QPushButton* fresh = box.addButton(QStringLiteral("Начать новый журнал"), QMessageBox::AcceptRole);
  box.setDefaultButton(without);
  box.exec();
  return box.clickedButton() == fresh ? TJournalKeeper::TDamagedChoice::StartNew
                                      : TJournalKeeper::TDamagedChoice::GoOnWithout;
}

}  // namespace

TJournalReading NewReading(const TRuneDeskTpl& tpl, const std::vector<TRune>& runes, const QString& question,
                           TReadingSource source) {
  TJournalReading reading;
  reading.castUtcMs = NowUtcMs();
  reading.utcOffsetMin = LocalOffsetMin(reading.castUtcMs);
  reading.source = source;
  reading.tpl = tpl;
  reading.runes = runes;
  reading.question = question.toStdString();
  return reading;
}

// The journal's own thread: it makes the changes in the order given. A change the journal
// cannot take yet stays first in line and is tried again after a pause; from then on the changes
// waiting are kept in the waiting file too, so that the end of the program or a crash loses none.
class TJournalKeeper::TWriter {
public:
  struct TItem {
    uint64_t seq = 0;
    TJournalChange change;
  };

  // `first` comes before any change added; `spooled` says the waiting file holds some of them;
  // `held`, that nothing is written until Release.
  TWriter(std::shared_ptr<TJournal> journal, QPointer<TJournalKeeper> keeper, int generation,
          std::vector<TItem> first, bool spooled, bool held)
      : journal_(std::move(journal)), spool_(SpoolPath(journal_->Path())), keeper_(keeper), generation_(generation),
        queue_(std::make_move_iterator(first.begin()), std::make_move_iterator(first.end())), held_(held),
        spooled_(spooled) {
    journal_->SetBusyWait(BusyWaitMs);
    thread_ = std::thread([this] { Run(); });
  }
  ~TWriter() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  void Add(TItem item) {
    {
      const std::lock_guard lock(mutex_);
      queue_.push_back(std::move(item));
      spoolDirty_ = true;
    }
    wake_.notify_all();
  }
  // The question of a reading still in line.
  void SetQuestion(uint64_t seq, const std::string& question) {
    const std::lock_guard lock(mutex_);
    for (TItem& item : queue_) {
      if (item.seq == seq) {
        item.change.reading.question = question;
        spoolDirty_ = true;
      }
    }
  }
  // From now on (after the change being made, if one is) nothing more goes into the journal:
  // the changes wait in the waiting file.
  void Hold() {
    {
      const std::lock_guard lock(mutex_);
      held_ = true;
    }
    wake_.notify_all();
  }
  void Release() {
    {
      const std::lock_guard lock(mutex_);
      held_ = false;
    }
    wake_.notify_all();
  }
  // Takes the readings out of the line of a writer that has been held from the start (none is
  // being written), leaving the rest.
  std::vector<TItem> TakeReadings() {
    const std::lock_guard lock(mutex_);
    std::vector<TItem> readings;
    std::deque<TItem> rest;
    for (TItem& item : queue_) {
      if (item.change.kind == TJournalChange::TKind::Record) readings.push_back(std::move(item));
      else rest.push_back(std::move(item));
    }
    queue_ = std::move(rest);
    spoolDirty_ = true;
    return readings;
  }
  // The changes in line, the one being made first.
  std::vector<TJournalChange> Waiting() const {
    const std::lock_guard lock(mutex_);
    std::vector<TJournalChange> changes;
    for (const TItem& item : queue_) {
      if (item.change.kind != TJournalChange::TKind::Record) changes.push_back(item.change);
    }
    return changes;
  }

private:
  template <class F>
  void Post(F&& call) {
    // Dropped when the keeper has let this writer go meanwhile (another journal was opened).
    QMetaObject::invokeMethod(keeper_.data(), [keeper = keeper_, generation = generation_, call = std::forward<F>(call)] {
      if (keeper && keeper->writerGeneration_ == generation) call(*keeper);
    }, Qt::QueuedConnection);
  }

  // Writes the waiting file from the line; called with `lock` held, which it lets go meanwhile.
  void SaveWaiting(std::unique_lock<std::mutex>& lock) {
    std::vector<TJournalChange> changes;
    for (const TItem& item : queue_) changes.push_back(item.change);
    spoolDirty_ = false;
    lock.unlock();
    try {
      SaveSpool(spool_, changes);
    } catch (const TJournalError& error) {
      Post([error](TJournalKeeper& keeper) { keeper.WriteFailed(error); });
    }
    lock.lock();
  }

  void Run() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stop_ || (!queue_.empty() && (!held_ || spoolDirty_)); });
      if (stop_ && (queue_.empty() || waiting_ || held_)) break;
      if (held_) {
        SaveWaiting(lock);
        spooled_ = true;
        continue;
      }
      if (spooled_ && spoolDirty_) SaveWaiting(lock);
      TItem item = queue_.front();
      lock.unlock();
      int64_t id = 0;
      std::optional<TJournalError> failure;
      try {
        id = ApplyChange(*journal_, item.change);
      } catch (const TJournalError& error) {
        failure = error;
      }
      lock.lock();
      if (failure && failure->kind != TJournalError::TKind::Refused) {
        if (!waiting_) {
          waiting_ = true;
          Post([error = *failure](TJournalKeeper& keeper) { keeper.Waiting(error); });
        }
        if (!spooled_ || spoolDirty_) {
          SaveWaiting(lock);
          spooled_ = true;
        }
        if (stop_) break;
        wake_.wait_for(lock, std::chrono::milliseconds(RetryPauseMs), [this] { return stop_; });
        continue;
      }
      queue_.pop_front();  // only this thread takes changes out of the line
      spoolDirty_ = true;
      if (failure) Post([error = *failure](TJournalKeeper& keeper) { keeper.Refused(error); });
      else Post([seq = item.seq, change = std::move(item.change), id](TJournalKeeper& keeper) {
        keeper.Written(seq, change, id);
      });
      if (queue_.empty()) {
        if (spooled_) SaveWaiting(lock);  // none left: the file goes
        spooled_ = false;
        spoolDirty_ = false;
        if (waiting_) Post([](TJournalKeeper& keeper) { keeper.Landed(); });
        waiting_ = false;
      }
    }
    // Whatever is still in line stays in the waiting file for the next run.
    if (spooled_ ? spoolDirty_ : !queue_.empty()) SaveWaiting(lock);
  }

  std::shared_ptr<TJournal> journal_;
  const std::filesystem::path spool_;
  QPointer<TJournalKeeper> keeper_;
  const int generation_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<TItem> queue_;
  bool stop_ = false;
  bool held_;               // nothing goes into the journal: its check has not passed
  bool spooled_;             // the waiting file is there and follows the line
  bool waiting_ = false;     // the first change in line has failed and waits
  bool spoolDirty_ = true;   // the line has changed since the waiting file was written
  std::thread thread_;
};

TJournalKeeper::TJournalKeeper(QWidget* messageParent)
    : QObject(messageParent), messageParent_(messageParent) {
  recording_ = ProgramSettings().value(QLatin1String(RecordKey), true).toBool();
  ShowMessage = [this](const QString& message) { MessageBox(messageParent_, message); };
  AskAboutDamage = [this](const TJournalError& error) { return AskWithBox(messageParent_, error); };
  fullCheckTimer_.setSingleShot(true);
  connect(&fullCheckTimer_, &QTimer::timeout, this, [this] {
    if (writer_ && !checking_) StartCheck(TJournalCheck::Full, false);
  });
}

TJournalKeeper::~TJournalKeeper() {
  if (cancel_) cancel_->Cancel();
  Join();
  writer_.reset();
  KeepEarlyWaiting();
}

void TJournalKeeper::KeepEarlyWaiting() {
  if (early_.empty() || path_.empty()) return;
  const std::filesystem::path spool = SpoolPath(path_);
  std::vector<TJournalChange> changes;
  // A damaged waiting file is not written over: it is set aside at the next opening.
  if (!LoadSpool(spool, changes)) return;
  for (TEarly& early : early_) changes.push_back(std::move(early.change));
  early_.clear();
  try {
    SaveSpool(spool, changes);
  } catch (const TJournalError&) {
    // The folder cannot be written: there is nowhere left to keep them.
  }
}

void TJournalKeeper::Join() {
  if (opener_.joinable()) opener_.join();
  if (checker_.joinable()) checker_.join();
}

std::optional<TJournalReading> TJournalKeeper::Load(int64_t id) const {
  if (!reader_) return std::nullopt;
  // The line is read first: a change the writer takes out of it after this has been committed,
  // so the reading loaded next holds it; one still in the line is laid over what was loaded.
  const std::vector<TJournalChange> waiting = writer_ ? writer_->Waiting() : std::vector<TJournalChange>();
  std::optional<TJournalReading> reading = reader_->Load(id);
  if (!reading) return reading;
  for (const TJournalChange& change : waiting) {
    if (change.kind == TJournalChange::TKind::Delete && std::find(change.ids.begin(), change.ids.end(), id) != change.ids.end())
      return std::nullopt;
    if (change.kind != TJournalChange::TKind::SetText || change.id != id) continue;
    std::string& text = change.which == TReadingText::Question ? reading->question
                        : change.which == TReadingText::Notes  ? reading->notes
                                                                : reading->outcome;
    text = change.text.substr(0, TextLimit);
  }
  return reading;
}

QString TJournalKeeper::FileForUser(const std::filesystem::path& path) {
  return QDir::toNativeSeparators(FromPath(path));
}

void TJournalKeeper::StartOpening(const std::filesystem::path& path, bool remember) {
  if (cancel_) cancel_->Cancel();  // a large journal's check would otherwise hold the window up
  Join();
  cancel_.reset();
  ++deferredOpening_;
  checking_ = false;
  foundDamaged_ = false;
  fullCheckTimer_.stop();
  path_ = path;
  remember_ = remember;
  opening_ = true;
  // Changes still in line for the journal let go stay in its waiting file.
  writer_.reset();
  ++writerGeneration_;  // what it posted before it went is not this journal's
  inFlight_ = static_cast<int>(early_.size());
  if (reader_) {
    reader_.reset();
    emit StateChanged();  // nothing may read the journal being let go
  }
}

namespace {

// Opens the journal at `path` with its reading connection and the changes left waiting by an
// earlier run. A waiting file found damaged is kept aside under a name of its own.
struct TOpening {
  std::shared_ptr<TJournal> journal, reader;
  std::shared_ptr<TJournalError> error;
  std::vector<TJournalChange> waiting;
  bool waitingDamaged = false;
};

TOpening OpenJournal(const std::filesystem::path& path, TJournalCancel* cancel, TJournalCheck check) {
  TOpening o;
  try {
    o.journal = std::make_shared<TJournal>(path, cancel, check);
    o.reader = std::make_shared<TJournal>(path, TJournal::TReadOnly{});
    o.reader->SetBusyWait(TJournalKeeper::BusyWaitMs);  // the window's reads never wait long either
    const std::filesystem::path spool = SpoolPath(path);
    if (!LoadSpool(spool, o.waiting)) {
      o.waitingDamaged = true;
      std::error_code error;
      std::filesystem::path aside = spool.string() + "-damaged";
      for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(aside, error)); ++n)
        aside = spool.string() + "-damaged-" + std::to_string(n);
      std::filesystem::rename(spool, aside, error);
    }
  } catch (const TJournalError& e) {
    o.journal.reset();
    o.reader.reset();
    o.error = std::make_shared<TJournalError>(e);
  } catch (const std::exception& e) {
    o.journal.reset();
    o.reader.reset();
    o.error = std::make_shared<TJournalError>(TJournalError::TKind::Unwritable, e.what(), path);
  }
  return o;
}

}  // namespace

void TJournalKeeper::Open(const std::filesystem::path& path, bool remember) {
  StartOpening(path, remember);
  trouble_.clear();
  QPointer<TJournalKeeper> self(this);
  cancel_ = std::make_shared<TJournalCancel>();
  const TJournalCheck check = FullCheckDue() ? TJournalCheck::Full : TJournalCheck::Quick;
  opener_ = std::thread([self, path, cancel = cancel_, check] {
    // The pages are checked once the journal is open, beside the windows' reading.
    auto opening = std::make_shared<TOpening>(OpenJournal(path, cancel.get(), TJournalCheck::None));
    // Delivered on the window thread. The keeper waits for this thread before it goes, so it is
    // there when the result is posted; if it goes before the result is delivered, Qt drops the
    // posted call with it and the journal opened here is closed. The result of an opening called
    // off for a newer one is dropped too.
    QMetaObject::invokeMethod(self.data(), [self, opening, cancel, check] {
      if (self && self->cancel_ == cancel)
        self->Opened(opening->journal, opening->reader, opening->error, std::move(opening->waiting),
                     opening->waitingDamaged, check);
    }, Qt::QueuedConnection);
  });
}

void TJournalKeeper::OpenAfterFirstPaint(const std::filesystem::path& path, bool remember, QWidget* window) {
  path_ = path;
  opening_ = true;
  const int request = ++deferredOpening_;
  const auto begin = [self = QPointer<TJournalKeeper>(this), path, remember, request] {
    if (self && self->deferredOpening_ == request) self->Open(path, remember);
  };
  const QPointer<TAfterFirstPaint> painted = window ? new TAfterFirstPaint(*window, FirstPaintWaitMs, begin) : nullptr;
  // The first wait of the event loop comes before the first paint; a window not shown by then
  // is not waited for.
  connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
          [window = QPointer<QWidget>(window), painted, begin] {
            if (!painted || !window->isVisible()) begin();
          },
          Qt::SingleShotConnection);
}

namespace {

// When the journal at `path` last passed its full check, as the settings remember it (invalid
// when never), and noting that it has passed it now.
QDateTime LastFullCheck(const std::filesystem::path& path) {
  return QDateTime::fromString(ProgramSettings().value(TJournalKeeper::FullCheckKey(path)).toString(), Qt::ISODate);
}
void RememberFullCheck(const std::filesystem::path& path) {
  ProgramSettings().setValue(TJournalKeeper::FullCheckKey(path),
                             QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
}

}  // namespace

void TJournalKeeper::OpenNow(const std::filesystem::path& path, bool remember) {
  StartOpening(path, remember);
  const TJournalCheck check = FullCheckDue() ? TJournalCheck::Full : TJournalCheck::Quick;
  TOpening opening = OpenJournal(path, nullptr, check);
  if (opening.journal && check == TJournalCheck::Full) RememberFullCheck(path);
  Opened(opening.journal, opening.reader, opening.error, std::move(opening.waiting), opening.waitingDamaged,
         TJournalCheck::None);
}

QString TJournalKeeper::FullCheckKey(const std::filesystem::path& journal) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(journal, error);
  if (error) absolute = journal;
  return QStringLiteral("journal/fullCheck/") +
         QString::fromLatin1(QUrl::toPercentEncoding(FromPath(absolute.lexically_normal())));
}

bool TJournalKeeper::FullCheckDue() const {
  const QDateTime last = LastFullCheck(path_);
  const QDateTime now = QDateTime::currentDateTimeUtc();
  // A time ahead of the clock (the clock was put back) is not trusted either.
  return !last.isValid() || last.addDays(FullCheckDays) <= now || last > now.addDays(1);
}

void TJournalKeeper::ScheduleFullCheck(qint64 notBeforeMs) {
  const QDateTime last = LastFullCheck(path_);
  qint64 left = FullCheckDue() ? 0 : QDateTime::currentDateTimeUtc().msecsTo(last.addDays(FullCheckDays));
  left = std::clamp<qint64>(left, notBeforeMs, qint64{FullCheckDays} * 24 * 3600 * 1000);
  fullCheckTimer_.start(std::chrono::milliseconds(left));
}

void TJournalKeeper::StartCheck(TJournalCheck depth, bool atOpening) {
  if (!cancel_) cancel_ = std::make_shared<TJournalCancel>();
  checking_ = true;
  QPointer<TJournalKeeper> self(this);
  checker_ = std::thread([self, path = path_, cancel = cancel_, depth, atOpening] {
    std::shared_ptr<TJournalError> failure;
    try {
      // A connection of its own, reading a snapshot of the file while the others go on.
      const TJournal reader(path, TJournal::TReadOnly{});
      reader.CheckIntegrity(depth, cancel.get());
    } catch (const TJournalError& error) {
      failure = std::make_shared<TJournalError>(error);
    } catch (const std::exception& error) {
      failure = std::make_shared<TJournalError>(TJournalError::TKind::Unwritable, error.what(), path);
    }
    QMetaObject::invokeMethod(self.data(), [self, cancel, failure, depth, atOpening] {
      if (self && self->cancel_ == cancel) self->Checked(failure, depth, atOpening);
    }, Qt::QueuedConnection);
  });
}

void TJournalKeeper::Checked(std::shared_ptr<TJournalError> failure, TJournalCheck depth, bool atOpening) {
  if (checker_.joinable()) checker_.join();
  checking_ = false;
  if (failure && failure->kind == TJournalError::TKind::Cancelled) return;
  if (!failure) {
    if (depth == TJournalCheck::Full)
      RememberFullCheck(path_);
    if (writer_) writer_->Release();
    ScheduleFullCheck();
    return;
  }
  if (atOpening) {
    Failed(*failure);
    return;
  }
  if (!failure->Damaged()) {
    // The check could not read the file this time (it was not found damaged): once more later.
    ScheduleFullCheck(3600 * 1000);
    return;
  }
  if (writer_) writer_->Hold();
  foundDamaged_ = true;
  ShowMessage(Utf8(failure->what()) +
              QStringLiteral(".\n\nПрограмма больше ничего не записывает в этот файл: новые расклады и тексты ждут "
                             "рядом с ним, в файле «…-waiting», и не пропадут. При следующем запуске программа "
                             "предложит начать новый журнал, и ожидающие расклады будут записаны в него.\n\nФайл: ") +
              FileForUser(path_));
}

void TJournalKeeper::Opened(std::shared_ptr<TJournal> journal, std::shared_ptr<TJournal> reader,
                            std::shared_ptr<TJournalError> error, std::vector<TJournalChange> waiting,
                            bool waitingDamaged, TJournalCheck check) {
  Join();
  opening_ = false;
  if (!journal) {
    Failed(*error);
    return;
  }
  reader_ = std::move(reader);
  trouble_.clear();
  // The changes left from the last run come first, then those made while the journal opened.
  const bool spooled = !waiting.empty();
  std::vector<TWriter::TItem> first;
  for (TJournalChange& change : waiting) first.push_back({0, std::move(change)});
  inFlight_ += static_cast<int>(waiting.size());
  for (TEarly& early : early_) first.push_back({early.seq, std::move(early.change)});
  early_.clear();
  writer_ = std::make_unique<TWriter>(std::move(journal), this, ++writerGeneration_, std::move(first), spooled,
                                      check != TJournalCheck::None);
  if (waitingDamaged) {
    ShowMessage(QStringLiteral("Файл записей, ожидавших журнала, повреждён: записаны те, что удалось прочитать, "
                               "а сам файл оставлен рядом с журналом под именем «…-waiting-damaged».\n\nЖурнал: ") +
                FileForUser(path_));
  }
  checking_ = check != TJournalCheck::None;
  emit StateChanged();
  if (check != TJournalCheck::None) StartCheck(check, true);
  else ScheduleFullCheck();
}

void TJournalKeeper::Failed(const TJournalError& error) {
  // A journal whose check failed after it had opened is read no more; its changes stay held.
  fullCheckTimer_.stop();
  if (reader_) {
    reader_.reset();
    emit StateChanged();
  }
  if (error.Damaged() && AskAboutDamage(error) == TDamagedChoice::StartNew) {
    // The readings cast meanwhile, and those an earlier run left waiting, go into the new
    // journal; the rest (texts and deletions of the old journal's readings) stay beside it.
    if (writer_) {
      for (TWriter::TItem& item : writer_->TakeReadings()) early_.push_back({item.seq, std::move(item.change)});
    }
    const std::filesystem::path fresh = FreePathBeside(error.path);
    if (remember_) ProgramSettings().setValue(QLatin1String(FileKey), FileForUser(fresh));
    OpenNow(fresh, remember_);
    return;
  }
  trouble_ = QStringLiteral("Журнал не ведётся. ") + Utf8(error.what()) + QStringLiteral(". Файл: ") +
             FileForUser(error.path) + QStringLiteral(".");
  if (!error.Damaged()) {
    ShowMessage(QStringLiteral("Расклады не сохраняются в журнал. ") + Utf8(error.what()) +
                QStringLiteral(".\n\nФайл: ") + FileForUser(error.path) +
                QStringLiteral("\n\nРасклады и их толкования работают как обычно."));
  }
  writer_.reset();  // what it holds stays in the waiting file beside the journal
  ++writerGeneration_;
  pending_.clear();
  KeepEarlyWaiting();  // and so do the changes given while it was opening
  early_.clear();
  inFlight_ = 0;
  emit StateChanged();
}

void TJournalKeeper::WriteFailed(const TJournalError& error) {
  if (toldWriteFailure_) return;
  toldWriteFailure_ = true;
  ShowMessage(Utf8(error.what()) + QStringLiteral(".\n\nФайл: ") + FileForUser(error.path) +
              QStringLiteral("\n\nОкна раскладов остаются открытыми; это сообщение больше не повторится."));
}

void TJournalKeeper::Waiting(const TJournalError& error) {
  ShowMessage(QStringLiteral("Журнал пока не принимает записи: ") + Utf8(error.what()).section(QStringLiteral(": "), -1) +
              QStringLiteral(".\n\nРасклады и тексты ждут своей очереди: они сохранены рядом с журналом и будут "
                             "записаны в него по порядку, как только это станет возможно, даже если программа "
                             "будет закрыта раньше.\n\nФайл: ") +
              FileForUser(error.path));
}

void TJournalKeeper::Refused(const TJournalError& error) {
  --inFlight_;
  WriteFailed(error);
}

void TJournalKeeper::Landed() {
  ShowMessage(QStringLiteral("Ожидавшие расклады и тексты записаны в журнал.\n\nФайл: ") + FileForUser(path_));
}

void TJournalKeeper::SetRecording(bool on) {
  recording_ = on;
  ProgramSettings().setValue(QLatin1String(RecordKey), on);
  emit StateChanged();
}

void TJournalKeeper::Give(uint64_t seq, TJournalChange change) {
  if (writer_) writer_->Add({seq, std::move(change)});
  else if (opening_) early_.push_back({seq, std::move(change)});
  else return;
  ++inFlight_;
}

void TJournalKeeper::Record(TJournalReading reading, QObject* window, std::function<void(int64_t id)> recorded) {
  if (!recording_ || (!writer_ && !opening_)) return;
  const uint64_t seq = nextSeq_++;
  pending_[seq] = {window, std::move(recorded), reading.question};
  TJournalChange change;
  change.reading = std::move(reading);
  Give(seq, std::move(change));
}

void TJournalKeeper::Written(uint64_t seq, const TJournalChange& change, int64_t id) {
  --inFlight_;
  switch (change.kind) {
    case TJournalChange::TKind::Record: {
      const auto found = pending_.find(seq);
      if (found != pending_.end()) {
        TPending p = std::move(found->second);
        pending_.erase(found);
        // A question saved while the reading was being written follows it.
        if (p.question != change.reading.question) {
          TJournalChange text;
          text.kind = TJournalChange::TKind::SetText;
          text.id = id;
          text.text = p.question;
          text.changedUtcMs = NowUtcMs();
          Give(0, std::move(text));
        }
        if (p.window) p.recorded(id);
      }
      emit ReadingsChanged();
      break;
    }
    case TJournalChange::TKind::SetText:
      emit TextSaved(change.id, static_cast<int>(change.which), Utf8(change.text));
      break;
    case TJournalChange::TKind::Delete: emit ReadingsChanged(); break;
  }
}

void TJournalKeeper::SaveQuestion(const QObject* window, int64_t id, const QString& question) {
  if (id != 0) {
    SetText(id, TReadingText::Question, question);
    return;
  }
  const std::string text = question.toStdString();
  for (auto& [seq, p] : pending_) {
    if (p.window != window) continue;
    p.question = text;
    if (writer_) writer_->SetQuestion(seq, text);
    for (TEarly& early : early_) {
      if (early.seq == seq) early.change.reading.question = text;
    }
  }
}

void TJournalKeeper::SetText(int64_t id, TReadingText which, const QString& text) {
  if (!writer_) return;
  TJournalChange change;
  change.kind = TJournalChange::TKind::SetText;
  change.id = id;
  change.which = which;
  change.text = text.toStdString();
  change.changedUtcMs = NowUtcMs();
  if (change.text.size() > TextLimit)
    ShowMessage(QStringLiteral("Текст длиннее %1 МБ: в журнал сохранено только его начало.").arg(TextLimit >> 20));
  Give(0, std::move(change));
}

void TJournalKeeper::Delete(const std::vector<int64_t>& ids) {
  if (!writer_) return;
  TJournalChange change;
  change.kind = TJournalChange::TKind::Delete;
  change.ids = ids;
  Give(0, std::move(change));
}
