// The journal window's slow reading (the readings found and their rows, the statistics, the CSV
// export and the backup), done on one thread of its own over a read-only connection to the
// journal of its own, so that the window's thread never waits for a query. A request supersedes
// the one before it of its kind, which is called off and never answered.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QObject>
#include <QPointer>

#include "journal/Journal.h"

class TJournalWorker : public QObject {
  Q_OBJECT

public:
  // The kinds of request, answered in this order when several wait; a request supersedes only
  // one of its own kind. Readings: the count and first rows of a filter; Rows: the pages of
  // the table the view asks for; Ids: the ids of rows not yet read, for a command on them. An
  // export (of the CSV, or a backup) is never called off: it runs to its end even when the
  // window closes.
  enum TKind { Readings, Rows, Ids, Statistics, Export, KindCount };
  // Runs on the window's thread with the answer.
  using TAnswer = std::function<void()>;
  // Runs on the worker: reads through `journal` (null when the request names no file) and
  // returns what to do with the result on the window's thread. `stop` turns true once the
  // request is superseded: a long computation asks it now and then and gives up.
  using TQuery = std::function<TAnswer(const TJournal* journal, const std::atomic<bool>& stop)>;
  // Runs on the window's thread with what the query threw.
  using TFailure = std::function<void(const TJournalError& error)>;

  explicit TJournalWorker(QObject* parent = nullptr);
  // Calls off what is asked (an export excepted) and waits for the thread.
  ~TJournalWorker() override;

  // Asks for `query` over the journal at `file` (empty: none). Its answer, or `failed` with
  // the error it threw, runs on the window's thread while `receiver` lives, unless a later
  // request of the same kind came meanwhile.
  void Ask(TKind kind, const std::filesystem::path& file, QObject* receiver, TQuery query, TFailure failed);
  // Whether a request of `kind` is asked and not yet answered.
  bool Busy(TKind kind) const;
  // Calls off the request of `kind`: its answer never comes.
  void CallOff(TKind kind);

private:
  struct TRequest {
    unsigned generation = 0;
    std::filesystem::path file;
    TQuery query;
    TFailure failed;
  };
  struct TResult {
    TKind kind = Readings;
    unsigned generation = 0;
    TAnswer answer;
    TFailure failed;
    std::optional<TJournalError> error;
  };
  void Run();
  TResult Answer(TKind kind, TRequest& request);
  void Deliver();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::array<std::optional<TRequest>, KindCount> waiting_;
  std::array<unsigned, KindCount> asked_{};  // the generation of the latest request of each kind
  std::vector<TResult> results_;             // answered, not yet delivered
  int running_ = -1;                         // the kind being answered
  bool quit_ = false;
  std::atomic<bool> stop_ = false;           // calls off the query running
  std::unique_ptr<TJournal> reader_;         // the worker's own connection

  // Used on the window's thread only.
  std::array<QPointer<QObject>, KindCount> receivers_;
  std::array<unsigned, KindCount> answered_{};

  std::thread thread_;
};
