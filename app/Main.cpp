#include "app/Main.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include <QAction>
#include <QCloseEvent>
#include <QScreen>
#include <QUrl>
#include <QDesktopServices>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPoint>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QStringList>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "app/about.h"
#include "help/Htmlhelp.h"
#include "interpret/ReportViewer.h"
#include "interpret/interpret.h"
#include "journal/JournalForm.h"
#include "journal/JournalKeeper.h"
#include "journal/ReadingsModel.h"
#include "designer/DesignerForm.h"
#include "platform/Actions.h"
#include "files/SafeSave.h"
#include "platform/HelpPages.h"
#include "platform/RecentFiles.h"
#include "platform/Settings.h"
#include "platform/Folders.h"
#include "platform/Application.h"
#include "platform/Icons.h"
#include "platform/KeyboardCues.h"
#include "platform/Mdi.h"
#include "platform/QtText.h"
#include "print/JournalPrint.h"
#include "print/PrintJob.h"
#include "spread/ChildWin.h"
#include "spread/RuneEntry.h"
#include "statistics/StatisticsTab.h"

namespace {

const char* const Title = "Веланта";
const char* const ValuesFailure = "Невозможно загрузить значения рун";
// The templates.dat that «Открыть папку своих раскладов» puts into a new folder: comments
// only, so that nothing changes until the user writes a spread of their own.
constexpr const char* OwnTemplatesExample =
    "; Свои расклады «Веланты». Программа читает этот файл после своих раскладов и добавляет\n"
    "; их в конец списка «Новый». Файл можно писать в UTF-8 или в Windows-1251; строки,\n"
    "; которые начинаются с «;», программа пропускает.\n"
    ";\n"
    "; Расклад — это строка «:Название», строка «столбцов строк», сетка из стольких строк\n"
    "; («x» — место для руны, «@» — место испытания, «!» — место совета, «.» — пустая\n"
    "; клетка) и затем значения мест, по одному в строке, в том порядке, в каком места\n"
    "; стоят в сетке (слева направо, сверху вниз).\n"
    ";\n"
    "; Пример: уберите «; » в начале шести строк ниже и откройте программу снова.\n"
    "; :Мой расклад\n"
    "; 3 1\n"
    "; x@!\n"
    "; Что было\n"
    "; Что мешает\n"
    "; Что делать\n";

const QString ZoomKey = QStringLiteral("interpretation/zoom");
const QString GeometryKey = QStringLiteral("window/geometry");
const QString MaximisedKey = QStringLiteral("window/maximised");

const char* const TemplatesFailure = "Не удалось загрузить расклады: список «Новый» пуст";
constexpr int ButtonImageCount = 21;
// The most entries one menu of templates holds; a longer list is split into submenus, each
// filled when it first opens. (Qt adds an entry to a menu in time that grows with the menu.)
constexpr std::size_t TemplateMenuPage = 40;
constexpr int NoImage = -1;

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// A caption "-" makes the item a separator, without a text: styles that give menus sections
// would show the "-" on the line.
void SetCaption(QAction* action, const QString& caption) {
  const bool separator = caption == QStringLiteral("-");
  action->setSeparator(separator);
  action->setText(separator ? QString() : caption);
}

QString FileForUser(const std::filesystem::path& file) {
  return QDir::toNativeSeparators(QFileInfo(FromPath(file)).absoluteFilePath());
}

// "<file>, строка <n>: <reason>"; without the line when the file could not be opened.
std::string ValuesErrorDetail(const std::filesystem::path& fileName, const TValuesError& error) {
  QString where = FileForUser(fileName);
  if (error.line > 0) where += QStringLiteral(", строка %1").arg(error.line);
  return (where + QStringLiteral(": ") + QString::fromStdString(error.reason)).toStdString();
}

// The entry of the "Окно" menu's window list: numbered, the first nine with an accelerator.
QString WindowListText(int index, const QString& title) {
  QString escaped = title;
  escaped.replace(u'&', QStringLiteral("&&"));
  const QString format = index < 9 ? QStringLiteral("&%1 %2") : QStringLiteral("%1 %2");
  return format.arg(index + 1).arg(escaped);
}

// A templates file that is there but cannot be read is worth a word; the start goes on with
// no templates. A missing file leaves the list empty without one.
void WarnOfTemplates(const TReadError& error) {
  if (error.fault == TReadFault::None || error.fault == TReadFault::Missing) return;
  QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), Text(TemplatesFailure),
                  QMessageBox::Ok);
  box.setInformativeText(QString::fromStdString(error.message) + QStringLiteral("."));
  box.exec();
}

// The user's own knowledge files that could not be taken: one word for all of them; the program
// goes on with what it ships (and whatever of the user's files could be taken).
void WarnOfUserKnowledge(const std::vector<TUserKnowledgeProblem>& problems) {
  if (problems.empty()) return;
  QStringList lines;
  for (const TUserKnowledgeProblem& problem : problems) {
    QString line = FileForUser(problem.file);
    if (problem.line > 0) line += QStringLiteral(", строка %1").arg(problem.line);
    lines << line + QStringLiteral(": ") + QString::fromStdString(problem.reason) + u'.';
  }
  QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                  QStringLiteral("Не удалось загрузить ваши файлы знаний: вместо них программа взяла свои."),
                  QMessageBox::Ok);
  box.setInformativeText(lines.join(u'\n'));
  box.exec();
}

void ShowStartFailure(const TStartError& error) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                  QString::fromUtf8(error.what()), QMessageBox::Ok);
  box.setInformativeText(QString::fromStdString(error.detail));  // which file, where and why, in view
  box.exec();
}

}  // namespace

// Where a row's action stands in the main menu; the rows of one menu stand in table order.
// The "Окно" menu lists its rows before the open windows, "Новый" after the templates.
enum class TMainForm::TMenuPlace : unsigned char { None, Runes, New, Window, Help };

// One row of the action table: everything about one command in one place.
struct TMainForm::TActionRow {
  QAction* TMainForm::*action;  // the member that keeps the action; null for a separator
  const char* caption;          // "-" makes the row a separator of its menu
  const char* hint;             // tool tip and status tip
  int shortcut;                 // a key combination, or 0
  int image;                    // an index into Buttons, or NoImage
  TMenuPlace menu;
  void (TMainForm::*execute)();        // null: choosing the item runs nothing
  bool (TMainForm::*update)() const;   // whether the action may run now
  unsigned flags = 0;                  // RowFlag bits
  QMenu* TMainForm::*submenu = nullptr;  // set: the action is this submenu's own item
};

namespace {

enum RowFlag : unsigned {
  Checkable = 1,      // the item carries a check mark that choosing it toggles
  NoMenuIcon = 2,     // the image shows on the tool bar only
};

}  // namespace

TMainForm::TMainForm(const TKnowledgeFiles& files) : files_(files) {
  setWindowTitle(Text(Title));
  RestoreGeometry();
  MdiArea = new QMdiArea(this);
  MdiArea->setBackground(palette().brush(QPalette::Dark));  // the application workspace colour
  setCentralWidget(MdiArea);
  Journal = new TJournalKeeper(this);
  // A text saved from one window shows in the others that show the same reading.
  connect(Journal, &TJournalKeeper::TextSaved, this, [this](qint64 id, int which, const QString& text) {
    if (which != static_cast<int>(TReadingText::Question)) return;
    for (QMdiSubWindow* window : MdiArea->subWindowList()) {
      auto* child = qobject_cast<TMDIChild*>(window);
      if (child && child->ReadingId() == id) child->SetQuestion(text);
    }
  });

  CreateImageList();
  CreateMenus();
  CreateActions();
  CreateToolBar();
  connect(RecentReports1, &QMenu::aboutToShow, this, &TMainForm::UpdateRecentReports);
  UpdateWindowMenu();
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  ReloadKnowledge();
}

// The windows go first, while the journal they save their texts to is still there.
TMainForm::~TMainForm() { delete MdiArea; }

// As the user left it; the first time maximised, over a normal size of three quarters of the
// screen, centred, that un-maximising gives.
void TMainForm::RestoreGeometry() {
  const QSettings settings = ProgramSettings();
  const QByteArray geometry = settings.value(GeometryKey).toByteArray();
  if (geometry.isEmpty() || !restoreGeometry(geometry)) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      const QSize size = area.size() * 3 / 4;
      setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
    }
  }
  const bool maximised = settings.value(MaximisedKey, true).toBool();
  setWindowState(maximised ? Qt::WindowMaximized : Qt::WindowNoState);
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (designer_ && designer_->isVisible() && !designer_->close()) {  // the reader kept an unsaved spread
    event->ignore();
    return;
  }
  QSettings settings = ProgramSettings();
  settings.setValue(GeometryKey, saveGeometry());
  settings.setValue(MaximisedKey, isMaximized());
  QMainWindow::closeEvent(event);
}

void TMainForm::CreateImageList() {
  for (int i = 0; i < ButtonImageCount; ++i) {
    // Drawn at 16 pixels and at two and three times that, for high-density screens.
    const QString name = QStringLiteral(":/buttons/%1").arg(i, 2, 10, QLatin1Char('0'));
    Buttons.push_back(LazyIcon({name + QStringLiteral(".png"), name + QStringLiteral("@2x.png"),
                                name + QStringLiteral("@3x.png")},
                               {QSize(16, 16), QSize(32, 32), QSize(48, 48)}));
  }
}

void TMainForm::CreateMenus() {
  File1 = menuBar()->addMenu(Text("&Руны"));
  Window1 = menuBar()->addMenu(Text("&Окно"));
  connect(Window1, &QMenu::aboutToShow, this, &TMainForm::UpdateWindowMenu);
  Help1 = menuBar()->addMenu(Text("&Справка"));
}

QMenu* TMainForm::MenuAt(TMenuPlace place) const {
  switch (place) {
    case TMenuPlace::Runes: return File1;
    case TMenuPlace::New: return New2;
    case TMenuPlace::Window: return Window1;
    case TMenuPlace::Help: return Help1;
    case TMenuPlace::None: break;
  }
  return nullptr;
}

// Every command of the window. A new command is one row here and its handler; its place on the
// tool bar, if any, is one entry in CreateToolBar.
void TMainForm::CreateActions() {
  const int ctrlN = QKeyCombination(Qt::ControlModifier, Qt::Key_N).toCombined();
  const int ctrlShiftN =
      QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_N).toCombined();
  const int ctrlO = QKeyCombination(Qt::ControlModifier, Qt::Key_O).toCombined();
  const int ctrlS = QKeyCombination(Qt::ControlModifier, Qt::Key_S).toCombined();
  const int f9 = QKeyCombination(Qt::Key_F9).toCombined();
  const int ctrlJ = QKeyCombination(Qt::ControlModifier, Qt::Key_J).toCombined();
  const int ctrlP = QKeyCombination(Qt::ControlModifier, Qt::Key_P).toCombined();
  const int ctrlShiftE = QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_E).toCombined();
  using M = TMainForm;
  using P = TMenuPlace;
  const TActionRow rows[] = {
      {&M::New2Item, "&Новый", "Разложить руны", ctrlN, 6, P::Runes, &M::New2Click, &M::Always, 0,
       &M::New2},
      {&M::ManualEntry1, "Ввести в&ручную…", "Разложить руны, брошенные своей рукой", ctrlShiftN,
       NoImage, P::Runes, &M::ManualEntry1Execute, &M::TemplatesUpdate},
      {nullptr, "-", "", 0, NoImage, P::New, nullptr, &M::Always},
      {&M::ManualEntryItem, "Ввести в&ручную…", "Разложить руны, брошенные своей рукой", 0, NoImage,
       P::New, &M::ManualEntry1Execute, &M::TemplatesUpdate},
      {&M::FileOpen1, "&Открыть", "Открыть отчёт", ctrlO, 7, P::Runes, &M::FileOpen1Execute,
       &M::Always},
      {&M::FileClose1, "&Закрыть", "Закрыть текущее окно", 0, 5, P::Runes, &M::FileClose1Execute,
       &M::SubWindowUpdate, NoMenuIcon},
      {&M::FileSave1, "&Сохранить", "Сохранить интерпретацию", ctrlS, 8, P::Runes,
       &M::FileSave1Execute, &M::ActiveChildUpdate},
      {&M::FileSaveAsItem, "Сохранить &как…", "", 0, NoImage, P::Runes, &M::FileSave1Execute,
       &M::ActiveChildUpdate},
      {&M::RecentReportsItem, "Недавние о&тчёты", "Открыть отчёт из тех, что открывались или сохранялись недавно", 0,
       NoImage, P::Runes, nullptr, &M::Always, 0, &M::RecentReports1},
      {nullptr, "-", "", 0, NoImage, P::Runes, nullptr, &M::Always},
      {&M::Journal1, "&Журнал", "Журнал раскладов", ctrlJ, NoImage, P::Runes, &M::Journal1Execute,
       &M::Always},
      {&M::JournalRecord1, "&Вести журнал", "Записывать каждый расклад в журнал", 0, NoImage, P::Runes,
       &M::JournalRecord1Execute, &M::Always, Checkable},
      {nullptr, "-", "", 0, NoImage, P::Runes, nullptr, &M::Always},
      {&M::FilePrint1, "&Печать…", "Напечатать расклад с толкованием", ctrlP, NoImage, P::Runes,
       &M::FilePrint1Execute, &M::PrintUpdate},
      {&M::FilePreview1, "Пре&дварительный просмотр…", "Показать страницы перед печатью", 0,
       NoImage, P::Runes, &M::FilePreview1Execute, &M::PrintUpdate},
      {&M::FileExportPdf1, "&Экспорт в PDF…", "Сохранить расклад с толкованием как документ PDF",
       ctrlShiftE, NoImage, P::Runes, &M::FileExportPdf1Execute, &M::PrintUpdate},
      {nullptr, "-", "", 0, NoImage, P::Runes, nullptr, &M::Always},
      {&M::SpreadDesigner1, "Сво&и расклады…", "Составить свой расклад или изменить свои",
       QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_D).toCombined(), NoImage, P::Runes,
       &M::SpreadDesigner1Execute, &M::Always},
      {&M::OwnKnowledge1, "Открыть папку своих р&аскладов", "Папка ваших файлов templates.dat и values.dat", 0,
       NoImage, P::Runes, &M::OwnKnowledge1Execute, &M::Always},
      {nullptr, "-", "", 0, NoImage, P::Runes, nullptr, &M::Always},
      {&M::FileExit1, "В&ыход", "Выход из программы", 0, NoImage, P::Runes, &M::FileExit1Execute,
       &M::Always},
      {&M::WindowCascade1, "Окна &каскадом", "Окна каскадом", 0, 17, P::Window,
       &M::WindowCascade1Execute, &M::ChildrenUpdate},
      {&M::WindowTileHorizontal1, "Окна &рядом", "Окна рядом", 0, 15, P::Window,
       &M::WindowTileHorizontal1Execute, &M::ChildrenUpdate},
      {&M::WindowTileItem2, "Окна по &вертикали", "", 0, 16, P::Window,
       &M::WindowTileVertical1Execute, &M::ChildrenUpdate},
      {&M::WindowMinimizeAll1, "&Свернуть всё", "Свернуть всё", 0, NoImage, P::Window,
       &M::WindowMinimizeAll1Execute, &M::ChildrenUpdate},
      {&M::WindowArrangeAll1, "&Упорядочить всё", "Упорядочить всё", 0, NoImage, P::Window,
       &M::WindowArrangeAll1Execute, &M::ChildrenUpdate},
      {&M::HelpContentsItem, "&Содержание", "Содержание справки", 0, NoImage, P::Help,
       &M::HelpContents1Execute, &M::Always},
      {&M::HelpAbout1, "&О программе", "О программе", 0, 19, P::Help, &M::HelpAbout1Execute,
       &M::Always},
      {&M::HelpContext1, "Справка о том, что на экране", "Справка о том, что на экране",
       QKeyCombination(Qt::Key_F1).toCombined(), NoImage, P::None, &M::HelpContext1Execute, &M::Always},
      {&M::Interpret1, "Интерпретация", "Показать интерпретацию", f9, 12, P::None,
       &M::Interpret1Execute, &M::ActiveChildUpdate},
      {&M::HelpContents1, "Справка", "Справка", 0, 20, P::None, &M::HelpContents1Execute,
       &M::Always},
  };
  ActionList1 = new TActionList(this);
  for (const TActionRow& row : rows) AddAction(row);
  Journal1->setIcon(JournalIcon());
  JournalRecord1->setChecked(Journal->Recording());
}

void TMainForm::AddAction(const TActionRow& row) {
  QMenu* menu = MenuAt(row.menu);
  QAction* action = nullptr;
  if (row.submenu) {
    QMenu* submenu = new QMenu(Text(row.caption), this);
    this->*row.submenu = submenu;
    action = submenu->menuAction();
  } else {
    action = new QAction(this);
    SetCaption(action, Text(row.caption));
  }
  if (row.action) this->*row.action = action;
  if (row.menu == TMenuPlace::Window) windowCommands_.push_back(action);
  else if (row.menu == TMenuPlace::New) newCommands_.push_back(action);
  else if (menu) menu->addAction(action);
  if (action->isSeparator()) return;

  action->setToolTip(Text(row.hint));
  action->setStatusTip(Text(row.hint));
  if (row.shortcut != 0) action->setShortcut(QKeySequence(row.shortcut));
  if (row.image != NoImage) action->setIcon(Buttons[static_cast<std::size_t>(row.image)]);
  action->setIconVisibleInMenu(!(row.flags & NoMenuIcon));
  action->setCheckable(row.flags & Checkable);
  addAction(action);  // the shortcuts work also for actions that no menu item carries
  const auto execute = row.execute;
  ActionList1->Add(action, [this, execute] { if (execute) (this->*execute)(); },
                   [this, update = row.update] { return (this->*update)(); });
}

// The tool bar, left to right; a null entry is a separator. An action with a submenu becomes a
// drop-down button whose face runs the action and whose arrow drops the submenu down.
void TMainForm::CreateToolBar() {
  ToolBar2 = addToolBar(QStringLiteral("ToolBar2"));
  ToolBar2->setAccessibleName(QStringLiteral("Панель инструментов"));
  ToolBar2->setMovable(false);
  ToolBar2->setFloatable(false);
  ToolBar2->setIconSize(QSize(16, 16));
  ToolBar2->setToolButtonStyle(Qt::ToolButtonIconOnly);
  ToolBar2->toggleViewAction()->setVisible(false);

  using M = TMainForm;
  QAction* M::*const buttons[] = {
      &M::New2Item, &M::FileClose1, &M::FileSave1, nullptr, &M::Interpret1, &M::Journal1, nullptr,
      &M::WindowCascade1, &M::WindowTileHorizontal1, nullptr, &M::HelpAbout1, &M::HelpContents1,
  };
  for (QAction* M::*member : buttons) {
    if (!member) {
      ToolBar2->addSeparator();
      continue;
    }
    QAction* action = this->*member;
    if (!action->menu()) {
      ToolBar2->addAction(action);
      continue;
    }
    auto* button = new QToolButton(ToolBar2);
    button->setDefaultAction(action);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar2->addWidget(button);
    if (action == New2Item) ToolButton9 = button;
  }
}

void TMainForm::ReloadKnowledge() {
  TValuesError error;
  TReadError templatesError;
  std::vector<TUserKnowledgeProblem> userProblems;
  TKnowledgePtr knowledge = LoadKnowledge(files_, &error, &templatesError, &userProblems);
  WarnOfTemplates(templatesError);
  WarnOfUserKnowledge(userProblems);
  if (!knowledge) throw TStartError(ValuesFailure, ValuesErrorDetail(files_.values, error));
  SetKnowledge(std::move(knowledge));
}

void TMainForm::SetKnowledge(TKnowledgePtr knowledge) {
  knowledge_ = std::move(knowledge);
  FillNewMenu();
}

void TMainForm::FillNewMenu() {
  const std::size_t count = knowledge_->templates.items.size();
  New2->clear();  // the entries of the knowledge before, if any
  FillTemplateMenu(New2, 0, count, &TMainForm::NewSpreadClick);
  // The commands after the templates make spreads of them too: without templates the list
  // stays empty.
  if (count > 0) New2->addActions(QList<QAction*>(newCommands_.begin(), newCommands_.end()));
  if (!ManualEntryMenu) ManualEntryMenu = new QMenu(this);
  ManualEntryMenu->clear();
  FillTemplateMenu(ManualEntryMenu, 0, count, &TMainForm::ManualEntryClick);
}

// Templates first..last-1: as entries when they fit one menu, else in submenus of a power of
// TemplateMenuPage templates each, numbered from 1, each filled when it first opens. An entry's
// caption is the name as loaded: an "&" marks the accelerator and a name "-" makes a separator.
void TMainForm::FillTemplateMenu(QMenu* menu, std::size_t first, std::size_t last,
                                 void (TMainForm::*choose)(std::size_t)) {
  const std::vector<TRuneDeskTpl>& items = knowledge_->templates.items;
  if (last - first <= TemplateMenuPage) {
    for (std::size_t i = first; i < last; ++i) {
      const QString caption = FromCp1251(items[i].name);
      QAction* entry = menu->addAction(QString());
      entry->setData(static_cast<int>(i));
      SetCaption(entry, caption);
      if (!entry->isSeparator()) {
        ActionList1->Add(entry, [this, i, choose] { (this->*choose)(i); }, [] { return true; });
      }
    }
    return;
  }
  std::size_t group = TemplateMenuPage;
  while ((last - first + group - 1) / group > TemplateMenuPage) group *= TemplateMenuPage;
  for (std::size_t begin = first; begin < last; begin += group) {
    const std::size_t end = std::min(last, begin + group);
    QMenu* sub = menu->addMenu(QStringLiteral("Расклады %1–%2").arg(begin + 1).arg(end));
    connect(sub, &QMenu::aboutToShow, this, [this, sub, begin, end, choose] {
      if (sub->isEmpty()) FillTemplateMenu(sub, begin, end, choose);
    });
  }
}

// Rebuilt each time the menu opens: the commands, then the open spread windows, the active
// one checked.
void TMainForm::UpdateWindowMenu() {
  Window1->clear();
  Window1->addActions(QList<QAction*>(windowCommands_.begin(), windowCommands_.end()));
  const QList<QMdiSubWindow*> windows = MdiArea->subWindowList();
  if (!windows.isEmpty()) Window1->addSeparator();
  QMdiSubWindow* active = MdiArea->currentSubWindow();
  for (int i = 0; i < static_cast<int>(windows.size()); ++i) {
    QAction* entry = Window1->addAction(WindowListText(i, windows[i]->windowTitle()));
    entry->setCheckable(true);
    entry->setChecked(windows[i] == active);
    QPointer<QMdiSubWindow> window = windows[i];
    connect(entry, &QAction::triggered, this, [this, window] {
      if (window) ShowChild(*MdiArea, window);  // a minimised one is restored
    });
  }
}

TMDIChild* TMainForm::ActiveChild() const {
  return qobject_cast<TMDIChild*>(MdiArea->currentSubWindow());
}

TMDIChild* TMainForm::MakeSpread(const TRuneDeskTpl& tpl, TRuneDesk desk, const QString& title) {
  TSpreadHooks hooks;
  hooks.interpret = [this](TMDIChild& child, int first) {
    InterpretDialog()->ShowInterpretation(child.desk, child.tpl, child.Values(), first);
  };
  hooks.questionEdited = [this](TMDIChild& child) { Journal->SaveQuestion(&child); };
  return new TMDIChild(tpl, std::move(desk), title, knowledge_, std::move(hooks));
}

TMDIChild* TMainForm::OpenSpread(const TRuneDeskTpl& tpl, TRuneDesk desk, const QString& title,
                                 TReadingSource source) {
  TMDIChild* child = MakeSpread(tpl, std::move(desk), title);
  child->Details.enteredByHand = source == TReadingSource::Entered;
  Journal->Record(child, source);  // before the window is first shown
  AddChild(*MdiArea, child);
  return child;
}

TMDIChild* TMainForm::OpenReading(const TJournalReading& reading) {
  TRuneDesk desk{TRuneDeskTpl{}};
  desk.runes = reading.runes;
  for (const TRune& r : reading.runes) desk.used[static_cast<std::size_t>(r.rune)] = true;
  const QString title = FromCp1251(reading.tpl.name) + QStringLiteral(" — ") +
                        TReadingsModel::DateText(reading.castUtcMs, reading.utcOffsetMin);
  TMDIChild* child = MakeSpread(reading.tpl, std::move(desk), title);
  child->Details = JournalDetails(reading);
  child->SetQuestion(QString::fromUtf8(reading.question.data(), static_cast<qsizetype>(reading.question.size())));
  Journal->Attach(child, reading.id);
  AddChild(*MdiArea, child);
  return child;
}

TJournalForm* TMainForm::JournalWindow() const { return journalForm_.data(); }

// One journal window: a second request brings it to the front.
void TMainForm::Journal1Execute() {
  if (journalForm_) {
    MdiArea->setActiveSubWindow(journalForm_);
    return;
  }
  journalForm_ = new TJournalForm(*Journal, knowledge_->values);
  journalForm_->OpenReading = [this](const TJournalReading& reading) { OpenReading(reading); };
  AddStatisticsTab(*journalForm_, knowledge_->values);
  MdiArea->addSubWindow(journalForm_);
  journalForm_->resize(MdiArea->size().boundedTo(QSize(980, 620)));
  journalForm_->move(0, 0);
  journalForm_->show();
  journalForm_->Search->setFocus();
}

void TMainForm::JournalRecord1Execute() { Journal->SetRecording(JournalRecord1->isChecked()); }

void TMainForm::NewSpreadClick(std::size_t index) {
  const TRuneDeskTpl& tpl = knowledge_->templates.items[index];
  OpenSpread(tpl, TRuneDesk(tpl), FromCp1251(tpl.name));
}

// Ctrl+N and the face of the "Новый" tool button drop down the list of templates.
void TMainForm::New2Click() { ToolButton9->showMenu(); }

// The same list of templates drops down under the "Новый" tool button; the template chosen
// there opens the entry dialog.
void TMainForm::ManualEntry1Execute() {
  ManualEntryMenu->popup(ToolButton9->mapToGlobal(QPoint(0, ToolButton9->height())));
}

// The reader lays out the runes they cast by hand; the spread opens as any other, its title
// marked. The knowledge stays as it was while the dialog is up, whatever a reload does.
void TMainForm::ManualEntryClick(std::size_t index) {
  const TKnowledgePtr knowledge = knowledge_;
  const TRuneDeskTpl& tpl = knowledge->templates.items[index];
  TRuneEntryForm dialog(tpl, knowledge->values, this);
  if (dialog.exec() != QDialog::Accepted) return;
  OpenSpread(tpl, TRuneDesk::FromRunes(tpl, dialog.Runes(), knowledge->values),
             FromCp1251(tpl.name) + QStringLiteral(" (вручную)"), TReadingSource::Entered);
}

QFileDialog* TMainForm::OpenDialog() {
  if (openDialog_) return openDialog_;
  openDialog_ = new QFileDialog(this);
  openDialog_->setFileMode(QFileDialog::ExistingFile);
  // All files: Qt's pattern for every file is "*"; its "*.*" would hide names without a dot.
  openDialog_->setNameFilter(QStringLiteral("Все файлы (*)"));
  return openDialog_;
}

TInterpretForm* TMainForm::InterpretDialog() {
  if (interpretDialog_) return interpretDialog_;
  interpretDialog_ = new TInterpretForm(this);
  // The text size the user chose is kept from one reading, and one run, to the next.
  interpretDialog_->SetZoomStep(ProgramSettings().value(ZoomKey, interpretDialog_->ZoomStep()).toInt());
  connect(interpretDialog_, &QDialog::finished, this,
          [this] { ProgramSettings().setValue(ZoomKey, interpretDialog_->ZoomStep()); });
  return interpretDialog_;
}

TAboutBox* TMainForm::AboutDialog() {
  if (!aboutDialog_) aboutDialog_ = new TAboutBox(this);
  return aboutDialog_;
}

// The chosen file is shown read-only: a saved report can be read again in the program.
void TMainForm::FileOpen1Execute() {
  QFileDialog* dialog = OpenDialog();
  OpenDialogIn(*dialog, QStringLiteral("reports"));
  if (dialog->exec() != QDialog::Accepted) return;
  const QString chosen = ChosenFile(*dialog, QStringLiteral("reports"));
  if (!chosen.isEmpty()) OpenRecentReport(chosen);
}

void TMainForm::OpenRecentReport(const QString& fileName) {
  if (OpenReport(fileName, this)) AddRecentReport(fileName);
}

// Rebuilt each time it opens: the reports whose files are still there, newest first; those
// that are gone are dropped, with a word about them at the end.
void TMainForm::UpdateRecentReports() {
  RecentReports1->clear();
  QStringList dropped;
  const QStringList reports = RecentReports(&dropped);
  for (int i = 0; i < reports.size(); ++i) {
    QString caption = QFileInfo(reports[i]).fileName();
    caption.replace(u'&', QStringLiteral("&&"));
    QAction* item = RecentReports1->addAction(
        (i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QStringLiteral("%1 ").arg(i + 1)) + caption);
    item->setToolTip(QDir::toNativeSeparators(reports[i]));
    item->setStatusTip(item->toolTip());
    connect(item, &QAction::triggered, this, [this, file = reports[i]] { OpenRecentReport(file); });
  }
  if (reports.isEmpty()) RecentReports1->addAction(QStringLiteral("Нет недавних отчётов"))->setEnabled(false);
  if (!dropped.isEmpty()) {
    RecentReports1->addSeparator();
    RecentReports1->addAction(QStringLiteral("Убраны из списка: %1 (файлов больше нет)").arg(dropped.size()))
        ->setEnabled(false);
  }
}

// The user's own knowledge folder in the file manager; made on first use, with a file that
// shows by example how a spread of one's own is written.
void TMainForm::OwnKnowledge1Execute() {
  const QString folder = UserDataFolder();
  if (!QDir().mkpath(folder)) {
    throw std::runtime_error(("Не удалось создать папку «" + QDir::toNativeSeparators(folder) + "»").toStdString());
  }
  const QString example = QDir(folder).filePath(QString::fromLatin1(TemplatesFileName));
  if (!QFileInfo::exists(example)) {
    SaveFileSafely(ToPath(example), OwnTemplatesExample, "пример своих раскладов");
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// The spread designer, made on first use, opens with a new spread started. What it saves is
// listed under «Новый» at once; a spread it tries is cast in a window of its own, not recorded.
void TMainForm::SpreadDesigner1Execute() {
  if (!designer_) {
    TRuneDeskTpls shipped;
    LoadTemplates(files_.templates, shipped);
    const std::filesystem::path folder = files_.userFolder ? *files_.userFolder : ToPath(UserDataFolder());
    TDesignerHooks hooks;
    hooks.saved = [this] { ReloadKnowledge(); };
    hooks.tryOut = [this](const TRuneDeskTpl& tpl) {
      AddChild(*MdiArea, MakeSpread(tpl, TRuneDesk(tpl), FromCp1251(tpl.name) + QStringLiteral(" (проба)")));
    };
    designer_ = new TDesignerForm(folder / TemplatesFileName, shipped.items, std::move(hooks), this);
  } else if (designer_->isVisible() && designer_->IsModified()) {
    designer_->raise();
    designer_->activateWindow();
    return;
  } else {
    designer_->Reload();
    designer_->StartNew();
  }
  designer_->show();
  designer_->raise();
  designer_->activateWindow();
}

void TMainForm::HelpContext1Execute() {
  const QWidget* shown = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
  const QString page = HelpPageFor(shown ? shown : this);
  HH(this, ("Velanta.chm::/" + page).toUtf8().constData(), HH_DISPLAY_TOPIC);
}

void TMainForm::FileClose1Execute() { MdiArea->currentSubWindow()->close(); }

void TMainForm::FileSave1Execute() { ActiveChild()->SaveInterpretation(); }

// The reading selected in the journal window, when that is the active window, as a print job.
std::optional<TPrintJob> TMainForm::JournalPrintJob() {
  if (!journalForm_ || MdiArea->currentSubWindow() != journalForm_) return std::nullopt;
  journalForm_->SaveTexts();  // the notes just typed go on the page too
  const std::optional<TJournalReading> reading = journalForm_->SelectedReading();
  if (!reading) return std::nullopt;
  return JournalReadingJob(*reading, knowledge_->values);
}

void TMainForm::FilePrint1Execute() {
  if (TMDIChild* child = ActiveChild()) child->PrintReading();
  else if (const std::optional<TPrintJob> job = JournalPrintJob()) PrintWithDialog(journalForm_, *job);
}

void TMainForm::FilePreview1Execute() {
  if (TMDIChild* child = ActiveChild()) child->PreviewReading();
  else if (const std::optional<TPrintJob> job = JournalPrintJob()) PreviewWithDialog(journalForm_, *job);
}

void TMainForm::FileExportPdf1Execute() {
  if (TMDIChild* child = ActiveChild()) child->ExportReadingPdf();
  else if (const std::optional<TPrintJob> job = JournalPrintJob()) ExportPdfWithDialog(journalForm_, *job);
}

void TMainForm::FileExit1Execute() { close(); }

void TMainForm::WindowCascade1Execute() { CascadeChildren(*MdiArea); }

void TMainForm::WindowTileHorizontal1Execute() { TileHorizontally(*MdiArea); }

void TMainForm::WindowTileVertical1Execute() { TileVertically(*MdiArea); }

void TMainForm::WindowMinimizeAll1Execute() { MinimizeAll(*MdiArea); }

void TMainForm::WindowArrangeAll1Execute() { ArrangeIcons(*MdiArea); }

void TMainForm::HelpAbout1Execute() { AboutDialog()->exec(); }

void TMainForm::Interpret1Execute() { ActiveChild()->OpenInterpretation(); }

void TMainForm::HelpContents1Execute() { HH(this, "Velanta.chm", HH_DISPLAY_TOC); }

bool TMainForm::Always() const { return true; }

// The rule of Save and Interpretation: a spread window is active (not the journal window).
bool TMainForm::ActiveChildUpdate() const { return ActiveChild() != nullptr; }

// Printing serves the active spread window, or the journal window with a reading selected.
bool TMainForm::PrintUpdate() const {
  if (ActiveChild()) return true;
  return journalForm_ && MdiArea->currentSubWindow() == journalForm_ && journalForm_->HasSelectedReading();
}

// The rule of Close: any window of the frame is active.
bool TMainForm::SubWindowUpdate() const { return HasActiveChild(*MdiArea); }

bool TMainForm::TemplatesUpdate() const {
  return knowledge_ && !knowledge_->templates.items.empty();
}

bool TMainForm::ChildrenUpdate() const { return HasChildren(*MdiArea); }

void SetUpApplication(QApplication& app) {
  // The application's name is also its display name, the caption of its message boxes. The
  // display name is not set on its own: on X11 Qt would append it to every window title.
  QApplication::setApplicationName(Text(Title));
  // The window system is offered the pictures up to 64 pixels; the larger ones are read only
  // when a larger icon is drawn.
  QList<QString> iconFiles;
  QList<QSize> iconSizes;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    iconFiles.append(QStringLiteral(":/icons/%1x%1/velanta.png").arg(size));
    iconSizes.append(QSize(size, size));
  }
  QApplication::setWindowIcon(LazyIcon(iconFiles, iconSizes, 64));
  // Links the windows to their desktop entry (the Wayland application id, the task bar's icon).
  QGuiApplication::setDesktopFileName(QStringLiteral(VELANTA_APP_ID));
  QCoreApplication::setApplicationVersion(QStringLiteral(VELANTA_VERSION));
  InstallQtTranslations(app);
  UseDarkPaletteWhenAsked(app);
  ShowMnemonicsWithAlt(app);
}

std::unique_ptr<TMainForm> CreateMainForm(const TKnowledgeFiles& files) {
  try {
    return std::make_unique<TMainForm>(files);
  } catch (const TStartError& error) {
    ShowStartFailure(error);
    return nullptr;
  }
}

std::filesystem::path JournalFile(const TProgramOptions& options) {
  if (options.journal) return *options.journal;
  const QString chosen = ProgramSettings().value(QStringLiteral("journal/file")).toString();
  if (!chosen.isEmpty()) return ToPath(QDir::fromNativeSeparators(chosen));
  return DefaultJournalPath();
}

int RunProgram(const TKnowledgeFiles& files, const TProgramOptions& options) {
  std::unique_ptr<TMainForm> mainForm = CreateMainForm(files);
  if (!mainForm) return 1;
  // On a thread of its own, once the window is up: the check of a large journal does not hold
  // up the start.
  mainForm->Journal->OpenWhenIdle(JournalFile(options), !options.journal);
  mainForm->show();
  for (const QString& report : options.reports) ShowReport(report, mainForm.get());
  QApplication::exec();
  return 0;
}
