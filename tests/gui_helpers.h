// Helpers for the GUI tests: letting the event loop run, and driving a modal dialog.
#pragma once

#include <functional>
#include <memory>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

// Runs the event loop for `ms` milliseconds, so that it also waits (and goes idle) in between.
inline void RunEventLoop(int ms = 30) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Once a modal dialog of type Dialog is shown, calls `inspect` with it; `inspect` must close
// it. Gives up after five seconds, so that a dialog that never came cannot catch a later one.
template <class Dialog>
void WhenModal(std::function<void(Dialog*)> inspect) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  auto ticks = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, inspect, ticks] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (!dialog && ++*ticks < 1000) return;
    timer->stop();
    timer->deleteLater();
    if (dialog) inspect(dialog);
  });
  timer->start();
}

// While it lives, closes every modal dialog and pop-up menu that opens, and counts them: for
// checking that a command shows nothing.
class ModalGuard {
public:
  ModalGuard() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        ++closed;
        modal->close();
      }
      if (QWidget* popup = QApplication::activePopupWidget()) {
        ++closed;
        popup->close();
      }
    });
    timer_.start();
  }
  int closed = 0;

private:
  QTimer timer_;
};
