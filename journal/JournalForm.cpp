/*
 * Runs the journal window: a filtered table of readings above an editor for the three texts of the
 * current one. A changed filter goes through ApplyFilter to the model, whose rows come back to
 * RowsLoaded; that picks the current row, and ShowDetails then loads its reading through the
 * keeper. Typing marks dirty_ and starts saveTimer_, and SaveTexts hands the marked fields over
 * under shownId_, so it has to run before shownId_ or the fields change. keepCurrent_ carries a
 * reading's id across a reload, when row numbers shift. Export and backup run on the worker, while
 * restoring or changing the journal waits until the keeper has finished writing.
 */
#include "journal/JournalForm.h"

#include <algorithm>

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "journal/JournalKeeper.h"
#include "journal/JournalWorker.h"
#include "journal/ReadingsModel.h"
#include "knowledge/Limits.h"
#include "knowledge/Values.h"
#include "platform/Folders.h"
#include "platform/HelpPages.h"
#include "platform/LineLimit.h"
#include "platform/QtText.h"
#include "platform/Settings.h"
#include "statistics/Summary.h"

namespace {

// Typed texts are saved once the typing pauses this long.
constexpr int SaveDelayMs = 700;

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Days begin at midnight of the local time zone. Callers shift the QDate rather than the
// milliseconds, so a day of 23 or 25 hours at a clock change does not move the boundary.
int64_t LocalMidnightUtcMs(const QDate& date) { return QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch(); }

}  // namespace

TPeriodSpan PeriodSpan(const TJournalSelection& selection, const QDate& today) {
  const QString dateFormat = QStringLiteral("dd.MM.yyyy");
  TPeriodSpan span;
  switch (selection.period) {
    case TPeriod::AllTime: span.phrase = QStringLiteral("За всё время"); break;
    case TPeriod::Today:
      span.fromUtcMs = LocalMidnightUtcMs(today);
      span.phrase = QStringLiteral("Сегодня");
      break;
    case TPeriod::Week:
      // Today is one of the seven days: on the 15th the span starts at midnight of the 9th. The 30
      // days below go back 29 for the same reason.
      span.fromUtcMs = LocalMidnightUtcMs(today.addDays(-6));
      span.phrase = QStringLiteral("За 7 дней");
      break;
    case TPeriod::Month:
      span.fromUtcMs = LocalMidnightUtcMs(today.addDays(-29));
      span.phrase = QStringLiteral("За 30 дней");
      break;
    case TPeriod::ThisYear:
      span.fromUtcMs = LocalMidnightUtcMs(QDate(today.year(), 1, 1));
      span.phrase = QStringLiteral("За этот год");
      break;
    case TPeriod::Between:
      span.fromUtcMs = LocalMidnightUtcMs(selection.from);
      // The midnight that ends the last day, so that all of that day falls inside: a period up to
      // the 5th ends at 00:00 on the 6th.
      span.toUtcMs = LocalMidnightUtcMs(selection.to.addDays(1));
      span.phrase = QStringLiteral("С %1 по %2").arg(selection.from.toString(dateFormat), selection.to.toString(dateFormat));
      break;
  }
  return span;
}

// The order matters: the worker exists before the tab, whose model is given a reference to it, and
// ShowState and ApplyFilter come last because they use the widgets, the model and the worker.
TJournalForm::TJournalForm(TJournalKeeper& keeper, TKnowledgePtr knowledge, QWidget* parent)
    : QMdiSubWindow(parent), keeper_(keeper), knowledge_(std::move(knowledge)) {
  SetHelpPage(this, QStringLiteral("journal.html"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Журнал"));
  // The first child: destroyed, and so joined, before the tabs that ask it.
  worker_ = new TJournalWorker(this);
  Tabs = new QTabWidget(this);
  Tabs->setDocumentMode(true);
  Tabs->addTab(CreateReadingsTab(), QStringLiteral("Раск&лады"));
  setWidget(Tabs);
  // Connected after the first tab is in, so adding that one emits no PageShown.
  connect(Tabs, &QTabWidget::currentChanged, this, [this](int index) { emit PageShown(Tabs->widget(index)); });

  saveTimer_ = new QTimer(this);
  saveTimer_->setSingleShot(true);
  saveTimer_->setInterval(SaveDelayMs);
  connect(saveTimer_, &QTimer::timeout, this, &TJournalForm::SaveTexts);

  // A change of state can put another journal, or none, behind keeper_.Journal(), so the rows are
  // loaded anew and not merely refreshed.
  connect(&keeper_, &TJournalKeeper::StateChanged, this, [this] {
    ShowState();
    ApplyFilter();
  });
  connect(&keeper_, &TJournalKeeper::ReadingsChanged, this, [this] {
    // Follows the current reading by id through the reload. While a load is running, or when the
    // row has no id yet, the earlier keepCurrent_ stands, such as the one ConfirmDelete set.
    if (const int64_t current = Model->IdAt(Table->currentIndex().row()); current != 0 && !Model->Loading())
      keepCurrent_ = current;
    Model->Reload(keepCurrent_);
  });
  connect(&keeper_, &TJournalKeeper::TextSaved, this, [this](qint64 id, int which, const QString& text) {
    Model->Refresh(id);
    // A question changed elsewhere is shown here too, unless the user has typed in the field since
    // the last save. Equal text is not set again, because setText would move the cursor to the
    // end.
    if (id == shownId_ && which == static_cast<int>(TReadingText::Question) && !dirty_[0] &&
        QuestionEdit->text() != text) {
      const QSignalBlocker block(QuestionEdit);
      QuestionEdit->setText(text);
    }
  });
  ShowState();
  ApplyFilter();
}

// The body runs before QObject deletes the child widgets, so SaveTexts can still read the fields.
TJournalForm::~TJournalForm() { SaveTexts(); }

// The connections are made at the end, once the boxes are filled and the columns sorted, so
// building the page starts no load and marks no text as edited. The page has no parent here; the
// tab widget takes it over.
QWidget* TJournalForm::CreateReadingsTab() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);

  StateLabel = new QLabel(page);
  StateLabel->setWordWrap(true);
  StateLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  StateLabel->setStyleSheet(QStringLiteral("QLabel { color: #8a3b00; }"));
  column->addWidget(StateLabel);

  readingsPage_ = page;
  page->installEventFilter(this);
  // A plain QBoxLayout, because FitSearchRow turns its direction when the window gets narrow.
  searchRow_ = new QBoxLayout(QBoxLayout::LeftToRight);
  findRow_ = new QHBoxLayout;
  buttonsRow_ = new QHBoxLayout;
  Search = new QLineEdit(page);
  Search->setPlaceholderText(QStringLiteral("Поиск по вопросу, заметкам, итогу и названию расклада"));
  Search->setClearButtonEnabled(true);
  auto* searchLabel = new QLabel(QStringLiteral("&Найти:"), page);
  searchLabel->setBuddy(Search);
  findRow_->addWidget(searchLabel);
  findRow_->addWidget(Search, 1);
  openButton_ = new QPushButton(QStringLiteral("&Открыть"), page);
  deleteButton_ = new QPushButton(QStringLiteral("У&далить"), page);
  exportButton_ = new QPushButton(QStringLiteral("&Экспорт…"), page);
  backupButton_ = new QPushButton(QStringLiteral("Резервная &копия…"), page);
  restoreButton_ = new QPushButton(QStringLiteral("Восс&тановить из копии…"), page);
  changeButton_ = new QPushButton(QStringLiteral("Открыть ж&урнал…"), page);
  changeButton_->setToolTip(QStringLiteral("Вести журнал в другом файле"));
  for (QPushButton* button : {openButton_, deleteButton_, exportButton_, backupButton_, restoreButton_, changeButton_})
    buttonsRow_->addWidget(button);
  buttonsRow_->addStretch(0);  // stacked, the buttons keep their own widths at the left
  searchRow_->addLayout(findRow_, 1);
  searchRow_->addLayout(buttonsRow_);
  column->addLayout(searchRow_);

  auto* filterRow = new QHBoxLayout;
  RuneBox = new QComboBox(page);
  // The number beside the name is what Filter reads: -1 stands for no choice of rune, the others
  // are rune indexes.
  RuneBox->addItem(QStringLiteral("Любая руна"), -1);
  for (int rune = 0; rune < RuneCount; ++rune) RuneBox->addItem(FromCp1251(RuneName(rune, knowledge_->values)), rune);
  LieBox = new QComboBox(page);
  // Filter casts the index of the chosen item to TRuneLie, so the items must keep the order of its
  // values.
  LieBox->addItems({QStringLiteral("прямая или перевёрнутая"), QStringLiteral("только прямая"),
                    QStringLiteral("только перевёрнутая")});
  PeriodBox = new QComboBox(page);
  // Same rule as for LieBox: Selection casts the index to TPeriod, and a new item must take the
  // same place in both.
  PeriodBox->addItems({QStringLiteral("Всё время"), QStringLiteral("Сегодня"), QStringLiteral("7 дней"),
                       QStringLiteral("30 дней"), QStringLiteral("Этот год"), QStringLiteral("С… по…")});
  FromDate = new QDateEdit(QDate::currentDate().addMonths(-1), page);
  ToDate = new QDateEdit(QDate::currentDate(), page);
  for (QDateEdit* edit : {FromDate, ToDate}) {
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setVisible(false);
  }
  auto* runeLabel = new QLabel(QStringLiteral("&Руна:"), page);
  runeLabel->setBuddy(RuneBox);
  auto* periodLabel = new QLabel(QStringLiteral("&Период:"), page);
  periodLabel->setBuddy(PeriodBox);
  filterRow->addWidget(runeLabel);
  filterRow->addWidget(RuneBox);
  filterRow->addWidget(LieBox);
  filterRow->addSpacing(12);
  filterRow->addWidget(periodLabel);
  filterRow->addWidget(PeriodBox);
  filterRow->addWidget(FromDate);
  filterRow->addWidget(ToDate);
  filterRow->addStretch(1);
  CountLabel = new QLabel(page);
  filterRow->addWidget(CountLabel);
  column->addLayout(filterRow);

  Model = new TReadingsModel(knowledge_->values, *worker_, this);
  Table = new QTableView(page);
  Table->setModel(Model);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->setWordWrap(false);
  Table->verticalHeader()->setVisible(false);
  Table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  Table->horizontalHeader()->setStretchLastSection(true);
  // Set before sorting is enabled, because setSortingEnabled sorts at once by the column and order
  // of the indicator. The newest readings therefore come first from the start.
  Table->horizontalHeader()->setSortIndicator(TReadingsModel::DateColumn, Qt::DescendingOrder);
  Table->setSortingEnabled(true);
  // Widths are measured in the table's own font, so they grow with the user's text size; the 24
  // pixels leave room around the date.
  Table->setColumnWidth(TReadingsModel::DateColumn, Table->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00")) + 24);
  Table->setColumnWidth(TReadingsModel::SpreadColumn, Table->fontMetrics().horizontalAdvance(QLatin1Char('m')) * 14);
  Table->setColumnWidth(TReadingsModel::QuestionColumn, Table->fontMetrics().horizontalAdvance(QLatin1Char('m')) * 22);
  Table->installEventFilter(this);

  auto* details = new QWidget(page);
  auto* grid = new QGridLayout(details);
  grid->setContentsMargins(0, 0, 0, 0);
  QuestionEdit = new QLineEdit(details);
  QuestionEdit->setPlaceholderText(QStringLiteral("О чём вы спрашивали руны"));
  TellWhenCut(*QuestionEdit);
  NotesEdit = new QPlainTextEdit(details);
  NotesEdit->setPlaceholderText(QStringLiteral("Что вы прочли в раскладе"));
  OutcomeEdit = new QPlainTextEdit(details);
  OutcomeEdit->setPlaceholderText(QStringLiteral("Как вышло на деле"));
  // Small screens and large text leave the table most of the height.
  for (QPlainTextEdit* edit : {NotesEdit, OutcomeEdit}) edit->setMinimumHeight(edit->fontMetrics().lineSpacing() * 2 + 10);
  auto* questionLabel = new QLabel(QStringLiteral("&Вопрос:"), details);
  questionLabel->setBuddy(QuestionEdit);
  auto* notesLabel = new QLabel(QStringLiteral("&Заметки:"), details);
  notesLabel->setBuddy(NotesEdit);
  auto* outcomeLabel = new QLabel(QStringLiteral("Как в&ышло:"), details);
  outcomeLabel->setBuddy(OutcomeEdit);
  grid->addWidget(questionLabel, 0, 0);
  grid->addWidget(QuestionEdit, 0, 1, 1, 3);
  grid->addWidget(notesLabel, 1, 0, Qt::AlignTop);
  grid->addWidget(NotesEdit, 1, 1);
  grid->addWidget(outcomeLabel, 1, 2, Qt::AlignTop);
  grid->addWidget(OutcomeEdit, 1, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  auto* splitter = new QSplitter(Qt::Vertical, page);
  splitter->addWidget(Table);
  splitter->addWidget(details);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  splitter->setChildrenCollapsible(false);
  splitter->setSizes({300, 100});  // kept in proportion to whatever height the window gets
  column->addWidget(splitter, 1);

  connect(Search, &QLineEdit::textChanged, this, [this] {
    // A letter typed while the rows of the one before are still to come waits for them, and
    // letters typed meanwhile go with it: fast typing runs no search per letter.
    if (Model->Loading()) searchHeld_ = true;
    else ApplyFilter();
  });
  connect(RuneBox, &QComboBox::currentIndexChanged, this, &TJournalForm::ApplyFilter);
  connect(LieBox, &QComboBox::currentIndexChanged, this, &TJournalForm::ApplyFilter);
  connect(PeriodBox, &QComboBox::currentIndexChanged, this, [this](int period) {
    FromDate->setVisible(period == static_cast<int>(TPeriod::Between));
    ToDate->setVisible(period == static_cast<int>(TPeriod::Between));
    ApplyFilter();
  });
  connect(FromDate, &QDateEdit::dateChanged, this, &TJournalForm::ApplyFilter);
  connect(ToDate, &QDateEdit::dateChanged, this, &TJournalForm::ApplyFilter);
  // The selection model exists only since setModel above; another setModel would bring a new one,
  // without this connection.
  connect(Table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TJournalForm::ShowDetails);
  // A reset drops the current row without currentRowChanged, so the details would go on showing a
  // reading that is no longer current.
  connect(Model, &QAbstractItemModel::modelReset, this, &TJournalForm::ShowDetails);
  connect(Model, &TReadingsModel::Loaded, this, &TJournalForm::RowsLoaded);
  connect(Model, &TReadingsModel::RowsCame, this, [this] {
    // The current row's reading, once its page has come.
    if (shownId_ == 0 && Model->IdAt(Table->currentIndex().row()) != 0) ShowDetails();
  });
  connect(Model, &TReadingsModel::Failed, this, [this](const QString& message) {
    readTrouble_ = message;
    ShowState();
  });
  connect(Table, &QAbstractItemView::doubleClicked, this, &TJournalForm::OpenSelected);
  // textEdited comes from the user's typing alone. QPlainTextEdit has no such signal, and its
  // textChanged also follows setPlainText, which is why ShowDetails blocks signals while it fills
  // the fields.
  connect(QuestionEdit, &QLineEdit::textEdited, this, [this] { TextEdited(TReadingText::Question); });
  connect(NotesEdit, &QPlainTextEdit::textChanged, this, [this] { TextEdited(TReadingText::Notes); });
  connect(OutcomeEdit, &QPlainTextEdit::textChanged, this, [this] { TextEdited(TReadingText::Outcome); });
  connect(openButton_, &QPushButton::clicked, this, &TJournalForm::OpenSelected);
  connect(deleteButton_, &QPushButton::clicked, this, &TJournalForm::DeleteSelected);
  connect(exportButton_, &QPushButton::clicked, this, &TJournalForm::ExportShown);
  connect(backupButton_, &QPushButton::clicked, this, &TJournalForm::BackupJournal);
  connect(restoreButton_, &QPushButton::clicked, this, &TJournalForm::RestoreJournal);
  connect(changeButton_, &QPushButton::clicked, this, &TJournalForm::ChangeJournal);
  return page;
}

int TJournalForm::AddTab(QWidget* page, const QString& title) { return Tabs->addTab(page, title); }

bool TJournalForm::Shows(const QWidget* page) const { return Tabs->currentWidget() == page; }

TJournalSelection TJournalForm::Selection() const {
  // Both dates are passed whatever the period is; PeriodSpan looks at them for Between alone.
  return {static_cast<TPeriod>(PeriodBox->currentIndex()), FromDate->date(), ToDate->date(), Search->text()};
}

TJournalFilter TJournalForm::Filter() const {
  TJournalFilter filter;
  filter.text = Search->text().toStdString();
  filter.rune = RuneBox->currentData().toInt();
  // A lie means nothing without a rune. With "Любая руна" chosen the box may still stand at
  // "только перевёрнутая", and the filter says Any all the same.
  filter.lie = filter.rune < 0 ? TRuneLie::Any : static_cast<TRuneLie>(LieBox->currentIndex());
  const TPeriodSpan span = PeriodSpan(Selection());
  filter.fromUtcMs = span.fromUtcMs;
  filter.toUtcMs = span.toUtcMs;
  return filter;
}

bool TJournalForm::Busy() const {
  // A held search counts as well: when the present load ends, another follows it.
  return searchHeld_ || Model->Loading() || Model->Filling() || worker_->Busy(TJournalWorker::Export);
}

void TJournalForm::SetRuneFilter(int rune, TRuneLie lie) {
  // Both boxes change before anything is loaded. Unblocked, each change would start a load of its
  // own, the first with the new rune and the old lie.
  const QSignalBlocker block(RuneBox);
  const QSignalBlocker blockLie(LieBox);
  const int index = RuneBox->findData(rune);
  // A rune that is not in the list falls back to item 0, any rune.
  RuneBox->setCurrentIndex(index < 0 ? 0 : index);
  LieBox->setCurrentIndex(static_cast<int>(lie));
  Tabs->setCurrentIndex(0);
  ApplyFilter();
}

void TJournalForm::ApplyFilter() {
  LieBox->setEnabled(RuneBox->currentData().toInt() >= 0);
  // Saved before the load, since the new rows change which reading the fields belong to.
  SaveTexts();
  const TJournalFilter filter = Filter();
  // A new filter starts from the top row; only a reload of the same rows follows the reading that
  // was current.
  keepCurrent_ = 0;
  searchHeld_ = false;
  Model->Load(keeper_.Journal(), filter);
  // Sent as soon as the load is asked for; listeners cannot count on the rows being there yet.
  emit FilterChanged(filter);
}

void TJournalForm::RowsLoaded() {
  // A load that succeeded takes back the complaint of an earlier failed read, and the state line
  // is redrawn without it.
  if (!Model->Failing() && !readTrouble_.isEmpty()) {
    readTrouble_.clear();
    ShowState();
  }
  CountLabel->setText(QStringLiteral("Раскладов: %1").arg(QString::fromStdString(FormatCount(Model->rowCount()))));
  // RowOf finds where the kept reading stands now. If it gives no row, the first row is taken
  // instead. The id is cleared right after, so it serves one load.
  const int kept = keepCurrent_ != 0 ? Model->RowOf(keepCurrent_) : -1;
  keepCurrent_ = 0;
  if (kept >= 0) Table->setCurrentIndex(Model->index(kept, 0));
  else if (Model->rowCount() > 0) Table->setCurrentIndex(Model->index(0, 0));
  // Comes last because it starts the next load. The search field is read at that moment: if "b",
  // "c" and "d" were typed while the rows for "a" were on their way, one search for "abcd"
  // follows.
  if (searchHeld_) ApplyFilter();
}

void TJournalForm::ShowState() {
  // One trouble is shown at a time: the keeper's own goes first, then the opening, then a failed
  // read. The note that recording is off is added to whichever is there.
  QString state = keeper_.Trouble();
  if (state.isEmpty() && keeper_.Opening()) state = QStringLiteral("Журнал открывается…");
  if (state.isEmpty()) state = readTrouble_;
  if (!keeper_.Recording())
    state += (state.isEmpty() ? QString() : QStringLiteral(" ")) +
             QStringLiteral("Новые расклады в журнал не записываются: запись выключена (Руны → Вести журнал).");
  StateLabel->setText(state);
  StateLabel->setVisible(!state.isEmpty());
  const bool open = keeper_.Journal() != nullptr;
  // LieBox is left out because it depends on the chosen rune, and ApplyFilter sets it.
  for (QWidget* w : std::initializer_list<QWidget*>{Search, RuneBox, PeriodBox}) w->setEnabled(open);
  const bool writing = worker_->Busy(TJournalWorker::Export);  // a file is being written
  for (QWidget* w : std::initializer_list<QWidget*>{exportButton_, backupButton_, restoreButton_})
    w->setEnabled(open && !writing);
  // Needs no open journal, unlike the other file buttons.
  changeButton_->setEnabled(!keeper_.Opening() && !writing);  // also away from a journal that failed
}

void TJournalForm::ShowDetails() {
  // Must come before shownId_ changes: the fields still hold the previous reading's texts, and
  // saved any later they would go to the newly chosen reading.
  SaveTexts();
  // Zero when no row is current or its page has not come yet. In the second case RowsCame calls
  // this method again.
  shownId_ = Model->IdAt(Table->currentIndex().row());
  std::optional<TJournalReading> reading;
  bool unreadable = false;  // a damaged row: it cannot be opened, but it can be deleted
  if (shownId_ != 0 && keeper_.Journal()) {
    try {
      reading = keeper_.Load(shownId_);
    } catch (const TJournalError& error) {
      unreadable = true;
      readTrouble_ = QStringLiteral("Расклад не прочитан из журнала: %1. Файл: %2.")
                         .arg(LowerFirst(QString::fromUtf8(error.what())), TJournalKeeper::FileForUser(error.path));
      ShowState();
    }
  }
  // A reading that could not be loaded leaves no id behind, so TextEdited and SaveTexts do nothing
  // while the fields are empty.
  if (!reading) shownId_ = 0;
  {
    // Filling the fields must not look like typing: it would mark them dirty and send the same
    // texts back to the keeper.
    const QSignalBlocker a(QuestionEdit), b(NotesEdit), c(OutcomeEdit);
    QuestionEdit->setText(reading ? Utf8(reading->question) : QString());
    NotesEdit->setPlainText(reading ? Utf8(reading->notes) : QString());
    OutcomeEdit->setPlainText(reading ? Utf8(reading->outcome) : QString());
  }
  for (QWidget* w : std::initializer_list<QWidget*>{QuestionEdit, NotesEdit, OutcomeEdit, openButton_})
    w->setEnabled(reading.has_value());
  // With shownId_ at zero, DeleteSelected still finds a damaged reading through the selected rows.
  deleteButton_->setEnabled(reading.has_value() || unreadable);
}

void TJournalForm::TextEdited(TReadingText which) {
  if (shownId_ == 0) return;
  dirty_[static_cast<int>(which)] = true;
  // Starting a running timer begins its wait again, so the save comes 700 ms after the last
  // change, not after the first.
  saveTimer_->start();
}

void TJournalForm::SaveTexts() {
  if (saveTimer_) saveTimer_->stop();
  const int64_t id = shownId_;
  if (id == 0) return;
  // The order must be that of TReadingText: the same index picks the text, its dirty_ flag and the
  // value passed to SetText.
  const QString texts[] = {QuestionEdit->text(), NotesEdit->toPlainText(), OutcomeEdit->toPlainText()};
  for (int i = 0; i < 3; ++i) {
    if (!dirty_[i]) continue;
    // Cleared before the text is handed over, so a TextSaved that comes back finds the question
    // unedited unless the user has typed again since.
    dirty_[i] = false;
    keeper_.SetText(id, static_cast<TReadingText>(i), texts[i]);
  }
}

std::vector<int> TJournalForm::SelectedRows() const {
  std::vector<int> rows;
  for (const QItemSelectionRange& range : Table->selectionModel()->selection()) {
    for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
  }
  // Ranges come in the order they were selected and may overlap: 5–6 and then 2–3 give 2, 3, 5, 6.
  // DeleteSelected needs them sorted for its binary search and for the first and last row.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

// Reads the reading afresh through the keeper and not from the fields, which hold just three of
// its texts. Unsaved typing has to be handed over by the caller first.
std::optional<TJournalReading> TJournalForm::SelectedReading() const {
  if (shownId_ == 0 || !keeper_.Journal()) return std::nullopt;
  try {
    return keeper_.Load(shownId_);
  } catch (const TJournalError& error) {
    // Asked for by a command the user gave (open, print): told each time, as the command fails.
    keeper_.ShowMessage(QStringLiteral("Расклад не прочитан из журнала: %1.\n\nФайл: %2")
                            .arg(LowerFirst(QString::fromUtf8(error.what())), TJournalKeeper::FileForUser(error.path)));
    return std::nullopt;
  }
}

void TJournalForm::OpenSelected() {
  SaveTexts();
  const std::optional<TJournalReading> reading = SelectedReading();
  // OpenReading is a callback that may be unset; the command then does nothing.
  if (reading && OpenReading) OpenReading(*reading);
}

void TJournalForm::DeleteSelected() {
  // While the ids of an earlier request are still being looked up, a second press of Delete is
  // ignored, so one deletion is asked about at a time.
  if (!keeper_.Journal() || worker_->Busy(TJournalWorker::Ids)) return;
  std::vector<int> rows = SelectedRows();
  if (rows.empty() && shownId_ == 0) return;
  // The reading after the last one deleted (or before the first, at the end) is selected next.
  int next = -1;
  if (!rows.empty()) {
    const auto selected = [&](int row) { return std::binary_search(rows.begin(), rows.end(), row); };
    next = rows.back() + 1;
    while (next < Model->rowCount() && selected(next)) ++next;
    // With rows 2, 3 and 5 chosen out of ten, next is 6. Out of six there is no row 6, so it
    // becomes 1. When every row is chosen it ends at -1, meaning nothing is left to select.
    if (next >= Model->rowCount()) next = rows.front() - 1;
  }
  const std::size_t chosen = rows.size();
  // The neighbour's row goes in last, behind the chosen ones, so that its id can be told apart by
  // position in the answer.
  if (next >= 0) rows.push_back(next);
  // No row is selected but a reading is shown: that one is deleted, and its id is known already.
  if (chosen == 0) {
    ConfirmDelete({shownId_}, -1, 0);
    return;
  }
  // Rows not read yet are found on the worker first.
  Model->IdsOf(std::move(rows), [this, chosen, next](std::vector<int64_t> ids) {
    // For rows 2 and 3 the request was 2, 3, 4 and chosen is 2, so ids[2] belongs to the reading
    // to select afterwards. A shorter answer leaves it at 0.
    const int64_t nextId = next >= 0 && ids.size() > chosen ? ids[chosen] : 0;
    // Cuts the neighbour off again; without this the reading meant to be selected next would be
    // deleted with the others.
    ids.resize(std::min(ids.size(), chosen));
    ConfirmDelete(std::move(ids), next, nextId);
  });
}

void TJournalForm::ConfirmDelete(std::vector<int64_t> ids, int next, int64_t nextId) {
  if (ids.empty()) return;
  QString question = QStringLiteral("Удалить выбранные расклады (%1) из журнала?").arg(ids.size());
  const int row = Table->currentIndex().row();
  // The current row need not be the selected one, so the reading is named only if its id is the
  // one to be deleted. Otherwise the question gives the count.
  if (ids.size() == 1 && row >= 0 && Model->IdAt(row) == ids.front()) {
    // The reading named as the table shows it: spread, date, question.
    const auto cell = [&](int column) { return Model->data(Model->index(row, column), Qt::DisplayRole).toString(); };
    const QString asked = cell(TReadingsModel::QuestionColumn).trimmed();
    question = QStringLiteral("Удалить из журнала расклад «%1» от %2%3?")
                   .arg(cell(TReadingsModel::SpreadColumn), cell(TReadingsModel::DateColumn),
                        asked.isEmpty() ? QString() : QStringLiteral(" с вопросом «%1»").arg(asked));
  }
  QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                  question + QStringLiteral("\nУдалённое не вернуть."), QMessageBox::Yes | QMessageBox::No, this);
  // Enter pressed out of habit cancels, since a deletion cannot be undone.
  box.setDefaultButton(QMessageBox::No);
  box.button(QMessageBox::Yes)->setText(QStringLiteral("Удалить"));
  box.button(QMessageBox::No)->setText(QStringLiteral("Отмена"));
  if (box.exec() != QMessageBox::Yes) return;
  // Unsaved texts are dropped: the change of row below runs ShowDetails and with it SaveTexts,
  // which would send them for a reading about to be deleted.
  dirty_[0] = dirty_[1] = dirty_[2] = false;
  // Done before the deletion, so that when ReadingsChanged asks for the current reading it finds
  // one that stays.
  if (next >= 0) Table->selectionModel()->setCurrentIndex(Model->index(next, 0),
                                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // The row number will shift once the rows above are gone, so RowsLoaded looks for the id.
  if (nextId != 0) keepCurrent_ = nextId;
  keeper_.Delete(ids);
}

// Gives no path both when the dialog is cancelled and when no file was chosen, and callers stop
// quietly on either. The suffix is added to a name typed without one.
std::optional<std::filesystem::path> TJournalForm::AskForFile(const QString& caption, const QString& name,
                                                              const QString& filter, const QString& suffix) {
  QFileDialog dialog(this, caption, QString(), filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(suffix);
  OpenDialogIn(dialog, QStringLiteral("journal"));
  dialog.selectFile(name);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QString chosen = ChosenFile(dialog, QStringLiteral("journal"));
  if (chosen.isEmpty()) return std::nullopt;
  return ToPath(chosen);
}

// Filter, order, target and knowledge are captured by value: the worker may run the job after the
// window has closed, and a filter changed meanwhile does not alter what is exported.
void TJournalForm::ExportShown() {
  if (!keeper_.Journal() || worker_->Busy(TJournalWorker::Export)) return;
  SaveTexts();
  const QString name = QStringLiteral("журнал-%1.csv").arg(QDate::currentDate().toString(Qt::ISODate));
  const auto target = AskForFile(QStringLiteral("Экспорт журнала"), name,
                                 QStringLiteral("Файлы CSV (*.csv)"), QStringLiteral("csv"));
  if (!target) return;
  // The rows shown, found again on the worker by their filter and order.
  WriteOnWorker(exportButton_, [filter = Model->Filter(), sort = Model->Sort(), descending = Model->Descending(),
                                target = *target, knowledge = knowledge_](const TJournal& journal) {
    journal.ExportCsv(journal.Find(filter, sort, descending), target, knowledge->values);
  }, QStringLiteral("Расклады записаны в файл %1.").arg(TJournalKeeper::FileForUser(*target)));
}

void TJournalForm::BackupJournal() {
  if (!keeper_.Journal() || worker_->Busy(TJournalWorker::Export)) return;
  SaveTexts();
  const QString name = QStringLiteral("журнал-%1.sqlite").arg(QDate::currentDate().toString(Qt::ISODate));
  const auto target = AskForFile(QStringLiteral("Резервная копия журнала"), name,
                                 QStringLiteral("Журналы Веланты (*.sqlite)"), QStringLiteral("sqlite"));
  if (!target) return;
  // The job captures the target alone and uses the journal it is given, so it needs nothing from
  // the window.
  WriteOnWorker(backupButton_, [target = *target](const TJournal& journal) { journal.Backup(target); },
                QStringLiteral("Резервная копия записана в файл %1.").arg(TJournalKeeper::FileForUser(*target)));
}

void TJournalForm::RestoreJournal() {
  TJournal* journal = keeper_.Journal();
  if (!journal || worker_->Busy(TJournalWorker::Export)) return;
  // Comes before the test of Writing() below, so a text typed just now counts among the changes
  // that have to reach the journal before it is replaced.
  SaveTexts();
  if (keeper_.FoundDamaged()) {
    keeper_.ShowMessage(QStringLiteral("Журнал повреждён, и программа больше ничего в него не записывает. Перезапустите "
                                       "программу: она предложит начать новый журнал, ожидающие расклады будут записаны "
                                       "в него, а расклады копии можно будет вернуть кнопкой «Восстановить из копии…»."));
    return;
  }
  if (keeper_.Writing()) {
    // The copy would take the journal's place under changes still on their way to it.
    keeper_.ShowMessage(QStringLiteral("Журнал ещё записывает изменения. Восстановите его из копии, когда они будут "
                                       "записаны."));
    return;
  }
  QFileDialog dialog(this, QStringLiteral("Восстановить журнал из копии"), QString(),
                     QStringLiteral("Журналы Веланты (*.sqlite);;Все файлы (*)"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  OpenDialogIn(dialog, QStringLiteral("journal"));
  if (dialog.exec() != QDialog::Accepted) return;
  const QString chosen = ChosenFile(dialog, QStringLiteral("journal"));
  if (chosen.isEmpty()) return;
  const std::filesystem::path copy = ToPath(chosen);
  const std::filesystem::path& path = journal->Path();
  // The time is written with hyphens because Windows allows no colon in a file name. The seconds
  // keep the files of separate restores apart.
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
  const std::filesystem::path kept =
      path.parent_path() / ToPath(FromPath(path.stem()) + QStringLiteral(" до восстановления ") + stamp + QStringLiteral(".sqlite"));
  QMessageBox ask(QMessageBox::Question, QStringLiteral("Восстановить журнал"),
                  QStringLiteral("Заменить все расклады журнала раскладами копии «%1»?\n\nЖурнал в нынешнем виде "
                                 "сохранится рядом с ним, в файле «%2».")
                      .arg(FromPath(copy.filename()), FromPath(kept.filename())),
                  QMessageBox::Yes | QMessageBox::No, this);
  ask.setDefaultButton(QMessageBox::No);
  ask.button(QMessageBox::Yes)->setText(QStringLiteral("Восстановить"));
  ask.button(QMessageBox::No)->setText(QStringLiteral("Отмена"));
  if (ask.exec() != QMessageBox::Yes) return;
  // A text still marked would be saved by id after the reload, over whatever reading of the copy
  // has that id.
  dirty_[0] = dirty_[1] = dirty_[2] = false;
  try {
    // A writing connection of its own: the keeper's is on the journal's thread, its reader only
    // reads. Other connections see the copy's readings as soon as it is in.
    TJournal writer(path);
    writer.Restore(copy, kept);
  } catch (const TJournalError& error) {
    keeper_.ShowMessage(QStringLiteral("Журнал не восстановлен: ") + LowerFirst(Utf8(error.what())) +
                        QStringLiteral(".\n\nФайл: ") + TJournalKeeper::FileForUser(error.path));
    return;
  }
  // Emitted on the keeper's behalf, because the change did not go through it. Whoever listens to
  // the keeper reloads, this window included; the writer above is closed by then.
  emit keeper_.ReadingsChanged();
  keeper_.ShowMessage(QStringLiteral("Журнал восстановлен из копии «%1».\n\nПрежний журнал сохранён в файле:\n%2")
                          .arg(FromPath(copy.filename()), TJournalKeeper::FileForUser(kept)));
}

void TJournalForm::ChangeJournal() {
  if (keeper_.Opening() || worker_->Busy(TJournalWorker::Export)) return;
  // WhyJournalStays may be unset. A non-empty answer is the reason to stay with this journal and
  // is shown to the user as it is.
  if (const QString why = WhyJournalStays ? WhyJournalStays() : QString(); !why.isEmpty()) {
    keeper_.ShowMessage(why);
    return;
  }
  SaveTexts();
  // Asked after SaveTexts, so texts handed over a moment ago are waited for in the old journal.
  if (keeper_.Writing()) {
    keeper_.ShowMessage(QStringLiteral("Журнал ещё записывает изменения. Откройте другой журнал, когда они будут "
                                       "записаны."));
    return;
  }
  QFileDialog dialog(this, QStringLiteral("Открыть журнал"), QString(),
                     QStringLiteral("Журналы Веланты (*.sqlite);;Все файлы (*)"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);  // a name not taken yet starts a new journal
  dialog.setDefaultSuffix(QStringLiteral("sqlite"));
  dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Открыть"));
  OpenDialogIn(dialog, QStringLiteral("journal"));
  if (dialog.exec() != QDialog::Accepted) return;
  const QString chosen = ChosenFile(dialog, QStringLiteral("journal"));
  if (chosen.isEmpty()) return;
  const std::filesystem::path path = ToPath(chosen);
  std::error_code same;
  // The journal in use is not opened again. For a name that does not exist yet the call gives
  // false, with its error kept in `same`, and a new journal is started.
  if (std::filesystem::equivalent(path, keeper_.Path(), same)) return;
  // Stored before the opening and whatever comes of it.
  ProgramSettings().setValue(QLatin1String(JournalFileKey), TJournalKeeper::FileForUser(path));
  keeper_.Open(path);
}

// The export and the backup read the whole journal: they run on the worker, one at a time, to
// their end even when the window closes meanwhile; a failure is then still told, through the
// keeper. `button` says the file is being written until it is.
void TJournalForm::WriteOnWorker(QPushButton* button, std::function<void(const TJournal& journal)> write,
                                 const QString& written) {
  if (!keeper_.Journal()) return;
  const QString caption = button->text();
  button->setText(QStringLiteral("Запись файла…"));
  for (QPushButton* b : {exportButton_, backupButton_, restoreButton_}) b->setEnabled(false);
  // Becomes null when the window is destroyed. The button is a child of the window, so its plain
  // pointer may be used for as long as `self` is set.
  const QPointer<TJournalForm> self(this);
  // Ends both outcomes: a text means success and goes to the state line, an empty one means
  // failure and just gives the buttons back.
  const auto done = [self, button, caption](const QString& said) {
    if (!self) return;
    button->setText(caption);
    if (!said.isEmpty()) {
      // Told in the window's state line until the journal's state next changes.
      self->ShowState();
      // Added below what ShowState has just written, so a standing trouble is not hidden by the
      // good news.
      self->StateLabel->setText(self->StateLabel->text().isEmpty() ? said : self->StateLabel->text() + u'\n' + said);
      self->StateLabel->setVisible(true);
    }
    // Done here for both outcomes, because after a failure ShowState is not called above.
    for (QPushButton* b : {self->exportButton_, self->backupButton_, self->restoreButton_})
      b->setEnabled(self->keeper_.Journal() != nullptr);
  };
  // Taken apart from the window, so that the failure handler can show its message without touching
  // a form that may be gone.
  TJournalKeeper* keeper = &keeper_;
  worker_->Ask(
      TJournalWorker::Export, keeper_.Journal()->Path(), keeper,
      [write = std::move(write), done, written](const TJournal* journal, const std::atomic<bool>&) {
        // Works on the journal handed in, not on the keeper's. Widgets are left to the answer
        // returned below, since Qt allows them on the main thread alone.
        write(*journal);
        return TJournalWorker::TAnswer([done, written] { done(written); });
      },
      [keeper, done](const TJournalError& error) {
        // The caption comes back before the message is shown, so the button does not claim to be
        // writing while the user reads about the failure.
        done(QString());
        keeper->ShowMessage(Utf8(error.what()) + QStringLiteral(".\n\nФайл: ") + TJournalKeeper::FileForUser(error.path));
      });
}

// On a small screen at a large scale one row would cut the buttons' names short. Stacked only
// where the buttons then fit: otherwise the row they would take is better left to the table.
void TJournalForm::FitSearchRow(int width) {
  // The width compared below is that of the whole page, so the layout's margins count as part of
  // what the buttons need.
  const QMargins margins = readingsPage_->layout()->contentsMargins();
  const int buttons = margins.left() + margins.right() + buttonsRow_->sizeHint().width();
  const int field = Search->fontMetrics().averageCharWidth() * 24;  // the field's least comfortable width
  const int oneRow = buttons + findRow_->itemAt(0)->sizeHint().width() + findRow_->spacing() + field +
                     searchRow_->spacing();
  // If the buttons need 700 and one row needs 1000, a page 800 wide is stacked, while 1100 and 600
  // both get one row: the first has room, and at the second stacking would not help.
  const bool stacked = width < oneRow && width >= buttons;
  searchRow_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

bool TJournalForm::eventFilter(QObject* watched, QEvent* event) {
  // Falls through to the base class, so the page still gets its resize and lays itself out.
  if (watched == readingsPage_ && event->type() == QEvent::Resize)
    FitSearchRow(static_cast<QResizeEvent*>(event)->size().width());
  if (watched == Table && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Reached for keys sent to the table alone, so Enter and Delete keep their usual meaning in
    // the text fields. Returning true keeps the table from handling the key as well.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      OpenSelected();
      return true;
    }
    if (key == Qt::Key_Delete) {
      DeleteSelected();
      return true;
    }
  }
  return QMdiSubWindow::eventFilter(watched, event);
}

void TJournalForm::closeEvent(QCloseEvent* event) {
  // The window is deleted on closing, and the destructor saves once more; by then no field is
  // marked, so nothing is sent twice.
  SaveTexts();
  QMdiSubWindow::closeEvent(event);
}
