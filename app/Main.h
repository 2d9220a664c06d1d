// The main window: the frame that holds the spread windows, with its menu, tool bar and
// commands; and the program's start-up, which builds it from the knowledge files.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QMainWindow>

#include "knowledge/Templates.h"
#include "knowledge/Values.h"

class QAction;
class QApplication;
class QFileDialog;
class QIcon;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;
class TActionList;
class TMDIChild;

// The knowledge files, looked up in the working directory.
struct TKnowledgeFiles {
  std::string templates = "templates.dat";
  std::string values = "values.dat";
};

// The start cannot go on: what() is the message, `detail` (UTF-8) says which file, line and why.
struct TStartError : std::runtime_error {
  TStartError(const std::string& message, std::string detail)
      : std::runtime_error(message), detail(std::move(detail)) {}
  std::string detail;
};

class TMainForm : public QMainWindow {
  Q_OBJECT

public:
  // Builds the window, seeds the random generator, loads the templates and then the rune
  // values into the tables, and lists the templates under "Новый". Throws TStartError when
  // the rune values cannot be loaded. The tables must outlive the window.
  explicit TMainForm(const TKnowledgeFiles& files = {}, TRuneDeskTpls& tpls = RuneDeskTpls,
                     TRuneValues& values = RuneValues);
  ~TMainForm() override;

  // The active spread window, or null.
  TMDIChild* ActiveChild() const;

  QMdiArea* MdiArea = nullptr;
  std::vector<QIcon> Buttons;  // the image list of the menu and the tool bar

  QAction* FileOpen1 = nullptr;
  QAction* FileClose1 = nullptr;
  QAction* FileSave1 = nullptr;
  QAction* FileSaveAsItem = nullptr;
  QAction* FileExit1 = nullptr;
  QAction* WindowCascade1 = nullptr;
  QAction* WindowTileHorizontal1 = nullptr;
  QAction* WindowTileItem2 = nullptr;
  QAction* WindowMinimizeAll1 = nullptr;
  QAction* WindowArrangeAll1 = nullptr;
  QAction* HelpAbout1 = nullptr;
  QAction* Interpret1 = nullptr;
  QAction* HelpContents1 = nullptr;

  QMenu* File1 = nullptr;
  QMenu* New2 = nullptr;
  QMenu* Window1 = nullptr;
  QMenu* Help1 = nullptr;
  QToolBar* ToolBar2 = nullptr;
  QToolButton* ToolButton9 = nullptr;
  // The open dialog, made when first asked for (a file dialog is costly to build at start).
  QFileDialog* OpenDialog();
  TActionList* ActionList1 = nullptr;

private:
  struct TActionRow;
  void CreateImageList();
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void LoadKnowledge(const TKnowledgeFiles& files);
  void FillNewMenu();
  void FillTemplateMenu(QMenu* menu, std::size_t first, std::size_t last);
  void UpdateWindowMenu();

  void NewSpreadClick(QAction* sender);
  void New2Click();
  void FileOpen1Execute();
  void FileClose1Execute();
  void FileSave1Execute();
  void FileExit1Execute();
  void WindowCascade1Execute();
  void WindowTileHorizontal1Execute();
  void WindowTileVertical1Execute();
  void WindowMinimizeAll1Execute();
  void WindowArrangeAll1Execute();
  void HelpAbout1Execute();
  void Interpret1Execute();
  void HelpContents1Execute();

  bool Always() const;
  bool FileSave1Update() const;
  bool Interpret1Update() const;
  bool ActiveChildUpdate() const;
  bool ChildrenUpdate() const;

  QFileDialog* openDialog_ = nullptr;
  TRuneDeskTpls& tpls_;
  TRuneValues& values_;
};

// The one main window while the program runs.
extern TMainForm* MainForm;

// Sets the application's title and icon and loads Qt's Russian texts.
void SetUpApplication(QApplication& app);

// Builds the main window. When the rune values cannot be loaded it tells the user so and
// returns null.
std::unique_ptr<TMainForm> CreateMainForm(const TKnowledgeFiles& files = {},
                                          TRuneDeskTpls& tpls = RuneDeskTpls,
                                          TRuneValues& values = RuneValues);

// The whole run: the main window, the About box, the interpretation dialog, the message loop.
// Returns the exit status: 0, or 1 when the start had to be abandoned.
int RunProgram(const TKnowledgeFiles& files = {});
