/*
 * Requests run one at a time on a private thread: Ask puts a request in the slot of its kind, Run
 * takes the waiting one with the lowest kind number, Answer runs its query, and Deliver, queued
 * back to this object's thread, runs the outcome. Each request carries a generation number, and a
 * result whose number is no longer the latest of its kind is dropped. The slots, numbers and
 * results are shared under mutex_, while stop_ is atomic so that a running query can read it
 * without the lock.
 */
#include "journal/JournalWorker.h"

#include <new>

#include <QMetaObject>

// The thread is the last member declared, so the others are already constructed when Run begins to
// use them.
TJournalWorker::TJournalWorker(QObject* parent) : QObject(parent), thread_([this] { Run(); }) {}

TJournalWorker::~TJournalWorker() {
  {
    const std::lock_guard lock(mutex_);
    quit_ = true;
    for (int kind = 0; kind < KindCount; ++kind) {
      // A waiting export keeps its slot, and Run looks for work before it returns, so the join
      // below waits for that export too.
      if (kind != Export) waiting_[static_cast<std::size_t>(kind)].reset();
    }
    if (running_ != Export) stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
  // What was answered meanwhile (a finished export, say) still reaches a receiver that outlives
  // this worker.
  for (TResult& result : results_) {
    const auto kind = static_cast<std::size_t>(result.kind);
    QObject* receiver = receivers_[kind].data();
    if (!receiver || result.generation != asked_[kind]) continue;
    if (result.answer) {
      QMetaObject::invokeMethod(receiver, std::move(result.answer), Qt::QueuedConnection);
    } else if (result.failed) {
      QMetaObject::invokeMethod(
          receiver, [failed = std::move(result.failed), error = *result.error] { failed(error); },
          Qt::QueuedConnection);
    }
  }
}

void TJournalWorker::Ask(TKind kind, const std::filesystem::path& file, QObject* receiver, TQuery query,
                         TFailure failed) {
  const auto at = static_cast<std::size_t>(kind);
  {
    const std::lock_guard lock(mutex_);
    waiting_[at] = TRequest{++asked_[at], file, std::move(query), std::move(failed)};
    // An export under way runs on, but its answer is dropped too, since asked_ has already moved
    // past its generation.
    if (running_ == kind && kind != Export) stop_ = true;
  }
  receivers_[at] = receiver;
  wake_.notify_one();
}

bool TJournalWorker::Busy(TKind kind) const {
  const std::lock_guard lock(mutex_);
  return asked_[static_cast<std::size_t>(kind)] != answered_[static_cast<std::size_t>(kind)];
}

void TJournalWorker::CallOff(TKind kind) {
  const auto at = static_cast<std::size_t>(kind);
  const std::lock_guard lock(mutex_);
  waiting_[at].reset();
  // Raising both numbers makes Busy false at once and leaves a result already computed with an
  // outdated generation: from 4 asked and 3 answered, both become 5, and result 4 no longer
  // matches.
  answered_[at] = ++asked_[at];
  if (running_ == kind) stop_ = true;
}

void TJournalWorker::Run() {
  for (;;) {
    TKind kind = Readings;
    TRequest request;
    {
      std::unique_lock lock(mutex_);
      const auto next = [this] {
        for (int k = 0; k < KindCount; ++k) {
          if (waiting_[static_cast<std::size_t>(k)]) return k;
        }
        return -1;
      };
      wake_.wait(lock, [&] { return quit_ || next() >= 0; });
      const int found = next();
      if (found < 0) return;  // quitting, with nothing left that must run
      kind = static_cast<TKind>(found);
      request = std::move(*waiting_[static_cast<std::size_t>(found)]);
      waiting_[static_cast<std::size_t>(found)].reset();
      running_ = found;
      // Cleared under the same lock that sets running_, so a call-off meant for this request can
      // come only afterwards and is not erased.
      stop_ = false;
    }
    TResult result = Answer(kind, request);
    bool first = false;
    {
      const std::lock_guard lock(mutex_);
      running_ = -1;
      if (!stop_ && result.generation == asked_[static_cast<std::size_t>(kind)]) {
        first = results_.empty();
        results_.push_back(std::move(result));
      }
    }
    // Deliver takes the whole list at once, so only a result that enters an empty list needs to
    // queue it; for later ones that call is still pending.
    if (first) QMetaObject::invokeMethod(this, &TJournalWorker::Deliver, Qt::QueuedConnection);
  }
}

TJournalWorker::TResult TJournalWorker::Answer(TKind kind, TRequest& request) {
  TResult result{kind, request.generation, {}, {}, std::nullopt};
  const auto fail = [&](TJournalError error) {
    result.error.emplace(std::move(error));
    result.failed = std::move(request.failed);
  };
  try {
    const TJournal* journal = nullptr;
    if (!request.file.empty()) {
      if (!reader_ || reader_->Path() != request.file) {
        // The old connection is closed before the new one is opened; if opening throws, reader_
        // stays null and the next request tries again.
        reader_.reset();
        reader_ = std::make_unique<TJournal>(request.file, TJournal::TReadOnly{&stop_});
      }
      journal = reader_.get();
    }
    result.answer = request.query(journal, stop_);
  } catch (const TJournalError& error) {
    fail(error);
  } catch (const std::bad_alloc&) {
    fail(TJournalError(TJournalError::TKind::WriteFailed, "Журнал не прочитан: не хватает памяти", request.file));
  } catch (const std::exception& error) {
    fail(TJournalError(TJournalError::TKind::WriteFailed, std::string("Журнал не прочитан: ") + error.what(),
                       request.file));
  }
  return result;
}

void TJournalWorker::Deliver() {
  std::vector<TResult> results;
  {
    const std::lock_guard lock(mutex_);
    results.swap(results_);
  }
  const QPointer<TJournalWorker> self(this);
  for (TResult& result : results) {
    const auto kind = static_cast<std::size_t>(result.kind);
    {
      const std::lock_guard lock(mutex_);
      // Checked again for each result, because an answer run earlier in this loop may have asked
      // anew or called this kind off.
      if (result.generation != asked_[kind]) continue;  // superseded meanwhile
      // Marked before the answer runs, so Busy is already false inside it unless it asks again.
      answered_[kind] = result.generation;
    }
    if (!receivers_[kind]) continue;
    if (result.answer) result.answer();
    else if (result.failed) result.failed(*result.error);
    if (!self) return;  // an answer closed the window
  }
}
