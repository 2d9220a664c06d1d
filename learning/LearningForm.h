// The learning window: a session of cards (the due ones, then a few new), answered from the
// keyboard or with the mouse, its summary, and the progress of every rune as a grid of pictures.
// Progress goes to the journal file the keeper holds; without one it lasts the window's life.
#pragma once

#include <memory>
#include <optional>
#include <random>
#include <vector>

#include <QMdiSubWindow>

#include "knowledge/Knowledge.h"
#include "learning/Cards.h"
#include "learning/Session.h"

class QCloseEvent;
class QGridLayout;
class QLabel;
class QPushButton;
class QResizeEvent;
class QToolButton;
class QSpinBox;
class QStackedWidget;
class QTimer;
class TJournal;
class TJournalKeeper;
class TLearningStore;
struct TRune;

class TLearningForm : public QMdiSubWindow {
  Q_OBJECT

public:
  TLearningForm(TJournalKeeper& keeper, TKnowledgePtr knowledge, QWidget* parent = nullptr);
  ~TLearningForm() override;

  // Starts a session: the due cards and the day's new ones, or, with `rune`, that rune's cards.
  void StartSession(int32_t rune = -1);
  // Chooses answer `index` (0..3) of the card shown; -1 is «Не знаю».
  void Choose(int index);
  // After an answer: «Легко» (true) or «Трудно» (false).
  void Rate(bool easy);
  // After an answer: the next card, or the summary at the end.
  void Next();
  // Ends the session, keeping what was answered, and shows the summary.
  void EndSession();
  void ShowProgress();
  // Asks for a file and writes every answer there as CSV.
  void ExportProgress();

  // What the window shows now.
  enum class TPage { Card, Summary, Progress };
  TPage Page() const;
  bool Answered() const { return answered_; }
  const TCardFace& Face() const { return face_; }
  const TCardStates& States() const { return states_; }
  // Whether the answers go to the journal file.
  bool Keeping() const { return store_ != nullptr; }

  QLabel* Picture = nullptr;
  QLabel* Prompt = nullptr;
  QLabel* Counter = nullptr;
  std::vector<QPushButton*> Choices;
  QPushButton* DontKnow = nullptr;
  QLabel* Verdict = nullptr;
  QPushButton* Hard = nullptr;
  QPushButton* Easy = nullptr;
  QPushButton* NextButton = nullptr;
  QSpinBox* NewPerDay = nullptr;
  QLabel* Summary = nullptr;
  QLabel* StoreState = nullptr;
  QPushButton* ExportButton = nullptr;
  std::vector<QToolButton*> Tiles;  // the progress grid, one per rune that has cards

private:
  struct TPending {
    TCardKey key;
    TGrade grade;
    int32_t chosen;
    int64_t atUtcMs;
    bool scheduled;
    TCardSchedule before;       // the card's schedule before this answer
    std::optional<int64_t> id;  // set once written
    bool regrade;               // rated after it was written: the new grade is still to write
  };

  void BuildCardPage(QWidget* page);
  void BuildSummaryPage(QWidget* page);
  void BuildProgressPage(QWidget* page);
  void OpenStore();
  void SetStoreState(const QString& text);  // empty: all is well, nothing shown
  void ShowCard();
  void ShowPicture(const TRune& rune, bool shown);
  void Record(TGrade grade, int32_t chosen);
  void Flush();
  void FillProgress();
  void ShowSummary();
  void KeyEnter();
  // «новая», «учится, 27.12», «выучена, …»; whole: with the full date.
  QString StateText(const TCardKey& key, bool whole) const;
  void LayTiles();
  void resizeEvent(QResizeEvent* event) override;
  // Answers not yet written keep the window open unless the learner lets them go.
  void closeEvent(QCloseEvent* event) override;
  int32_t Level(const TCardKey& key) const;

  TJournalKeeper& keeper_;
  TKnowledgePtr knowledge_;
  std::vector<TCardKey> cards_;
  std::unique_ptr<TLearningStore> store_;
  const TJournal* storeFor_ = nullptr;  // the keeper's journal that store_ opened beside
  TCardStates states_;
  TConfusions confusions_;
  std::optional<TLearningSession> session_;
  TCardFace face_;
  bool answered_ = false;
  TGrade grade_ = TGrade::Good;
  std::vector<TPending> pending_;
  bool toldFailure_ = false;
  int32_t newToday_ = 0;
  std::mt19937 random_;
  QStackedWidget* pages_ = nullptr;
  QTimer* retry_ = nullptr;
  QGridLayout* tileGrid_ = nullptr;
  int tileColumns_ = 0;
};
