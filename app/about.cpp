#include "app/about.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include "help/Htmlhelp.h"
#include "platform/Application.h"
#include "platform/Bitmaps.h"
#include "platform/Dialogs.h"

namespace {

constexpr int IconPicture = 24;  // the program's picture is that of rune picture 24

QString WebAddress() { return QString::fromUtf8(VELANTA_WEB_ADDRESS); }
QString MailAddress() { return QString::fromUtf8(VELANTA_MAIL_ADDRESS); }


}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent, DialogFrame) {
  SetUpFixedDialog(*this, QStringLiteral("О программе"), 257, 199);

  Panel1 = new QFrame(this);
  Panel1->setGeometry(8, 8, 241, 153);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setGeometry(8, 8, 73, 100);
  RunGuarded([this] {
    ProgramIcon->setPixmap(QPixmap::fromImage(RunePicture(IconPicture, ProgramIcon->devicePixelRatioF())));
  });

  ProductName = AddLabel(QStringLiteral("Веланта"), QRect(88, 16, 89, 13));
  Version = AddLabel(QStringLiteral("Версия 1.1"), QRect(88, 40, 55, 13));
  Label4 = AddLabel(QStringLiteral("WWW:"), QRect(88, 64, 36, 13));
  Label1 = AddLink(WebAddress(), QRect(128, 64, 100, 13));
  Label5 = AddLabel(QStringLiteral("E-Mail:"), QRect(88, 80, 32, 13));
  Label2 = AddLink(MailAddress(), QRect(128, 80, 100, 13));

  BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
  BitBtn1->setGeometry(27, 168, 75, 25);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

  // Qt's own Help button text: «Справка» with Qt's Russian translation.
  HelpBtn = new QPushButton(QCoreApplication::translate("QPlatformTheme", "Help"), this);
  HelpBtn->setGeometry(155, 168, 75, 25);
  connect(HelpBtn, &QPushButton::clicked, this, &TAboutBox::HelpBtnClick);

  setTabOrder(Panel1, BitBtn1);
  setTabOrder(BitBtn1, HelpBtn);
}

// A label sized at least as the layout gives it, and wider when its text needs it.
QLabel* TAboutBox::AddLabel(const QString& caption, const QRect& geometry) {
  auto* label = new QLabel(caption, Panel1);
  label->setGeometry(geometry);
  label->resize(qMax(geometry.width(), label->sizeHint().width()), geometry.height());
  return label;
}

// A blue label that opens its address when clicked. An address too long for the panel is
// cut short with "…" and shown whole in the label's tooltip.
QLabel* TAboutBox::AddLink(const QString& caption, const QRect& geometry) {
  QLabel* label = AddLabel(caption, geometry);
  const int room = Panel1->contentsRect().right() + 1 - geometry.left();
  if (label->width() > room) {
    label->setText(label->fontMetrics().elidedText(caption, Qt::ElideRight, room));
    label->setToolTip(caption);
    label->resize(room, geometry.height());
  }
  QPalette blue = label->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  label->setPalette(blue);
  label->setCursor(Qt::PointingHandCursor);
  label->installEventFilter(this);
  return label;
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == Label1) Label1Click();
    if (watched == Label2) Label2Click();
  }
  return QDialog::eventFilter(watched, event);
}

// The box has no cancel button: Esc does not close it.
void TAboutBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TAboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  QRect frame = frameGeometry();
  frame.moveCenter(screen()->availableGeometry().center());
  move(frame.topLeft());
}

void TAboutBox::HelpBtnClick() { HH(this, "Velanta.chm", HH_DISPLAY_TOC); }

void TAboutBox::Label1Click() { QDesktopServices::openUrl(QUrl(WebAddress())); }

void TAboutBox::Label2Click() {
  QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + MailAddress()));
}
