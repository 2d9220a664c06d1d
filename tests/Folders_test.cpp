/*
 * Tests which folders the program accepts, remembers and falls back to, and that a window's size
 * survives from one window to the next. The fixture points the XDG variables into a temporary home
 * before each test and puts the old values back afterwards, so a test begins with nothing
 * remembered. Tests then write through one call and read back through another, under the same key.
 */
#include "platform/Folders.h"

#include <QDir>
#include <QStandardPaths>
#include <QWidget>

#include <gtest/gtest.h>

#include "helpers.h"
#include "platform/Settings.h"

namespace {

// Settings and standard folders of a fresh temporary home, for the length of one test.
class FoldersTest : public testing::Test {
 protected:
  // Has to run before the test body, since the functions under test take their places from these
  // variables.
  void SetUp() override {
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home_.File("config")));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home_.File("data")));
  }
  // A variable that was unset before comes back empty, which the XDG rules treat as the same
  // thing.
  void TearDown() override {
    qputenv("XDG_CONFIG_HOME", config_);
    qputenv("XDG_DATA_HOME", data_);
  }
  // Member initializers run before SetUp, so these hold the values from outside the test.
  const QByteArray config_ = qgetenv("XDG_CONFIG_HOME");
  const QByteArray data_ = qgetenv("XDG_DATA_HOME");
  TempDir home_;
};

TEST_F(FoldersTest, UnusableFolders) {
  const struct {
    const char* name;
    QString folder;
  } rows[] = {
      {"empty", QString()},
      {"relative", QStringLiteral("docs")},
      {"missing", QString::fromStdString(home_.File("missing"))},
      {"a file", QString::fromStdString(home_.Write("file.rtf", "{\\rtf1}"))},
      {"proc", QStringLiteral("/proc")},
      {"under proc", QStringLiteral("/proc/self")},
      {"sys", QStringLiteral("/sys/kernel")},
      {"dev", QStringLiteral("/dev")},
  };
  for (const auto& row : rows) EXPECT_FALSE(IsUsableFolder(row.folder)) << row.name;
  // The temporary home itself passes, so the refusals above are not simply a refusal of
  // everything.
  EXPECT_TRUE(IsUsableFolder(QString::fromStdString(home_.Path().string())));
}

TEST_F(FoldersTest, ALinkIntoProcIsNotUsable) {
  // Nothing in the link's own path mentions /proc, so the check has to follow the link to refuse
  // it.
  std::filesystem::create_directory_symlink("/proc/self", home_.Path() / "looks-harmless");
  EXPECT_FALSE(IsUsableFolder(QString::fromStdString(home_.File("looks-harmless"))));
}

TEST_F(FoldersTest, ARememberedProcFolderGivesWayToTheDocuments) {
  // Written straight into the settings, past RememberFolderOf, so the folder has to be checked
  // again when it is read.
  ProgramSettings().setValue(QStringLiteral("folders/reports"), QStringLiteral("/proc"));
  EXPECT_EQ(DialogFolder(QStringLiteral("reports")), DocumentsFolder());
  EXPECT_NE(DocumentsFolder(), QStringLiteral("/proc"));
}

TEST_F(FoldersTest, TheFolderOfTheLastFileIsRemembered) {
  // The file is never created; its folder existing is enough for it to be remembered.
  const QString file = QString::fromStdString(home_.File("Три норны.rtf"));
  RememberFolderOf(QStringLiteral("reports"), file);
  EXPECT_EQ(DialogFolder(QStringLiteral("reports")), QString::fromStdString(home_.Path().string()));
  RememberFolderOf(QStringLiteral("reports"), QStringLiteral("/proc/kmsg"));  // not taken
  EXPECT_EQ(DialogFolder(QStringLiteral("reports")), QString::fromStdString(home_.Path().string()));
}

TEST_F(FoldersTest, TheUserDataFolderFollowsXdgDataHomeWhenItIsAbsolute) {
  EXPECT_EQ(UserDataFolder(), QString::fromStdString(home_.File("data")) + QStringLiteral("/velanta"));
  const QByteArray before = qgetenv("XDG_DATA_HOME");
  // A relative value is ignored, and the folder falls back to .local/share under the home folder.
  qputenv("XDG_DATA_HOME", "rel");
  EXPECT_EQ(UserDataFolder(), QDir::homePath() + QStringLiteral("/.local/share/velanta"));
  qputenv("XDG_DATA_HOME", before);
}

}  // namespace

namespace {

TEST_F(FoldersTest, TheShippedDataFolderIsTheInstalledOneThenTheBuildsRunFolder) {
  namespace fs = std::filesystem;
  // An installed tree: a program in usr/libexec/velanta has its data in usr/share/velanta.
  const fs::path prefix = home_.Path() / "usr";
  fs::create_directories(prefix / "libexec/velanta");
  fs::create_directories(prefix / "share/velanta");
  const QString program = QString::fromStdString((prefix / "libexec/velanta").string());
  // With no values.dat anywhere, the installed folder all the same, never the current folder.
  EXPECT_EQ(ShippedDataFolder(program), QString::fromStdString((prefix / "share/velanta").string()));
  // A values.dat now lies beside the program, and that folder is also made the current one.
  // Neither may win over the installed folder.
  home_.Write("usr/libexec/velanta/values.dat", "!0=x\n");
  const QString before = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString((prefix / "libexec/velanta").string()));
  EXPECT_EQ(ShippedDataFolder(program), QString::fromStdString((prefix / "share/velanta").string()));
  QDir::setCurrent(before);
  home_.Write("usr/share/velanta/values.dat", "!0=x\n");
  EXPECT_EQ(ShippedDataFolder(program), QString::fromStdString((prefix / "share/velanta").string()));

  // A build tree: the data lies in the run folder below the program's own folder.
  const fs::path build = home_.Path() / "build";
  fs::create_directories(build / "run");
  home_.Write("build/run/values.dat", "!0=x\n");
  EXPECT_EQ(ShippedDataFolder(QString::fromStdString(build.string())),
            QString::fromStdString((build / "run").string()));
}

}  // namespace

namespace {

// A resizable window comes back at the size it had when it was last hidden.
TEST_F(FoldersTest, AWindowComesBackAtItsLastSize) {
  {
    // The inner block destroys this window before the second one is made, so the size can only
    // come from what was stored.
    QWidget window;
    window.resize(300, 200);
    RememberWindowSize(window, QStringLiteral("test"));
    EXPECT_EQ(window.size(), QSize(300, 200)) << "nothing remembered yet";
    window.show();
    window.resize(420, 310);
    window.hide();
  }
  QWidget again;
  // The default size is set first, because the remembered 420 by 310 has to replace it.
  again.resize(300, 200);
  RememberWindowSize(again, QStringLiteral("test"));
  EXPECT_EQ(again.size(), QSize(420, 310));
}

}  // namespace
