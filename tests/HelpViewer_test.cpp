/*
 * Tests the help window on the shipped help file, on a fixture whose links point outside it, and
 * on damaged copies. The tests drive the contents tree, index, search list and page browser as a
 * user would, by selecting entries, emitting their signals or clicking links, and then check which
 * page is current. Tests that click with the mouse show the window first, as a click needs a
 * laid-out page. The damaged copies go through HH, the call that opens help by file name, and not
 * through HelpViewer::Create.
 */
#include "help/HelpViewer.h"

#include "help/ChmFile.h"
#include "help/Htmlhelp.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "UrlRecorder.h"
#include "gui_helpers.h"

#include <memory>

namespace {

const QString kShipped = QStringLiteral(VELANTA_SOURCE_DIR "/resources/Velanta.chm");

// The result can be null, so callers assert it before use. The name passed in is the one the
// ms-its link to this file uses further down.
std::unique_ptr<HelpViewer> OpenShipped() {
  return std::unique_ptr<HelpViewer>(
      HelpViewer::Create(ChmFile::Open(kShipped.toStdString()), "Velanta.chm", nullptr));
}

QStringList TopEntries(const QTreeWidget* tree) {
  QStringList names;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) names << tree->topLevelItem(i)->text(0);
  return names;
}

// The first block of the page whose text is `text`.
QTextBlock FindBlock(const QTextDocument* document, const QString& text) {
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
    if (block.text() == text) return block;
  // An invalid block means that no text matched exactly; callers test it with isValid().
  return {};
}

// Clicks the link whose text is `text` in the page shown.
void ClickLink(QTextBrowser* browser, const QString& text) {
  // The search takes the first occurrence of the text on the page, so the link's text must not
  // appear earlier as plain text.
  const QTextCursor found = browser->document()->find(text);
  ASSERT_FALSE(found.isNull()) << text.toStdString();
  QTextCursor middle(browser->document());
  // Aims at the middle of the text, position 15 for a match from 10 to 20, so that the click lands
  // well inside the link.
  middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
  browser->setTextCursor(middle);
  browser->ensureCursorVisible();
  // cursorRect is in viewport coordinates, so it is read only after the page has scrolled to the
  // cursor.
  const QPoint at = browser->cursorRect(middle).center();
  QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

TEST(HelpViewer, ShowsTheContentsIndexAndFirstPage) {
  const auto viewer = OpenShipped();
  ASSERT_TRUE(viewer);
  EXPECT_EQ(TopEntries(viewer->Contents()),
            (QStringList{"Веланта", "Расклады", "Руны", "Файлы знаний"}));
  EXPECT_EQ(viewer->Contents()->topLevelItem(1)->childCount(), 11);
  EXPECT_EQ(viewer->CurrentPage(), "/index.html");
  EXPECT_EQ(viewer->Tabs()->count(), 3);  // contents, index, search
  ASSERT_TRUE(viewer->Index());
  EXPECT_GT(viewer->Index()->count(), 40);
  EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Справка «Веланты»"));
}

// The search looks through every page: «все» finds the page that says «всё», and the words
// found are marked on the page while the search tab is in front.
TEST(HelpViewer, SearchFindsWordFormsAndMarksThemOnThePage) {
  const auto viewer = OpenShipped();
  ASSERT_TRUE(viewer);
  // The search tab has to be in front before the page opens, or the words would not be marked.
  viewer->Tabs()->setCurrentIndex(2);
  viewer->Search(QStringLiteral("все"));
  QListWidget* results = viewer->SearchResults();
  QListWidgetItem* check = nullptr;
  for (int i = 0; i < results->count(); ++i) {
    // A result keeps the path of its page under Qt::UserRole.
    if (results->item(i)->data(Qt::UserRole).toString() == QStringLiteral("/check.html")) check = results->item(i);
  }
  ASSERT_TRUE(check) << results->count() << " pages found";
  emit results->itemClicked(check);
  EXPECT_EQ(viewer->CurrentPage(), "/check.html");
  QStringList marked;
  for (const QTextEdit::ExtraSelection& mark : viewer->Browser()->extraSelections()) marked << mark.cursor.selectedText();
  EXPECT_TRUE(marked.contains(QStringLiteral("всё"))) << marked.join(u',').toStdString();

  // A search without hits leaves one row that says so, not an empty list, and clears the marks of
  // the search before.
  viewer->Search(QStringLiteral("абракадабра"));
  ASSERT_EQ(results->count(), 1);
  EXPECT_EQ(results->item(0)->text(), QStringLiteral("Ничего не найдено"));
  EXPECT_TRUE(viewer->Browser()->extraSelections().isEmpty());
  // With the contents tab in front the search still fills its list but marks nothing.
  viewer->Tabs()->setCurrentIndex(0);
  viewer->Search(QStringLiteral("руна"));
  EXPECT_GT(results->count(), 5);
  EXPECT_TRUE(viewer->Browser()->extraSelections().isEmpty()) << "marks only while searching";
}

TEST(HelpViewer, LoadsPicturesAndStyleSheetFromInsideTheFile) {
  const auto viewer = OpenShipped();
  ASSERT_TRUE(viewer);
  // A page in a subfolder: its style sheet is "../style.css".
  ASSERT_TRUE(viewer->OpenPage("/spreads/wheel.html"));
  // The heading has this colour once the style sheet has been found and applied, so the check
  // covers the relative path as well.
  const QTextBlock heading =
      FindBlock(viewer->Browser()->document(), QStringLiteral("Колесо года"));
  ASSERT_TRUE(heading.isValid());
  EXPECT_EQ(heading.charFormat().foreground().color(), QColor(0x4a, 0x32, 0x18));

  ASSERT_TRUE(viewer->OpenPage("/runes.html"));
  // The picture's address is relative, and is resolved against the page opened just before.
  const QVariant picture =
      viewer->Browser()->loadResource(QTextDocument::ImageResource, QUrl("images/runes/06.png"));
  QImage image;
  ASSERT_TRUE(image.loadFromData(picture.toByteArray()));
  EXPECT_EQ(image.size(), QSize(37, 50));
}

TEST(HelpViewer, FollowsLinksInsideTheFileOnly) {
  const auto viewer = OpenShipped();
  ASSERT_TRUE(viewer);
  viewer->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer.get()));
  ClickLink(viewer->Browser(), QStringLiteral("Как разложить руны"));
  EXPECT_EQ(viewer->CurrentPage(), "/cast.html");
  // The contents tree follows the page.
  ASSERT_TRUE(viewer->Contents()->currentItem());
  EXPECT_EQ(viewer->Contents()->currentItem()->text(0), QStringLiteral("Как разложить руны"));

  // Going back must update the current page too, not only the text in the browser.
  viewer->Browser()->backward();
  EXPECT_EQ(viewer->CurrentPage(), "/index.html");

  QTextBrowser* browser = viewer->Browser();
  // Each address is tried both as a clicked link and as a picture to load, since the two take
  // different ways through the browser. The page must stay the same and the resource must come
  // back invalid. The signal is emitted directly because the page has no such links.
  for (const char* away : {"file:///etc/passwd", "javascript:alert(1)",
                           "ms-its:Other.chm::/index.html", "../../etc/passwd", "mailto:a@b.c"}) {
    emit browser->anchorClicked(QUrl(QString::fromUtf8(away)));
    EXPECT_EQ(viewer->CurrentPage(), "/index.html") << away;
    EXPECT_FALSE(browser->loadResource(QTextDocument::ImageResource, QUrl(QString::fromUtf8(away)))
                     .isValid())
        << away;
  }
  // An ms-its address that names this very file is followed, unlike the one for Other.chm above.
  emit browser->anchorClicked(QUrl("ms-its:Velanta.chm::/runes.html"));
  EXPECT_EQ(viewer->CurrentPage(), "/runes.html");
}

TEST(HelpViewer, OpensThePageOfAContentsOrIndexEntry) {
  const auto viewer = OpenShipped();
  ASSERT_TRUE(viewer);
  // In the contents, making an entry current is enough to open its page; the index entry below is
  // activated instead.
  viewer->Contents()->setCurrentItem(viewer->Contents()->topLevelItem(2));
  EXPECT_EQ(viewer->CurrentPage(), "/runes.html");

  const QList<QListWidgetItem*> found =
      viewer->Index()->findItems(QStringLiteral("velanta-check"), Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  emit viewer->Index()->itemActivated(found.front());
  EXPECT_EQ(viewer->CurrentPage(), "/check.html");
}


// Counts levels including the item itself: 1 for an item without children, 2 for one whose
// children have none.
int Depth(const QTreeWidgetItem* item) {
  int deepest = 0;
  for (int i = 0; i < item->childCount(); ++i) deepest = std::max(deepest, Depth(item->child(i)));
  return deepest + 1;
}

// A help file whose contents and page point outside it (tests/fixtures/hostile-help, compiled
// with chmcmd): the entries are listed, nothing outside the file is followed.
TEST(HelpViewer, ShowsButDoesNotFollowWhatLeavesTheFile) {
  const std::string fixture = VELANTA_FIXTURES "/hostile-help/hostile.chm";
  const std::unique_ptr<HelpViewer> viewer(
      HelpViewer::Create(ChmFile::Open(fixture), "hostile.chm", nullptr));
  ASSERT_TRUE(viewer);
  // No default topic: the first contents entry that can be shown.
  EXPECT_EQ(viewer->CurrentPage(), "/page.html");
  const QStringList top = TopEntries(viewer->Contents());
  ASSERT_GE(top.size(), 8);
  EXPECT_EQ(top.mid(0, 8), (QStringList{"Наверх", "Скрипт", "Другой файл", "Файл", "Сеть", "Пустой",
                                        "page.html", "Страница"}));
  int deepest = 0;
  for (int i = 0; i < viewer->Contents()->topLevelItemCount(); ++i)
    deepest = std::max(deepest, Depth(viewer->Contents()->topLevelItem(i)));
  // However deep the file nests its contents, the tree may not go beyond 64 levels.
  EXPECT_LE(deepest, 64);

  QTextBrowser* browser = viewer->Browser();
  // The first six entries lead nowhere that may be shown, so selecting them keeps the page.
  for (int i = 0; i < 6; ++i) {
    viewer->Contents()->setCurrentItem(viewer->Contents()->topLevelItem(i));
    EXPECT_EQ(viewer->CurrentPage(), "/page.html") << top[i].toStdString();
  }
  // A refused entry must not leave a step in the history either.
  EXPECT_FALSE(browser->isBackwardAvailable());

  // Takes the addresses that would otherwise go to the desktop. The file scheme is registered too,
  // so that a file link passed on would show up in the list.
  UrlRecorder browserStandIn;
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &browserStandIn, "Open");
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &browserStandIn, "Open");
  viewer->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer.get()));
  for (const char* link : {"Файл", "Скрипт", "Сайт"}) ClickLink(browser, QString::fromUtf8(link));
  // The handlers are removed while the recorder still exists, since Qt would otherwise keep a
  // pointer to a destroyed object.
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  // Of the three links clicked, only the https one reaches the desktop, and the page and history
  // stay as they were.
  EXPECT_EQ(browserStandIn.opened, (QList<QUrl>{QUrl("https://example.org/velanta")}));
  EXPECT_EQ(viewer->CurrentPage(), "/page.html");
  EXPECT_FALSE(browser->isBackwardAvailable());
  EXPECT_FALSE(browser->loadResource(QTextDocument::ImageResource, QUrl("../../outside.png")).isValid());
}

// Gives each test the bytes of the shipped help file in memory, to cut or change and then open as
// a new copy through HH.
class DamagedHelpTest : public ::testing::Test {
protected:
  void SetUp() override {
    QFile file(kShipped);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    shipped_ = file.readAll();
    // The fixed offsets damaged below go up to 0x1000, so the file has to be longer than that.
    ASSERT_GT(shipped_.size(), 0x2000);
  }
  void TearDown() override { HtmlHelpDone(); }

  // Asks for the help of a damaged copy: nothing may crash; the copy must show a warning
  // that says why it cannot be shown and no help window, or (damage in a page's text) a window
  // with a page.
  QWidget* Ask(const QByteArray& bytes) {
    // Counting up gives every copy a file name of its own, so none is written over an earlier one.
    const QString name = dir_.filePath(QStringLiteral("copy%1.chm").arg(++copies_));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly)) return nullptr;
    file.write(bytes);
    file.close();
    // The guard must exist before HH is called: the warning is modal and would hold up the test if
    // nothing closed it.
    const ModalGuard guard;
    QWidget* help = HH(&owner_, QFile::encodeName(name).constData(), HH_DISPLAY_TOC);
    QApplication::processEvents();
    EXPECT_EQ(guard.closed, help ? 0 : 1) << "a warning exactly when no help window opens";
    return help;
  }

  QTemporaryDir dir_;
  QWidget owner_;
  QByteArray shipped_;
  int copies_ = 0;
};

TEST_F(DamagedHelpTest, TruncatedEmptyAndForeignFilesShowNothing) {
  // The lengths run from an empty file to one that lacks just its last byte, which must be refused
  // as well.
  for (qsizetype length : {qsizetype{0}, qsizetype{0x40}, qsizetype{0x100}, shipped_.size() / 3,
                           shipped_.size() / 2, shipped_.size() - 1})
    EXPECT_EQ(Ask(shipped_.left(length)), nullptr) << length;
  EXPECT_EQ(Ask("<html><body>Это страница, а не файл справки.</body></html>"), nullptr);
  // A refused file must not leave a visible window of any kind behind.
  for (QWidget* widget : QApplication::topLevelWidgets()) EXPECT_FALSE(widget->isVisible());
}

TEST_F(DamagedHelpTest, FlippedBytesNeverCrash) {
  const qsizetype size = shipped_.size();
  for (qsizetype at :
       {qsizetype{0}, qsizetype{5}, qsizetype{0x4A}, qsizetype{0x7A}, qsizetype{0x88},
        qsizetype{0xD0}, qsizetype{0x300}, qsizetype{0x1000}, size / 2, size - 16}) {
    // The masks flip the lowest bit, the highest bit and all eight, which with ten offsets makes
    // 30 copies.
    for (char mask : {'\x01', '\x80', '\xFF'}) {
      // Changing the copy detaches it from shipped_, so every round starts from undamaged bytes.
      QByteArray damaged = shipped_;
      damaged[at] = static_cast<char>(damaged[at] ^ mask);
      // QPointer turns null if the window is destroyed elsewhere, so the check below never touches
      // a dead one.
      QPointer<QWidget> help = Ask(damaged);
      if (help) {
        EXPECT_FALSE(static_cast<HelpViewer*>(help.data())->CurrentPage().empty());
        // Each window is closed before the next copy is tried, so they do not pile up.
        delete help.data();
      }
    }
  }
}

}  // namespace
