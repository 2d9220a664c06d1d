/*
 * Lets the reader make rune spreads of their own in a dialog: name one, lay its places on a grid,
 * try it out and save it to a file. The spread on screen is spread_, compared with saved_ to tell
 * changes; editing_ is its index in the file, shown_ that of a shipped spread being viewed, and
 * both at -1 mean a new one. Fields, grid and place list hand a changed copy to Edit, whose undo
 * step calls ShowSpread to fill spread_ and the widgets. While showing_ is true, signals set off
 * by that filling are ignored. Saving and deleting go through WriteFile, which looks at the file
 * on disk first.
 */
#include "designer/DesignerForm.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>
#include <QUrl>
#include <QVBoxLayout>

#include "designer/DesignGrid.h"
#include "files/FileReader.h"
#include "files/SafeSave.h"
#include "help/Htmlhelp.h"
#include "knowledge/TextLines.h"
#include "platform/HelpPages.h"
#include "platform/QtText.h"
#include "platform/ScreenFit.h"

namespace {

const QString Title = QStringLiteral("Свои расклады");
constexpr const char* HelpPage = "designer.html";
// What an item of the list of spreads is.
enum TItemKind { OwnItem = 1, ShippedItem = 2, NewItem = 3 };
// In the list of spreads KindRole tells which list the IndexRole number counts in: OwnItem means
// templates_.Spreads(), ShippedItem means shipped_. Items of the place list carry IndexRole alone,
// the place's index in spread_.places when the list was filled.
constexpr int KindRole = Qt::UserRole;
constexpr int IndexRole = Qt::UserRole + 1;
// Consecutive typing in one field is one step to undo.
constexpr int NameMerge = 1;
// The place's index is added to this, so typing in the meanings of places 0 and 1 has ids 100 and
// 101 and gives two steps to undo. The sums start at 100 and so do not meet NameMerge.
constexpr int MeaningMerge = 100;

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// One edit of the spread: the spread and the chosen place before and after it.
class TSpreadEdit : public QUndoCommand {
public:
  // Holds whole spreads rather than differences, so undoing and redoing need no knowledge of what
  // kind of edit it was. A merge number of -1 tells QUndoStack that the step never joins another.
  TSpreadEdit(TDesignerForm* form, TDesignSpread before, TDesignSpread after, int placeBefore, int placeAfter, int merge)
      : form_(form), before_(std::move(before)), after_(std::move(after)), placeBefore_(placeBefore),
        placeAfter_(placeAfter), merge_(merge) {}
  // QUndoStack::push calls this at once, so it is also what carries out the edit the first time,
  // not just after an undo.
  void redo() override { form_->ShowSpread(after_, placeAfter_); }
  void undo() override { form_->ShowSpread(before_, placeBefore_); }
  int id() const override { return merge_; }
  // QUndoStack calls this when both steps have the same id and it is not -1. Only the later state
  // is taken over and before_ stays: typing «а», «аб», «абв» into an empty name leaves one step
  // from the empty name to «абв».
  bool mergeWith(const QUndoCommand* other) override {
    // The cast needs the stack to hold nothing but TSpreadEdit steps; a command of another class
    // with an equal id would break it.
    const auto* next = static_cast<const TSpreadEdit*>(other);
    after_ = next->after_;
    placeAfter_ = next->placeAfter_;
    return true;
  }

private:
  // Not owned. The undo stack that holds these steps is a child of the form.
  TDesignerForm* form_;
  TDesignSpread before_, after_;
  int placeBefore_, placeAfter_, merge_;
};

QPushButton* Button(const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setAutoDefault(false);  // Enter in a field does not press a button
  return button;
}

// Hidden until ShowProblems has a text for it, so a spread without problems leaves no empty line
// in the layout.
QLabel* ProblemLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  label->setVisible(false);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// Setting even an equal text would put the cursor at the end. ShowSpread runs after each typed
// letter, so without the comparison typing in the middle of a word would jump to its end.
void SetText(QLineEdit* edit, const QString& text) {
  if (edit->text() != text) edit->setText(text);  // the cursor stays where the reader types
}

}  // namespace

// The order of the calls matters: BuildWidgets takes its undo and redo actions from the stack,
// LoadFile fills the fault label that BuildWidgets makes, and StartNew lists the spreads that
// LoadFile has read.
TDesignerForm::TDesignerForm(std::filesystem::path userFile, const std::vector<TRuneDeskTpl>& shipped,
                             TDesignerHooks hooks, QWidget* parent)
    : QDialog(parent, Qt::Window), file_(std::move(userFile)), hooks_(std::move(hooks)) {
  // Shipped spreads are kept in the same form as the reader's, so they can be shown and copied by
  // the same code. Their names are kept apart for CheckSpread.
  for (const TRuneDeskTpl& tpl : shipped) {
    shipped_.push_back(DesignOf(tpl));
    shippedNames_.push_back(shipped_.back().name);
  }
  setObjectName(QStringLiteral("DesignerForm"));
  // Qt shows its mark of unsaved changes in place of [*] when ShowSpread calls setWindowModified.
  setWindowTitle(Title + QStringLiteral("[*]"));
  SetHelpPage(this, QString::fromLatin1(HelpPage));
  Undo = new QUndoStack(this);
  BuildWidgets();
  LoadFile();
  StartNew();
  resize(980, 620);
}

// Each opening comes up centred on the main window, and within the screen.
void TDesignerForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnOwner(*this);
  // Not framed yet: the window system puts its title bar above where the window now is,
  // so room is left for one.
  if (frameGeometry() == geometry()) {
    // With a title bar of 30 pixels and a screen area starting at 0, top is 34: a window placed at
    // 10 moves down to 34, one at 50 stays where it is.
    const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) + 4;
    const int top = screen()->availableGeometry().top() + title;
    if (y() < top) move(x(), top);
  }
}

TDesignerForm::~TDesignerForm() = default;

// Makes the widgets, lays them out, sets the Tab order and connects the signals last. Giving a
// spin box the range from 1 already changes its value from 0, and a slot connected before that
// would take it for an edit.
void TDesignerForm::BuildWidgets() {
  Spreads = new QListWidget(this);
  Spreads->setAccessibleName(QStringLiteral("Расклады"));
  Spreads->setMinimumWidth(120);
  NewButton = Button(QStringLiteral("&Новый"), this);
  NewButton->setToolTip(QStringLiteral("Начать новый расклад (Ctrl+Shift+D)"));
  CopyButton = Button(QStringLiteral("Изменить &копию"), this);
  DeleteButton = Button(QStringLiteral("&Удалить"), this);
  auto* spreadsLabel = new QLabel(QStringLiteral("&Расклады:"), this);
  spreadsLabel->setBuddy(Spreads);

  FaultLabel = new QLabel(this);
  FaultLabel->setWordWrap(true);
  FaultLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  OpenFolderButton = Button(QStringLiteral("Открыть &папку"), this);
  ReloadButton = Button(QStringLiteral("Прочитать &снова"), this);

  NameEdit = new QLineEdit(this);
  NameEdit->setAccessibleName(QStringLiteral("Название"));
  ColsSpin = new QSpinBox(this);
  ColsSpin->setRange(1, DesignMaxCols);
  ColsSpin->setAccessibleName(QStringLiteral("Столбцы"));
  RowsSpin = new QSpinBox(this);
  RowsSpin->setRange(1, DesignMaxRows);
  RowsSpin->setAccessibleName(QStringLiteral("Строки"));
  // Made without a parent because the scroll area takes ownership of it in setWidget.
  Grid = new TDesignGrid;
  auto* gridScroll = new QScrollArea(this);
  gridScroll->setWidget(Grid);
  // The grid keeps its own size and the scroll bars appear when it is larger than the view,
  // instead of being squeezed or stretched to fit.
  gridScroll->setWidgetResizable(false);
  gridScroll->setAlignment(Qt::AlignCenter);
  gridScroll->setMinimumHeight(110);
  // The keyboard focus belongs to the grid itself, so the scroll area must not be a stop of its
  // own on the way by Tab.
  gridScroll->setFocusPolicy(Qt::NoFocus);
  gridScroll->setBackgroundRole(QPalette::Dark);
  Places = new QListWidget(this);
  Places->setAccessibleName(QStringLiteral("Места в порядке чтения"));
  Places->setDragDropMode(QAbstractItemView::InternalMove);
  Places->setDefaultDropAction(Qt::MoveAction);
  MeaningEdit = new QLineEdit(this);
  MeaningEdit->setAccessibleName(QStringLiteral("Значение места"));
  KindCombo = new QComboBox(this);
  // The order is the kind's number in TDesignPlace: 0, 1, 2. ShowPlace and SetPlaceKind use the
  // index as the kind, so changing the order here would change what is stored.
  KindCombo->addItems({QStringLiteral("обычное"), QStringLiteral("испытание (@)"), QStringLiteral("совет (!)")});
  KindCombo->setAccessibleName(QStringLiteral("Вид места"));
  NameProblem = ProblemLabel(this);
  GridProblem = ProblemLabel(this);
  MeaningProblem = ProblemLabel(this);
  TryButton = Button(QStringLiteral("&Попробовать"), this);
  SaveButton = Button(QStringLiteral("&Сохранить"), this);
  SaveButton->setToolTip(QStringLiteral("Сохранить в свой файл раскладов (Ctrl+S)"));
  CloseButton = Button(QStringLiteral("Закрыть"), this);
  for (QPushButton* button : {NewButton, CopyButton, DeleteButton, OpenFolderButton, ReloadButton, TryButton, SaveButton, CloseButton}) {
    // The ampersand marks the Alt key in the caption and would otherwise become part of the name
    // given to assistive technology.
    button->setAccessibleName(QString(button->text()).remove(u'&'));
  }

  auto* left = new QVBoxLayout;
  left->addWidget(spreadsLabel);
  left->addWidget(Spreads, 1);
  auto* listButtons = new QHBoxLayout;
  listButtons->addWidget(NewButton);
  listButtons->addWidget(DeleteButton);
  left->addLayout(listButtons);
  left->addWidget(CopyButton);

  auto* faultRow = new QHBoxLayout;
  faultRow->addWidget(FaultLabel, 1);
  faultRow->addWidget(OpenFolderButton);
  faultRow->addWidget(ReloadButton);

  auto* head = new QFormLayout;
  head->addRow(QStringLiteral("Н&азвание:"), NameEdit);
  head->addRow(QString(), NameProblem);
  auto* size = new QHBoxLayout;
  auto* colsLabel = new QLabel(QStringLiteral("С&толбцы:"), this);
  colsLabel->setBuddy(ColsSpin);
  auto* rowsLabel = new QLabel(QStringLiteral("Ст&роки:"), this);
  rowsLabel->setBuddy(RowsSpin);
  size->addWidget(colsLabel);
  size->addWidget(ColsSpin);
  size->addSpacing(12);
  size->addWidget(rowsLabel);
  size->addWidget(RowsSpin);
  size->addStretch(1);
  head->addRow(QStringLiteral("Сетка:"), size);

  auto* placeFields = new QFormLayout;
  placeFields->setRowWrapPolicy(QFormLayout::WrapLongRows);
  placeFields->addRow(QStringLiteral("&Значение места:"), MeaningEdit);
  placeFields->addRow(QStringLiteral("&Вид места:"), KindCombo);
  placeFields->addRow(QString(), MeaningProblem);
  auto* placesLabel = new QLabel(QStringLiteral("&Места по порядку чтения:"), this);
  Places->setToolTip(QStringLiteral("Alt+↑ и Alt+↓ (или мышь) передвигают место раньше или позже"));
  Places->setAccessibleDescription(Places->toolTip());
  placesLabel->setBuddy(Places);
  auto* placesColumn = new QVBoxLayout;
  placesColumn->addWidget(placesLabel);
  placesColumn->addWidget(Places, 1);
  auto* placeRow = new QHBoxLayout;
  placeRow->addLayout(placesColumn, 2);
  placeRow->addLayout(placeFields, 3);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(TryButton);
  buttons->addStretch(1);
  buttons->addWidget(SaveButton);
  buttons->addWidget(CloseButton);

  auto* right = new QVBoxLayout;
  right->addLayout(faultRow);
  right->addLayout(head);
  right->addWidget(gridScroll, 3);
  right->addWidget(GridProblem);
  right->addLayout(placeRow, 2);
  right->addLayout(buttons);

  auto* whole = new QHBoxLayout(this);
  whole->addLayout(left, 1);
  whole->addLayout(right, 3);

  // Tab goes through the spread being edited first and reaches the list of spreads after the
  // closing button, unlike the order in which the widgets were made.
  setTabOrder(NameEdit, ColsSpin);
  setTabOrder(ColsSpin, RowsSpin);
  setTabOrder(RowsSpin, Grid);
  setTabOrder(Grid, Places);
  setTabOrder(Places, MeaningEdit);
  setTabOrder(MeaningEdit, KindCombo);
  setTabOrder(KindCombo, TryButton);
  setTabOrder(TryButton, SaveButton);
  setTabOrder(SaveButton, CloseButton);
  setTabOrder(CloseButton, Spreads);
  setTabOrder(Spreads, NewButton);
  setTabOrder(NewButton, DeleteButton);
  setTabOrder(DeleteButton, CopyButton);
  setTabOrder(CopyButton, OpenFolderButton);
  setTabOrder(OpenFolderButton, ReloadButton);

  QAction* undo = Undo->createUndoAction(this, QStringLiteral("Отменить"));
  undo->setShortcut(QKeySequence::Undo);
  QAction* redo = Undo->createRedoAction(this, QStringLiteral("Вернуть"));
  QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
  // The platform's own keys for redo may lack Ctrl+Y, so it is added, and put first because the
  // first shortcut is the action's main one. The event filter lets the same key through.
  if (!redoKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Y))) redoKeys.prepend(QKeySequence(Qt::CTRL | Qt::Key_Y));
  redo->setShortcuts(redoKeys);
  auto* help = new QAction(this);
  help->setShortcut(Qt::Key_F1);
  connect(help, &QAction::triggered, this, [this] { HH(this, (std::string("Velanta.chm::/") + HelpPage).c_str(), HH_DISPLAY_TOPIC); });
  // The keys act at once, not after a button's pressed look as a button's own shortcut would.
  auto* save = new QAction(this);
  save->setShortcut(QKeySequence::Save);
  connect(save, &QAction::triggered, this, [this] { Save(); });
  auto* startNew = new QAction(this);
  startNew->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
  connect(startNew, &QAction::triggered, this, [this] { StartNew(); });
  addActions({undo, redo, help, save, startNew});

  connect(Spreads, &QListWidget::currentItemChanged, this, [this] { SpreadChosen(); });
  connect(NewButton, &QPushButton::clicked, this, [this] { StartNew(); });
  connect(CopyButton, &QPushButton::clicked, this, &TDesignerForm::CopyShipped);
  connect(DeleteButton, &QPushButton::clicked, this, &TDesignerForm::DeleteSpread);
  connect(OpenFolderButton, &QPushButton::clicked, this, &TDesignerForm::OpenFolder);
  connect(ReloadButton, &QPushButton::clicked, this, &TDesignerForm::Reload);
  connect(TryButton, &QPushButton::clicked, this, &TDesignerForm::TryOut);
  connect(SaveButton, &QPushButton::clicked, this, [this] { Save(); });
  connect(CloseButton, &QPushButton::clicked, this, &TDesignerForm::reject);
  // textEdited comes from the reader's typing and not from setText, so filling the field in
  // ShowSpread does not come back as an edit.
  connect(NameEdit, &QLineEdit::textEdited, this, &TDesignerForm::SetName);
  connect(ColsSpin, &QSpinBox::valueChanged, this, [this](int cols) {
    // When the reader refuses to lose places, the spin box already shows the new number. Showing
    // the unchanged spread again puts the old number back.
    if (!showing_ && !SetGridSize(cols, spread_.rows)) ShowSpread(spread_, place_);
  });
  connect(RowsSpin, &QSpinBox::valueChanged, this, [this](int rows) {
    if (!showing_ && !SetGridSize(spread_.cols, rows)) ShowSpread(spread_, place_);
  });
  Grid->toggled = [this](int32_t col, int32_t row) { TogglePlace(col, row); };
  Grid->placeFocused = [this](int place) { ChoosePlace(place); };
  // Half a cell and 4 pixels around the centre bring the whole cell into view: for a cell 60 wide
  // the margin is 34 on each side.
  Grid->focusMoved = [gridScroll](const QRect& cell) {
    gridScroll->ensureVisible(cell.center().x(), cell.center().y(), cell.width() / 2 + 4, cell.height() / 2 + 4);
  };
  connect(Places, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!showing_) ChoosePlace(row);
  });
  // A place dragged to another row: the order the list now shows becomes the reading order.
  connect(Places->model(), &QAbstractItemModel::rowsMoved, this, [this] {
    if (showing_) return;
    // Edit refills the list, which must not happen while the list is still carrying out the move
    // that sent this signal. The work waits for the next turn of the event loop.
    QTimer::singleShot(0, this, [this] {
      TDesignSpread after = spread_;
      after.places.clear();
      int chosen = -1;
      for (int row = 0; row < Places->count(); ++row) {
        // IndexRole still holds the index from before the move. With places A, B, C and C dragged
        // to the top, the rows read 2, 0, 1 and the new order is C, A, B; if C was chosen, chosen
        // becomes 0.
        const int was = Places->item(row)->data(IndexRole).toInt();
        if (was < 0 || was >= static_cast<int>(spread_.places.size())) return;
        after.places.push_back(spread_.places[static_cast<std::size_t>(was)]);
        if (was == place_) chosen = row;
      }
      // If the list was refilled before this ran, its indexes count up from 0 again, the order
      // equals that of spread_ and Edit makes no step.
      if (after.places.size() == spread_.places.size()) Edit(after, chosen);
    });
  });
  connect(MeaningEdit, &QLineEdit::textEdited, this, [this](const QString& text) { SetPlaceMeaning(place_, text); });
  // activated is sent for the reader's own choice and not for setCurrentIndex, so ShowPlace can
  // set the kind without making an edit.
  connect(KindCombo, &QComboBox::activated, this, [this](int kind) { SetPlaceKind(place_, kind); });
  for (QWidget* watched : {static_cast<QWidget*>(Places), static_cast<QWidget*>(NameEdit), static_cast<QWidget*>(MeaningEdit)}) {
    watched->installEventFilter(this);
  }
}

// Watches the place list, the name and the meaning. Returning true keeps the event from the field,
// so a line edit cannot claim the undo keys and they reach the actions made in BuildWidgets.
bool TDesignerForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // Undo and redo are the designer's, one history for every field, not the line edit's own.
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
        key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y)) {
      return true;
    }
  }
  if (watched == Places && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() == Qt::AltModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
      if (place_ >= 0 && IsEditable()) MovePlace(place_, place_ + (key->key() == Qt::Key_Up ? -1 : 1));
      // Alt with an arrow is taken even when nothing can move, so the list does not treat it as a
      // plain arrow and go to another row.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ---- the reader's file -------------------------------------------------------------------

void TDesignerForm::LoadFile() {
  readFault_.clear();
  readBytes_.clear();
  std::error_code ec;
  fileExists_ = std::filesystem::exists(file_, ec);
  templates_ = TTemplatesFile();
  if (fileExists_) {
    TReadError error;
    if (ReadWholeFile(file_, KnowledgeFileCap, readBytes_, &error)) {
      templates_ = TTemplatesFile::FromBytes(readBytes_);
    } else {
      readFault_ = Utf8(error.message);
    }
  }
  const QString fault = FileFault();
  FaultLabel->setText(fault);
  for (QWidget* part : {static_cast<QWidget*>(FaultLabel), static_cast<QWidget*>(OpenFolderButton),
                        static_cast<QWidget*>(ReloadButton)}) {
    part->setVisible(!fault.isEmpty());
  }
}

// An empty string means there is no fault, and IsEditable relies on that. A failure to read comes
// first, because templates_ then holds nothing of the file to complain about.
QString TDesignerForm::FileFault() const {
  if (!readFault_.isEmpty()) return readFault_;
  if (!templates_.Fault()) return {};
  const QString where = QDir::toNativeSeparators(FromPath(file_));
  return QStringLiteral("В файле «%1», строка %2: %3. Пока строка не исправлена, конструктор файл не меняет.")
      .arg(where)
      .arg(templates_.Fault()->line)
      .arg(Utf8(templates_.Fault()->reason));
}

// No spread chosen: a new, empty one, with nothing to undo.
void TDesignerForm::ShowEmptySpread() {
  editing_ = -1;
  shown_ = -1;
  // With both equal IsModified is false, so leaving an untouched new spread asks nothing.
  spread_ = saved_ = TDesignSpread{};
  Undo->clear();
  FillSpreadList();
  ShowSpread(spread_, -1);
}

// The question comes before LoadFile, because saving the current spread still needs the old
// templates_ and editing_.
void TDesignerForm::Reload() {
  if (!AskToKeepChanges()) return;
  LoadFile();
  ShowEmptySpread();
}

void TDesignerForm::OpenFolder() {
  const QString folder = FromPath(file_.parent_path());
  // The folder may not exist before the first save, so it is made before it is opened.
  QDir().mkpath(folder);
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// Reads the file again before writing it: a file the reader edited by hand meanwhile is taken
// as it now is, and the spread being edited found in it again.
bool TDesignerForm::WriteFile(const std::function<void(TTemplatesFile&)>& change) {
  // Returns true once the file is written. The change is made on a copy, and templates_ takes it
  // over after the save, so a failure on the way leaves memory as it was.
  std::error_code ec;
  const bool exists = std::filesystem::exists(file_, ec);
  std::string now;
  // One byte longer than readBytes_, so the comparison below is sure to find a difference.
  if (exists && !ReadWholeFile(file_, KnowledgeFileCap, now)) now = readBytes_ + "\x1A";  // unreadable: read anew below
  if (exists != fileExists_ || now != readBytes_) {
    LoadFile();
    const auto& spreads = templates_.Spreads();
    // Found by its saved contents, since its index may have shifted: if a spread was added above
    // it by hand, editing_ goes from 1 to 2. If the spread itself was altered or removed, editing_
    // becomes -1 and a save appends it as new.
    const auto found = std::find(spreads.begin(), spreads.end(), saved_);
    editing_ = editing_ >= 0 && found != spreads.end() ? static_cast<int>(found - spreads.begin()) : -1;
    FillSpreadList();
    if (!FileFault().isEmpty()) {
      QMessageBox::warning(this, Title, QStringLiteral("Файл своих раскладов изменился, и в нём ошибка. ") + FileFault());
      SetEditable();
      return false;
    }
  }
  TTemplatesFile next = templates_;
  std::string bytes;
  try {
    // The change must look at editing_ when it runs, not before WriteFile is called, because the
    // reload above may have moved it.
    change(next);
    bytes = next.Bytes();
    const QString folder = FromPath(file_.parent_path());
    if (!QDir().mkpath(folder)) {
      throw std::runtime_error("Не удалось создать папку «" + QDir::toNativeSeparators(folder).toStdString() + "»");
    }
    SaveFileSafely(file_, bytes, "свои расклады");
  } catch (const std::runtime_error& error) {
    QMessageBox::critical(this, Title, QString::fromUtf8(error.what()) + QStringLiteral("."));
    return false;
  }
  templates_ = std::move(next);
  // Kept so that the next write finds the file unchanged and does not read it again as one edited
  // by hand.
  readBytes_ = bytes;
  fileExists_ = true;
  if (hooks_.saved) hooks_.saved();
  return true;
}

// ---- the list of spreads -----------------------------------------------------------------

void TDesignerForm::FillSpreadList() {
  showing_ = true;
  Spreads->clear();
  auto add = [this](const QString& text, TItemKind kind, int index, bool selectable = true) {
    auto* item = new QListWidgetItem(text, Spreads);
    item->setData(KindRole, kind);
    item->setData(IndexRole, index);
    if (!selectable) item->setFlags(Qt::NoItemFlags);
    return item;
  };
  QListWidgetItem* current = nullptr;
  if (editing_ < 0 && shown_ < 0) current = add(QStringLiteral("(новый расклад)"), NewItem, -1);
  const auto& own = templates_.Spreads();
  if (own.empty() && !current) add(QStringLiteral("Своих раскладов пока нет"), NewItem, -1, false);
  for (std::size_t i = 0; i < own.size(); ++i) {
    QListWidgetItem* item = add(Utf8(own[i].name), OwnItem, static_cast<int>(i));
    if (static_cast<int>(i) == editing_) current = item;
  }
  // Headings carry index -1, which SpreadChosen turns away. This one stays enabled but cannot be
  // selected.
  QListWidgetItem* heading = add(QStringLiteral("— расклады программы —"), NewItem, -1, false);
  heading->setFlags(Qt::ItemIsEnabled);
  for (std::size_t i = 0; i < shipped_.size(); ++i) {
    QListWidgetItem* item = add(Utf8(shipped_[i].name), ShippedItem, static_cast<int>(i));
    item->setToolTip(QStringLiteral("Расклад программы: его можно посмотреть и попробовать; «Изменить копию» "
                                    "сделает из него свой"));
    if (static_cast<int>(i) == shown_) current = item;
  }
  Spreads->setCurrentItem(current);
  showing_ = false;
}

// Kind and index are read from the item before AskToKeepChanges, because saving there refills the
// list and deletes the item.
void TDesignerForm::SpreadChosen() {
  if (showing_) return;
  QListWidgetItem* item = Spreads->currentItem();
  if (!item) return;
  const int kind = item->data(KindRole).toInt();
  const int index = item->data(IndexRole).toInt();
  const std::size_t count = kind == OwnItem ? templates_.Spreads().size() : shipped_.size();
  if (index < 0 || static_cast<std::size_t>(index) >= count) return;
  if ((kind == OwnItem && index == editing_ && shown_ < 0) || (kind == ShippedItem && index == shown_) ||
      kind == NewItem) {
    return;
  }
  if (!AskToKeepChanges()) {
    // editing_ and shown_ have not been switched, so refilling the list highlights the former row
    // again. It waits for the event loop because the list is still sending the signal that led
    // here.
    QTimer::singleShot(0, this, &TDesignerForm::FillSpreadList);  // the choice goes back
    return;
  }
  Undo->clear();
  if (kind == OwnItem) {
    editing_ = index;
    shown_ = -1;
    saved_ = templates_.Spreads()[static_cast<std::size_t>(index)];
  } else {
    editing_ = -1;
    shown_ = index;
    saved_ = shipped_[static_cast<std::size_t>(index)];
  }
  // A spread with places opens with its first one chosen, an empty one with none.
  ShowSpread(saved_, saved_.places.empty() ? -1 : 0);
  QTimer::singleShot(0, this, &TDesignerForm::FillSpreadList);  // the item of a new spread goes
}

// Returns false if the reader chose to stay with the current spread or its save failed.
bool TDesignerForm::StartNew() {
  if (!AskToKeepChanges()) return false;
  ShowEmptySpread();
  Grid->SetFocusCell(0, 0);
  NameEdit->setFocus(Qt::OtherFocusReason);
  return true;
}

void TDesignerForm::CopyShipped() {
  if (shown_ < 0 || !AskToKeepChanges()) return;
  TDesignSpread copy = shipped_[static_cast<std::size_t>(shown_)];
  copy.name += " (моя)";
  editing_ = -1;
  shown_ = -1;
  // With an empty saved_ the copy counts as changed from the start, so closing the window asks
  // about it although nothing was typed. Both indexes at -1 make Save append it.
  saved_ = TDesignSpread{};
  Undo->clear();
  FillSpreadList();
  ShowSpread(copy, copy.places.empty() ? -1 : 0);
  NameEdit->setFocus(Qt::OtherFocusReason);
}

void TDesignerForm::DeleteSpread() {
  if (editing_ < 0 || !IsEditable()) return;
  const QString name = Utf8(templates_.Spreads()[static_cast<std::size_t>(editing_)].name);
  const auto answer = QMessageBox::question(this, Title, QStringLiteral("Удалить расклад «%1» из своих раскладов?").arg(name),
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  if (answer != QMessageBox::Yes) return;
  if (!WriteFile([this](TTemplatesFile& file) {
        // Checked again because WriteFile may have read the file anew and not found the spread; a
        // negative index must not reach Remove.
        if (editing_ >= 0) file.Remove(static_cast<std::size_t>(editing_));
      })) {
    return;
  }
  // Makes the deleted spread count as unchanged; otherwise StartNew would offer to save it again.
  spread_ = saved_ = TDesignSpread{};
  StartNew();
}

// ---- editing -----------------------------------------------------------------------------

bool TDesignerForm::IsEditable() const { return shown_ < 0 && FileFault().isEmpty(); }

// Compares contents, not steps: typing a letter and erasing it, or undoing back to the saved
// state, leaves nothing to save. A shipped spread never counts as modified.
bool TDesignerForm::IsModified() const { return shown_ < 0 && spread_ != saved_; }

// The way for changes to reach spread_ with a step to undo: push runs the step's redo, which calls
// ShowSpread. An edit that changes nothing makes no step.
void TDesignerForm::Edit(const TDesignSpread& after, int place, int merge) {
  if (!IsEditable() || after == spread_) return;
  Undo->push(new TSpreadEdit(this, spread_, after, place_, place, merge));
}

void TDesignerForm::SetName(const QString& name) {
  TDesignSpread after = spread_;
  after.name = name.toStdString();
  Edit(after, place_, NameMerge);
}

// A new place goes last in the reading order, with kind 0 and no meaning, and becomes the chosen
// one.
void TDesignerForm::TogglePlace(int32_t col, int32_t row) {
  TDesignSpread after = spread_;
  const int at = after.PlaceAt(col, row);
  int chosen;
  if (at >= 0) {
    after.places.erase(after.places.begin() + at);
    // The next place takes over the choice, or the one before if the last was removed: of three
    // places, removing index 0 chooses 0, removing index 2 chooses min(2, 1) = 1.
    chosen = after.places.empty() ? -1 : std::min(at, static_cast<int>(after.places.size()) - 1);
  } else {
    after.places.push_back({col, row, 0, {}});
    chosen = static_cast<int>(after.places.size()) - 1;
  }
  Edit(after, chosen);
}

// The target is the index the place has afterwards. Moving 0 to 2 in A, B, C first leaves B, C and
// then inserts at 2, giving B, C, A. A move past either end does nothing, so Alt with an arrow may
// simply pass the neighbouring index.
void TDesignerForm::MovePlace(int from, int to) {
  const int count = static_cast<int>(spread_.places.size());
  if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
  TDesignSpread after = spread_;
  const TDesignPlace moved = after.places[static_cast<std::size_t>(from)];
  after.places.erase(after.places.begin() + from);
  after.places.insert(after.places.begin() + to, moved);
  Edit(after, to);
}

void TDesignerForm::SetPlaceMeaning(int place, const QString& meaning) {
  if (place < 0 || place >= static_cast<int>(spread_.places.size())) return;
  TDesignSpread after = spread_;
  after.places[static_cast<std::size_t>(place)].meaning = meaning.toStdString();
  Edit(after, place, MeaningMerge + place);
}

void TDesignerForm::SetPlaceKind(int place, int kind) {
  if (place < 0 || place >= static_cast<int>(spread_.places.size()) || kind < 0 || kind > 2) return;
  TDesignSpread after = spread_;
  after.places[static_cast<std::size_t>(place)].kind = static_cast<int8_t>(kind);
  Edit(after, place);
}

// Returns false only when the reader refuses to lose the places outside the new grid; the caller
// then restores the spin box. Places that fit keep their cells and their order.
bool TDesignerForm::SetGridSize(int cols, int rows) {
  TDesignSpread after = spread_;
  after.cols = cols;
  after.rows = rows;
  after.places.clear();
  QStringList dropped;
  int chosen = -1;
  for (std::size_t i = 0; i < spread_.places.size(); ++i) {
    const TDesignPlace& place = spread_.places[i];
    if (place.col < cols && place.row < rows) {
      // The chosen place keeps the choice under its new index: if place 0 is dropped and place 2
      // was chosen, chosen becomes 1. If the chosen place itself is dropped, it stays -1.
      if (static_cast<int>(i) == place_) chosen = static_cast<int>(after.places.size());
      after.places.push_back(place);
    } else {
      // Counted from 1, as the places are numbered in the list.
      dropped << QString::number(i + 1);
    }
  }
  if (!dropped.isEmpty()) {
    const QString text = dropped.size() == 1 ? QStringLiteral("Сетка станет меньше, и место %1 уйдёт из расклада. Убрать его?")
                                             : QStringLiteral("Сетка станет меньше, и места %1 уйдут из расклада. Убрать их?");
    const auto answer = QMessageBox::question(this, Title, text.arg(dropped.join(QStringLiteral(", "))),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return false;
  }
  Edit(after, chosen);
  return true;
}

// Brings the list, the grid and the place fields to one place, whichever of them it was chosen in.
// An index past the end, like -1, means that no place is chosen.
void TDesignerForm::ChoosePlace(int place) {
  if (place >= static_cast<int>(spread_.places.size())) place = -1;
  place_ = place;
  showing_ = true;
  Places->setCurrentRow(place);
  showing_ = false;
  if (place >= 0) {
    const TDesignPlace& p = spread_.places[static_cast<std::size_t>(place)];
    // The focus is moved only if it is elsewhere. Moving it tells placeFocused, which calls this
    // method again, and the comparison is what ends that round.
    if (Grid->FocusCol() != p.col || Grid->FocusRow() != p.row) Grid->SetFocusCell(p.col, p.row);
  }
  ShowPlace();
  ShowProblems();
}

// Puts the spread into spread_ and then into the widgets. Undo, redo, opening and dropping changes
// all come through here, so no step is made and nothing is asked.
void TDesignerForm::ShowSpread(const TDesignSpread& spread, int place) {
  showing_ = true;
  spread_ = spread;
  SetText(NameEdit, Utf8(spread_.name));
  ColsSpin->setValue(spread_.cols);
  RowsSpin->setValue(spread_.rows);
  Grid->SetSpread(spread_);
  // The spread may have fewer places than the one before it; an index it does not have becomes -1.
  place_ = place < static_cast<int>(spread_.places.size()) ? place : -1;
  FillPlaces();
  showing_ = false;
  // Called after the guarded part, because ShowPlace itself sets showing_ to false when it ends.
  ShowPlace();
  SetEditable();
  ShowProblems();
  setWindowModified(IsModified());
}

QString TDesignerForm::PlaceText(int place) const {
  const TDesignPlace& p = spread_.places[static_cast<std::size_t>(place)];
  QString text = QStringLiteral("%1. %2").arg(place + 1).arg(p.meaning.empty() ? QStringLiteral("(без значения)") : Utf8(p.meaning));
  if (p.kind == 1) text += QStringLiteral(" (испытание)");
  if (p.kind == 2) text += QStringLiteral(" (совет)");
  return text;
}

void TDesignerForm::FillPlaces() {
  // The former value is put back rather than false, since ShowSpread calls this with the guard
  // already on.
  const bool was = showing_;
  showing_ = true;
  Places->clear();
  for (int i = 0; i < static_cast<int>(spread_.places.size()); ++i) {
    auto* item = new QListWidgetItem(PlaceText(i), Places);
    item->setData(IndexRole, i);
    item->setToolTip(Grid->CellText(spread_.places[static_cast<std::size_t>(i)].col, spread_.places[static_cast<std::size_t>(i)].row));
  }
  Places->setCurrentRow(place_);
  showing_ = was;
}

void TDesignerForm::ShowPlace() {
  const bool chosen = place_ >= 0;
  showing_ = true;
  SetText(MeaningEdit, chosen ? Utf8(spread_.places[static_cast<std::size_t>(place_)].meaning) : QString());
  KindCombo->setCurrentIndex(chosen ? spread_.places[static_cast<std::size_t>(place_)].kind : 0);
  // The row repeats the meaning and the kind, so its text is renewed together with the fields.
  if (chosen && Places->currentItem()) Places->currentItem()->setText(PlaceText(place_));
  showing_ = false;
  MeaningEdit->setEnabled(chosen && IsEditable());
  KindCombo->setEnabled(chosen && IsEditable());
  MeaningEdit->setPlaceholderText(chosen ? QString() : QStringLiteral("выберите место в сетке или в списке"));
}

// Brings the controls in line with IsEditable and must run after a change of shown_, editing_ or
// the file's fault. The place list stays enabled for a shipped spread, so its places can still be
// looked through; only dragging is turned off.
void TDesignerForm::SetEditable() {
  const bool editable = IsEditable();
  for (QWidget* field : {static_cast<QWidget*>(NameEdit), static_cast<QWidget*>(ColsSpin),
                         static_cast<QWidget*>(RowsSpin), static_cast<QWidget*>(Grid)}) {
    field->setEnabled(editable);
  }
  Places->setDragDropMode(editable ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
  SaveButton->setEnabled(editable);
  NewButton->setEnabled(FileFault().isEmpty());
  DeleteButton->setEnabled(editable && editing_ >= 0);
  CopyButton->setEnabled(shown_ >= 0 && FileFault().isEmpty());
  MeaningEdit->setEnabled(place_ >= 0 && editable);
  KindCombo->setEnabled(place_ >= 0 && editable);
}

// The spread being edited is left out so that its own saved name is not taken for a duplicate.
// With -1, for a new spread, no name is left out.
std::vector<std::string> TDesignerForm::OwnNamesBut(int index) const {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < templates_.Spreads().size(); ++i) {
    if (static_cast<int>(i) != index) names.push_back(templates_.Spreads()[i].name);
  }
  return names;
}

QWidget* TDesignerForm::FieldOf(const TDesignProblem& problem) const {
  switch (problem.field) {
    case TDesignField::Name: return NameEdit;
    case TDesignField::Size: return ColsSpin;
    case TDesignField::Grid:
    case TDesignField::Places: return Grid;
    case TDesignField::Meaning: return MeaningEdit;
    case TDesignField::Kind: return KindCombo;
  }
  return NameEdit;
}

// Each field's first problem under it; a place's under the place fields, the chosen place's
// first. A warning says it is one; an error is told by its words, not by colour alone.
void TDesignerForm::ShowProblems() {
  std::vector<TDesignProblem> problems;
  // A shipped spread is not checked, and the empty list of problems clears the labels. The
  // pointers below point into this vector, so it must not change until they are shown.
  if (shown_ < 0) problems = CheckSpread(spread_, OwnNamesBut(editing_), shippedNames_);
  const TDesignProblem* name = nullptr;
  const TDesignProblem* grid = nullptr;
  const TDesignProblem* meaning = nullptr;
  for (const TDesignProblem& p : problems) {
    if (p.field == TDesignField::Name && !name) name = &p;
    if ((p.field == TDesignField::Size || p.field == TDesignField::Grid || p.field == TDesignField::Places) && !grid) grid = &p;
    if (p.field == TDesignField::Meaning || p.field == TDesignField::Kind) {
      // The first problem is taken, then gives way once to the chosen place's first. With problems
      // of places 0, 2, 2 and place 2 chosen, the second one is shown: the third finds that place
      // 2 already has its turn.
      if (!meaning || (p.place == place_ && meaning->place != place_)) meaning = &p;
    }
  }
  auto show = [](QLabel* label, QWidget* field, const TDesignProblem* problem) {
    const QString text = problem ? (problem->warning ? QStringLiteral("Предупреждение: ") : QStringLiteral("Не сохранится: ")) +
                                       Utf8(problem->message)
                                 : QString();
    label->setText(text);
    label->setVisible(!text.isEmpty());
    label->setStyleSheet(problem && !problem->warning ? QStringLiteral("color: #a00000") : QString());
    if (field) field->setAccessibleDescription(text);
  };
  show(NameProblem, NameEdit, name);
  show(GridProblem, nullptr, grid);  // the grid's description tells the cell with the focus
  show(MeaningProblem, MeaningEdit, meaning);
}

// Returns true only when the file has been written. Warnings do not stop a save; the first error
// does, and the focus goes to its field.
bool TDesignerForm::Save() {
  if (!IsEditable()) {
    if (!FileFault().isEmpty()) QMessageBox::warning(this, Title, FileFault());
    return false;
  }
  const std::vector<TDesignProblem> problems = CheckSpread(spread_, OwnNamesBut(editing_), shippedNames_);
  const auto error = std::find_if(problems.begin(), problems.end(), [](const TDesignProblem& p) { return !p.warning; });
  if (error != problems.end()) {
    // Comes before setFocus: the place fields are disabled while no place is chosen, and a
    // disabled field cannot take the focus.
    if (error->place >= 0) ChoosePlace(error->place);
    ShowProblems();
    FieldOf(*error)->setFocus(Qt::OtherFocusReason);
    QApplication::beep();
    return false;
  }
  const TDesignSpread spread = spread_;
  if (!WriteFile([this, &spread](TTemplatesFile& file) {
        // editing_ is read after WriteFile has looked for the spread again, so Replace gets the
        // present index, or the spread is appended if it is gone.
        if (editing_ >= 0) file.Replace(static_cast<std::size_t>(editing_), spread);
        else file.Append(spread);
      })) {
    return false;
  }
  // An appended spread is the last one: with three in the file its index is 2. From here on saving
  // replaces it instead of adding another.
  if (editing_ < 0) editing_ = static_cast<int>(templates_.Spreads().size()) - 1;
  saved_ = spread_;
  FillSpreadList();
  // Shown again for the window's mark of changes and the Delete button. The undo stack is kept, so
  // steps made before the save can still be undone and then count as new changes.
  ShowSpread(spread_, place_);
  return true;
}

// True means the caller may leave the current spread. A save that fails gives false like Cancel,
// so the changes stay on screen instead of being lost.
bool TDesignerForm::AskToKeepChanges() {
  if (!IsModified()) return true;
  const QString name = spread_.name.empty() ? QStringLiteral("новом раскладе") : QStringLiteral("раскладе «%1»").arg(Utf8(spread_.name));
  const auto answer = QMessageBox::question(this, Title, QStringLiteral("Сохранить изменения в %1?").arg(name),
                                            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                            QMessageBox::Save);
  if (answer == QMessageBox::Save) return Save();
  if (answer == QMessageBox::Discard) {
    DropChanges();
    return true;
  }
  return false;
}

void TDesignerForm::DropChanges() {
  // The steps lead to states that are being dropped, so they go before saved_ is shown.
  Undo->clear();
  ShowSpread(saved_, place_);
}

// QDialog also brings Esc and the window's own close button here. If the dialog stays open, the
// close is ignored.
void TDesignerForm::reject() {
  if (AskToKeepChanges()) QDialog::reject();
}

// Works on the spread as it stands on screen, so neither saving nor a file without faults is
// needed, and a shipped spread can be tried as well.
void TDesignerForm::TryOut() {
  std::string why;
  const std::optional<TRuneDeskTpl> tpl = TemplateOf(spread_, &why);
  if (!tpl) {
    QMessageBox::warning(this, Title, Utf8(why) + QStringLiteral("."));
    return;
  }
  // An empty grid can still give a template, so the number of places is checked apart, from 1 to
  // RuneCount.
  if (tpl->positions.empty() || tpl->positions.size() > static_cast<std::size_t>(RuneCount)) {
    QMessageBox::information(this, Title, QStringLiteral("Чтобы попробовать расклад, положите в сетку от 1 до %1 мест.").arg(RuneCount));
    return;
  }
  if (hooks_.tryOut) hooks_.tryOut(*tpl);
}
