#include "app/about.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "UrlRecorder.h"

#include "gui_helpers.h"
#include "platform/Application.h"


namespace {

const QString LongWeb = QStringLiteral("https://velanta-runes.example.net/o-programme/avtor");
const QString LongMail = QStringLiteral("velanta.avtor.pisma@example.net");

// While it lives, web and mail links are recorded instead of opened.
struct RecordedLinks {
  RecordedLinks() {
    for (const char* scheme : {"https", "http", "mailto"}) {
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "Open");
    }
  }
  ~RecordedLinks() {
    for (const char* scheme : {"https", "http", "mailto"}) {
      QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
  }
  UrlRecorder recorder;
};

// The box takes the size its texts need: long addresses are shown whole, every part lies
// inside it and none over another; the box cannot be resized.
TEST(TAboutBox, IsSizedToItsTextsAndShowsLongAddressesWhole) {
  TAboutBox box(nullptr, LongWeb, LongMail);
  box.show();
  EXPECT_EQ(box.windowTitle(), QStringLiteral("О программе"));
  EXPECT_EQ(box.minimumSize(), box.maximumSize());
  EXPECT_EQ(box.Panel1->frameShadow(), QFrame::Sunken);
  EXPECT_FALSE(box.ProgramIcon->pixmap().isNull());
  EXPECT_EQ(LayoutFault({box.Panel1, box.BitBtn1, box.HelpBtn, box.ProgramIcon, box.ProductName,
                         box.Version, box.Label4, box.Label1, box.Label5, box.Label2}),
            "");
  struct Row { QLabel* label; QString shown; };
  const Row rows[] = {{box.ProductName, QStringLiteral("Веланта")},
                      {box.Version, QStringLiteral("Версия 1.1")},
                      {box.Label4, QStringLiteral("WWW:")},
                      {box.Label1, LongWeb},
                      {box.Label5, QStringLiteral("E-Mail:")},
                      {box.Label2, LongMail}};
  for (const Row& row : rows) {
    const std::string name = row.shown.toStdString();
    EXPECT_EQ(row.label->parentWidget(), box.Panel1) << name;
    EXPECT_TRUE(row.label->isVisible()) << name;
    EXPECT_EQ(row.label->text(), row.shown) << name;
    EXPECT_FALSE(row.label->text().contains(u'…')) << name;
    EXPECT_GE(row.label->width(), row.label->sizeHint().width()) << name;
  }
  EXPECT_EQ(box.Label2->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(box.BitBtn1->text(), QStringLiteral("OK"));
  EXPECT_TRUE(box.BitBtn1->isDefault());
}

// A build given no addresses shows neither link nor its caption: no placeholder address.
TEST(TAboutBox, WithoutAddressesShowsNoLinks) {
  struct Case { QString web, mail; bool webShown, mailShown; };
  const Case cases[] = {{QString(), QString(), false, false},
                        {LongWeb, QStringLiteral("  "), true, false},
                        {QString(), LongMail, false, true}};
  for (const Case& c : cases) {
    TAboutBox box(nullptr, c.web, c.mail);
    box.show();
    EXPECT_EQ(box.Label4->isVisible(), c.webShown) << c.web.toStdString();
    EXPECT_EQ(box.Label1->isVisible(), c.webShown) << c.web.toStdString();
    EXPECT_EQ(box.Label5->isVisible(), c.mailShown) << c.mail.toStdString();
    EXPECT_EQ(box.Label2->isVisible(), c.mailShown) << c.mail.toStdString();
    EXPECT_TRUE(box.ProductName->isVisible());
    EXPECT_EQ(LayoutFault({box.Panel1, box.BitBtn1, box.HelpBtn, box.ProgramIcon, box.ProductName,
                           box.Version}),
              "");
  }
  TAboutBox built;  // the build's own addresses: shown when it has them, else not
  built.show();
  EXPECT_EQ(built.Label1->isVisible(), !BuildWebAddress().isEmpty());
  EXPECT_EQ(built.Label2->isVisible(), !BuildMailAddress().isEmpty());
  EXPECT_FALSE(BuildWebAddress().contains(QStringLiteral("example.org")));
}

TEST(TAboutBox, HelpButtonSpeaksRussianWithQtsTranslation) {
  InstallQtTranslations(*qApp);
  TAboutBox box;
  EXPECT_EQ(box.HelpBtn->text(), QStringLiteral("Справка"));
}

TEST(TAboutBox, EscAndHelpLeaveItOpenOkClosesIt) {
  // The help comes from the build's run folder, which holds the help file.
  const QString previous = QDir::currentPath();
  QDir::setCurrent(QStringLiteral(VELANTA_RUN_DIR));
  TAboutBox box(nullptr, LongWeb, LongMail);
  bool openAfterEsc = false, openAfterHelp = false, helpShown = false, centred = false, okFocused = false;
  WhenModal<TAboutBox>([&](TAboutBox* shown) {
    okFocused = shown->focusWidget() == shown->BitBtn1;
    const QPoint screenCentre = shown->screen()->availableGeometry().center();
    centred = (shown->frameGeometry().center() - screenCentre).manhattanLength() <= 2;
    QTest::keyClick(shown, Qt::Key_Escape);
    openAfterEsc = shown->isVisible();
    QTest::mouseClick(shown->HelpBtn, Qt::LeftButton);
    openAfterHelp = shown->isVisible();
    for (QWidget* window : QApplication::topLevelWidgets())
      helpShown = helpShown || (window->parentWidget() == shown && window->isVisible());
    QTest::mouseClick(shown->BitBtn1, Qt::LeftButton);
  });
  EXPECT_EQ(box.exec(), QDialog::Accepted);
  EXPECT_TRUE(openAfterEsc);
  EXPECT_TRUE(openAfterHelp);
#ifdef VELANTA_TEST_HELP_VIEWER
  EXPECT_TRUE(helpShown) << "the help window, owned by the box";
#endif
  QDir::setCurrent(previous);
  EXPECT_TRUE(centred);
  EXPECT_TRUE(okFocused) << "Enter closes the box, it does not open a link";
}

TEST(TAboutBox, LinksOpenByClickAndByTabAndEnter) {
  RecordedLinks links;
  TAboutBox box(nullptr, LongWeb, LongMail);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  QTest::mouseClick(box.Label1, Qt::LeftButton);
  QTest::mouseClick(box.Label2, Qt::LeftButton);
  const QList<QUrl> both{QUrl(LongWeb), QUrl(QStringLiteral("mailto:") + LongMail)};
  EXPECT_EQ(links.recorder.opened, both);

  // Tab goes from the web link to the mail link, then to OK and Help; Enter opens a link.
  links.recorder.opened.clear();
  QList<QWidget*> stops;
  for (QWidget* w = box.HelpBtn->nextInFocusChain(); stops.size() < 4; w = w->nextInFocusChain()) {
    if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && w->window() == &box) stops << w;
  }
  EXPECT_EQ(stops, (QList<QWidget*>{box.Label1, box.Label2, box.BitBtn1, box.HelpBtn}));
  box.activateWindow();  // the offscreen platform may leave the last dialog the active window
  for (int i = 0; i < 100 && QApplication::activeWindow() != &box; ++i) RunEventLoop(10);
  for (QLabel* link : {box.Label1, box.Label2}) {
    link->setFocus(Qt::TabFocusReason);
    QTest::keyClick(link, Qt::Key_Return);
  }
  EXPECT_EQ(links.recorder.opened, both);
  EXPECT_TRUE(box.isVisible()) << "Enter on a link opens it, not the default button";
}

// The links keep a colour that reads on the box's ground, in a light palette and a dark one.
TEST(TAboutBox, LinksReadWellOnLightAndDarkGrounds) {
  struct Case { const char* name; QColor window, text, link; bool ownKept; };
  const Case cases[] = {
      {"light, blue links", QColor(239, 239, 239), Qt::black, Qt::blue, true},
      {"dark, its own light links", QColor(35, 35, 35), Qt::white, QColor(100, 180, 255), true},
      {"dark, the default blue", QColor(35, 35, 35), Qt::white, Qt::blue, false},
      {"dark, a dark link", QColor(30, 30, 40), QColor(220, 220, 220), QColor(40, 40, 120), false},
  };
  for (const Case& c : cases) {
    QPalette palette;
    palette.setColor(QPalette::Window, c.window);
    palette.setColor(QPalette::WindowText, c.text);
    palette.setColor(QPalette::Link, c.link);
    const QColor chosen = ReadableLinkColour(palette);
    EXPECT_EQ(chosen == c.link, c.ownKept) << c.name;
    // Luminance contrast of at least 4.5 to 1: the darker colour's (l+0.05) at most 1/4.5 of the other's.
    const auto luminance = [](const QColor& colour) {
      const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
      return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double a = luminance(chosen) + 0.05, b = luminance(c.window) + 0.05;
    EXPECT_GE(std::max(a, b) / std::min(a, b), 4.5) << c.name;

    TAboutBox box(nullptr, LongWeb, LongMail);
    box.setPalette(palette);
    EXPECT_EQ(box.Label1->palette().color(QPalette::WindowText), chosen) << c.name;
    EXPECT_EQ(box.Label2->palette().color(QPalette::WindowText), chosen) << c.name;
  }
}

}  // namespace
