// How the start-up probes end, chosen by VELANTA_PROBE_END in the environment:
//   painted (the default)  the main window exposed and its menu bar, every visible tool button and
//                          its central area painted, then one round trip to the window system:
//                          where the user sees the whole window;
//   idle                   the first moment the event loop waits (which can come before any paint);
//   never                  the probe runs until it is ended, for a probe watching from outside.
// With VELANTA_PROBE_SETTLE_MS=N the probe ends N milliseconds after that point instead, printing
// the resident memory of the settled program ("rss <kB>"); with VELANTA_PROBE_T0 it prints the
// time to the end point (see PrintReached); with VELANTA_PROBE_PAINTS=1 it prints
// what had been painted at the end point ("paints …") to the standard error.
#pragma once

#include <QAbstractEventDispatcher>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <functional>

inline void PrintResidentMemory() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) std::printf("rss %s\n", line.mid(6).trimmed().split(' ').value(0).constData());
  }
  std::fflush(stdout);
}

inline QByteArray ProbeEndMode() {
  const QByteArray mode = qgetenv("VELANTA_PROBE_END");
  return mode.isEmpty() ? QByteArrayLiteral("painted") : mode;
}

// With VELANTA_PROBE_T0 (the monotonic clock in nanoseconds when the probe was started, as the
// caller read it) it prints "reached <ms>": start to end point, without the teardown.
inline void PrintReached() {
  const QByteArray t0 = qgetenv("VELANTA_PROBE_T0");
  if (t0.isEmpty()) return;
  const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  std::printf("reached %.3f\n", static_cast<double>(now.count() - t0.toLongLong()) / 1e6);
  std::fflush(stdout);
}

// Ends the probe now, or once it has settled.
inline void EndProbe() {
  PrintReached();
  const int settle = qEnvironmentVariableIntValue("VELANTA_PROBE_SETTLE_MS");
  if (settle <= 0) {
    QCoreApplication::exit(0);
    return;
  }
  QTimer::singleShot(settle, qApp, [] {
    PrintResidentMemory();
    QCoreApplication::exit(0);
  });
}

// Counts the paint events of every widget and says when the main window is whole on the screen.
class TPaintWatch : public QObject {
 public:
  // With `countOnly` it ends at the first idle moment, whatever was painted by then.
  TPaintWatch(std::function<void()> whole, bool countOnly) : QObject(qApp), whole_(std::move(whole)), countOnly_(countOnly) {
    qApp->installEventFilter(this);
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TPaintWatch::Check);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
      ++paints_;
      painted_.insert(watched);
    }
    return false;
  }

 private:
  static QMainWindow* MainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* window = qobject_cast<QMainWindow*>(widget); window && window->isVisible()) return window;
    }
    return nullptr;
  }

  // "name[items, submenu[…]]", separators not counted, to compare the floor with the program.
  static QString MenuShape(const QMenu& menu) {
    QStringList subs;
    int items = 0;
    for (QAction* action : menu.actions()) {
      if (action->isSeparator()) continue;
      ++items;
      if (action->menu()) subs << MenuShape(*action->menu());
    }
    return QStringLiteral("%1[%2%3]").arg(menu.title().remove(QLatin1Char('&'))).arg(items).arg(
        subs.isEmpty() ? QString() : QStringLiteral(", ") + subs.join(QStringLiteral(", ")));
  }

  bool Painted(QWidget* widget) const { return widget && painted_.contains(widget); }

  // Painted so far: the tool buttons shown and how many of them were painted.
  bool Whole(QMainWindow& window, int& buttons, int& buttonsPainted) const {
    buttons = buttonsPainted = 0;
    for (QToolBar* bar : window.findChildren<QToolBar*>()) {
      if (!bar->isVisible()) continue;
      for (QToolButton* button : bar->findChildren<QToolButton*>()) {
        if (!button->isVisible()) continue;
        ++buttons;
        buttonsPainted += Painted(button) ? 1 : 0;
      }
    }
    QWidget* central = window.centralWidget();
    auto* scroll = qobject_cast<QAbstractScrollArea*>(central);
    const bool centralPainted = Painted(central) || (scroll && Painted(scroll->viewport()));
    const bool exposed = window.windowHandle() && window.windowHandle()->isExposed();
    const bool menuPainted = !window.menuBar()->isVisible() || Painted(window.menuBar());
    return exposed && menuPainted && centralPainted && buttons == buttonsPainted;
  }

  void Check() {
    if (done_) return;
    QMainWindow* window = MainWindow();
    int buttons = 0, buttonsPainted = 0;
    const bool whole = window && Whole(*window, buttons, buttonsPainted);
    if (!whole && !countOnly_) return;
    done_ = true;
    // What was painted is on the screen once the window system has answered.
    if (!countOnly_) QGuiApplication::sync();
    if (qEnvironmentVariableIntValue("VELANTA_PROBE_PAINTS") > 0) {
      std::fprintf(stderr, "paints %d: window %s, menu bar %d, tool buttons %d of %d, central area %d; menus:", paints_,
                   !window ? "none" : window->windowHandle()->isExposed() ? "exposed" : "not exposed",
                   window && Painted(window->menuBar()) ? 1 : 0, buttonsPainted, buttons,
                   window && (Painted(window->centralWidget()) ||
                              (qobject_cast<QAbstractScrollArea*>(window->centralWidget()) &&
                               Painted(qobject_cast<QAbstractScrollArea*>(window->centralWidget())->viewport())))
                       ? 1
                       : 0);
      for (QAction* menu : window ? window->menuBar()->actions() : QList<QAction*>()) {
        if (menu->menu()) std::fprintf(stderr, " %s", qPrintable(MenuShape(*menu->menu())));
      }
      std::fprintf(stderr, "\n");
    }
    qApp->removeEventFilter(this);
    whole_();
  }

  std::function<void()> whole_;
  QSet<QObject*> painted_;
  bool countOnly_;
  int paints_ = 0;
  bool done_ = false;
};

// Sets up the end the environment chose; call it before the event loop starts. `reached` runs at
// the end point (EndProbe, unless told otherwise).
inline void EndProbeWhenSeen(std::function<void()> reached = EndProbe) {
  const QByteArray mode = ProbeEndMode();
  if (mode == "never") return;
  if (mode != "painted" && mode != "idle") {
    std::fprintf(stderr, "VELANTA_PROBE_END=%s is not one of painted, idle, never\n", mode.constData());
    std::exit(2);
  }
  if (mode == "idle" && qEnvironmentVariableIntValue("VELANTA_PROBE_PAINTS") <= 0) {
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, qApp,
                     std::move(reached), Qt::SingleShotConnection);
    return;
  }
  new TPaintWatch(std::move(reached), mode == "idle");
}
