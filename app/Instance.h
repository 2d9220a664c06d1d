// One program per journal: a second start hands the reports it was given to the program that
// already runs on the same journal, which shows them and comes to the front.
#pragma once

#include <filesystem>

#include <QObject>
#include <QStringList>

class TLocalConnection;
class TLocalListener;

// The address of the program that keeps `journal`: a local socket in the user's runtime
// folder, named after the journal file, so that programs on other journals never meet.
QString InstanceAddress(const std::filesystem::path& journal);

// Hands `reports` to the program listening at `address`. True when it took them; false when
// none listens there (none runs, or a killed one left its socket behind) or it did not answer
// within a few seconds.
bool HandToRunningProgram(const QString& address, const QStringList& reports);

// The running program's end: listens at an address and tells of every later start.
class TInstanceServer : public QObject {
  Q_OBJECT
public:
  explicit TInstanceServer(QObject* parent = nullptr);

  // Listens at `address`, taking over a socket that a killed program left there. False when
  // the address cannot be had; the program then runs on alone.
  bool Listen(const QString& address);

signals:
  // A later start asked for this program, with the reports it was given (absolute names,
  // possibly none).
  void Started(const QStringList& reports);

private:
  void Accept(TLocalConnection* connection);
  TLocalListener* listener_;
};
