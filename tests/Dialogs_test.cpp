#include "platform/Dialogs.h"

#include <sys/stat.h>

#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QFileDialog>
#include <QMenu>
#include <QMimeDatabase>
#include <QSettings>
#include <QUrl>

#include <gtest/gtest.h>

#include "app/Main.h"
#include "gui_helpers.h"
#include "helpers.h"
#include "platform/Folders.h"
#include "program_fixture.h"
#include "spread/ChildWin.h"

namespace {

QString Url(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)).toString(); }

TEST(Dialogs, OnlyUsableFoldersAreOffered) {
  TempDir dir;
  const QString home = Url(dir.Path().string());
  const QString file = Url(dir.Write("report.rtf", "{\\rtf1}"));
  const QStringList urls = {QStringLiteral("file:"),  // the computer's drives
                            home,
                            QStringLiteral("file:///proc"),
                            QStringLiteral("file:///proc/self/fd"),
                            QStringLiteral("file:///sys/kernel"),
                            QStringLiteral("file:///dev/fd"),
                            Url(dir.File("gone")),
                            file,
                            QStringLiteral("https://example.org/"),
                            QStringLiteral("relative/folder")};
  EXPECT_EQ(UsableFolderUrls(urls), (QStringList{QStringLiteral("file:"), home}));
}

// Types and icons come from the name alone: a file called .rtf that holds a PNG picture is an
// RTF document, and a named pipe, whose reading would wait for a writer, is not opened at all.
TEST(Dialogs, IconProviderJudgesByNameAndNeverReads) {
  TempDir dir;
  const std::string picture = dir.Write("report.rtf", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  const std::string pipe = dir.File("pipe.txt");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const TNameIconProvider provider;
  const QString rtf = QMimeDatabase().mimeTypeForName(QStringLiteral("text/rtf")).comment();
  EXPECT_EQ(provider.type(QFileInfo(QString::fromStdString(picture))), rtf);
  EXPECT_FALSE(provider.icon(QFileInfo(QString::fromStdString(picture))).isNull());
  EXPECT_EQ(provider.type(QFileInfo(QString::fromStdString(pipe))), QStringLiteral("Особый файл"));
  EXPECT_EQ(provider.type(QFileInfo(QString::fromStdString(dir.Path().string()))), QStringLiteral("Папка"));
}

// Qt's memory of folders, shared by every Qt program, names folders under /proc, /sys and /dev,
// as a user who once looked there in another program leaves it: every dialog of the program
// still opens in the documents folder, with none of them in its sidebar or history, answers,
// and leaves the shared memory clean.
TEST(Dialogs, SharedFolderMemoryUnderProcSysAndDevIsNeverTaken) {
  TempDir dir;
  const QString kept = Url(dir.Path().string());
  {
    QSettings shared(QSettings::UserScope, QStringLiteral("QtProject"));
    shared.beginGroup(QStringLiteral("FileDialog"));
    shared.setValue(QStringLiteral("lastVisited"), QStringLiteral("file:///proc/self"));
    shared.setValue(QStringLiteral("history"), QStringList{QStringLiteral("file:///proc"),
                                                           QStringLiteral("file:///sys/kernel"), kept,
                                                           QStringLiteral("file:///dev/fd")});
    shared.setValue(QStringLiteral("shortcuts"),
                    QStringList{QStringLiteral("file:"), QStringLiteral("file:///proc/self"),
                                QStringLiteral("file:///sys"), QStringLiteral("file:///dev/fd"), kept});
  }
  const TKnowledgeFiles files = FreshProgram();
  SetUpApplication(*qApp);  // as the program starts
  std::unique_ptr<TMainForm> form = CreateMainForm(files);
  ASSERT_TRUE(form);
  form->show();
  form->New2->actions()[0]->trigger();
  ASSERT_TRUE(form->ActiveChild());

  const QString documents = QDir(DocumentsFolder()).absolutePath();
  const auto unusable = [](const QString& path) {
    return path.startsWith(QStringLiteral("/proc")) || path.startsWith(QStringLiteral("/sys")) ||
           path.startsWith(QStringLiteral("/dev"));
  };
  const std::vector<std::pair<const char*, std::function<void()>>> dialogs = {
      {"open", [&] { form->FileOpen1->trigger(); }},
      {"save", [&] { form->ActiveChild()->SaveInterpretation(); }},
      {"pdf", [&] { form->FileExportPdf1->trigger(); }},
  };
  for (const auto& [name, open] : dialogs) {
    bool shown = false;
    WhenModal<QFileDialog>([&, name = name](QFileDialog* dialog) {
      shown = true;
      EXPECT_EQ(dialog->directory().absolutePath(), documents) << name;
      for (const QUrl& url : dialog->sidebarUrls())
        EXPECT_FALSE(unusable(url.toLocalFile())) << name << " " << url.toString().toStdString();
      for (const QString& folder : dialog->history()) EXPECT_FALSE(unusable(folder)) << name << " " << folder.toStdString();
      EXPECT_TRUE(dynamic_cast<const TNameIconProvider*>(dialog->iconProvider())) << name;
      dialog->reject();
    });
    open();
    EXPECT_TRUE(WaitUntil([&] { return shown; })) << name;
  }
  QSettings shared(QSettings::UserScope, QStringLiteral("QtProject"));
  shared.beginGroup(QStringLiteral("FileDialog"));
  EXPECT_FALSE(unusable(QUrl(shared.value(QStringLiteral("lastVisited")).toString()).toLocalFile()));
  for (const QString& key : {QStringLiteral("history"), QStringLiteral("shortcuts")}) {
    const QStringList urls = shared.value(key).toStringList();
    for (const QString& url : urls) EXPECT_FALSE(unusable(QUrl(url).toLocalFile())) << url.toStdString();
  }
}

// Where no program shows a folder, the dialog says where it is: the path selectable, and
// «Копировать» puts it on the clipboard.
TEST(Dialogs, AFolderNoProgramShowsIsNamedToCopy) {
  const QString folder = QStringLiteral("/home/читатель/.local/share/velanta");
  QString shown;
  WhenModal<QDialog>([&](QDialog* dialog) {
    if (auto* path = dialog->findChild<QLineEdit*>()) shown = path->text();
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
      if (WithoutMnemonics(button->text()) == QStringLiteral("Копировать")) button->click();
    }
    dialog->reject();
  });
  ShowFolderPlace(nullptr, folder);
  EXPECT_EQ(shown, folder);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), folder);
}

}  // namespace
