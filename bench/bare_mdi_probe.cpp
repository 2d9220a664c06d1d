// The floor for any Qt program of this kind: an MDI frame with the program's menu bar (three
// menus with as many items) and a tool bar of the same size, shown maximised and ended at the
// first moment the event loop is idle, as startup_probe ends the program. Nothing of Velanta's
// own is loaded, so the difference between the two is what the program itself costs.
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

#include "ProbeEnd.h"

namespace {

QIcon PlainIcon(int shade) {
  QPixmap pixmap(16, 16);
  pixmap.fill(QColor(shade, 96, 160));
  return QIcon(pixmap);
}

QAction* Item(QMainWindow& window, QMenu* menu, const QString& caption, int shade = -1) {
  auto* action = new QAction(caption, &window);
  if (shade >= 0) action->setIcon(PlainIcon(shade));
  menu->addAction(action);
  return action;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Веланта"));
  window.setCentralWidget(new QMdiArea);

  QMenu* runes = window.menuBar()->addMenu(QStringLiteral("Руны"));
  QMenu* fresh = runes->addMenu(PlainIcon(10), QStringLiteral("Новый"));
  for (int i = 0; i < 11; ++i) Item(window, fresh, QStringLiteral("Расклад %1").arg(i + 1));
  Item(window, runes, QStringLiteral("Открыть"), 20);
  QAction* close = Item(window, runes, QStringLiteral("Закрыть"), 30);
  QAction* save = Item(window, runes, QStringLiteral("Сохранить"), 40);
  Item(window, runes, QStringLiteral("Сохранить как…"));
  runes->addSeparator();
  Item(window, runes, QStringLiteral("Выход"));
  QMenu* windows = window.menuBar()->addMenu(QStringLiteral("Окно"));
  QAction* cascade = Item(window, windows, QStringLiteral("Окна каскадом"), 50);
  QAction* tile = Item(window, windows, QStringLiteral("Окна рядом"), 60);
  Item(window, windows, QStringLiteral("Окна по вертикали"), 70);
  Item(window, windows, QStringLiteral("Свернуть всё"));
  Item(window, windows, QStringLiteral("Упорядочить всё"));
  QMenu* help = window.menuBar()->addMenu(QStringLiteral("Справка"));
  QAction* about = Item(window, help, QStringLiteral("О программе"), 80);
  QAction* contents = Item(window, help, QStringLiteral("Справка"), 90);

  QToolBar* bar = window.addToolBar(QStringLiteral("ToolBar"));
  bar->setMovable(false);
  bar->setIconSize(QSize(16, 16));
  auto* newButton = new QToolButton(bar);
  newButton->setDefaultAction(fresh->menuAction());
  newButton->setPopupMode(QToolButton::MenuButtonPopup);
  bar->addWidget(newButton);
  for (QAction* action : {close, save}) bar->addAction(action);
  bar->addSeparator();
  auto* interpret = new QAction(PlainIcon(100), QStringLiteral("Интерпретация"), &window);
  window.addAction(interpret);
  bar->addAction(interpret);
  bar->addSeparator();
  for (QAction* action : {cascade, tile}) bar->addAction(action);
  bar->addSeparator();
  for (QAction* action : {about, contents}) bar->addAction(action);

  window.showMaximized();
  EndAtFirstIdle();
  return QApplication::exec();
}
