// Helpers for the GUI tests: letting the event loop run, waiting for a condition with a limit,
// and driving a modal dialog without ever leaving one open.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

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

// How long a test waits for a window or a condition it expects: ample for the sanitizer build
// on a loaded machine, well inside the time ctest gives a whole test program.
inline constexpr int kAppearLimitMs = 30000;

// Runs the event loop until `done` holds, for at most `limitMs`; false when time ran out.
inline bool WaitUntil(const std::function<bool()>& done, int limitMs = kAppearLimitMs) {
  const QDeadlineTimer deadline(limitMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    RunEventLoop(5);
  }
  return true;
}

// A modal dialog or pop-up that stands open for kAppearLimitMs is one nobody will close: its
// loop would wait for a click for ever. This closes it and fails the test, naming it. It
// watches every window shown from when it is first asked for until the application ends.
class TStrayModalWatch : public QObject {
public:
  static void Start() {
    static QPointer<TStrayModalWatch> watch;
    if (watch || !QCoreApplication::instance()) return;
    watch = new TStrayModalWatch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow() || !(window->isModal() || window->windowType() == Qt::Popup))
      return false;
    const int shown = ++shows_[window];
    QTimer::singleShot(kAppearLimitMs, window, [this, window, shown] {
      if (!window->isVisible() || shows_[window] != shown) return;
      ADD_FAILURE() << "a " << window->metaObject()->className() << " «"
                    << window->windowTitle().toStdString() << "» stood open "
                    << kAppearLimitMs / 1000 << " s with nobody to close it: closed";
      if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->reject();
      } else {
        window->close();
      }
    });
    return false;
  }

private:
  using QObject::QObject;
  std::map<QWidget*, int> shows_;  // how often each window was shown, so a reshow restarts it
};

// The waits of WhenActive still open when their test ends: the test fails, naming what never
// came, and the waits end with it, so that none takes a later test's window.
class TOpenWaits : public ::testing::EmptyTestEventListener {
public:
  static void Add(QTimer* wait, std::string wanted) { Instance().waits_[wait] = std::move(wanted); }
  static void Remove(QTimer* wait) { Instance().waits_.erase(wait); }

  void OnTestEnd(const ::testing::TestInfo&) override {
    for (const auto& [wait, wanted] : waits_) {
      ADD_FAILURE() << "no " << wanted << " came before the test ended";
      delete wait;
    }
    waits_.clear();
  }

private:
  // Told of a test's end before the result is printed: gtest calls the listeners added last
  // first there.
  static TOpenWaits& Instance() {
    static TOpenWaits* waits = [] {
      auto* listener = new TOpenWaits;
      ::testing::UnitTest::GetInstance()->listeners().Append(listener);  // gtest owns it
      return listener;
    }();
    return *waits;
  }

  std::map<QTimer*, std::string> waits_;
};

// Once the window that `active` gives (the active modal dialog or pop-up) is a Window, calls
// `inspect` with it; `inspect` must close it. If none comes before the test ends, the test
// fails; a window that comes later still is closed by the stray-modal watch.
template <class Window>
void WhenActive(QWidget* (*active)(), std::function<void(Window*)> inspect) {
  TStrayModalWatch::Start();
  auto* wait = new QTimer(QCoreApplication::instance());
  TOpenWaits::Add(wait, Window::staticMetaObject.className());
  wait->setInterval(5);
  QObject::connect(wait, &QTimer::timeout, [wait, active, inspect] {
    auto* window = qobject_cast<Window*>(active());
    if (!window) return;
    TOpenWaits::Remove(wait);
    wait->stop();
    wait->deleteLater();
    inspect(window);
  });
  wait->start();
}

// The next modal dialog of type Dialog, given to `inspect`, which must close it.
template <class Dialog>
void WhenModal(std::function<void(Dialog*)> inspect) {
  WhenActive<Dialog>(&QApplication::activeModalWidget, std::move(inspect));
}

// The next pop-up of type Popup (a menu dropped down), given to `inspect`, which must close it.
template <class Popup>
void WhenPopup(std::function<void(Popup*)> inspect) {
  WhenActive<Popup>(&QApplication::activePopupWidget, std::move(inspect));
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
