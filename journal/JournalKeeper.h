// The program's hold on the journal: opens it in the background at start, records each cast
// spread, saves the texts typed in the windows, and tells the user once when something fails.
// Every change is written on the journal's own thread, so the windows never wait for the journal;
// a change the journal cannot take yet waits, in order, in a file beside it until it can.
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

  // Opens the journal at `path` on a thread of its own, so that a large journal's check does
  // not hold up the start; readings cast meanwhile are recorded once it is open. When
  // `remember` is set, a new journal the user starts in place of a damaged one is remembered
  // for the next runs.
  void Open(const std::filesystem::path& path, bool remember = true);
  // The same, begun once the event loop first waits: the start's first paint is not shared
  // with the opening. Casts made before are recorded once the journal is open.
  void OpenWhenIdle(const std::filesystem::path& path, bool remember = true);
  // The same, done at once.
  void OpenNow(const std::filesystem::path& path, bool remember = true);

  // The open journal, for reading on the window thread, or null (still opening, failed, or none).
  // Its changes are the keeper's: Record, SetText, Delete.
  TJournal* Journal() const { return reader_.get(); }
  // True while changes given to the keeper are not all in the journal yet (or refused).
  bool Writing() const { return inFlight_ > 0; }
  // Reading `id` as the journal holds it with the texts still waiting to be written laid over
  // it, for the window thread; std::nullopt when it is not there. Throws TJournalError.
  std::optional<TJournalReading> Load(int64_t id) const;
  bool Opening() const { return opening_; }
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
  void Opened(std::shared_ptr<TJournal> journal, std::shared_ptr<TJournal> reader,
              std::shared_ptr<TJournalError> error, std::vector<TJournalChange> waiting, bool waitingDamaged);
  void Failed(const TJournalError& error);
  void WriteFailed(const TJournalError& error);
  void Give(uint64_t seq, TJournalChange change);
  // Results of the writer, on the window thread.
  void Written(uint64_t seq, const TJournalChange& change, int64_t id);
  void Waiting(const TJournalError& error);
  void Refused(const TJournalError& error);
  void Landed();
  void Join();
  // The first steps of either way of opening: the opening before is called off and waited for,
  // and the journal held so far let go.
  void StartOpening(const std::filesystem::path& path, bool remember);

  QWidget* messageParent_;
  std::shared_ptr<TJournal> reader_;
  std::unique_ptr<TWriter> writer_;
  std::filesystem::path path_;
  bool remember_ = true;
  bool opening_ = false;
  bool recording_ = true;
  bool toldWriteFailure_ = false;
  QString trouble_;
  std::map<uint64_t, TPending> pending_;
  std::vector<TEarly> early_;
  uint64_t nextSeq_ = 1;
  int inFlight_ = 0;  // changes given whose result has not come back yet
  int writerGeneration_ = 0;
  std::thread opener_;
  // Calls the opener off when the program closes or another opening begins; it also tells the
  // current opening's result from one called off.
  std::shared_ptr<TJournalCancel> cancel_;
};
