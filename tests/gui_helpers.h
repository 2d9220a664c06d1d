// Helpers for the GUI tests: letting the event loop run, and driving a modal dialog.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QEventLoop>
#include <QRect>
#include <QTimer>
#include <QWidget>

// A caption as read, without its mnemonic: "&&" stands for "&", a single "&" marks the letter
// after it and is dropped.
inline QString WithoutMnemonics(const QString& caption) {
  QString plain;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    plain += caption[i];
  }
  return plain;
}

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

// The parts of a laid-out dialog: each lies whole inside its parent's area and none overlaps
// another. Returns a description of the first fault, or the empty text.
inline std::string LayoutFault(const QList<QWidget*>& parts) {
  for (int i = 0; i < parts.size(); ++i) {
    const QWidget* part = parts[i];
    const QWidget* parent = part->parentWidget();
    const QRect room = parent->contentsRect();
    const std::string name = part->objectName().toStdString() + " #" + std::to_string(i);
    if (part->geometry().isEmpty()) return name + " has no size";
    if (!room.contains(part->geometry())) return name + " reaches outside its parent";
    for (int j = i + 1; j < parts.size(); ++j) {
      if (parts[j]->parentWidget() == parent && parts[j]->geometry().intersects(part->geometry())) {
        return name + " overlaps #" + std::to_string(j);
      }
    }
  }
  return {};
}
