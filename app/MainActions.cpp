// The main window's commands: the one table of its actions, and the tool bar they stand on.
#include "app/Main.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "journal/JournalKeeper.h"
#include "platform/Actions.h"
#include "platform/Icons.h"
#include "platform/Menus.h"
#include "platform/Settings.h"

namespace {

constexpr int NoImage = -1;

enum RowFlag : unsigned {
  Checkable = 1,      // the item carries a check mark that choosing it toggles
  NoMenuIcon = 2,     // the image shows on the tool bar only
};

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// A caption as read: "&&" stands for "&", a single "&" marks the letter after it and goes, and
// the ellipsis of a command that asks for more stays.
QString WithoutMnemonic(const QString& caption) {
  QString plain;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    plain += caption[i];
  }
  return plain;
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
  const int ctrlShiftS = QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S).toCombined();
  const int ctrlW = QKeyCombination(Qt::ControlModifier, Qt::Key_W).toCombined();
  const int ctrlQ = QKeyCombination(Qt::ControlModifier, Qt::Key_Q).toCombined();
  const int f9 = QKeyCombination(Qt::Key_F9).toCombined();
  const int ctrlJ = QKeyCombination(Qt::ControlModifier, Qt::Key_J).toCombined();
  const int ctrlL = QKeyCombination(Qt::ControlModifier, Qt::Key_L).toCombined();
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
      {&M::FileClose1, "&Закрыть", "Закрыть текущее окно", ctrlW, 5, P::Runes, &M::FileClose1Execute,
       &M::SubWindowUpdate, NoMenuIcon},
      {&M::FileSave1, "&Сохранить", "Сохранить интерпретацию", ctrlS, 8, P::Runes,
       &M::FileSave1Execute, &M::ActiveChildUpdate},
      {&M::FileSaveAsItem, "Сохранить &как…", "", ctrlShiftS, NoImage, P::Runes, &M::FileSave1Execute,
       &M::ActiveChildUpdate},
      {&M::Interpret1, "&Интерпретация", "Показать интерпретацию", f9, 12, P::Runes,
       &M::Interpret1Execute, &M::ActiveChildUpdate},
      {&M::WholeReading1, "В&есь расклад", "Показать весь расклад с толкованием одним документом", 0,
       NoImage, P::Runes, &M::WholeReading1Execute, &M::ActiveChildUpdate},
      {&M::PlaceCaptions1, "Подписи &мест", "Писать под каждой руной, что значит её место", 0, NoImage,
       P::Runes, &M::PlaceCaptions1Execute, &M::Always, Checkable},
      {&M::RecentReportsItem, "Недавние о&тчёты", "Открыть отчёт из тех, что открывались или сохранялись недавно", 0,
       NoImage, P::Runes, nullptr, &M::Always, 0, &M::RecentReports1},
      {nullptr, "-", "", 0, NoImage, P::Runes, nullptr, &M::Always},
      {&M::Journal1, "&Журнал", "Журнал раскладов", ctrlJ, NoImage, P::Runes, &M::Journal1Execute,
       &M::Always},
      {&M::JournalRecord1, "&Вести журнал", "Записывать каждый расклад в журнал", 0, NoImage, P::Runes,
       &M::JournalRecord1Execute, &M::Always, Checkable},
      {&M::Learn1, "&Учить руны", "Учить руны по карточкам, с повторением по расписанию", ctrlL, NoImage,
       P::Runes, &M::Learn1Execute, &M::Always},
      {nullptr, "-", "", 0, NoImage, P::Runes, nullptr, &M::Always},
      {&M::FilePrint1, "&Печать…", "Напечатать расклад с толкованием", ctrlP, NoImage, P::Runes,
       &M::FilePrint1Execute, &M::PrintUpdate},
      {&M::FilePreview1, "Пре&дварительный просмотр…", "Показать страницы перед печатью", 0,
       NoImage, P::Runes, &M::FilePreview1Execute, &M::PrintUpdate},
      {&M::FileExportPdf1, "&Экспорт в PDF…", "Сохранить расклад с толкованием как документ PDF",
       ctrlShiftE, NoImage, P::Runes, &M::FileExportPdf1Execute, &M::PrintUpdate},
      {nullptr, "-", "", 0, NoImage, P::Runes, nullptr, &M::Always},
      {&M::SpreadDesigner1, "Свои раск&лады…", "Составить свой расклад или изменить свои",
       QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_D).toCombined(), NoImage, P::Runes,
       &M::SpreadDesigner1Execute, &M::Always},
      {&M::OwnKnowledge1, "Открыть папку своих р&аскладов", "Папка ваших файлов templates.dat и values.dat", 0,
       NoImage, P::Runes, &M::OwnKnowledge1Execute, &M::Always},
      {&M::Settings1, "Настро&йки…", "Оформление программы и ведение журнала", 0, NoImage, P::Runes,
       &M::Settings1Execute, &M::Always},
      {nullptr, "-", "", 0, NoImage, P::Runes, nullptr, &M::Always},
      {&M::FileExit1, "В&ыход", "Выход из программы", ctrlQ, NoImage, P::Runes, &M::FileExit1Execute,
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
      {&M::HelpContents1, "Справка", "Справка", 0, 20, P::None, &M::HelpContents1Execute,
       &M::Always},
  };
  ActionList1 = new TActionList(this);
  for (const TActionRow& row : rows) AddAction(row);
  // Ctrl+F4 closes a window too, as everywhere on the desktop; Ctrl+W is the one shown.
  FileClose1->setShortcuts({QKeySequence(ctrlW), QKeySequence(Qt::ControlModifier | Qt::Key_F4)});
  Journal1->setIcon(JournalIcon());
  JournalRecord1->setChecked(Journal->Recording());
  PlaceCaptions1->setChecked(ProgramSettings().value(QLatin1String(PlaceCaptionsKey), false).toBool());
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

  action->setStatusTip(Text(row.hint));
  // The tool tip says the shortcut too, as the menu does.
  const QString hint = Text(row.hint).isEmpty() ? WithoutMnemonic(Text(row.caption)) : Text(row.hint);
  action->setToolTip(row.shortcut == 0 ? hint
                                       : hint + QStringLiteral(" (%1)").arg(QKeySequence(row.shortcut).toString(
                                                    QKeySequence::NativeText)));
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
