// How the start-up probes end: at the first moment the event loop is idle, which is what
// scripts/bench times; or, with VELANTA_PROBE_SETTLE_MS=N in the environment, N milliseconds
// after it, printing the resident memory of the settled program ("rss <kB>") on the way out.
#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

inline void PrintResidentMemory() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) std::printf("rss %s\n", line.mid(6).trimmed().split(' ').value(0).constData());
  }
  std::fflush(stdout);
}

inline void EndAtFirstIdle() {
  const int settle = qEnvironmentVariableIntValue("VELANTA_PROBE_SETTLE_MS");
  QObject::connect(
      QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, qApp,
      [settle] {
        if (settle <= 0) {
          QCoreApplication::exit(0);
          return;
        }
        QTimer::singleShot(settle, qApp, [] {
          PrintResidentMemory();
          QCoreApplication::exit(0);
        });
      },
      Qt::SingleShotConnection);
}
