#include "app/Instance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <QFileInfo>
#include <QLocalServer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include "gui_helpers.h"
#include "helpers.h"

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
  QLocalServer::removeServer(address);
  LeaveStaleSocket(address);
  EXPECT_FALSE(HandToRunningProgram(address, {QStringLiteral("/tmp/a.rtf")}));
  TInstanceServer server;
  EXPECT_TRUE(server.Listen(address));
}

}  // namespace
