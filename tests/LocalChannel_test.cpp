#include "platform/LocalChannel.h"

#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include "gui_helpers.h"
#include "helpers.h"

namespace {

QString AddressIn(const TempDir& dir, const char* name) {
  return QDir(QString::fromStdString(dir.Path().string())).filePath(QString::fromLatin1(name));
}

// Bytes go both ways; the socket file is its owner's alone; a peer that goes is told of.
TEST(LocalChannel, CarriesBytesBothWaysAndTellsWhenThePeerGoes) {
  TempDir dir;
  const QString address = AddressIn(dir, "s");
  TLocalListener listener;
  ASSERT_TRUE(listener.Listen(address));
  EXPECT_EQ(QFileInfo(address).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
            QFile::Permissions()) << "only its owner may connect";
  QByteArray heard;
  bool closed = false;
  QObject::connect(&listener, &TLocalListener::Connected, [&](TLocalConnection* connection) {
    QObject::connect(connection, &TLocalConnection::Received, [&, connection] {
      heard += connection->TakeReceived();
      if (heard == "ping") connection->Send("pong");
    });
    QObject::connect(connection, &TLocalConnection::Closed, [&] { closed = true; });
  });
  QByteArray answer;
  QThread* peer = QThread::create([&] {
    TLocalCall call;
    if (call.Connect(address, 3000) && call.Send("ping", 3000)) answer = call.Receive(16, 3000);
  });
  peer->start();
  EXPECT_TRUE(WaitUntil([&] { return peer->isFinished() && closed; }));
  delete peer;
  EXPECT_EQ(answer, QByteArray("pong"));
}

// A listener that ends frees its address, unless a later one has taken it over meanwhile.
TEST(LocalChannel, EndingFreesOnlyItsOwnAddress) {
  TempDir dir;
  const QString address = AddressIn(dir, "s");
  auto first = std::make_unique<TLocalListener>();
  ASSERT_TRUE(first->Listen(address));
  auto second = std::make_unique<TLocalListener>();
  ASSERT_TRUE(second->Listen(address));
  first.reset();
  EXPECT_TRUE(LocalAddressAnswers(address, 1000));
  second.reset();
  EXPECT_FALSE(QFileInfo::exists(address));
  EXPECT_EQ(QDir(QString::fromStdString(dir.Path().string())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList()) << "nothing left beside it";
}

// A name a socket cannot carry is refused at both ends rather than cut short.
TEST(LocalChannel, AnAddressTooLongIsRefused) {
  TempDir dir;
  const QString address = AddressIn(dir, "") + QString(200, QLatin1Char('v'));
  TLocalListener listener;
  EXPECT_FALSE(listener.Listen(address));
  EXPECT_FALSE(LocalAddressAnswers(address, 100));
  EXPECT_FALSE(QFileInfo::exists(address));
}

}  // namespace
