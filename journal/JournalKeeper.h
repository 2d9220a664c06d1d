// The program's hold on the journal: opens it in the background at start, checks its pages
// beside the windows' reading (quickly at every opening, fully once a week), records each cast
// spread, saves the texts typed in the windows, and tells the user once when something fails.
// Every change is written on the journal's own thread, so the windows never wait for the journal;
// a change the journal cannot take yet (another copy holds it, its check has not passed) waits,
// in order, in a file beside it until it can.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <thread>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "journal/Journal.h"
#include "journal/Spool.h"

class QWidget;

// A reading of `tpl` with `runes` (one per position, with how each lies) and the question
// typed so far, made now, for TJournalKeeper::Record.
TJournalReading NewReading(const TRuneDeskTpl& tpl, const std::vector<TRune>& runes, const QString& question,
                           TReadingSource source = TReadingSource::Cast);

class TJournalKeeper : public QObject {
  Q_OBJECT

public:
  // What the user chose for a journal file that must not be touched.
  enum class TDamagedChoice { GoOnWithout, StartNew };

  explicit TJournalKeeper(QWidget* messageParent = nullptr);
  ~TJournalKeeper() override;

  // How long a change waits for another copy of the program before it is tried again later.
  static constexpr int BusyWaitMs = 250;
  static constexpr int RetryPauseMs = 1000;
  // How often the journal's pages are checked fully; every opening checks them quickly.
  static constexpr int FullCheckDays = 7;
  // How long the opening waits for the first paint of a window that was shown.
  static constexpr int FirstPaintWaitMs = 1000;

  // Opens the journal at `path` on a thread of its own. It is open (Journal() set, readable) as
  // soon as its schema is known; its pages are then checked on a connection of their own (fully
  // when FullCheckDays have passed since the last full check, else quickly), and the changes
  // given meanwhile, with those left waiting by an earlier run, wait beside it until the check
  // has passed. A file the check finds damaged is let go, and nothing is written to it. When
  // `remember` is set, a new journal the user starts in place of a damaged one is remembered
  // for the next runs.
  void Open(const std::filesystem::path& path, bool remember = true);
  // The same, begun once `window` has been painted for the first time, so that the start's first
  // frame is not shared with the opening; without a window, or when `window` is not shown by the
  // time the event loop first waits, at that moment; and when it is shown but never painted
  // (minimised, say), FirstPaintWaitMs after it. Casts made before are recorded once it is open.
  void OpenAfterFirstPaint(const std::filesystem::path& path, bool remember = true, QWidget* window = nullptr);
  // The same, done at once, the check of the pages included.
  void OpenNow(const std::filesystem::path& path, bool remember = true);
  // The settings key under which the time of the last full check that `journal` passed is
  // remembered (UTC, ISO 8601).
  static QString FullCheckKey(const std::filesystem::path& journal);

  // The open journal, for reading on the window thread, or null (still opening, failed, or none).
  // Its changes are the keeper's: Record, SetText, Delete.
  TJournal* Journal() const { return reader_.get(); }
  // True while changes given to the keeper are not all in the journal yet (or refused).
  bool Writing() const { return inFlight_ > 0; }
  // Reading `id` as the journal holds it with the texts still waiting to be written laid over
  // it, for the window thread; std::nullopt when it is not there. Throws TJournalError.
  std::optional<TJournalReading> Load(int64_t id) const;
  bool Opening() const { return opening_; }
  // True while the journal's pages are being checked.
  bool Checking() const { return checking_; }
  // Whether a check made while the journal was in use found it damaged: nothing more is written
  // into it this run.
  bool FoundDamaged() const { return foundDamaged_; }
  const std::filesystem::path& Path() const { return path_; }
  // Why there is no journal, for the journal window; empty when there is one.
  QString Trouble() const { return trouble_; }

  // Whether casts are recorded («Руны → Вести журнал»), kept in the settings.
  bool Recording() const { return recording_; }
  void SetRecording(bool on);

  // Records `reading` (when recording is on; its id is ignored) and calls `recorded` with the
  // new id, for the reading's `window` (not null), once it is in the journal: soon, or, while
  // the journal is still opening or another copy of the program holds it, once it can be written. A window gone by then is not called, but its
  // reading is recorded all the same, with the question last saved for it.
  void Record(TJournalReading reading, QObject* window, std::function<void(int64_t id)> recorded);
  // Saves the question typed in `window` (a spread window's questionEdited hook): to reading
  // `id` when the window has one, else to its reading still waiting to be recorded.
  void SaveQuestion(const QObject* window, int64_t id, const QString& question);

  // Saves a text of a reading (TextSaved once it is in); a failure is told to the user once.
  void SetText(int64_t id, TReadingText which, const QString& text);
  void Delete(const std::vector<int64_t>& ids);

  // How the keeper talks to the user; tests replace them.
  std::function<void(const QString& message)> ShowMessage;
  std::function<TDamagedChoice(const TJournalError& error)> AskAboutDamage;

  // The journal file's name for messages.
  static QString FileForUser(const std::filesystem::path& path);

signals:
  // The journal was opened, or could not be: Journal() and Trouble() say which.
  void StateChanged();
  // Readings were added or removed.
  void ReadingsChanged();
  // A text of a reading was saved.
  void TextSaved(qint64 id, int which, const QString& text);

private:
  class TWriter;
  // A reading given to the writer, until its id is back on the window thread.
  struct TPending {
    QPointer<QObject> window;
    std::function<void(int64_t id)> recorded;
    std::string question;  // the question last saved for it
  };
  // A change kept while the journal opens; `seq` names a reading among the pending.
  struct TEarly {
    uint64_t seq = 0;
    TJournalChange change;
  };
  // `check` is the check still to run before the changes go in (None: it has passed).
  void Opened(std::shared_ptr<TJournal> journal, std::shared_ptr<TJournal> reader,
              std::shared_ptr<TJournalError> error, std::vector<TJournalChange> waiting, bool waitingDamaged,
              TJournalCheck check);
  // Checks the open journal's pages on a thread of its own; the first check after opening holds
  // the changes back until it passes.
  void StartCheck(TJournalCheck depth, bool atOpening);
  void Checked(std::shared_ptr<TJournalError> failure, TJournalCheck depth, bool atOpening);
  // Sets the timer of the next full check, at least `notBeforeMs` from now.
  void ScheduleFullCheck(qint64 notBeforeMs = 0);
  bool FullCheckDue() const;
  void Failed(const TJournalError& error);
  void WriteFailed(const TJournalError& error);
  void Give(uint64_t seq, TJournalChange change);
  // Results of the writer, on the window thread.
  void Written(uint64_t seq, const TJournalChange& change, int64_t id);
  void Waiting(const TJournalError& error);
  void Refused(const TJournalError& error);
  void Landed();
  void Join();
  // Puts the changes given while the journal was opening into its waiting file, for the next
  // opening, when the keeper goes or the opening failed before they could be written.
  void KeepEarlyWaiting();
  // The first steps of either way of opening: the opening (and check) before is called off and
  // waited for, and the journal held so far let go.
  void StartOpening(const std::filesystem::path& path, bool remember);

  QWidget* messageParent_;
  std::shared_ptr<TJournal> reader_;
  std::unique_ptr<TWriter> writer_;
  std::filesystem::path path_;
  bool remember_ = true;
  bool opening_ = false;
  bool recording_ = true;
  bool toldWriteFailure_ = false;
  bool checking_ = false;
  bool foundDamaged_ = false;
  int deferredOpening_ = 0;  // names the opening waiting for the first paint; a later one drops it
  QString trouble_;
  std::map<uint64_t, TPending> pending_;
  std::vector<TEarly> early_;
  uint64_t nextSeq_ = 1;
  int inFlight_ = 0;  // changes given whose result has not come back yet
  int writerGeneration_ = 0;
  std::thread opener_;
  std::thread checker_;
  QTimer fullCheckTimer_;
  // Calls the opener and the check off when the program closes or another opening begins; it
  // also tells the current opening's results from those of one called off.
  std::shared_ptr<TJournalCancel> cancel_;
};
