// The journal window: the readings in a table with search, rune and period filters, the
// selected reading's question, notes and outcome editable in place, reopening, deleting,
// export to CSV and backup. Further tabs (the statistics) are added from outside.
#pragma once

#include <functional>
#include <optional>

#include <QMdiSubWindow>
#include <QMetaType>

#include "journal/Journal.h"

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
class TReadingsModel;

class TJournalForm : public QMdiSubWindow {
  Q_OBJECT

public:
  TJournalForm(TJournalKeeper& keeper, const TRuneValues& values = RuneValues, QWidget* parent = nullptr);
  ~TJournalForm() override;

  // Adds a tab after the readings' tab; returns its index.
  int AddTab(QWidget* page, const QString& title);
  TJournalFilter Filter() const;
  // The reading selected in the table (the current one when several are), as stored.
  std::optional<TJournalReading> SelectedReading() const;
  TJournalKeeper& Keeper() const { return keeper_; }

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

  // The period choices, in the order of PeriodBox.
  enum TPeriod { AllTime, Today, Week, Month, ThisYear, Between };

public slots:
  // Shows only the readings in which `rune` fell (-1: any rune), lying as `lie` says.
  void SetRuneFilter(int rune, TRuneLie lie = TRuneLie::Any);

signals:
  void FilterChanged(const TJournalFilter& filter);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  QWidget* CreateReadingsTab(const TRuneValues& values);
  void ApplyFilter();
  void ShowState();
  void ShowDetails();
  void TextEdited(TReadingText which);
  std::vector<int64_t> SelectedIds() const;
  std::optional<std::filesystem::path> AskForFile(const QString& caption, const QString& name, const QString& filter,
                                                  const QString& suffix);

  TJournalKeeper& keeper_;
  const TRuneValues& values_;
  int64_t shownId_ = 0;  // the reading in the details pane
  bool dirty_[3] = {};   // its texts typed since the last save
  QTimer* saveTimer_ = nullptr;
  QPushButton* openButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  QPushButton* backupButton_ = nullptr;
};

Q_DECLARE_METATYPE(TJournalFilter)
