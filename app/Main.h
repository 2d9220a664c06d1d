// The main window: the frame that holds the spread windows, with its menu, tool bar and
// commands (their table in app/MainActions.cpp), and the owner of its dialogs. The program's
// start-up, which builds it from the knowledge files, is app/StartUp.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QMainWindow>
#include <QPointer>

#include "app/StartUp.h"
#include "journal/Journal.h"
#include "knowledge/Knowledge.h"
#include "spread/RuneDesk.h"

class QAction;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QFileDialog;
class QIcon;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;
class TAboutBox;
class TDesignerForm;
class TActionList;
class TInterpretForm;
class TJournalForm;
class TJournalKeeper;
class TLearningForm;
class TMDIChild;
struct TPrintJob;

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
  // the active one. Every new spread goes through here (a template entry under "Новый" casts
  // a spread of its template and calls it; runes entered by hand come with `source` Entered):
  // it is recorded in the journal, when recording is on, once the window's first picture is on
  // the screen (or it closes unpainted), with the question typed by then.
  // Throws std::runtime_error when the spread does not fit the template.
  TMDIChild* OpenSpread(const TRuneDeskTpl& tpl, TRuneDesk desk, const QString& title,
                        TReadingSource source = TReadingSource::Cast);
  // Opens a reading of the journal as a spread window titled «<spread> — <date>», on the
  // template saved with it; its question line edits that reading. Nothing new is recorded.
  TMDIChild* OpenReading(const TJournalReading& reading);

  // The journal: recording and the texts typed in the windows.
  TJournalKeeper* Journal = nullptr;
  // The one journal window, or null while it is closed.
  TJournalForm* JournalWindow() const;

  // The active spread window, or null.
  TMDIChild* ActiveChild() const;

  // The window's dialogs, each made when first asked for and owned by the window: a dialog is
  // costly to build at start and most runs never open some of them. The interpretation dialog
  // is also made once the first spread window is on the screen, before F9 asks for it.
  QFileDialog* OpenDialog();
  TInterpretForm* InterpretDialog();
  TAboutBox* AboutDialog();

  QMdiArea* MdiArea = nullptr;  // holds the spread windows
  std::vector<QIcon> Buttons;   // the image list of the menu and the tool bar

  QAction* FileOpen1 = nullptr;              // «Открыть»: a saved report, read-only
  QAction* FileClose1 = nullptr;             // «Закрыть»: the active spread window
  QAction* FileSave1 = nullptr;              // «Сохранить»: the active spread's report
  QAction* RecentReportsItem = nullptr;      // «Недавние отчёты»: the submenu's own item
  QAction* OwnKnowledge1 = nullptr;          // «Открыть папку своих раскладов»
  QAction* SpreadDesigner1 = nullptr;        // «Свои расклады…» (Ctrl+Shift+D): the spread designer
  QAction* HelpContentsItem = nullptr;       // «Справка → Содержание»
  QAction* HelpContext1 = nullptr;           // F1: the help page of what is in front
  QAction* FileSaveAsItem = nullptr;         // «Save &As...», as «Сохранить»
  QAction* WholeReading1 = nullptr;          // «Весь расклад»: the active reading as one document
  QAction* FilePrint1 = nullptr;             // «Печать…» (Ctrl+P) of the active reading
  QAction* FilePreview1 = nullptr;           // «Предварительный просмотр…»
  QAction* FileExportPdf1 = nullptr;         // «Экспорт в PDF…» (Ctrl+Shift+E)
  QAction* FileExit1 = nullptr;              // «Выход»
  QAction* WindowCascade1 = nullptr;         // «Окна каскадом»
  QAction* WindowTileHorizontal1 = nullptr;  // «Окна рядом»: one above the other
  QAction* WindowTileItem2 = nullptr;        // «Окна по вертикали»: side by side
  QAction* WindowMinimizeAll1 = nullptr;     // «Свернуть всё»
  QAction* WindowArrangeAll1 = nullptr;      // «Упорядочить всё»: the minimised windows' icons
  QAction* HelpAbout1 = nullptr;             // «О программе»
  QAction* Interpret1 = nullptr;             // «Интерпретация» (F9) of the active spread
  QAction* HelpContents1 = nullptr;          // «Справка»: the help file's contents
  QAction* Journal1 = nullptr;               // «Журнал»: the journal window
  QAction* JournalRecord1 = nullptr;         // «Вести журнал»: whether new spreads are recorded
  QAction* Learn1 = nullptr;                 // «Учить руны» (Ctrl+L): the learning window
  QAction* Settings1 = nullptr;              // «Настройки…»: the look and the remembered choices
  QAction* PlaceCaptions1 = nullptr;         // «Подписи мест»: places' titles on the desks

  QMenu* File1 = nullptr;    // "Руны"
  QMenu* New2 = nullptr;     // "Новый": the list of templates
  QAction* New2Item = nullptr;  // New2's own item: caption, shortcut, image and hint
  QAction* ManualEntry1 = nullptr;     // "Ввести вручную…" in "Руны"
  QAction* ManualEntryItem = nullptr;  // the same command at the end of New2
  QMenu* ManualEntryMenu = nullptr;    // the list of templates that it drops down
  QMenu* Window1 = nullptr;  // "Окно"
  QMenu* RecentReports1 = nullptr;  // «Недавние отчёты»: the last reports opened or saved
  QMenu* Help1 = nullptr;    // "Справка"
  QToolBar* ToolBar2 = nullptr;
  QToolButton* ToolButton9 = nullptr;  // the tool bar's drop-down button of New2
  TActionList* ActionList1 = nullptr;

private:
  struct TActionRow;
  enum class TMenuPlace : unsigned char;
  void closeEvent(QCloseEvent* event) override;
  // The workspace takes its colour from the palette again when the look changes.
  void changeEvent(QEvent* event) override;
  // Reports dropped on the window open in the viewer, as if chosen with «Открыть».
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void RestoreGeometry();
  void CreateImageList();
  void CreateMenus();
  void CreateActions();
  void AddAction(const TActionRow& row);
  void CreateToolBar();
  void SetKnowledge(TKnowledgePtr knowledge);
  void FillNewMenu();
  void FillTemplateMenu(QMenu* menu, void (TMainForm::*choose)(std::size_t));
  void UpdateWindowMenu();
  QMenu* MenuAt(TMenuPlace place) const;

  void NewSpreadClick(std::size_t index);
  void New2Click();
  void ManualEntry1Execute();
  void ManualEntryClick(std::size_t index);
  void FileOpen1Execute();
  void OpenRecentReport(const QString& fileName);
  void UpdateRecentReports();
  void OwnKnowledge1Execute();
  void SpreadDesigner1Execute();
  void Settings1Execute();
  void HelpContext1Execute();
  void FileClose1Execute();
  void FileSave1Execute();
  void FilePrint1Execute();
  void WholeReading1Execute();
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
  void Journal1Execute();
  void JournalRecord1Execute();
  void Learn1Execute();
  void PlaceCaptions1Execute();
  TMDIChild* MakeSpread(const TRuneDeskTpl& tpl, TRuneDesk desk, const QString& title,
                        std::function<void(TMDIChild&)> painted = {});

  bool Always() const;
  bool TemplatesUpdate() const;
  bool ActiveChildUpdate() const;
  bool PrintUpdate() const;
  std::optional<TPrintJob> JournalPrintJob();
  bool SubWindowUpdate() const;
  bool ChildrenUpdate() const;

  TKnowledgeFiles files_;
  TKnowledgePtr knowledge_;
  std::vector<QAction*> windowCommands_;  // the "Окно" menu's own items, before the window list
  std::vector<QAction*> newCommands_;     // the items under "Новый" after the templates
  QFileDialog* openDialog_ = nullptr;
  TInterpretForm* interpretDialog_ = nullptr;
  TAboutBox* aboutDialog_ = nullptr;
  TDesignerForm* designer_ = nullptr;
  QPointer<TJournalForm> journalForm_;
  QPointer<TLearningForm> learningForm_;
};
