// The About box: the product's name and version, the author's web and mail links, and Help.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
  Q_OBJECT

public:
  explicit TAboutBox(QWidget* parent = nullptr);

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
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  QLabel* AddLabel(const QString& caption, const QRect& geometry);
  QLabel* AddLink(const QString& caption, const QRect& geometry);
  void HelpBtnClick();
  void Label1Click();
  void Label2Click();
};
