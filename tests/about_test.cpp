#include "app/about.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "UrlRecorder.h"

#include "gui_helpers.h"
#include "platform/Application.h"


namespace {

// Every part inside the box and none over another, each label with its text; a fixed size.
TEST(TAboutBox, ShowsItsPartsWholeAndApart) {
  TAboutBox box;
  EXPECT_EQ(box.windowTitle(), QStringLiteral("О программе"));
  EXPECT_EQ(box.minimumSize(), box.maximumSize());
  EXPECT_EQ(box.Panel1->frameShadow(), QFrame::Sunken);
  EXPECT_FALSE(box.ProgramIcon->pixmap().isNull());
  EXPECT_EQ(LayoutFault({box.Panel1, box.BitBtn1, box.HelpBtn, box.ProgramIcon, box.ProductName,
                         box.Version, box.Label4, box.Label1, box.Label5, box.Label2}),
            "");
  struct Row { QLabel* label; const char* caption; };
  const Row rows[] = {{box.ProductName, "Веланта"},
                      {box.Version, "Версия 1.1"},
                      {box.Label4, "WWW:"},
                      {box.Label1, VELANTA_WEB_ADDRESS},
                      {box.Label5, "E-Mail:"},
                      {box.Label2, VELANTA_MAIL_ADDRESS}};
  for (const Row& row : rows) {
    const QString caption = QString::fromUtf8(row.caption);
    EXPECT_EQ(row.label->parentWidget(), box.Panel1) << row.caption;
    // An address too long for the panel is cut short, and shown whole in its tooltip.
    if (row.label->text() != caption) {
      EXPECT_TRUE(row.label->text().endsWith(u'…')) << row.caption;
      EXPECT_EQ(row.label->toolTip(), caption);
    }
  }
  EXPECT_EQ(box.ProductName->text(), QStringLiteral("Веланта"));
  EXPECT_EQ(box.Version->text(), QStringLiteral("Версия 1.1"));
  EXPECT_EQ(box.Label1->palette().color(QPalette::WindowText), QColor(Qt::blue));
  EXPECT_EQ(box.Label2->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(box.BitBtn1->text(), QStringLiteral("OK"));
  EXPECT_TRUE(box.BitBtn1->isDefault());
  EXPECT_EQ(box.BitBtn1->nextInFocusChain(), box.HelpBtn);
}

TEST(TAboutBox, HelpButtonSpeaksRussianWithQtsTranslation) {
  InstallQtTranslations(*qApp);
  TAboutBox box;
  EXPECT_EQ(box.HelpBtn->text(), QStringLiteral("Справка"));
}

TEST(TAboutBox, EscAndHelpLeaveItOpenOkClosesIt) {
  TAboutBox box;
  bool openAfterEsc = false, openAfterHelp = false, centred = false;
  WhenModal<TAboutBox>([&](TAboutBox* shown) {
    const QPoint screenCentre = shown->screen()->availableGeometry().center();
    centred = (shown->frameGeometry().center() - screenCentre).manhattanLength() <= 2;
    QTest::keyClick(shown, Qt::Key_Escape);
    openAfterEsc = shown->isVisible();
    QTest::mouseClick(shown->HelpBtn, Qt::LeftButton);
    openAfterHelp = shown->isVisible();
    QTest::mouseClick(shown->BitBtn1, Qt::LeftButton);
  });
  EXPECT_EQ(box.exec(), QDialog::Accepted);
  EXPECT_TRUE(openAfterEsc);
  EXPECT_TRUE(openAfterHelp);
  EXPECT_TRUE(centred);
}

TEST(TAboutBox, LinksOpenTheWebAndMailAddresses) {
  UrlRecorder recorder;
  for (const char* scheme : {"https", "http", "mailto"}) {
    QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "Open");
  }
  TAboutBox box;
  box.show();
  QTest::mouseClick(box.Label1, Qt::LeftButton);
  QTest::mouseClick(box.Label2, Qt::LeftButton);
  for (const char* scheme : {"https", "http", "mailto"}) {
    QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  }
  EXPECT_EQ(recorder.opened, (QList<QUrl>{QUrl(QStringLiteral(VELANTA_WEB_ADDRESS)),
                                           QUrl(QStringLiteral("mailto:" VELANTA_MAIL_ADDRESS))}));
}

}  // namespace
