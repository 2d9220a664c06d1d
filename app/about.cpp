#include "app/about.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include <QColor>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QUrl>
#include <QVBoxLayout>

#include "help/Htmlhelp.h"
#include "platform/Application.h"
#include "platform/Bitmaps.h"
#include "platform/Dialogs.h"
#include "platform/ScreenFit.h"

namespace {

constexpr int IconPicture = 24;  // the program's picture is that of rune picture 24

// The contrast of two colours as the web's accessibility guidelines measure it: 1 (none) to 21.
double Luminance(const QColor& colour) {
  const auto channel = [](double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
         0.0722 * channel(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr double ReadableContrast = 4.5;  // the guidelines' least for ordinary text

// An address shown as a link: underlined, in a readable link colour, a stop of the Tab key
// with the style's focus frame, opened by a click, Enter or Space.
class TLinkLabel : public QLabel {
public:
  TLinkLabel(const QString& address, QWidget* parent, std::function<void()> open)
      : QLabel(address, parent), open_(std::move(open)) {
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setContentsMargins(2, 1, 2, 1);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setAccessibleName(address);
    setAccessibleDescription(QStringLiteral("Ссылка"));
  }

protected:
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
      open_();
      return;
    }
    QLabel::keyPressEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open_();
  }
  void paintEvent(QPaintEvent* event) override {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QStylePainter painter(this);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
  }

private:
  std::function<void()> open_;
};

}  // namespace

QString BuildWebAddress() { return QString::fromUtf8(VELANTA_WEB_ADDRESS).trimmed(); }
QString BuildMailAddress() { return QString::fromUtf8(VELANTA_MAIL_ADDRESS).trimmed(); }

QColor ReadableLinkColour(const QPalette& palette) {
  const QColor ground = palette.color(QPalette::Window);
  const QColor own = palette.color(QPalette::Link);
  if (Contrast(own, ground) >= ReadableContrast) return own;
  return Luminance(ground) < 0.18 ? QColor(0x8a, 0xb4, 0xf8) : QColor(0x00, 0x33, 0xcc);
}

TAboutBox::TAboutBox(QWidget* parent, const QString& webAddress, const QString& mailAddress)
    : QDialog(parent, DialogFrame), webAddress_(webAddress.trimmed()), mailAddress_(mailAddress.trimmed()) {
  setWindowTitle(QStringLiteral("О программе"));
  SetDialogFont(*this);

  Panel1 = new QFrame(this);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // Never smaller than the box has always been, so that its title reads whole.
  Panel1->setMinimumSize(241, 153);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setFixedSize(73, 100);
  RunGuarded([this] {
    ProgramIcon->setPixmap(QPixmap::fromImage(RunePicture(IconPicture, ProgramIcon->devicePixelRatioF())));
  });

  ProductName = new QLabel(QStringLiteral("Веланта"), Panel1);
  Version = new QLabel(QStringLiteral("Версия 1.1"), Panel1);
  Label4 = new QLabel(QStringLiteral("WWW:"), Panel1);
  Label1 = new TLinkLabel(webAddress_, Panel1, [this] { Label1Click(); });
  Label5 = new QLabel(QStringLiteral("E-Mail:"), Panel1);
  Label2 = new TLinkLabel(mailAddress_, Panel1, [this] { Label2Click(); });
  // An address the build was not given has no line: no placeholder stands in for it.
  Label4->setVisible(!webAddress_.isEmpty());
  Label1->setVisible(!webAddress_.isEmpty());
  Label5->setVisible(!mailAddress_.isEmpty());
  Label2->setVisible(!mailAddress_.isEmpty());
  ShowLinks();

  auto* links = new QGridLayout;
  links->setContentsMargins(0, 8, 0, 0);
  links->setHorizontalSpacing(4);
  links->setVerticalSpacing(3);
  links->addWidget(Label4, 0, 0);
  links->addWidget(Label1, 0, 1, Qt::AlignLeft);
  links->addWidget(Label5, 1, 0);
  links->addWidget(Label2, 1, 1, Qt::AlignLeft);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(11);
  texts->addWidget(ProductName);
  texts->addWidget(Version);
  texts->addLayout(links);
  texts->addStretch(1);
  auto* panel = new QHBoxLayout(Panel1);
  panel->setContentsMargins(8, 8, 12, 8);
  panel->setSpacing(8);
  panel->addWidget(ProgramIcon, 0, Qt::AlignTop);
  panel->addLayout(texts, 1);

  BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  // Qt's own Help button text: «Справка» with Qt's Russian translation.
  HelpBtn = new QPushButton(QCoreApplication::translate("QPlatformTheme", "Help"), this);
  connect(HelpBtn, &QPushButton::clicked, this, &TAboutBox::HelpBtnClick);
  for (QPushButton* button : {BitBtn1, HelpBtn}) button->setMinimumSize(75, 25);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtn1);
  buttons->addStretch(2);
  buttons->addWidget(HelpBtn);
  buttons->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 6);
  layout->setSpacing(7);
  layout->addWidget(Panel1);
  layout->addLayout(buttons);
  // As large as the texts need, no larger, and not resizable.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  setTabOrder(Label1, Label2);
  setTabOrder(Label2, BitBtn1);
  setTabOrder(BitBtn1, HelpBtn);
}

// The links' text in a colour that reads on the box's ground, light or dark.
void TAboutBox::ShowLinks() {
  for (QLabel* link : {Label1, Label2}) {
    QPalette colours = link->palette();
    colours.setColor(QPalette::WindowText, ReadableLinkColour(palette()));
    link->setPalette(colours);
  }
}

void TAboutBox::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::PaletteChange && Label1) ShowLinks();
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
  BitBtn1->setFocus();  // Enter closes the box, as the default button; Tab reaches the links
  QRect frame = frameGeometry();
  frame.moveCenter(screen()->availableGeometry().center());
  move(frame.topLeft());
  FitToScreen(*this);
}

void TAboutBox::HelpBtnClick() { HH(this, "Velanta.chm", HH_DISPLAY_TOC); }

void TAboutBox::Label1Click() { QDesktopServices::openUrl(QUrl(webAddress_)); }

void TAboutBox::Label2Click() {
  QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + mailAddress_));
}
