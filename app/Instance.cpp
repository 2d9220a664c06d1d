#include "app/Instance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include "platform/QtText.h"

namespace {

// How long a start waits for the running program at each step; a program that is busy beyond
// that (or hung) is left alone, and the new start runs on its own.
constexpr int AnswerLimitMs = 3000;

// What the running program says once it has taken the reports.
constexpr char Taken = '1';

// A message: the protocol's version, then the reports.
constexpr quint32 ProtocolVersion = 1;

}  // namespace

QString InstanceAddress(const std::filesystem::path& journal) {
  const QString file = QFileInfo(FromPath(journal)).absoluteFilePath();
  const QByteArray hash = QCryptographicHash::hash(file.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return QDir(folder).filePath(QStringLiteral("velanta-") + QString::fromLatin1(hash));
}

bool HandToRunningProgram(const QString& address, const QStringList& reports) {
  QLocalSocket socket;
  socket.connectToServer(address);
  if (!socket.waitForConnected(AnswerLimitMs)) return false;
  QByteArray message;
  QDataStream out(&message, QIODevice::WriteOnly);
  out << ProtocolVersion << reports;
  socket.write(message);
  if (!socket.waitForBytesWritten(AnswerLimitMs)) return false;
  while (socket.bytesAvailable() == 0) {
    if (!socket.waitForReadyRead(AnswerLimitMs)) return false;
  }
  char answer = 0;
  return socket.getChar(&answer) && answer == Taken;
}

TInstanceServer::TInstanceServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &TInstanceServer::Accept);
}

bool TInstanceServer::Listen(const QString& address) {
  // Qt would take the address over even from a program that answers there: ask first.
  QLocalSocket probe;
  probe.connectToServer(address);
  if (probe.waitForConnected(AnswerLimitMs / 3)) return false;
  QLocalServer::removeServer(address);  // left, if at all, by a program that was killed
  return server_->listen(address);
}

void TInstanceServer::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    socket->setParent(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      QDataStream in(socket);
      in.startTransaction();
      quint32 version = 0;
      QStringList reports;
      in >> version >> reports;
      if (!in.commitTransaction()) {
        // Not all there yet; a sender that never finishes is dropped at a bounded size.
        if (socket->bytesAvailable() > 1024 * 1024) socket->abort();
        return;
      }
      if (version != ProtocolVersion) {
        socket->abort();
        return;
      }
      socket->putChar(Taken);
      socket->flush();
      emit Started(reports);
    });
  }
}
