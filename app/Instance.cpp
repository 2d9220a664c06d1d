#include "app/Instance.h"

#include <memory>

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include "platform/LocalChannel.h"
#include "platform/QtText.h"

namespace {

// How long a start waits for the running program at each step; a program that is busy beyond
// that (or hung) is left alone, and the new start runs on its own.
constexpr int AnswerLimitMs = 3000;

// What the running program says once it has taken the reports.
constexpr char Taken = '1';

// A message: the protocol's version, then the reports.
constexpr quint32 ProtocolVersion = 1;

// A sender that has not finished its message by this size, or by this time, is dropped.
constexpr qsizetype MessageLimit = 1024 * 1024;
constexpr int MessageTimeMs = 10000;

enum class TMessage { Partial, Whole, Refused };

// Reads a message as far as it has come. The list's length is checked against what the bound
// lets through before anything is reserved for it: every report takes at least four bytes.
TMessage ReadMessage(const QByteArray& bytes, QStringList& reports) {
  QDataStream in(bytes);
  quint32 version = 0;
  quint32 count = 0;
  in >> version;
  if (in.status() != QDataStream::Ok) return TMessage::Partial;
  if (version != ProtocolVersion) return TMessage::Refused;
  in >> count;
  if (in.status() != QDataStream::Ok) return TMessage::Partial;
  if (count > static_cast<quint32>(MessageLimit / 4)) return TMessage::Refused;
  reports.clear();
  reports.reserve(static_cast<qsizetype>(count));
  for (quint32 i = 0; i < count; ++i) {
    QString report;
    in >> report;
    if (in.status() == QDataStream::ReadPastEnd) return TMessage::Partial;
    if (in.status() != QDataStream::Ok) return TMessage::Refused;
    reports.append(report);
  }
  return TMessage::Whole;
}

}  // namespace

QString InstanceAddress(const std::filesystem::path& journal) {
  const QString file = QFileInfo(FromPath(journal)).absoluteFilePath();
  const QByteArray hash = QCryptographicHash::hash(file.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return QDir(folder).filePath(QStringLiteral("velanta-") + QString::fromLatin1(hash));
}

bool HandToRunningProgram(const QString& address, const QStringList& reports) {
  TLocalCall call;
  if (!call.Connect(address, AnswerLimitMs)) return false;
  QByteArray message;
  QDataStream out(&message, QIODevice::WriteOnly);
  out << ProtocolVersion << reports;
  if (!call.Send(message, AnswerLimitMs)) return false;
  return call.Receive(1, AnswerLimitMs) == QByteArray(1, Taken);
}

TInstanceServer::TInstanceServer(QObject* parent) : QObject(parent), listener_(new TLocalListener(this)) {
  connect(listener_, &TLocalListener::Connected, this, &TInstanceServer::Accept);
}

bool TInstanceServer::Listen(const QString& address) {
  // The address is taken over only from a program that no longer answers there.
  if (LocalAddressAnswers(address, AnswerLimitMs / 3)) return false;
  return listener_->Listen(address);
}

void TInstanceServer::Accept(TLocalConnection* connection) {
  QTimer::singleShot(MessageTimeMs, connection, &TLocalConnection::Close);
  auto message = std::make_shared<QByteArray>();
  connect(connection, &TLocalConnection::Received, this, [this, connection, message] {
    message->append(connection->TakeReceived());
    if (message->size() > MessageLimit) {
      connection->Close();
      return;
    }
    QStringList reports;
    switch (ReadMessage(*message, reports)) {
      case TMessage::Partial:
        return;
      case TMessage::Refused:
        connection->Close();
        return;
      case TMessage::Whole:
        connection->Send(QByteArray(1, Taken));
        connection->Close();
        emit Started(reports);
        return;
    }
  });
}
