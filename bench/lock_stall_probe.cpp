// The longest stall of the window's thread while another copy of the program holds the journal:
// a second connection takes the journal's write lock for 12 s, longer than any wait of a write,
// and a spread is cast every second meanwhile. A timer asks to tick every millisecond; the
// longest gap between two ticks is the longest time the window could not answer the user. The
// probe then lets the lock go and counts the readings that reached the journal.
// With --free the journal is not held: the same casts' own stall, to compare with.
// Run in the run directory (it reads the shipped knowledge there).
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Main.h"
#include "journal/JournalKeeper.h"
#include "platform/Application.h"

int main(int argc, char* argv[]) {
  TApplication app(argc, argv);
  SetUpApplication(app);
  QTemporaryDir dir;
  const std::filesystem::path journalFile = std::filesystem::path(dir.path().toStdString()) / "journal.sqlite";
  { TJournal create(journalFile); }

  const bool held = !(argc > 1 && std::string(argv[1]) == "--free");
  sqlite3* other = nullptr;
  sqlite3_open(journalFile.c_str(), &other);
  if (held && sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return 1;

  std::unique_ptr<TMainForm> main = CreateMainForm();
  if (!main) return 1;
  int messages = 0;
  main->Journal->ShowMessage = [&](const QString&) { ++messages; };
  main->Journal->SetRecording(true);
  main->Journal->OpenNow(journalFile, false);
  main->resize(1280, 860);
  main->show();

  constexpr int Casts = 10;
  QElapsedTimer clock;
  clock.start();
  const auto now = [&] { return static_cast<double>(clock.nsecsElapsed()) / 1e6; };
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(1);
  double longest = 0, last = now();
  int cast = 0;
  bool released = false;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const double t = now();
    longest = std::max(longest, t - last);
    last = t;
    if (cast < Casts && t > 1000.0 * (cast + 1)) {
      main->New2->actions()[cast % 3]->trigger();
      ++cast;
    }
    if (!released && (t > 12000 || (!held && cast == Casts))) {
      if (held) sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(other);
      released = true;
    }
    if (released && !main->Journal->Writing()) app.quit();
    if (t > 40000) app.quit();
  });
  ticker.start();
  app.exec();
  const int64_t recorded = main->Journal->Journal() ? main->Journal->Journal()->Count({}) : -1;
  std::printf("longest stall %.2f ms, journal %s; %d casts, %lld in the journal, %d messages\n", longest,
              held ? "held for 12 s" : "free", Casts, static_cast<long long>(recorded), messages);
  return recorded == Casts ? 0 : 1;
}
