// The About box: the product's name and version, the author's web and mail links when the
// build names them, and Help.
#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPalette;
class QColor;
class QPushButton;

// The author's addresses the build was given (empty when it was given none).
QString BuildWebAddress();
QString BuildMailAddress();

// The colour links are drawn in on `palette`'s window colour: the palette's own link colour
// when it reads well there, else a blue light or dark enough to.
QColor ReadableLinkColour(const QPalette& palette);

class TAboutBox : public QDialog {
  Q_OBJECT

public:
  // A link whose address is empty is not shown, nor its caption.
  explicit TAboutBox(QWidget* parent = nullptr, const QString& webAddress = BuildWebAddress(),
                     const QString& mailAddress = BuildMailAddress());

  QFrame* Panel1 = nullptr;        // the sunken panel that holds the picture and the texts
  QLabel* ProgramIcon = nullptr;   // the program's picture
  QLabel* ProductName = nullptr;   // «Веланта»
  QLabel* Version = nullptr;       // «Версия 1.1»
  QLabel* Label4 = nullptr;        // «WWW:», the caption of the web link
  QLabel* Label1 = nullptr;        // the web link
  QLabel* Label5 = nullptr;        // «E-Mail:», the caption of the mail link
  QLabel* Label2 = nullptr;        // the mail link
  QPushButton* BitBtn1 = nullptr;  // OK
  QPushButton* HelpBtn = nullptr;  // opens the help

protected:
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void ShowLinks();
  void HelpBtnClick();
  void Label1Click();
  void Label2Click();

  QString webAddress_;
  QString mailAddress_;
};
