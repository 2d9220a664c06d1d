#include "app/Main.h"

#include <cstdlib>
#include <ctime>
#include <string_view>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScreen>
#include <QSpinBox>
#include <QUrl>
#include <QDesktopServices>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPoint>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <QToolButton>

#include "app/SettingsForm.h"
#include "app/about.h"
#include "help/Htmlhelp.h"
#include "interpret/ReportViewer.h"
#include "interpret/interpret.h"
#include "journal/JournalForm.h"
#include "journal/JournalKeeper.h"
#include "journal/ReadingsModel.h"
#include "designer/DesignerForm.h"
#include "learning/LearningForm.h"
#include "platform/Actions.h"
#include "platform/Dialogs.h"
#include "files/SafeSave.h"
#include "platform/DialogHelp.h"
#include "platform/HelpPages.h"
#include "platform/RecentFiles.h"
#include "platform/Settings.h"
#include "platform/Folders.h"
#include "platform/Icons.h"
#include "platform/Mdi.h"
#include "platform/Menus.h"
#include "platform/QtText.h"
#include "print/JournalPrint.h"
#include "print/PrintJob.h"
#include "spread/ChildWin.h"
#include "spread/RuneEntry.h"
#include "statistics/StatisticsTab.h"

namespace {

// The templates.dat that «Открыть папку своих раскладов» puts into a new folder (from the
// resources): comments only, so that nothing changes until the user writes a spread of their own.
const char* const OwnTemplatesExample = ":/knowledge/own-templates.txt";

const QString ZoomKey = QStringLiteral("interpretation/zoom");
const QString GeometryKey = QStringLiteral("window/geometry");
const QString MaximisedKey = QStringLiteral("window/maximised");

constexpr int ButtonImageCount = 21;

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// The entry of the "Окно" menu's window list: numbered, the first nine with an accelerator.
QString WindowListText(int index, const QString& title) {
  QString escaped = title;
  escaped.replace(u'&', QStringLiteral("&&"));
  const QString format = index < 9 ? QStringLiteral("&%1 %2") : QStringLiteral("%1 %2");
  return format.arg(index + 1).arg(escaped);
}

}  // namespace

TMainForm::TMainForm(const TKnowledgeFiles& files) : files_(files) {
  setWindowTitle(Text(ProgramTitle));
  RestoreGeometry();
  MdiArea = new QMdiArea(this);
  MdiArea->setBackground(palette().brush(QPalette::Dark));  // the application workspace colour
  setCentralWidget(MdiArea);
  setAcceptDrops(true);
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
  // The close keys belong to «Закрыть», which shows them; a window's own system menu claims
  // them too, and a key that two commands claim runs neither.
  connect(MdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
    if (!window || !window->systemMenu()) return;
    for (QAction* own : window->systemMenu()->actions()) {
      for (const QKeySequence& key : FileClose1->shortcuts()) {
        if (own->shortcuts().contains(key)) own->setShortcuts({});
      }
    }
  });
  connect(RecentReports1, &QMenu::aboutToShow, this, &TMainForm::UpdateRecentReports);
  UpdateWindowMenu();
  new TDialogHelp([](QWidget* dialog, const QString& page) {
    HH(dialog, ("Velanta.chm::/" + page).toUtf8().constData(), HH_DISPLAY_TOPIC);
  }, this);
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

namespace {

// The local files a drag carries; none when it carries anything else as well.
QStringList DroppedFiles(const QMimeData* data) {
  QStringList files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) return {};
    files << url.toLocalFile();
  }
  return files;
}

}  // namespace

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  const QStringList files = DroppedFiles(event->mimeData());
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  // Once the drop is over: the viewer is modal, and the program the files came from waits
  // for the drop to end.
  QTimer::singleShot(0, this, [this, files] {
    for (const QString& file : files) OpenRecentReport(file);
  });
}

void TMainForm::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) MdiArea->setBackground(palette().brush(QPalette::Dark));
  QMainWindow::changeEvent(event);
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

void TMainForm::ReloadKnowledge() { SetKnowledge(LoadKnowledgeWithWarnings(files_)); }

void TMainForm::SetKnowledge(TKnowledgePtr knowledge) {
  knowledge_ = std::move(knowledge);
  FillNewMenu();
}

void TMainForm::FillNewMenu() {
  const std::size_t count = knowledge_->templates.items.size();
  New2->clear();  // the entries of the knowledge before, if any
  FillTemplateMenu(New2, &TMainForm::NewSpreadClick);
  // The commands after the templates make spreads of them too: without templates the list
  // stays empty.
  if (count > 0) New2->addActions(QList<QAction*>(newCommands_.begin(), newCommands_.end()));
  if (!ManualEntryMenu) ManualEntryMenu = new QMenu(this);
  ManualEntryMenu->clear();
  FillTemplateMenu(ManualEntryMenu, &TMainForm::ManualEntryClick);
}

// The templates as entries of `menu`, in submenus where they are many. An entry's caption is
// the name as loaded: an "&" marks the accelerator and a name "-" makes a separator.
void TMainForm::FillTemplateMenu(QMenu* menu, void (TMainForm::*choose)(std::size_t)) {
  const auto addEntry = [this, choose](QMenu& into, std::size_t i) {
    QAction* entry = into.addAction(QString());
    entry->setData(static_cast<int>(i));
    SetCaption(entry, FromCp1251(knowledge_->templates.items[i].name));
    if (!entry->isSeparator()) {
      ActionList1->Add(entry, [this, i, choose] { (this->*choose)(i); }, [] { return true; });
    }
  };
  FillPagedMenu(*menu, knowledge_->templates.items.size(), QStringLiteral("Расклады %1–%2"), addEntry);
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

TMDIChild* TMainForm::MakeSpread(const TRuneDeskTpl& tpl, TRuneDesk desk, const QString& title,
                                 std::function<void(TMDIChild&)> painted) {
  TSpreadHooks hooks;
  // The interpretation dialog is built while the reader looks at the first spread, so that the
  // first F9 finds it ready, with the glyphs of that spread's overview loaded; it waits for the
  // spread's first frame, which it would delay.
  hooks.painted = [this, painted = std::move(painted)](TMDIChild& child) {
    if (painted) painted(child);
    // Its window of the window system is left to F9: made now, on X it has the main window
    // repainted whole, twice, a few frames after the spread.
    if (!interpretDialog_) QTimer::singleShot(0, this, [this, spread = QPointer<TMDIChild>(&child)] {
      InterpretDialog()->ensurePolished();
      if (spread) InterpretDialog()->Prepare(spread->desk, spread->tpl, spread->Values());
    });
  };
  // The dialog shows the spread with the knowledge the window is built with, below.
  hooks.interpret = [this, knowledge = knowledge_](TMDIChild& child, int first) {
    InterpretDialog()->ShowInterpretation(child.desk, child.tpl, knowledge, first, child.Details);
  };
  hooks.questionEdited = [this](TMDIChild& child) {
    Journal->SaveQuestion(&child, child.ReadingId(), child.Question());
  };
  auto* child = new TMDIChild(tpl, std::move(desk), title, knowledge_, std::move(hooks));
  child->SetPlaceCaptions(PlaceCaptions1 && PlaceCaptions1->isChecked());
  return child;
}

TMDIChild* TMainForm::OpenSpread(const TRuneDeskTpl& tpl, TRuneDesk desk, const QString& title,
                                 TReadingSource source) {
  // The cast is given to the journal once the window's first picture is out: written at once, it
  // would share that frame's time. Until then the window's hook holds it, with the time of the
  // cast; the question is the one typed by the time it is given.
  std::function<void(TMDIChild&)> record;
  const bool recording = Journal->Recording();
  if (recording) {
    record = [this, reading = NewReading(tpl, desk.runes, QString(), source)](TMDIChild& child) mutable {
      if (!Journal->Recording()) {  // turned off since the cast
        child.MarkNotKept();
        return;
      }
      reading.question = child.Question().toStdString();
      Journal->Record(std::move(reading), &child, [window = &child](int64_t id) { window->SetReadingId(id); });
    };
  }
  TMDIChild* child = MakeSpread(tpl, std::move(desk), title, std::move(record));
  child->Details.enteredByHand = source == TReadingSource::Entered;
  if (!recording) child->MarkNotKept();
  AddChild(*MdiArea, child);
  child->FitSpread(MdiArea->viewport()->rect());
  return child;
}

TMDIChild* TMainForm::OpenReading(const TJournalReading& reading) {
  TRuneDesk desk{TRuneDeskTpl{}};
  desk.runes = reading.runes;
  for (const TRune& r : reading.runes) desk.used[static_cast<std::size_t>(r.rune)] = true;
  const QString title = FromCp1251(reading.tpl.name) + QStringLiteral(" — ") +
                        TReadingsModel::DateText(reading.castUtcMs, reading.utcOffsetMin);
  TRuneDeskTpl tpl = reading.tpl;
  TakeReadingOrder(tpl, knowledge_->templates);  // the journal keeps no reading order
  TMDIChild* child = MakeSpread(tpl, std::move(desk), title);
  child->Details = JournalDetails(reading);
  child->SetQuestion(QString::fromUtf8(reading.question.data(), static_cast<qsizetype>(reading.question.size())));
  child->SetReadingId(reading.id);
  AddChild(*MdiArea, child);
  child->FitSpread(MdiArea->viewport()->rect());
  return child;
}

TJournalForm* TMainForm::JournalWindow() const { return journalForm_.data(); }

// One journal window: a second request brings it to the front.
void TMainForm::Journal1Execute() {
  if (journalForm_) {
    MdiArea->setActiveSubWindow(journalForm_);
    return;
  }
  journalForm_ = new TJournalForm(*Journal, knowledge_);
  journalForm_->OpenReading = [this](const TJournalReading& reading) { OpenReading(reading); };
  journalForm_->WhyJournalStays = [this]() -> QString {
    for (QMdiSubWindow* window : MdiArea->subWindowList()) {
      if (qobject_cast<TMDIChild*>(window))
        return QStringLiteral("Закройте окна раскладов, прежде чем открыть другой журнал: их расклады и вопросы "
                              "записываются в этот.");
    }
    return {};
  };
  AddStatisticsTab(*journalForm_);
  MdiArea->addSubWindow(journalForm_);
  // Wide enough for the statistics' chart beside its whole tables, where the workspace allows.
  journalForm_->resize(MdiArea->size().boundedTo(QSize(1260, 620)));
  journalForm_->move(0, 0);
  journalForm_->show();
  journalForm_->Search->setFocus();
}

void TMainForm::JournalRecord1Execute() { Journal->SetRecording(JournalRecord1->isChecked()); }

void TMainForm::Learn1Execute() {
  if (learningForm_) {
    MdiArea->setActiveSubWindow(learningForm_);
    return;
  }
  learningForm_ = new TLearningForm(*Journal, knowledge_);
  MdiArea->addSubWindow(learningForm_);
  learningForm_->resize(MdiArea->size().boundedTo(QSize(760, 560)));
  learningForm_->move(0, 0);
  learningForm_->show();
}

void TMainForm::Settings1Execute() {
  TSettingsForm settings(this, Journal->Recording());
  if (settings.exec() != QDialog::Accepted) return;
  settings.ApplyAppearance();
  if (settings.Recording->isChecked() != Journal->Recording()) {
    JournalRecord1->setChecked(settings.Recording->isChecked());
    JournalRecord1Execute();
  }
  if (settings.PlaceCaptions->isChecked() != PlaceCaptions1->isChecked()) {
    PlaceCaptions1->setChecked(settings.PlaceCaptions->isChecked());
    PlaceCaptions1Execute();
  }
  ProgramSettings().setValue(QLatin1String(NewCardsPerDayKey), settings.NewPerDay->value());
  if (learningForm_) learningForm_->NewPerDay->setValue(settings.NewPerDay->value());
}

// Remembered for the next runs; every desk open follows at once.
void TMainForm::PlaceCaptions1Execute() {
  const bool on = PlaceCaptions1->isChecked();
  ProgramSettings().setValue(QLatin1String(PlaceCaptionsKey), on);
  for (QMdiSubWindow* window : MdiArea->subWindowList()) {
    if (auto* child = qobject_cast<TMDIChild*>(window)) child->SetPlaceCaptions(on);
  }
}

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
  TRuneEntryForm dialog(tpl, knowledge, this);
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
    QFile resource(QString::fromLatin1(OwnTemplatesExample));
    if (!resource.open(QIODevice::ReadOnly)) throw std::runtime_error("В программе нет примера своих раскладов");
    const QByteArray bytes = resource.readAll();
    SaveFileSafely(ToPath(example), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                   "пример своих раскладов");
  }
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) ShowFolderPlace(this, folder);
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
  TJournalReading ordered = *reading;
  TakeReadingOrder(ordered.tpl, knowledge_->templates);
  return JournalReadingJob(ordered, knowledge_->values);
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

void TMainForm::WholeReading1Execute() { ShowWholeReading(ActiveChild()->Reading(), this); }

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
