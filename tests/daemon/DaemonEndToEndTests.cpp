// The application's daemon client and the real daemon, end to end in a
// simulated host: installing through the authorization stand-in, InstallTool
// and the script, every command wrapper's effect on the world, reinstalling a
// daemon that went away, and removing it again.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "platform/core/String.h"
#include "platform/networking/Adapter.h"
#include "platform/networking/DaemonClient.h"
#include "platform/networking/DaemonProtocol.h"
#include "platform/networking/IpNetworkAdapter.h"
#include "platform/networking/OsPopups.h"
#include "platform/networking/WLanConnectionProfile.h"
#include "platform/networking/WirelessIpAdapter.h"
#include "platform/system/LogFile.h"
#include "tests/daemon/DaemonTestSupport.h"
#include "tests/support/TempRoots.h"

namespace daemon_test {
namespace {

using Ryx::LogFile;
using Ryx::String;
using Strings = std::vector<std::string>;
using namespace Ryx::Networking;

String Text(const std::string& utf8) { return String::FromUtf8(utf8.c_str()); }

// The client key is set outside the fixture's objects and would outlast a test, so TearDown
// replaces it with an empty one.
class DaemonAndClient : public DaemonTest {
 protected:
  void SetUp() override {
    SetDaemonClientKey(ClientKey());
    // Lines must reach the file at once, because LogText reads it while the log is still open.
    LogFile::SetFlushEveryLine();
    log = LogFile::Open(roots.RootPath("logs"), "Tovel", "Daemon", "tests", Ryx::LogLevel::Verbose, 0, 0);
    ASSERT_FALSE(log.IsNull());
    BuildWorld();
    ASSERT_TRUE(Start(sim::Role::User));
  }
  void TearDown() override { SetDaemonClientKey(Ryx::ByteArray()); }

  String Folder() const { return Text(DaemonFolder()); }
  std::string LogText() const { return test::ReadTestFile(test::Utf8(log.GetPath())); }
  // Reads the profiles through a new adapter on each call, in the order the system prefers them.
  Strings PreferredSsids() {
    Strings ssids;
    for (const WLanConnectionProfile& p : WirelessIpAdapter::FromServiceId(Text(wifiId)).GetProfiles())
      ssids.push_back(test::Utf8(p.ssid));
    return ssids;
  }

  LogFile log;
};

TEST_F(DaemonAndClient, EveryCommandReachesTheWorldAndUninstallingRemovesTheDaemon) {
  DaemonClient client(log, Folder());
  ASSERT_EQ(client.InstallDaemon(), 0) << DaemonLog();
  EXPECT_TRUE(client.IsInstalled());
  EXPECT_TRUE(client.IsDaemonInstalled());
  // A second installation over a running daemon answers 177; the prompt count at the end shows
  // that the user was not asked again.
  EXPECT_EQ(client.InstallDaemon(), 177);
  const String wifi = Text(wifiId), wired = Text(wiredId);

  EXPECT_EQ(client.SetWirelessPower(wifi, false), 0);
  // Effects are read from the simulated host or through the library, so an answer of 0 alone does
  // not pass.
  EXPECT_FALSE(simHost->RadioOf("en1").power);
  EXPECT_EQ(client.SetWirelessPower(wifi, true), 0);
  EXPECT_TRUE(simHost->RadioOf("en1").power);
  EXPECT_EQ(client.SetAdapterEnabled(wired, false), 0);
  EXPECT_FALSE(Adapter::FromServiceId(wired).IsEnabled());
  EXPECT_EQ(client.SetAdapterEnabled(wired, true), 0);
  EXPECT_TRUE(Adapter::FromServiceId(wired).IsEnabled());
  EXPECT_EQ(client.EnableDhcp(wired), 0);
  EXPECT_TRUE(IpNetworkAdapter::FromServiceId(wired).IsDhcpEnabled());
  // The count is taken just before the command, because earlier ones may already have raised it;
  // only the difference of one matters.
  const int64_t refreshes = simHost->Counter("Refreshes");
  EXPECT_EQ(client.RefreshDhcp(wired), 0);
  EXPECT_EQ(simHost->Counter("Refreshes"), refreshes + 1);
  const int64_t flushes = simHost->Counter("DnsFlushes");
  EXPECT_EQ(client.FlushDnsCache(wifi), 0);
  EXPECT_EQ(simHost->Counter("DnsFlushes"), flushes + 1);
  EXPECT_EQ(client.SetAutoSave(wifi, true), 0);
  EXPECT_TRUE(WirelessIpAdapter::FromServiceId(wifi).GetRememberRecentNetworks());
  EXPECT_EQ(client.SetAutoSave(wifi, false), 0);

  EXPECT_EQ(client.ConnectToNetwork(wifi, "Home", "secret passphrase", 5, 3, false), 0);
  EXPECT_EQ(simHost->RadioOf("en1").joined, "02:7f:14:01:00:01");
  EXPECT_EQ(client.Disconnect(wifi), 0);
  EXPECT_EQ(simHost->RadioOf("en1").joined, "");
  // The radio was left unjoined above, so this failure cannot be hidden by an existing connection.
  EXPECT_EQ(client.ConnectToNetwork(wifi, "Home", "wrong passphrase", 5, 3, false),
            DaemonResult::ERROR_PROFILE_CONNECT);
  EXPECT_EQ(client.ConnectToNetwork(wifi, "Home", "secret passphrase", 5, 3, true), 0);
  // Joining with the save flag puts the network in front of the one already there.
  EXPECT_EQ(PreferredSsids(), (Strings{"Home", "Old"}));
  EXPECT_EQ(client.DeleteProfilesWithSsid(wifi, "Old"), 0);
  EXPECT_EQ(PreferredSsids(), (Strings{"Home"}));
  // The last argument is the position, and 0 places the new profile ahead of Home.
  EXPECT_EQ(client.SaveProfile(wifi, Text("Caf\xC3\xA9"), "", 0, 0, 0), 0);
  EXPECT_EQ(PreferredSsids(), (Strings{"Caf\xC3\xA9", "Home"}));

  // Sets a value other than the one DisableOsPopups leaves, so the second read shows a real
  // change.
  EXPECT_EQ(client.SetOsPopups("AJMF=Automatic"), 0);
  EXPECT_EQ(test::Utf8(Ryx::OsPopups::ReadJoinModeFallback()), "Automatic");
  EXPECT_EQ(client.DisableOsPopups(), 0);
  EXPECT_EQ(test::Utf8(Ryx::OsPopups::ReadJoinModeFallback()), "DoNothing");

  // Noted before uninstalling, while the daemon still runs.
  const pid_t pid = DaemonPid();
  EXPECT_EQ(client.UninstallDaemon(), 0);
  EXPECT_FALSE(client.IsInstalled());
  int status = -1;
  EXPECT_TRUE(WaitGone(pid, &status));
  // The daemon ended by itself with exit status 0.
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(WaitMissing(InstalledFolder()));
  EXPECT_FALSE(client.IsDaemonInstalled());
  // One prompt for the one installation.
  EXPECT_EQ(simHost->Counter("AuthorizationPrompts"), 1);
  // Both passphrases went through the client and the daemon in the joins above, so either log
  // could have picked them up.
  for (const char* secret : {"secret passphrase", "wrong passphrase"}) {
    EXPECT_EQ(LogText().find(secret), std::string::npos) << secret;
    EXPECT_EQ(DaemonLog().find(secret), std::string::npos) << secret;
  }
}

TEST_F(DaemonAndClient, AWrapperInstallsTheDaemonAgainWhenItWentAway) {
  DaemonClient client(log, Folder());
  ASSERT_EQ(client.InstallDaemon(), 0) << DaemonLog();
  const pid_t first = DaemonPid();
  // The daemon is ended behind the client's back, without an uninstall. Waiting for it to be gone
  // keeps the next command from reaching the dying process.
  ASSERT_EQ(kill(first, SIGTERM), 0);
  ASSERT_TRUE(WaitGone(first));
  // One call both brings the daemon back and carries out the command. The price is a second
  // prompt, and the new process has another pid.
  EXPECT_EQ(client.SetWirelessPower(Text(wifiId), false), 0);
  EXPECT_FALSE(simHost->RadioOf("en1").power);
  EXPECT_NE(DaemonPid(), first);
  EXPECT_EQ(simHost->Counter("AuthorizationPrompts"), 2);
}

TEST_F(DaemonAndClient, TheClientRemovesTheDaemonItInstalledWhenItGoes) {
  pid_t pid = 0;
  {
    // The inner scope ends the client's life, and its destructor is what removes the daemon.
    DaemonClient client(log, Folder());
    ASSERT_EQ(client.InstallDaemon(), 0) << DaemonLog();
    pid = DaemonPid();
  }
  EXPECT_TRUE(WaitGone(pid));
  EXPECT_TRUE(WaitMissing(InstalledFolder()));
  // A client that did not install it leaves it alone.
  {
    DaemonClient installer(log, Folder());
    ASSERT_EQ(installer.InstallDaemon(), 0);
    // Makes the installing client forget its installation, so its destructor leaves the daemon
    // running for the next block.
    installer.SetInstalled(false);
  }
  {
    DaemonClient other(log, Folder());
    // Finding the daemon installed does not make this client its owner; the daemon must still
    // answer once it is destroyed.
    EXPECT_TRUE(other.IsDaemonInstalled());
  }
  EXPECT_EQ(Send(12, {}), 0);
}

}  // namespace
}  // namespace daemon_test
