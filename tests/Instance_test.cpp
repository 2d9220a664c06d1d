#include "app/Instance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include "gui_helpers.h"
#include "helpers.h"
#include "platform/LocalChannel.h"

namespace {

// Leaves a socket file at `address` with nobody listening, as a program that was killed does.
void LeaveStaleSocket(const QString& address) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un name{};
  name.sun_family = AF_UNIX;
  const QByteArray path = address.toLocal8Bit();
  ASSERT_LT(static_cast<std::size_t>(path.size()), sizeof name.sun_path);
  std::memcpy(name.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&name), sizeof name), 0);
  ::close(fd);
  ASSERT_TRUE(QFileInfo::exists(address));
}

TEST(Instance, AddressesFollowTheJournal) {
  TempDir dir;
  const QString first = InstanceAddress(dir.Path() / "journal.sqlite");
  EXPECT_EQ(first, InstanceAddress(dir.Path() / "." / "journal.sqlite"));
  EXPECT_NE(first, InstanceAddress(dir.Path() / "other.sqlite"));
  EXPECT_LT(first.toLocal8Bit().size(), 100) << "fits a socket's name";
}

// A later start hands its reports to the running program, which is told once, with all of
// them; without a program there, nobody takes them.
TEST(Instance, ALaterStartHandsItsReportsOver) {
  TempDir dir;
  const QString address = InstanceAddress(dir.Path() / "journal.sqlite");
  EXPECT_FALSE(HandToRunningProgram(address, {}));
  TInstanceServer server;
  ASSERT_TRUE(server.Listen(address));
  QSignalSpy started(&server, &TInstanceServer::Started);
  const QStringList reports = {QStringLiteral("/tmp/Три норны.rtf"), QStringLiteral("/tmp/b.rtf")};
  // The later start waits for the answer, which the running program's loop gives: the two are
  // two threads here, as they are two programs outside.
  bool taken = false;
  QThread* later = QThread::create([&] { taken = HandToRunningProgram(address, reports); });
  later->start();
  EXPECT_TRUE(WaitUntil([&] { return later->isFinished(); }));
  delete later;
  EXPECT_TRUE(taken);
  ASSERT_EQ(started.count(), 1);
  EXPECT_EQ(started[0][0].toStringList(), reports);

  // A second server on the same journal does not take the address from the one that answers.
  TInstanceServer second;
  EXPECT_FALSE(second.Listen(address));
}

// A socket that a killed program left behind is taken over, and nobody is handed anything
// through it meanwhile.
TEST(Instance, AStaleSocketIsTakenOver) {
  TempDir dir;
  const QString address = InstanceAddress(dir.Path() / "killed.sqlite");
  QFile::remove(address);
  LeaveStaleSocket(address);
  EXPECT_FALSE(HandToRunningProgram(address, {QStringLiteral("/tmp/a.rtf")}));
  TInstanceServer server;
  EXPECT_TRUE(server.Listen(address));
}

// Runs `call` on a thread of its own, as another program would, while this thread's loop serves.
template <typename TCall>
void FromAnotherProgram(TCall call) {
  QThread* other = QThread::create(call);
  other->start();
  EXPECT_TRUE(WaitUntil([&] { return other->isFinished(); }));
  delete other;
}

QByteArray Message(quint32 version, const QStringList& reports) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out << version << reports;
  return bytes;
}

// The message as a program of the last release writes it, byte by byte, is taken; broken or
// hostile ones are dropped unanswered, and the server goes on taking the next start's reports.
TEST(Instance, BrokenSendersAreDroppedAndTheServerGoesOn) {
  TempDir dir;
  const QString address = InstanceAddress(dir.Path() / "journal.sqlite");
  TInstanceServer server;
  ASSERT_TRUE(server.Listen(address));
  QSignalSpy started(&server, &TInstanceServer::Started);
  const QByteArray whole = Message(1, {QStringLiteral("/tmp/a.rtf"), QStringLiteral("/tmp/b.rtf")});
  QByteArray overBound = Message(1, {QString(600 * 1024, QLatin1Char('x'))});  // 1.2 MB of one name
  const struct {
    const char* what;
    QByteArray bytes;
    bool waits;  // for the answer, or goes once it has sent
  } cases[] = {
      {"half a message, then gone", whole.left(whole.size() / 2), false},
      {"half a message, then silence", whole.left(whole.size() / 2) , true},
      {"a version it does not know", Message(2, {QStringLiteral("/tmp/a.rtf")}), true},
      {"a message over the bound", overBound, true},
      {"a list longer than any message", QByteArray::fromHex("00000001" "ffffffff" "00000002" "0061"), true},
      {"a name of an odd length", QByteArray::fromHex("00000001" "00000001" "00000003" "006100"), true},
  };
  for (const auto& sent : cases) {
    SCOPED_TRACE(sent.what);
    QByteArray answer = "none";
    FromAnotherProgram([&] {
      TLocalCall call;
      if (!call.Connect(address, 3000)) return;
      call.Send(sent.bytes, 3000);  // may fail part way once the server has dropped it
      answer = sent.waits ? call.Receive(1, 300) : QByteArray();
    });
    EXPECT_EQ(answer, QByteArray());
    EXPECT_EQ(started.count(), 0);
  }
  QByteArray answer;
  FromAnotherProgram([&] {
    TLocalCall call;
    if (call.Connect(address, 3000) &&
        call.Send(QByteArray::fromHex("00000001" "00000001" "00000004" "04200443"), 3000))
      answer = call.Receive(1, 3000);
  });
  EXPECT_EQ(answer, QByteArray("1"));
  ASSERT_EQ(started.count(), 1);
  EXPECT_EQ(started[0][0].toStringList(), QStringList{QStringLiteral("Ру")});
}

// A program that is hung (it listens but never answers) holds a later start only for the time
// limits, which then runs on alone; and its address is not taken from it.
TEST(Instance, AHungProgramHoldsALaterStartOnlySoLong) {
  TempDir dir;
  const QString address = InstanceAddress(dir.Path() / "hung.sqlite");
  TLocalListener hung;  // its loop never runs while this thread waits
  ASSERT_TRUE(hung.Listen(address));
  EXPECT_FALSE(HandToRunningProgram(address, {QStringLiteral("/tmp/a.rtf")}));
  TInstanceServer second;
  EXPECT_FALSE(second.Listen(address));
}

}  // namespace
