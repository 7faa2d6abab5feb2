// How the real daemon reads a message: the application's exchange is one
// send and then a wait for the reply, with no half-close; a message ends
// there once its bytes stop for a moment. What is still arriving when the
// read time is up is refused, and callers that stall delay nobody else.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/daemon/DaemonTestSupport.h"

namespace daemon_test {
namespace {

using Strings = std::vector<std::string>;

class DaemonExchange : public DaemonTest {
 protected:
  // The message of the command in one send, and the reply to the daemon's close.
  std::string SendOnce(int command, const Strings& arguments) {
    return Exchange(Encipher(CommandText(command, arguments), ClientKey()), false);
  }
  void StopChild(pid_t pid) {
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    int status = -1;
    EXPECT_TRUE(WaitGone(pid, &status));
    EXPECT_EQ(status, 0);
  }
};

TEST_F(DaemonExchange, EveryCommandRunsFromOneSendWithoutAHalfClose) {
  ASSERT_TRUE(StartAndInstall());
  struct Case {
    int command;
    Strings arguments;
    const char* reply;
  };
  // The largest message the client sends: 1048560 hex characters.
  const std::string largest(524280 - 3, 'a');
  const std::vector<Case> cases = {
      {12, {}, "0"},
      {0, {wiredId}, "0"},
      {1, {wiredId}, "0"},
      {2, {wifiId}, "0"},
      {3, {wifiId, "0"}, "0"},
      {3, {wifiId, "1"}, "0"},
      {4, {wiredId, "0"}, "0"},
      {5, {wifiId, "1"}, "0"},
      {6, {wifiId, "Home", "secret passphrase", "5", "3", "0"}, "0"},
      {7, {wifiId}, "0"},
      {8, {wifiId, "Old"}, "0"},
      {9, {wifiId, "Cafe", "", "0", "0", "0"}, "0"},
      {10, {"disable"}, "0"},
      {10, {largest}, "570"},
  };
  for (const Case& c : cases) EXPECT_EQ(SendOnce(c.command, c.arguments), c.reply) << c.command;
  // They ran.
  EXPECT_TRUE(simHost->RadioOf("en1").power);
  EXPECT_EQ(simHost->RadioOf("en1").joined, "");
  const pid_t pid = DaemonPid();
  EXPECT_EQ(SendOnce(11, {Script()}), "0");
  EXPECT_TRUE(WaitGone(pid));
}

TEST_F(DaemonExchange, AMessageStillArrivingIsNeverRun) {
  ASSERT_TRUE(StartAndInstall());
  const pid_t pid = RestartDaemon({"--read-timeout-ms=600"});
  ASSERT_GT(pid, 0);
  const std::string powerOff = Encipher(CommandText(3, {wifiId, "0"}), ClientKey());
  ASSERT_GT(powerOff.size(), 32u);

  // Half of it, then nothing more: the rest never comes.
  EXPECT_EQ(Exchange(powerOff.substr(0, powerOff.size() / 2 + 1), false), "66");
  // All of it, a character at a time for longer than the read time: it is
  // refused when the time is up (or, on a slow machine, its first part is
  // refused once the characters pause); never run.
  const int fd = Connect();
  ASSERT_GE(fd, 0);
  for (const char c : powerOff) {
    if (send(fd, &c, 1, MSG_NOSIGNAL) != 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  std::string reply;
  char buffer[16];
  ssize_t got = 0;
  while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, static_cast<size_t>(got));
  close(fd);
  EXPECT_TRUE(reply == "66" || reply == "68") << reply;
  EXPECT_TRUE(simHost->RadioOf("en1").power);

  // Whole, without the half-close: it runs.
  EXPECT_EQ(Exchange(powerOff, false), "0");
  EXPECT_FALSE(simHost->RadioOf("en1").power);
  StopChild(pid);
}

TEST_F(DaemonExchange, FourStalledCallersDoNotDelayAFifth) {
  ASSERT_TRUE(StartAndInstall());
  // Read times far beyond the fifth caller's exchange.
  const pid_t pid = RestartDaemon({"--read-timeout-ms=30000"});
  ASSERT_GT(pid, 0);
  std::vector<int> stalled;
  for (int i = 0; i < 4; ++i) {
    stalled.push_back(Connect());
    ASSERT_GE(stalled.back(), 0);
  }
  EXPECT_EQ(SendOnce(3, {wifiId, "0"}), "0");
  EXPECT_FALSE(simHost->RadioOf("en1").power);
  // The stalled ones are still being read: not one was answered first.
  for (const int fd : stalled) {
    pollfd reply{fd, POLLIN, 0};
    EXPECT_EQ(poll(&reply, 1, 0), 0);
    close(fd);
  }
  EXPECT_EQ(Send(12, {}), 0);
  StopChild(pid);
}

}  // namespace
}  // namespace daemon_test
