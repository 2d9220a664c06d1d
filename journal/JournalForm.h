// The journal window: the readings in a table with search, rune and period filters, the
// selected reading's question, notes and outcome editable in place, reopening, deleting,
// export to CSV and backup. Further tabs (the statistics) are added from outside. The window
// holds the knowledge it was opened with; its slow queries run on its own worker.
#pragma once

#include <functional>
#include <optional>

#include <QDate>
#include <QMdiSubWindow>
#include <QMetaType>
#include <QString>

#include "journal/Journal.h"
#include "knowledge/Knowledge.h"

class QBoxLayout;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class TJournalKeeper;
class TJournalWorker;
class TReadingsModel;

// The period choices, in the order of the journal window's period box.
enum class TPeriod { AllTime, Today, Week, Month, ThisYear, Between };

// What the journal window shows, as values: its period (with the dates of «С… по…») and its
// search as typed.
struct TJournalSelection {
  TPeriod period = TPeriod::AllTime;
  QDate from, to;
  QString search;
};

// A period as the journal takes it (cast at or after `fromUtcMs`, before `toUtcMs`; unset: no
// bound, in the local time of `today`) and as a sentence opens with it («За 30 дней»).
struct TPeriodSpan {
  std::optional<int64_t> fromUtcMs, toUtcMs;
  QString phrase;
};
TPeriodSpan PeriodSpan(const TJournalSelection& selection, const QDate& today = QDate::currentDate());

class TJournalForm : public QMdiSubWindow {
  Q_OBJECT

public:
  TJournalForm(TJournalKeeper& keeper, TKnowledgePtr knowledge, QWidget* parent = nullptr);
  ~TJournalForm() override;

  // Adds a tab after the readings' tab; returns its index.
  int AddTab(QWidget* page, const QString& title);
  // Whether `page` is the tab shown.
  bool Shows(const QWidget* page) const;
  TJournalFilter Filter() const;
  TJournalSelection Selection() const;
  // The reading selected in the table (the current one when several are), as stored.
  std::optional<TJournalReading> SelectedReading() const;
  TJournalKeeper& Keeper() const { return keeper_; }
  const TKnowledgePtr& Knowledge() const { return knowledge_; }
  // Runs the window's slow queries; its tabs share it.
  TJournalWorker& Worker() const { return *worker_; }
  // Whether the rows of the latest filter are still to come, or a file (export, backup) is being written.
  bool Busy() const;

  // Opens a reading as a spread window; set by the main window.
  std::function<void(const TJournalReading&)> OpenReading;

  // Whether a reading is selected: the one SelectedReading gives.
  bool HasSelectedReading() const { return shownId_ != 0; }
  // Saves now what was typed in the selected reading's question, notes and outcome.
  void SaveTexts();

  // Reopens, deletes (after asking), exports or backs up: the window's commands.
  void OpenSelected();
  void DeleteSelected();
  void ExportShown();
  void BackupJournal();
  // Puts the journal back from a copy the user picks, after asking; the journal as it was is
  // kept beside it.
  void RestoreJournal();
  // Opens another journal file the user picks (a new name starts a new journal), and the next
  // runs open it too. Refused while WhyJournalStays gives a reason or changes are on their way.
  void ChangeJournal();
  // Why the journal may not be changed now, or empty; the main window refuses while spread
  // windows are open, whose readings and questions belong to the journal they were cast in.
  std::function<QString()> WhyJournalStays;

  QTabWidget* Tabs = nullptr;
  QLineEdit* Search = nullptr;
  QComboBox* RuneBox = nullptr;
  QComboBox* LieBox = nullptr;
  QComboBox* PeriodBox = nullptr;
  QDateEdit* FromDate = nullptr;
  QDateEdit* ToDate = nullptr;
  QLabel* CountLabel = nullptr;
  QLabel* StateLabel = nullptr;
  QTableView* Table = nullptr;
  TReadingsModel* Model = nullptr;
  QLineEdit* QuestionEdit = nullptr;
  QPlainTextEdit* NotesEdit = nullptr;
  QPlainTextEdit* OutcomeEdit = nullptr;

public slots:
  // Shows only the readings in which `rune` fell (-1: any rune), lying as `lie` says.
  void SetRuneFilter(int rune, TRuneLie lie = TRuneLie::Any);

signals:
  void FilterChanged(const TJournalFilter& filter);
  // Another tab is shown.
  void PageShown(QWidget* page);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  QWidget* CreateReadingsTab();
  // The search field and the buttons on one row where they fit in `width`, else the buttons on
  // a row of their own below the field where they fit there.
  void FitSearchRow(int width);
  void ApplyFilter();
  void RowsLoaded();
  // `written` is told once the file is written.
  void WriteOnWorker(QPushButton* button, std::function<void(const TJournal& journal)> write, const QString& written);
  void ShowState();
  void ShowDetails();
  void TextEdited(TReadingText which);
  // The rows selected, in order.
  std::vector<int> SelectedRows() const;
  // Asks, and deletes `ids`; row `next`, reading `nextId`, is selected after them.
  void ConfirmDelete(std::vector<int64_t> ids, int next, int64_t nextId);
  std::optional<std::filesystem::path> AskForFile(const QString& caption, const QString& name, const QString& filter,
                                                  const QString& suffix);

  TJournalKeeper& keeper_;
  const TKnowledgePtr knowledge_;
  TJournalWorker* worker_ = nullptr;
  QString readTrouble_;      // why the journal could not be read, told in the state line
  int64_t keepCurrent_ = 0;  // the reading to keep current once the rows come again
  bool searchHeld_ = false;  // the search typed waits for the rows of the one before
  int64_t shownId_ = 0;      // the reading in the details pane
  bool dirty_[3] = {};   // its texts typed since the last save
  QTimer* saveTimer_ = nullptr;
  QWidget* readingsPage_ = nullptr;
  QBoxLayout* searchRow_ = nullptr;   // the field's row and the buttons' row, side by side or stacked
  QBoxLayout* findRow_ = nullptr;     // «Найти:» and the field
  QBoxLayout* buttonsRow_ = nullptr;
  QPushButton* openButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  QPushButton* backupButton_ = nullptr;
  QPushButton* restoreButton_ = nullptr;
  QPushButton* changeButton_ = nullptr;
};

Q_DECLARE_METATYPE(TJournalFilter)
