// The floor for any Qt program of this kind: an empty MDI frame, shown maximised, ended at the
// first moment the event loop is idle.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setCentralWidget(new QMdiArea);
  window.showMaximized();
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &app,
                   [] { QCoreApplication::exit(0); });
  return QApplication::exec();
}
