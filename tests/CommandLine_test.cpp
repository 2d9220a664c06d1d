#include "app/CommandLine.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include "helpers.h"
#include "platform/QtText.h"

namespace {

TEST(CommandLine, OptionsAndReports) {
  const TProgramOptions none = ParseCommandLine({QStringLiteral("velanta")});
  EXPECT_FALSE(none.journal);
  EXPECT_FALSE(none.knowledge);
  EXPECT_TRUE(none.reports.isEmpty());
  EXPECT_FALSE(none.newInstance);
  EXPECT_TRUE(ParseCommandLine({QStringLiteral("velanta"), QStringLiteral("--new-instance")}).newInstance);

  const TProgramOptions all = ParseCommandLine(
      {QStringLiteral("velanta"), QStringLiteral("--journal"), QStringLiteral("/tmp/j.sqlite"),
       QStringLiteral("--knowledge"), QStringLiteral("/tmp/мои знания"), QStringLiteral("Три норны.rtf"),
       QStringLiteral("/tmp/b.rtf")});
  ASSERT_TRUE(all.journal && all.knowledge);
  EXPECT_EQ(FromPath(*all.journal), QStringLiteral("/tmp/j.sqlite"));
  EXPECT_EQ(FromPath(*all.knowledge), QStringLiteral("/tmp/мои знания"));
  EXPECT_EQ(all.reports, (QStringList{QDir::current().absoluteFilePath(QStringLiteral("Три норны.rtf")),
                                      QStringLiteral("/tmp/b.rtf")}));
}

TEST(CommandLine, WrongOptionsAreToldNotTaken) {
  struct {
    QStringList arguments;
    const char* told;
  } const cases[] = {
      {{QStringLiteral("--journal=")}, "--journal пустое значение"},
      {{QStringLiteral("--knowledge"), QString()}, "--knowledge пустое значение"},
      {{QStringLiteral("--journal")}, "journal"},
      {{QStringLiteral("--nothing")}, "nothing"},
      {{QStringLiteral("a.rtf"), QString()}, "Пустое имя файла отчёта"},
  };
  for (const auto& c : cases) {
    QString error;
    EXPECT_FALSE(ReadCommandLine(QStringList{QStringLiteral("velanta")} + c.arguments, error)) << c.told;
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.told))) << error.toStdString();
  }
  QString error;
  const auto given = ReadCommandLine({QStringLiteral("velanta"), QStringLiteral("--journal=j.sqlite")}, error);
  ASSERT_TRUE(given && given->journal) << error.toStdString();
  EXPECT_EQ(*given->journal, std::filesystem::path("j.sqlite"));
  // A name that begins with ':' is a file in the current folder, not one of Qt's resources.
  const auto colon = ReadCommandLine({QStringLiteral("velanta"), QStringLiteral("--knowledge=:x"), QStringLiteral(":r.rtf")}, error);
  ASSERT_TRUE(colon && colon->knowledge);
  EXPECT_EQ(FromPath(*colon->knowledge), QDir::currentPath() + QStringLiteral("/:x"));
  EXPECT_EQ(colon->reports, QStringList{QDir::currentPath() + QStringLiteral("/:r.rtf")});

  // The program itself ends with the message, before any window.
  QProcess program;
  program.setProcessChannelMode(QProcess::MergedChannels);
  program.start(QStringLiteral(VELANTA_PROGRAM), {QStringLiteral("--knowledge=")});
  ASSERT_TRUE(program.waitForFinished(20000));
  EXPECT_NE(program.exitCode(), 0);
  EXPECT_TRUE(QString::fromUtf8(program.readAll()).contains(QStringLiteral("--knowledge пустое значение")));
}

TEST(CommandLine, KnowledgeComesFromTheGivenFolderWithTheUsersOwnOverIt) {
  TempDir home;
  const QByteArray before = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home.File("data")));
  TProgramOptions options;
  options.knowledge = home.Path() / "shipped";
  const TKnowledgeFiles files = KnowledgeFilesOf(options);
  EXPECT_EQ(files.templates, home.Path() / "shipped" / "templates.dat");
  EXPECT_EQ(files.values, home.Path() / "shipped" / "values.dat");
  ASSERT_TRUE(files.userFolder);
  EXPECT_EQ(*files.userFolder, home.Path() / "data" / "velanta");
  qputenv("XDG_DATA_HOME", before);
}

// The program itself: --help and --version print and end, with no display to be had (over ssh,
// on a text console); the usage line names the command, not the path that started it.
TEST(CommandLine, HelpAndVersionPrintAndEndWithoutADisplay) {
  for (const char* option : {"--help", "--version"}) {
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VELANTA_PROGRAM), {QString::fromLatin1(option)});
    ASSERT_TRUE(program.waitForFinished(20000)) << option;
    const QString out = QString::fromUtf8(program.readAll());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << option << "\n" << out.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << option << "\n" << out.toStdString();
    if (std::string_view(option) == "--version") {
      EXPECT_TRUE(out.contains(QStringLiteral(VELANTA_VERSION))) << out.toStdString();
    } else {
      EXPECT_TRUE(out.startsWith(QStringLiteral("Использование: velanta [параметры]"))) << out.toStdString();
      for (const char* named : {"--journal", "--knowledge", "--new-instance", "--version", "отчёт.rtf"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(named))) << named << "\n" << out.toStdString();
    }
  }
}

}  // namespace
