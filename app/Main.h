// The main window: the frame that holds the spread windows, with its menu, tool bar and
// commands, and the owner of its dialogs; and the program's start-up, which builds it from the
// knowledge files.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QMainWindow>

#include "knowledge/Knowledge.h"
#include "spread/RuneDesk.h"

class QAction;
class QApplication;
class QFileDialog;
class QIcon;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;
class TAboutBox;
class TActionList;
class TInterpretForm;
class TMDIChild;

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
  // values from `files`, and lists the templates under "Новый". Throws TStartError when the
  // rune values cannot be loaded.
  explicit TMainForm(const TKnowledgeFiles& files = {});
  ~TMainForm() override;

  // The knowledge the window lists and builds new spread windows with.
  const TKnowledgePtr& Knowledge() const { return knowledge_; }
  // Loads the knowledge files again and lists the templates they now hold. Open spread windows
  // keep the knowledge they were built with. Throws TStartError, the current knowledge kept,
  // when the rune values cannot be loaded.
  void ReloadKnowledge();

  // Opens a spread window on `desk`, a spread laid out on `tpl`, under `title`, and makes it
  // the active one. Every way to a spread window goes through here (a template entry under
  // "Новый" casts a spread of its template and calls it). Throws std::runtime_error when the
  // spread does not fit the template.
  TMDIChild* OpenSpread(const TRuneDeskTpl& tpl, TRuneDesk desk, const QString& title);

  // The active spread window, or null.
  TMDIChild* ActiveChild() const;

  // The window's dialogs, each made when first asked for and owned by the window: a dialog is
  // costly to build at start and most runs never open some of them.
  QFileDialog* OpenDialog();
  TInterpretForm* InterpretDialog();
  TAboutBox* AboutDialog();

  QMdiArea* MdiArea = nullptr;
  std::vector<QIcon> Buttons;  // the image list of the menu and the tool bar

  QAction* FileOpen1 = nullptr;
  QAction* FileClose1 = nullptr;
  QAction* FileSave1 = nullptr;
  QAction* FileSaveAsItem = nullptr;
  QAction* FilePrint1 = nullptr;
  QAction* FilePreview1 = nullptr;
  QAction* FileExportPdf1 = nullptr;
  QAction* FileExit1 = nullptr;
  QAction* WindowCascade1 = nullptr;
  QAction* WindowTileHorizontal1 = nullptr;
  QAction* WindowTileItem2 = nullptr;  // "Окна по вертикали"
  QAction* WindowMinimizeAll1 = nullptr;
  QAction* WindowArrangeAll1 = nullptr;
  QAction* HelpAbout1 = nullptr;
  QAction* Interpret1 = nullptr;
  QAction* HelpContents1 = nullptr;

  QMenu* File1 = nullptr;    // "Руны"
  QMenu* New2 = nullptr;     // "Новый": the list of templates
  QAction* New2Item = nullptr;  // New2's own item: caption, shortcut, image and hint
  QMenu* Window1 = nullptr;  // "Окно"
  QMenu* Help1 = nullptr;    // "Справка"
  QToolBar* ToolBar2 = nullptr;
  QToolButton* ToolButton9 = nullptr;  // the tool bar's drop-down button of New2
  TActionList* ActionList1 = nullptr;

private:
  struct TActionRow;
  enum class TMenuPlace : unsigned char;
  void CreateImageList();
  void CreateMenus();
  void CreateActions();
  void AddAction(const TActionRow& row);
  void CreateToolBar();
  void SetKnowledge(TKnowledgePtr knowledge);
  void FillNewMenu();
  void FillTemplateMenu(QMenu* menu, std::size_t first, std::size_t last);
  void UpdateWindowMenu();
  QMenu* MenuAt(TMenuPlace place) const;

  void NewSpreadClick(std::size_t index);
  void New2Click();
  void FileOpen1Execute();
  void FileClose1Execute();
  void FileSave1Execute();
  void FilePrint1Execute();
  void FilePreview1Execute();
  void FileExportPdf1Execute();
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
  bool ActiveChildUpdate() const;
  bool ChildrenUpdate() const;

  TKnowledgeFiles files_;
  TKnowledgePtr knowledge_;
  std::vector<QAction*> windowCommands_;  // the "Окно" menu's own items, before the window list
  std::vector<QAction*> newCommands_;     // the items under "Новый" after the templates
  QFileDialog* openDialog_ = nullptr;
  TInterpretForm* interpretDialog_ = nullptr;
  TAboutBox* aboutDialog_ = nullptr;
};

// Sets the application's title and icon and loads Qt's Russian texts.
void SetUpApplication(QApplication& app);

// Builds the main window. When the rune values cannot be loaded it tells the user so and
// returns null.
std::unique_ptr<TMainForm> CreateMainForm(const TKnowledgeFiles& files = {});

// The whole run: the main window and the message loop. Returns the exit status: 0, or 1 when
// the start had to be abandoned.
int RunProgram(const TKnowledgeFiles& files = {});
