#include "app/StartUp.h"

#include <vector>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

#include "app/Instance.h"
#include "app/Main.h"
#include "interpret/ReportViewer.h"
#include "journal/Journal.h"
#include "journal/JournalKeeper.h"
#include "platform/Appearance.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/FirstPaint.h"
#include "platform/Icons.h"
#include "platform/KeyboardCues.h"
#include "platform/QtText.h"
#include "platform/Settings.h"

namespace {

const char* const ValuesFailure = "Невозможно загрузить значения рун";
const char* const TemplatesFailure = "Не удалось загрузить расклады: список «Новый» пуст";

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

QString FileForUser(const std::filesystem::path& file) {
  return QDir::toNativeSeparators(QFileInfo(FromPath(file)).absoluteFilePath());
}

// "<file>, строка <n>: <reason>"; without the line when the file could not be opened.
std::string ValuesErrorDetail(const std::filesystem::path& fileName, const TValuesError& error) {
  QString where = FileForUser(fileName);
  if (error.line > 0) where += QStringLiteral(", строка %1").arg(error.line);
  return (where + QStringLiteral(": ") + QString::fromStdString(error.reason)).toStdString();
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

void SetUpApplication(QApplication& app) {
  // The application's name is plain ASCII: on X11 it is the windows' class, which the desktop
  // entry's StartupWMClass names. What the user reads is the display name: the caption of the
  // message boxes, and on X11 the end of a dialog's title («Настройки — Веланта»).
  QApplication::setApplicationName(QString::fromLatin1(CommandName));
  QApplication::setApplicationDisplayName(Text(ProgramTitle));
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
  // Dates, calendars and numbers in Russian under any LANG, as the texts are.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  ApplyAppearance(app, SavedAppearance());
  UseDarkPaletteWhenAsked(app);
  ShowMnemonicsWithAlt(app);
  // Before the first file dialog reads it: Qt's memory of folders, shared with every Qt
  // program, may name one whose listing would hang the dialog.
  ForgetUnusableSharedFolders();
}

TKnowledgePtr LoadKnowledgeWithWarnings(const TKnowledgeFiles& files) {
  TValuesError error;
  TReadError templatesError;
  std::vector<TUserKnowledgeProblem> userProblems;
  TKnowledgePtr knowledge = LoadKnowledge(files, &error, &templatesError, &userProblems);
  WarnOfTemplates(templatesError);
  WarnOfUserKnowledge(userProblems);
  if (!knowledge) throw TStartError(ValuesFailure, ValuesErrorDetail(files.values, error));
  return knowledge;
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
  const QString chosen = ProgramSettings().value(JournalFileKey).toString();
  if (!chosen.isEmpty()) return ToPath(QDir::fromNativeSeparators(chosen));
  return DefaultJournalPath();
}

int RunProgram(const TKnowledgeFiles& files, const TProgramOptions& options) {
  // One program per journal: a second start shows its reports in the first one and ends.
  const std::filesystem::path journal = JournalFile(options);
  const QString address = InstanceAddress(journal);
  if (!options.newInstance && HandToRunningProgram(address, options.reports)) return 0;
  std::unique_ptr<TMainForm> mainForm = CreateMainForm(files);
  if (!mainForm) return 1;
  TInstanceServer instance;
  if (!options.newInstance) instance.Listen(address);
  QObject::connect(&instance, &TInstanceServer::Started, mainForm.get(), [form = mainForm.get()](const QStringList& reports) {
    form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
    form->show();
    form->raise();
    form->activateWindow();
    // Once the later start has its answer: the viewer is modal.
    QTimer::singleShot(0, form, [form, reports] {
      for (const QString& report : reports) ShowReport(report, form);
    });
  });
  // On a thread of its own, once the window's first frame is drawn: the opening does not share
  // the start's first paint, and the check of a large journal holds up neither.
  mainForm->Journal->OpenAfterFirstPaint(journal, !options.journal, mainForm.get());
  // The clear button of the question line and of the journal's search, made then too: not at
  // the first letter typed into either.
  new TAfterFirstPaint(*mainForm, TJournalKeeper::FirstPaintWaitMs,
                       [form = mainForm.get()] { PrepareStandardIcon(QStyle::SP_LineEditClearButton, *form); });
  mainForm->show();
  for (const QString& report : options.reports) ShowReport(report, mainForm.get());
  QApplication::exec();
  return 0;
}
