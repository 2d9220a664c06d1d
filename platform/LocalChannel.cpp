#include "platform/LocalChannel.h"

#ifdef _WIN32

#include <QLocalServer>
#include <QLocalSocket>

TLocalConnection::TLocalConnection(QLocalSocket* socket, QObject* parent) : QObject(parent), socket_(socket) {
  socket_->setParent(this);
  connect(socket_, &QLocalSocket::readyRead, this, &TLocalConnection::Received);
  connect(socket_, &QLocalSocket::disconnected, this, [this] {
    if (closed_) return;
    closed_ = true;
    emit Closed();
    deleteLater();
  });
}

TLocalConnection::~TLocalConnection() = default;

QByteArray TLocalConnection::TakeReceived() { return closed_ ? QByteArray() : socket_->readAll(); }

bool TLocalConnection::Send(const QByteArray& bytes) {
  if (closed_ || socket_->write(bytes) != bytes.size()) return false;
  socket_->flush();
  return true;
}

void TLocalConnection::Close() {
  if (closed_) return;
  closed_ = true;
  socket_->disconnectFromServer();
  deleteLater();
}

TLocalListener::TLocalListener(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) emit Connected(new TLocalConnection(socket, this));
  });
}

TLocalListener::~TLocalListener() = default;

bool TLocalListener::Listen(const QString& address) {
  QLocalServer::removeServer(address);
  return server_->listen(address);
}

TLocalCall::TLocalCall() : socket_(new QLocalSocket) {}

TLocalCall::~TLocalCall() { delete socket_; }

bool TLocalCall::Connect(const QString& address, int limitMs) {
  socket_->connectToServer(address);
  return socket_->waitForConnected(limitMs);
}

bool TLocalCall::Send(const QByteArray& bytes, int limitMs) {
  if (socket_->write(bytes) != bytes.size()) return false;
  while (socket_->bytesToWrite() > 0) {
    if (!socket_->waitForBytesWritten(limitMs)) return false;
  }
  return true;
}

QByteArray TLocalCall::Receive(qsizetype most, int limitMs) {
  while (socket_->bytesAvailable() == 0) {
    if (!socket_->waitForReadyRead(limitMs)) return {};
  }
  return socket_->read(most);
}

#else

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

namespace {

using TClock = std::chrono::steady_clock;

// Writing to a peer that has gone must fail with EPIPE, never end the program with SIGPIPE.
#ifdef MSG_NOSIGNAL
constexpr int SendFlags = MSG_NOSIGNAL;
#else
constexpr int SendFlags = 0;
#endif

// How much one wake-up reads, so that one busy peer never holds the event loop.
constexpr std::size_t ReadChunk = 64 * 1024;

// The socket name of `address`; false when it is empty or longer than a socket's name can be.
bool SocketName(const QString& address, sockaddr_un& name) {
  const QByteArray path = QFile::encodeName(address);
  if (path.isEmpty() || path.contains('\0') || static_cast<std::size_t>(path.size()) >= sizeof name.sun_path)
    return false;
  std::memset(&name, 0, sizeof name);
  name.sun_family = AF_UNIX;
  std::memcpy(name.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
  return true;
}

// Makes a connection's socket fit for the event loop: non-blocking, kept from child programs,
// and silent on writes to a peer that has gone.
bool Prepare(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
  if (::fcntl(fd, F_SETFD, FD_CLOEXEC) < 0) return false;
#ifdef SO_NOSIGPIPE
  const int on = 1;
  if (::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on) < 0) return false;
#endif
  return true;
}

int NewSocket() {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  if (!Prepare(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void CloseFd(int& fd) {
  if (fd < 0) return;
  ::close(fd);  // not retried on EINTR: the descriptor is released either way
  fd = -1;
}

// Waits until `fd` has one of `events` (or an error or hang-up), at most until `deadline`.
bool WaitFor(int fd, short events, TClock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
    if (left < 0) return false;
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(left));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return false;
  }
}

TClock::time_point After(int limitMs) { return TClock::now() + std::chrono::milliseconds(limitMs); }

}  // namespace

TLocalConnection::TLocalConnection(int fd, QObject* parent)
    : QObject(parent), fd_(fd), notifier_(new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, this)) {
  connect(notifier_, &QSocketNotifier::activated, this, &TLocalConnection::ReadSome);
}

TLocalConnection::~TLocalConnection() { CloseFd(fd_); }

void TLocalConnection::ReadSome() {
  if (closed_) return;
  char chunk[ReadChunk];
  ssize_t got = 0;
  do {
    got = ::read(fd_, chunk, sizeof chunk);
  } while (got < 0 && errno == EINTR);
  if (got > 0) {
    received_.append(chunk, static_cast<qsizetype>(got));
    emit Received();
    return;
  }
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
  // The peer has gone (end of stream) or the connection failed.
  Close();
  emit Closed();
}

QByteArray TLocalConnection::TakeReceived() { return std::exchange(received_, QByteArray()); }

bool TLocalConnection::Send(const QByteArray& bytes) {
  qsizetype sent = 0;
  while (!closed_ && sent < bytes.size()) {
    const ssize_t put = ::send(fd_, bytes.constData() + sent, static_cast<std::size_t>(bytes.size() - sent), SendFlags);
    if (put > 0) sent += put;
    else if (put < 0 && errno == EINTR) continue;
    else return false;  // gone, or its buffer full: an answer is never waited for here
  }
  return !closed_;
}

void TLocalConnection::Close() {
  if (closed_) return;
  closed_ = true;
  notifier_->setEnabled(false);
  CloseFd(fd_);
  deleteLater();
}

TLocalListener::TLocalListener(QObject* parent) : QObject(parent) {}

TLocalListener::~TLocalListener() { Stop(); }

bool TLocalListener::Listen(const QString& address) {
  Stop();
  sockaddr_un name{};
  if (!SocketName(address, name)) return false;
  // Bound in a folder only the user can enter, made readable by the user alone, and only then
  // moved to its address (replacing a file a killed program left): nobody else ever finds it open.
  QByteArray folder = QFile::encodeName(QFileInfo(address).absolutePath()) + "/.velanta-XXXXXX";
  if (!::mkdtemp(folder.data())) return false;
  const QByteArray bound = folder + "/s";
  sockaddr_un boundName{};
  bool listening = false;
  int fd = NewSocket();
  if (fd >= 0 && SocketName(QFile::decodeName(bound), boundName)) {
    listening = ::bind(fd, reinterpret_cast<const sockaddr*>(&boundName), sizeof boundName) == 0 &&
                ::chmod(bound.constData(), S_IRUSR | S_IWUSR) == 0 && ::listen(fd, SOMAXCONN) == 0 &&
                ::rename(bound.constData(), name.sun_path) == 0;
  }
  ::unlink(bound.constData());
  ::rmdir(folder.constData());
  if (!listening) {
    CloseFd(fd);
    return false;
  }
  fd_ = fd;
  address_ = address;
  struct stat file {};
  if (::stat(name.sun_path, &file) == 0) {
    device_ = static_cast<quint64>(file.st_dev);
    inode_ = static_cast<quint64>(file.st_ino);
  }
  notifier_ = new QSocketNotifier(static_cast<qintptr>(fd_), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TLocalListener::AcceptAll);
  return true;
}

void TLocalListener::AcceptAll() {
  for (;;) {
    const int fd = ::accept(fd_, nullptr, nullptr);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // Out of descriptors: the waiting connection would wake the loop at once again; give
        // the program a second to free some.
        notifier_->setEnabled(false);
        QTimer::singleShot(1000, notifier_, [notifier = notifier_] { notifier->setEnabled(true); });
      }
      return;
    }
    if (!Prepare(fd)) {
      ::close(fd);
      continue;
    }
    emit Connected(new TLocalConnection(fd, this));
  }
}

void TLocalListener::Stop() {
  if (fd_ < 0) return;
  delete notifier_;
  notifier_ = nullptr;
  // The address is freed unless another program has taken it over since.
  const QByteArray path = QFile::encodeName(address_);
  struct stat there {};
  if (::stat(path.constData(), &there) == 0 && static_cast<quint64>(there.st_dev) == device_ &&
      static_cast<quint64>(there.st_ino) == inode_)
    ::unlink(path.constData());
  CloseFd(fd_);
}

TLocalCall::TLocalCall() = default;

TLocalCall::~TLocalCall() { CloseFd(fd_); }

bool TLocalCall::Connect(const QString& address, int limitMs) {
  CloseFd(fd_);
  sockaddr_un name{};
  if (!SocketName(address, name)) return false;
  fd_ = NewSocket();
  if (fd_ < 0) return false;
  const auto deadline = After(limitMs);
  for (;;) {
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&name), sizeof name) == 0) return true;
    if (errno == EAGAIN) {
      // The listener's queue is full: it is busy, not gone. Ask again shortly, within the limit.
      if (TClock::now() + std::chrono::milliseconds(10) > deadline) break;
      ::poll(nullptr, 0, 10);
      continue;
    }
    if (errno == EINPROGRESS || errno == EINTR) {
      int error = 0;
      socklen_t length = sizeof error;
      if (WaitFor(fd_, POLLOUT, deadline) && ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
          error == 0)
        return true;
    }
    break;
  }
  CloseFd(fd_);
  return false;
}

bool TLocalCall::Send(const QByteArray& bytes, int limitMs) {
  if (fd_ < 0) return false;
  const auto deadline = After(limitMs);
  qsizetype sent = 0;
  while (sent < bytes.size()) {
    const ssize_t put = ::send(fd_, bytes.constData() + sent, static_cast<std::size_t>(bytes.size() - sent), SendFlags);
    if (put > 0) {
      sent += put;
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(fd_, POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

QByteArray TLocalCall::Receive(qsizetype most, int limitMs) {
  if (fd_ < 0 || most <= 0) return {};
  const auto deadline = After(limitMs);
  QByteArray bytes(most, Qt::Uninitialized);
  for (;;) {
    const ssize_t got = ::recv(fd_, bytes.data(), static_cast<std::size_t>(most), 0);
    if (got > 0) {
      bytes.truncate(got);
      return bytes;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd_, POLLIN, deadline)) continue;
    return {};
  }
}

#endif

bool LocalAddressAnswers(const QString& address, int limitMs) {
  TLocalCall call;
  return call.Connect(address, limitMs);
}
