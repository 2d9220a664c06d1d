// A stream channel between programs of the same user on one machine, named by a file path:
// the listening end runs on the event loop of its thread, the calling end waits with time limits.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QLocalServer;
class QLocalSocket;

// One accepted connection of a TLocalListener. Never blocks: what the peer has sent is read as
// it comes, and Closed() tells that the peer has gone (or the connection failed).
class TLocalConnection : public QObject {
  Q_OBJECT
public:
  ~TLocalConnection() override;

  // What has come since the last call (possibly nothing).
  QByteArray TakeReceived();

  // Sends a few bytes (an answer, not a stream); false when the peer has gone or cannot take them.
  bool Send(const QByteArray& bytes);

  // Ends the connection; it deletes itself later.
  void Close();

signals:
  void Received();
  void Closed();

private:
  friend class TLocalListener;
#ifdef _WIN32
  explicit TLocalConnection(QLocalSocket* socket, QObject* parent);
  QLocalSocket* socket_ = nullptr;
#else
  TLocalConnection(int fd, QObject* parent);
  void ReadSome();
  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  QByteArray received_;
#endif
  bool closed_ = false;
};

// The listening end. Only the user who runs the program can connect.
class TLocalListener : public QObject {
  Q_OBJECT
public:
  explicit TLocalListener(QObject* parent = nullptr);
  ~TLocalListener() override;

  // Listens at `address`, replacing whatever file is there: the caller makes sure first that no
  // program answers at it (LocalAddressAnswers). False when the address cannot be had (its name
  // too long for a socket, its folder not writable).
  bool Listen(const QString& address);

signals:
  // A new connection, owned by the listener until it closes.
  void Connected(TLocalConnection* connection);

private:
#ifdef _WIN32
  QLocalServer* server_ = nullptr;
#else
  void AcceptAll();
  void Stop();
  int fd_ = -1;
  QString address_;
  quint64 device_ = 0, inode_ = 0;  // of the socket file at the address, while it is ours
  QSocketNotifier* notifier_ = nullptr;
#endif
};

// The calling end, used from any thread: every step waits at most its own limit, so that a
// listener that is hung or gone never holds the caller.
class TLocalCall {
public:
  TLocalCall();
  ~TLocalCall();
  TLocalCall(const TLocalCall&) = delete;
  TLocalCall& operator=(const TLocalCall&) = delete;

  // False when nobody listens at `address` (no file, or one a killed program left) or the
  // listener did not take the connection within `limitMs`.
  bool Connect(const QString& address, int limitMs);
  // False unless all of `bytes` were sent within `limitMs`.
  bool Send(const QByteArray& bytes, int limitMs);
  // The first bytes that come within `limitMs`, at most `most`; empty when none came (the
  // listener closed, failed or kept silent).
  QByteArray Receive(qsizetype most, int limitMs);

private:
#ifdef _WIN32
  QLocalSocket* socket_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// Whether a program listens and takes connections at `address` within `limitMs`.
bool LocalAddressAnswers(const QString& address, int limitMs);
