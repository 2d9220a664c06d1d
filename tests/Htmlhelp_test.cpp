#include "help/Htmlhelp.h"

#include "help/HelpViewer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>

#include <QMessageBox>

#include <gtest/gtest.h>

#include "platform/Folders.h"

#include "gui_helpers.h"
#include "helpers.h"

namespace {

const QString kShipped = QStringLiteral(VELANTA_SOURCE_DIR "/resources/Velanta.chm");

int VisibleWindows() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible()) ++count;
  return count;
}

// Each test starts and ends with no help window open, in a working directory of its own that
// also stands for the program's data folder.
class HtmlhelpTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    previous_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    SetProgramDataFolder(dir_.path());
  }
  void TearDown() override {
    HtmlHelpDone();
    SetProgramDataFolder({});
    QDir::setCurrent(previous_);
  }
  void CopyHelp(const QString& to) { ASSERT_TRUE(QFile::copy(kShipped, to)); }

  QTemporaryDir dir_;
  QString previous_;
  QWidget owner_;
};

TEST_F(HtmlhelpTest, OpensTheContentsAndRaisesTheOpenWindowAgain) {
  CopyHelp(QStringLiteral("Velanta.chm"));
  QPointer<QWidget> help = HH(&owner_, "Velanta.chm", HH_DISPLAY_TOC);
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->isVisible());
  EXPECT_TRUE(help->isWindow());
  EXPECT_EQ(help->parentWidget(), &owner_);
  auto* viewer = qobject_cast<HelpViewer*>(help.data());
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->Tabs()->currentIndex(), 0);

  viewer->Tabs()->setCurrentIndex(1);
  EXPECT_EQ(HH(&owner_, "Velanta.chm", HH_DISPLAY_TOC), help.data());
  EXPECT_EQ(viewer->Tabs()->currentIndex(), 0);

  // Another owner (the About box) takes the same window over; the window stays open when
  // the About box closes.
  QWidget about;
  about.show();
  EXPECT_EQ(HH(&about, "Velanta.chm", HH_DISPLAY_TOC), help.data());
  EXPECT_EQ(help->parentWidget(), &about);
  EXPECT_TRUE(help->isVisible());
  about.hide();
  EXPECT_TRUE(help->isVisible());

  HtmlHelpDone();
  EXPECT_FALSE(help);
}

TEST_F(HtmlhelpTest, OpensThePageNamedAfterTheFile) {
  CopyHelp(QStringLiteral("Velanta.chm"));
  QPointer<QWidget> help = HH(&owner_, "Velanta.chm::/statistics.html", HH_DISPLAY_TOPIC);
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->isVisible());
  auto* viewer = qobject_cast<HelpViewer*>(help.data());
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->CurrentPage(), "/statistics.html");
  // The same window, another page.
  EXPECT_EQ(HH(&owner_, "Velanta.chm::/report.html", HH_DISPLAY_TOPIC), help.data());
  EXPECT_EQ(viewer->CurrentPage(), "/report.html");
}

TEST_F(HtmlhelpTest, OtherCommandsAndNoFileNameShowNothing) {
  CopyHelp(QStringLiteral("Velanta.chm"));
  // A page is asked for after "::"; without one there is nothing to show.
  for (uint32_t command : {0u, 2u, 3u, 0x000Fu, 0xFFFFFFFFu})
    EXPECT_EQ(HH(&owner_, "Velanta.chm", command), nullptr) << command;
  EXPECT_EQ(HH(&owner_, "::/index.html", HH_DISPLAY_TOPIC), nullptr);
  EXPECT_EQ(HH(&owner_, "", HH_DISPLAY_TOC), nullptr);
  EXPECT_EQ(HH(&owner_, nullptr, HH_DISPLAY_TOC), nullptr);
  EXPECT_EQ(VisibleWindows(), 0);
}

// A help file that is missing or cannot be shown: a warning that names it and says what is
// wrong, and no help window. Opening a pipe or a device returns at once.
TEST_F(HtmlhelpTest, MissingOrBrokenHelpFilesAreNamedInAWarning) {
  QFile text(QStringLiteral("text.chm"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("Это не файл справки.\n");
  text.close();
  TempDir dir;
  std::vector<HostileFile> bad = HostileFiles(dir, "Velanta.chm", 0);
  bad.pop_back();  // the help file has no size cap
  const std::string here = QDir::currentPath().toStdString();
  bad.push_back({"a missing file", here + "/missing.chm", "Справка не найдена: «" + here + "/missing.chm»."});
  bad.push_back({"a text file", here + "/text.chm", "Справка не открывается: файл «" + here + "/text.chm» повреждён"});
  bad.push_back({"the working folder", here, "«" + here + "»: это папка, а не файл"});
  for (const HostileFile& file : bad) {
    QString message;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
      message = box->text();
      box->accept();
    });
    EXPECT_EQ(HH(&owner_, file.path.c_str(), HH_DISPLAY_TOC), nullptr) << file.name;
    EXPECT_TRUE(message.contains(QString::fromStdString(file.reasonPart))) << file.name << ": " << message.toStdString();
  }
  EXPECT_EQ(VisibleWindows(), 0);
}

TEST_F(HtmlhelpTest, ClosingTheWindowLetsTheNextRequestOpenItAnew) {
  CopyHelp(QStringLiteral("Velanta.chm"));
  QPointer<QWidget> first = HH(&owner_, "Velanta.chm", HH_DISPLAY_TOC);
  ASSERT_TRUE(first);
  first->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(first);
  QWidget* second = HH(&owner_, "Velanta.chm", HH_DISPLAY_TOC);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->isVisible());
}

// The help of the menu, F1 and the About box asks for the bare name: the program's data folder
// holds it. Missing there, the request says so and names the file it looked for.
TEST_F(HtmlhelpTest, TheBareNameIsTheDataFoldersHelpAndAMissingOneIsTold) {
  const std::string expected = "Справка не найдена: «" + dir_.filePath(QStringLiteral("Velanta.chm")).toStdString() + "».";
  const std::pair<const char*, uint32_t> requests[] = {{"Velanta.chm", HH_DISPLAY_TOC},
                                                       {"Velanta.chm::/statistics.html", HH_DISPLAY_TOPIC}};
  for (const auto& [request, command] : requests) {
    QString message;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
      message = box->text();
      box->accept();
    });
    EXPECT_EQ(HH(&owner_, request, command), nullptr) << request;
    EXPECT_EQ(message.toStdString(), expected) << request;
  }
  EXPECT_EQ(VisibleWindows(), 0);
  CopyHelp(QStringLiteral("Velanta.chm"));
  QPointer<QWidget> help = HH(&owner_, "Velanta.chm", HH_DISPLAY_TOC);
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->isVisible());
}

}  // namespace
