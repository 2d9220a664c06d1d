// The floor for any Qt program of this kind: a plain MDI frame with menus of the program's shape
// («Руны» with 20 items, among them «Новый» with 12 and an empty «Недавние отчёты»; «Окно» with
// 5; «Справка» with 2) and a tool bar of 9 buttons with plain one-colour icons, shown maximised
// and ended where ProbeEnd.h says, as startup_probe ends the program. Nothing of Velanta's own
// is loaded, so the difference between the two is what the program itself costs.
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

#include "ProbeEnd.h"

namespace {

// The shade is the red channel, so it has to stay within 0 to 255; green and blue are fixed, which
// makes shades such as 10 and 110 differ in red alone. A QPixmap needs the application object to
// exist, so call this only after QApplication is constructed.
QIcon PlainIcon(int shade) {
  QPixmap pixmap(16, 16);
  pixmap.fill(QColor(shade, 96, 160));
  return QIcon(pixmap);
}

// Makes one menu entry and hands it back so that the tool bar can show the same action. The window
// is the action's parent and deletes it; the menu only refers to it. An empty key leaves the entry
// without a shortcut, and the default shade of -1 leaves it without an icon, while 0 would still
// give one.
QAction* Item(QMainWindow& window, QMenu* menu, const QString& caption, const QKeySequence& key = {},
              int shade = -1) {
  auto* action = new QAction(caption, &window);
  if (shade >= 0) action->setIcon(PlainIcon(shade));
  action->setShortcut(key);
  menu->addAction(action);
  // Adding the action to the window as well ties its shortcut to the window itself, not only to
  // the menu that lists it.
  window.addAction(action);
  return action;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // Declared after the application so that it is destroyed first: widgets must not outlive
  // QApplication.
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Веланта"));
  window.setCentralWidget(new QMdiArea);

  QMenu* runes = window.menuBar()->addMenu(QStringLiteral("&Руны"));
  QMenu* fresh = runes->addMenu(PlainIcon(10), QStringLiteral("&Новый"));
  fresh->menuAction()->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
  // Gives «Расклад 1» to «Расклад 11»; with the manual entry after the separator the submenu
  // reaches its 12 items.
  for (int i = 0; i < 11; ++i) Item(window, fresh, QStringLiteral("Расклад %1").arg(i + 1));
  fresh->addSeparator();
  Item(window, fresh, QStringLiteral("Ввести вручную…"));
  Item(window, runes, QStringLiteral("Ввести в&ручную…"), QKeySequence(QStringLiteral("Ctrl+Shift+N")));
  Item(window, runes, QStringLiteral("&Открыть"), QKeySequence(QStringLiteral("Ctrl+O")), 20);
  QAction* close = Item(window, runes, QStringLiteral("&Закрыть"), QKeySequence(QStringLiteral("Ctrl+W")), 30);
  QAction* save = Item(window, runes, QStringLiteral("&Сохранить"), QKeySequence(QStringLiteral("Ctrl+S")), 40);
  Item(window, runes, QStringLiteral("Сохранить &как…"), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
  QAction* interpret = Item(window, runes, QStringLiteral("&Интерпретация"), QKeySequence(Qt::Key_F9), 100);
  Item(window, runes, QStringLiteral("В&есь расклад"));
  Item(window, runes, QStringLiteral("Подписи &мест"))->setCheckable(true);
  // The submenu is left empty on purpose, yet it still counts as one of the 20 items of «Руны»;
  // separators do not count.
  runes->addMenu(QStringLiteral("Недавние о&тчёты"));
  runes->addSeparator();
  QAction* journal = Item(window, runes, QStringLiteral("&Журнал"), QKeySequence(QStringLiteral("Ctrl+J")), 110);
  Item(window, runes, QStringLiteral("&Вести журнал"))->setCheckable(true);
  Item(window, runes, QStringLiteral("&Учить руны"), QKeySequence(QStringLiteral("Ctrl+L")));
  runes->addSeparator();
  Item(window, runes, QStringLiteral("&Печать…"), QKeySequence(QStringLiteral("Ctrl+P")));
  Item(window, runes, QStringLiteral("Пре&дварительный просмотр…"));
  Item(window, runes, QStringLiteral("&Экспорт в PDF…"), QKeySequence(QStringLiteral("Ctrl+Shift+E")));
  runes->addSeparator();
  Item(window, runes, QStringLiteral("Свои раск&лады…"), QKeySequence(QStringLiteral("Ctrl+Shift+D")));
  Item(window, runes, QStringLiteral("Открыть папку своих р&аскладов"));
  Item(window, runes, QStringLiteral("Настро&йки…"));
  runes->addSeparator();
  Item(window, runes, QStringLiteral("В&ыход"), QKeySequence(QStringLiteral("Ctrl+Q")));
  QMenu* windows = window.menuBar()->addMenu(QStringLiteral("&Окно"));
  // The empty braces stand for "no shortcut" and are needed here only to reach the shade argument
  // behind the key.
  QAction* cascade = Item(window, windows, QStringLiteral("Окна &каскадом"), {}, 50);
  QAction* tile = Item(window, windows, QStringLiteral("Окна &рядом"), {}, 60);
  Item(window, windows, QStringLiteral("Окна по &вертикали"), {}, 70);
  Item(window, windows, QStringLiteral("&Свернуть всё"));
  Item(window, windows, QStringLiteral("&Упорядочить всё"));
  QMenu* help = window.menuBar()->addMenu(QStringLiteral("&Справка"));
  QAction* contents = Item(window, help, QStringLiteral("&Содержание"), QKeySequence(Qt::Key_F1), 90);
  QAction* about = Item(window, help, QStringLiteral("&О программе"), {}, 80);

  QToolBar* bar = window.addToolBar(QStringLiteral("ToolBar"));
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setIconSize(QSize(16, 16));
  // With icons alone on the buttons, an action put on the bar needs an icon: each one used below
  // was given a shade when it was made.
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // The submenu's own action drives this button, so it takes its icon and its list from «Новый».
  // The popup mode splits off an arrow that opens the list, apart from the button's main part.
  auto* newButton = new QToolButton(bar);
  newButton->setDefaultAction(fresh->menuAction());
  newButton->setPopupMode(QToolButton::MenuButtonPopup);
  bar->addWidget(newButton);
  // The bar shares these actions with the menus, so there is one state for both places. This
  // button pair and the three pairs below, with the «Новый» button, make 9.
  for (QAction* action : {close, save}) bar->addAction(action);
  bar->addSeparator();
  for (QAction* action : {interpret, journal}) bar->addAction(action);
  bar->addSeparator();
  for (QAction* action : {cascade, tile}) bar->addAction(action);
  bar->addSeparator();
  for (QAction* action : {about, contents}) bar->addAction(action);

  window.showMaximized();
  // Has to come before exec(), which does not return until the event loop ends.
  EndProbeWhenSeen();
  return QApplication::exec();
}
