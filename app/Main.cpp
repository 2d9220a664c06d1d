#include "app/Main.h"

#include <cstdlib>
#include <ctime>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>

#include "app/Htmlhelp.h"
#include "app/about.h"
#include "interpret/ReportViewer.h"
#include "interpret/interpret.h"
#include "platform/Actions.h"
#include "platform/Application.h"
#include "platform/Icons.h"
#include "platform/Cp1251.h"
#include "platform/Mdi.h"
#include "spread/ChildWin.h"

TMainForm* MainForm = nullptr;

namespace {

const char* const Title = "Веланта";
const char* const ValuesFailure = "Невозможно загрузить значения рун";
constexpr int ButtonImageCount = 21;
constexpr int NoImage = -1;

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

QString FileForUser(const std::string& fileName) {
  return QDir::toNativeSeparators(QFileInfo(QFile::decodeName(fileName.c_str())).absoluteFilePath());
}

// "<file>, строка <n>: <reason>"; without the line when the file could not be opened.
std::string ValuesErrorDetail(const std::string& fileName, const TValuesError& error) {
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

void ShowStartFailure(const TStartError& error) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                  QString::fromUtf8(error.what()), QMessageBox::Ok);
  box.setDetailedText(QString::fromStdString(error.detail));
  box.exec();
}

}  // namespace

struct TMainForm::TActionRow {
  QAction* TMainForm::*action;
  const char* caption;
  const char* hint;
  int shortcut;
  int image;
  void (TMainForm::*execute)();
  bool (TMainForm::*update)() const;
};

TMainForm::TMainForm(const TKnowledgeFiles& files, TRuneDeskTpls& tpls, TRuneValues& values)
    : tpls_(tpls), values_(values) {
  setWindowTitle(Text(Title));
  setWindowState(Qt::WindowMaximized);
  MdiArea = new QMdiArea(this);
  MdiArea->setBackground(palette().brush(QPalette::Dark));  // the application workspace colour
  setCentralWidget(MdiArea);

  CreateImageList();
  CreateActions();
  CreateMenus();
  CreateToolBar();
  LoadKnowledge(files);
  FillNewMenu();
}

TMainForm::~TMainForm() = default;

void TMainForm::CreateImageList() {
  for (int i = 0; i < ButtonImageCount; ++i) {
    // Drawn at 16 pixels and at two and three times that, for high-density screens.
    const QString name = QStringLiteral(":/buttons/%1").arg(i, 2, 10, QLatin1Char('0'));
    Buttons.push_back(LazyIcon({name + QStringLiteral(".png"), name + QStringLiteral("@2x.png"),
                                name + QStringLiteral("@3x.png")},
                               {QSize(16, 16), QSize(32, 32), QSize(48, 48)}));
  }
}

void TMainForm::CreateActions() {
  const int ctrlO = QKeyCombination(Qt::ControlModifier, Qt::Key_O).toCombined();
  const int ctrlS = QKeyCombination(Qt::ControlModifier, Qt::Key_S).toCombined();
  const int f9 = QKeyCombination(Qt::Key_F9).toCombined();
  using M = TMainForm;
  const TActionRow rows[] = {
      {&M::FileOpen1, "Открыть", "Открыть раскалд", ctrlO, 7, &M::FileOpen1Execute, &M::Always},
      {&M::FileClose1, "Закрыть", "Закрыть текущее окно", 0, NoImage, &M::FileClose1Execute,
       &M::ActiveChildUpdate},
      {&M::FileSave1, "Сохранить", "Сохранить интерпретацию", ctrlS, 8, &M::FileSave1Execute,
       &M::FileSave1Update},
      {&M::FileSaveAsItem, "Save &As...", "", 0, NoImage, &M::FileSave1Execute,
       &M::FileSave1Update},
      {&M::FileExit1, "Выход", "Выход из программы", 0, NoImage, &M::FileExit1Execute,
       &M::Always},
      {&M::WindowCascade1, "Окна каскадом", "Окна каскадом", 0, 17, &M::WindowCascade1Execute,
       &M::ChildrenUpdate},
      {&M::WindowTileHorizontal1, "Окна рядом", "Окна рядом", 0, 15,
       &M::WindowTileHorizontal1Execute, &M::ChildrenUpdate},
      {&M::WindowTileItem2, "Окна по вертикали", "", 0, 16, &M::WindowTileVertical1Execute,
       &M::ChildrenUpdate},
      {&M::WindowMinimizeAll1, "Свернуть всё", "Свернуть всё", 0, NoImage,
       &M::WindowMinimizeAll1Execute, &M::ChildrenUpdate},
      {&M::WindowArrangeAll1, "Упорядочить всё", "Упорядочить всё", 0, NoImage,
       &M::WindowArrangeAll1Execute, &M::ChildrenUpdate},
      {&M::HelpAbout1, "О программе", "О программе", 0, 19, &M::HelpAbout1Execute, &M::Always},
      {&M::Interpret1, "Интерпретация", "Показать интерпретацию", f9, 12, &M::Interpret1Execute,
       &M::Interpret1Update},
      {&M::HelpContents1, "Справка", "Справка", 0, 20, &M::HelpContents1Execute, &M::Always},
  };
  ActionList1 = new TActionList(this);
  for (const TActionRow& row : rows) {
    auto* action = new QAction(Text(row.caption), this);
    action->setToolTip(Text(row.hint));
    action->setStatusTip(Text(row.hint));
    if (row.shortcut != 0) action->setShortcut(QKeySequence(row.shortcut));
    if (row.image != NoImage) action->setIcon(Buttons[row.image]);
    addAction(action);  // the shortcuts work also for actions that no menu item carries
    this->*row.action = action;
    ActionList1->Add(action, [this, execute = row.execute] { (this->*execute)(); },
                     [this, update = row.update] { return (this->*update)(); });
  }
}

void TMainForm::CreateMenus() {
  File1 = menuBar()->addMenu(Text("Руны"));
  New2 = File1->addMenu(Buttons[6], Text("Новый"));
  QAction* newItem = New2->menuAction();
  newItem->setShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_N)));
  newItem->setToolTip(Text("Разложить руны"));
  newItem->setStatusTip(Text("Разложить руны"));
  connect(newItem, &QAction::triggered, this, &TMainForm::New2Click);
  File1->addAction(FileOpen1);
  File1->addAction(FileClose1);
  File1->addAction(FileSave1);
  File1->addAction(FileSaveAsItem);
  File1->addSeparator();
  File1->addAction(FileExit1);

  Window1 = menuBar()->addMenu(Text("Окно"));
  connect(Window1, &QMenu::aboutToShow, this, &TMainForm::UpdateWindowMenu);
  UpdateWindowMenu();

  Help1 = menuBar()->addMenu(Text("Справка"));
  Help1->addAction(HelpAbout1);
}

void TMainForm::CreateToolBar() {
  ToolBar2 = addToolBar(QStringLiteral("ToolBar2"));
  ToolBar2->setMovable(false);
  ToolBar2->setFloatable(false);
  ToolBar2->setIconSize(QSize(16, 16));
  ToolBar2->setToolButtonStyle(Qt::ToolButtonIconOnly);
  ToolBar2->toggleViewAction()->setVisible(false);

  ToolButton9 = new QToolButton(ToolBar2);
  ToolButton9->setDefaultAction(New2->menuAction());
  ToolButton9->setPopupMode(QToolButton::MenuButtonPopup);
  ToolBar2->addWidget(ToolButton9);
  // The close button shows image 5; the menu item of the same command shows none.
  FileClose1->setIcon(Buttons[5]);
  FileClose1->setIconVisibleInMenu(false);
  ToolBar2->addAction(FileClose1);
  ToolBar2->addAction(FileSave1);
  ToolBar2->addSeparator();
  ToolBar2->addAction(Interpret1);
  ToolBar2->addSeparator();
  ToolBar2->addAction(WindowCascade1);
  ToolBar2->addAction(WindowTileHorizontal1);
  ToolBar2->addSeparator();
  ToolBar2->addAction(HelpAbout1);
  ToolBar2->addAction(HelpContents1);
}

void TMainForm::LoadKnowledge(const TKnowledgeFiles& files) {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  LoadTemplates(files.templates, tpls_);
  TValuesError error;
  if (!LoadValues(files.values, values_, &error)) {
    throw TStartError(ValuesFailure, ValuesErrorDetail(files.values, error));
  }
}

void TMainForm::FillNewMenu() {
  for (std::size_t i = 0; i < tpls_.items.size(); ++i) {
    const QString caption = FromCp1251(tpls_.items[i].name);
    QAction* entry = New2->addAction(caption);
    entry->setData(static_cast<int>(i));
    entry->setSeparator(caption == QStringLiteral("-"));
    connect(entry, &QAction::triggered, this,
            [this, entry] { RunGuarded([this, entry] { NewSpreadClick(entry); }); });
  }
}

// Rebuilt each time the menu opens: the commands, then the open spread windows, the active
// one checked.
void TMainForm::UpdateWindowMenu() {
  Window1->clear();
  Window1->addAction(WindowCascade1);
  Window1->addAction(WindowTileHorizontal1);
  Window1->addAction(WindowTileItem2);
  Window1->addAction(WindowMinimizeAll1);
  Window1->addAction(WindowArrangeAll1);
  const QList<QMdiSubWindow*> windows = MdiArea->subWindowList();
  if (!windows.isEmpty()) Window1->addSeparator();
  QMdiSubWindow* active = MdiArea->currentSubWindow();
  for (int i = 0; i < static_cast<int>(windows.size()); ++i) {
    QAction* entry = Window1->addAction(WindowListText(i, windows[i]->windowTitle()));
    entry->setCheckable(true);
    entry->setChecked(windows[i] == active);
    QPointer<QMdiSubWindow> window = windows[i];
    connect(entry, &QAction::triggered, this, [this, window] {
      if (window) MdiArea->setActiveSubWindow(window);
    });
  }
}

TMDIChild* TMainForm::ActiveChild() const {
  return qobject_cast<TMDIChild*>(MdiArea->currentSubWindow());
}

void TMainForm::NewSpreadClick(QAction* sender) {
  const auto index = static_cast<std::size_t>(sender->data().toInt());
  AddChild(*MdiArea, new TMDIChild(tpls_.items[index], values_));
}

// Ctrl+N and the face of the "Новый" tool button drop down the list of templates.
void TMainForm::New2Click() { ToolButton9->showMenu(); }

QFileDialog* TMainForm::OpenDialog() {
  if (openDialog_) return openDialog_;
  openDialog_ = new QFileDialog(this);
  openDialog_->setFileMode(QFileDialog::ExistingFile);
  // All files: Qt's pattern for every file is "*"; its "*.*" would hide names without a dot.
  openDialog_->setNameFilter(QStringLiteral("All files (*)"));
  return openDialog_;
}

// The chosen file is shown read-only: a saved report can be read again in the program.
void TMainForm::FileOpen1Execute() {
  QFileDialog* dialog = OpenDialog();
  if (dialog->exec() != QDialog::Accepted) return;
  const QStringList chosen = dialog->selectedFiles();
  if (!chosen.isEmpty()) OpenReport(chosen.front(), this);
}

void TMainForm::FileClose1Execute() { ActiveChild()->close(); }

void TMainForm::FileSave1Execute() { ActiveChild()->SaveInterpretation(); }

void TMainForm::FileExit1Execute() { close(); }

void TMainForm::WindowCascade1Execute() { CascadeChildren(*MdiArea); }

void TMainForm::WindowTileHorizontal1Execute() { TileHorizontally(*MdiArea); }

void TMainForm::WindowTileVertical1Execute() { TileVertically(*MdiArea); }

void TMainForm::WindowMinimizeAll1Execute() { MinimizeAll(*MdiArea); }

void TMainForm::WindowArrangeAll1Execute() { ArrangeIcons(*MdiArea); }

void TMainForm::HelpAbout1Execute() { AboutBox->exec(); }

void TMainForm::Interpret1Execute() { ActiveChild()->OpenInterpretation(); }

void TMainForm::HelpContents1Execute() { HH(this, "Velanta.chm", HH_DISPLAY_TOC, 0); }

bool TMainForm::Always() const { return true; }

bool TMainForm::FileSave1Update() const { return HasActiveChild(*MdiArea); }

bool TMainForm::Interpret1Update() const { return HasActiveChild(*MdiArea); }

bool TMainForm::ActiveChildUpdate() const { return HasActiveChild(*MdiArea); }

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
  InstallQtTranslations(app);
}

std::unique_ptr<TMainForm> CreateMainForm(const TKnowledgeFiles& files, TRuneDeskTpls& tpls,
                                          TRuneValues& values) {
  try {
    return std::make_unique<TMainForm>(files, tpls, values);
  } catch (const TStartError& error) {
    ShowStartFailure(error);
    return nullptr;
  }
}

int RunProgram(const TKnowledgeFiles& files) {
  std::unique_ptr<TMainForm> mainForm = CreateMainForm(files);
  if (!mainForm) return 1;
  MainForm = mainForm.get();
  TAboutBox aboutBox(mainForm.get());
  AboutBox = &aboutBox;
  TInterpretForm interpretForm(mainForm.get());
  InterpretForm = &interpretForm;
  mainForm->show();
  QApplication::exec();
  InterpretForm = nullptr;
  AboutBox = nullptr;
  MainForm = nullptr;
  return 0;
}
