// The real daemon in a simulated host: installed by InstallTool and the
// installer script, every command's effect on the world, the messages it
// refuses, the callers it refuses, and its removal. The daemon is a process
// of its own on the real clock, so waits for it are real ones, bounded
// generously; no test asserts how quickly anything happens.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/String.h"
#include "platform/networking/Adapter.h"
#include "platform/networking/DaemonProtocol.h"
#include "platform/networking/IpNetworkAdapter.h"
#include "platform/networking/OsPopups.h"
#include "platform/networking/WLanConnectionProfile.h"
#include "platform/networking/WirelessIpAdapter.h"
#include "sim/world/PlistValues.h"
#include "tests/daemon/DaemonTestSupport.h"
#include "tests/support/TempRoots.h"

extern char** environ;

namespace daemon_test {
namespace {

using Ryx::String;
using Strings = std::vector<std::string>;
using namespace Ryx::Networking;

// Has to match the address BuildWorld gives the "Home" network.
constexpr const char* kHomeBssid = "02:7f:14:01:00:01";

String Text(const std::string& utf8) { return String::FromUtf8(utf8.c_str()); }

// A missing path gives 0, which matches none of the modes expected below. The mask keeps the
// setuid, setgid and sticky bits, so comparing with 0700 also shows that none of them is set.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

class Daemon : public DaemonTest {
 protected:
  // Builds a new adapter on each call, so the list reflects what the daemon has just stored. The
  // order is kept and is part of what the tests compare.
  Strings PreferredSsids() {
    Strings ssids;
    for (const WLanConnectionProfile& p : WirelessIpAdapter::FromServiceId(Text(wifiId)).GetProfiles())
      ssids.push_back(test::Utf8(p.ssid));
    return ssids;
  }
  int64_t Counter(const char* name) const { return simHost->Counter(name); }
};

// ---- Installing and removing

TEST_F(Daemon, InstallsIntoAPrivateFolderAndServes) {
  ASSERT_TRUE(StartAndInstall());
  const std::string folder = InstalledFolder();
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_EQ(ModeOf(folder + "/daemon.key"), 0600u);
  EXPECT_EQ(ModeOf(folder + "/daemon.uid"), 0600u);
  EXPECT_EQ(ModeOf(folder + "/TovelConnectDaemon"), 0700u);
  EXPECT_EQ(ModeOf(folder + "/daemoninstaller.sh"), 0700u);
  // The installing user's id in decimal with a newline; the daemon serves that user and refuses
  // others.
  EXPECT_EQ(test::ReadTestFile(folder + "/daemon.uid"), std::to_string(getuid()) + "\n");
  EXPECT_EQ(test::ReadTestFile(folder + "/daemon.key").size(), 56u);
  struct stat socketInfo {};
  // lstat looks at the entry itself, so a link leading to a socket would not pass.
  ASSERT_EQ(lstat(SocketPath().c_str(), &socketInfo), 0);
  EXPECT_TRUE(S_ISSOCK(socketInfo.st_mode));
  EXPECT_EQ(socketInfo.st_mode & 0777, 0600u);
  EXPECT_GT(DaemonPid(), 0);
  // A 0 here needs the whole chain: the socket accepts this user, and the installed key matches
  // the bundled client key that Send uses.
  EXPECT_EQ(Send(12, {}), 0);
}

TEST_F(Daemon, ItsSocketIsWhereTheClientLooks) {
  BuildWorld();
  ASSERT_TRUE(Start(sim::Role::User));
  // The daemon and the client each work out the path with a function of their own, and they can
  // only meet if both agree. The literal below pins the name too, so the two cannot drift together
  // unnoticed.
  EXPECT_EQ(SocketPath(), DaemonSocketPath());
  EXPECT_EQ(SocketPath(), SimRootPath() + "/com.tovelsystems.TovelConnectSetup.daemon.socket");
}

TEST_F(Daemon, InstallingTwiceAnswersAlreadyInstalled) {
  ASSERT_TRUE(StartAndInstall());
  const pid_t first = DaemonPid();
  const ToolRun again = RunInstallTool("-i");
  EXPECT_EQ(MarkedExitCode(again.output), 177) << again.output;
  // The same pid shows that the second attempt left the running daemon alone rather than replacing
  // it.
  EXPECT_EQ(DaemonPid(), first);
  EXPECT_EQ(Send(12, {}), 0);
}

TEST_F(Daemon, UninstallingLeavesNothingBehind) {
  ASSERT_TRUE(StartAndInstall());
  const pid_t pid = DaemonPid();
  const ToolRun removed = RunInstallTool("-u");
  // The whole output is compared, so neither the spelling of the markers nor any extra line can
  // change unnoticed.
  EXPECT_EQ(removed.output, "<PRIVELEGEDEXITCODE>0</PRIVELEGEDEXITCODE>\n");
  EXPECT_TRUE(WaitGone(pid));
  EXPECT_FALSE(Exists(InstalledFolder()));
  EXPECT_FALSE(Exists(SocketPath()));
  EXPECT_EQ(Exchange(Encipher("12", ClientKey())), "<no connection>");
  // The helper-tools folder stays, empty; nothing else the install made does.
  std::error_code error;
  // With an error code given, a missing folder makes is_empty return false, so this also proves
  // that the folder is still there.
  EXPECT_TRUE(std::filesystem::is_empty(SimRootPath() + "/Library/PrivilegedHelperTools", error));
  // With nothing installed the answer is 178, the counterpart of the 177 for installing twice.
  const ToolRun again = RunInstallTool("-u");
  EXPECT_EQ(MarkedExitCode(again.output), 178) << again.output;
  // And it can be installed again.
  EXPECT_EQ(MarkedExitCode(RunInstallTool("-i").output), 0);
  EXPECT_EQ(Send(12, {}), 0);
}

TEST_F(Daemon, TheInstallToolRefusesWhatItDoesNotExpect) {
  BuildWorld();
  ASSERT_TRUE(Start(sim::Role::User));
  // A script of the caller's own, which must never run.
  const std::string foreign = roots.Root() + "/daemoninstaller.sh";
  // The foreign script would create this file, so its absence at the end proves that the script
  // was not run. It carries the expected file name in another folder: the name alone must not be
  // enough.
  const std::string marker = roots.Root() + "/foreign-ran";
  ASSERT_TRUE(test::WriteTestFile(foreign, "touch '" + marker + "'\n"));
  const std::string sim = "--sim-root=" + SimRootPath();
  // Each entry departs from the form RunInstallTool uses: arguments missing, another shell,
  // another script, an unknown mode, one argument too many, or a root that does not exist.
  const std::vector<Strings> refused = {
      {InstallTool()},
      {InstallTool(), sim},
      {InstallTool(), sim, "/bin/bash", Script()},
      {InstallTool(), sim, "/bin/sh", Script(), "-i"},
      {InstallTool(), sim, "/bin/bash", foreign, "-i"},
      {InstallTool(), sim, "/bin/bash", Script(), "-x"},
      {InstallTool(), sim, "/bin/bash", Script(), "-i", "extra"},
      {InstallTool(), "--sim-root=" + roots.Root() + "/nowhere", "/bin/bash", Script(), "-i"},
  };
  for (const Strings& argv : refused) {
    const ToolRun run = RunProgram(argv);
    EXPECT_EQ(MarkedExitCode(run.output), 166) << argv.size() << ": " << run.output;
  }
  EXPECT_FALSE(Exists(marker));
  EXPECT_FALSE(Exists(InstalledFolder()));
}

TEST_F(Daemon, TheScriptRefusesFoldersThatAreNotTheDaemons) {
  BuildWorld();
  ASSERT_TRUE(Start(sim::Role::User));
  // A real folder that has nothing to do with the daemon; it has to survive every call below.
  const std::string keep = roots.Root() + "/keep";
  ASSERT_TRUE(test::MakeTestFolder(keep));
  // Here the script is run directly, without the tool in front of it, so its own checks have to
  // hold. The refused calls include an unrelated folder, the installed path with ".." added, which
  // means its parent, a socket elsewhere and a user given by name instead of number.
  const std::vector<Strings> refused = {
      {"/bin/bash", Script(), "-u", keep, SocketPath()},
      {"/bin/bash", Script(), "-u", InstalledFolder() + "/..", SocketPath()},
      {"/bin/bash", Script(), "-u", InstalledFolder(), roots.Root() + "/other.socket"},
      {"/bin/bash", Script(), "-i", DaemonFolder(), keep, SocketPath(), "0"},
      {"/bin/bash", Script(), "-i", DaemonFolder(), InstalledFolder(), SocketPath(), "root"},
      {"/bin/bash", Script(), "-q"},
      {"/bin/bash", Script()},
  };
  for (const Strings& argv : refused) EXPECT_EQ(RunProgram(argv).exitStatus, 166) << argv[3];
  EXPECT_TRUE(Exists(keep));
  // With the right folder and socket the checks pass and the script gets as far as finding nothing
  // installed, so the refusals above were about the arguments.
  EXPECT_EQ(RunProgram({"/bin/bash", Script(), "-u", InstalledFolder(), SocketPath()}).exitStatus, 178);
}

TEST_F(Daemon, SigtermEndsItAndTakesTheSocketAway) {
  ASSERT_TRUE(StartAndInstall());
  const pid_t pid = DaemonPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  // It is ours to reap (the subreaper): a clean end, nothing leaked.
  int status = -1;
  EXPECT_TRUE(WaitGone(pid, &status));
  // 0 shows that the daemon handled the signal and left by itself; ended by SIGTERM (15) it would
  // give 143.
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(Exists(SocketPath()));
  EXPECT_FALSE(Exists(InstalledFolder() + "/daemon.pid"));
  // A folder whose daemon is gone is installed anew.
  EXPECT_EQ(MarkedExitCode(RunInstallTool("-i").output), 0);
  EXPECT_EQ(Send(12, {}), 0);
}

TEST_F(Daemon, AKilledDaemonIsInstalledAnew) {
  ASSERT_TRUE(StartAndInstall());
  const pid_t pid = DaemonPid();
  // SIGKILL leaves no chance to tidy up, so the next installation meets a stale socket file, a pid
  // file and a folder.
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  ASSERT_TRUE(WaitGone(pid));
  // Its socket file and folder are left; nobody answers on them.
  EXPECT_TRUE(Exists(SocketPath()));
  EXPECT_EQ(MarkedExitCode(RunInstallTool("-i").output), 0);
  EXPECT_NE(DaemonPid(), pid);
  EXPECT_EQ(Send(12, {}), 0);
}

TEST_F(Daemon, ItNeverRemovesAFileInItsSocketsPlace) {
  BuildWorld();
  ASSERT_TRUE(Start(sim::Role::User));
  // A plain file, unlike the stale socket of the test before: installation clears that one away
  // but has to stop at this one with 172.
  ASSERT_TRUE(test::WriteTestFile(SocketPath(), "not a socket"));
  const ToolRun run = RunInstallTool("-i");
  EXPECT_EQ(MarkedExitCode(run.output), 172) << run.output;
  EXPECT_EQ(test::ReadTestFile(SocketPath()), "not a socket");
  EXPECT_FALSE(Exists(InstalledFolder()));
}

// ---- Command 11

TEST_F(Daemon, UninstallRunsOnlyItsInstalledScript) {
  ASSERT_TRUE(StartAndInstall());
  const pid_t pid = DaemonPid();
  const std::string foreign = roots.Root() + "/evil.sh";
  const std::string marker = roots.Root() + "/evil-ran";
  ASSERT_TRUE(test::WriteTestFile(foreign, "touch '" + marker + "'\n"));
  // The path sent is not the one that runs. The 0 comes from the daemon's own installed script,
  // and the marker below shows that the foreign one stayed idle.
  EXPECT_EQ(Send(11, {foreign}), 0);
  // Answered once the removal is done: nothing of it is left to race with a
  // new installation.
  EXPECT_FALSE(Exists(InstalledFolder()));
  EXPECT_FALSE(Exists(SocketPath()));
  int status = -1;
  EXPECT_TRUE(WaitGone(pid, &status));
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(Exists(marker));
  // Installed again at once, it stays.
  EXPECT_EQ(MarkedExitCode(RunInstallTool("-i").output), 0);
  EXPECT_EQ(Send(12, {}), 0);
}

TEST_F(Daemon, AFailedRemovalIsAnswered) {
  ASSERT_TRUE(StartAndInstall());
  // The installed script refuses what it is asked (a stand-in for a failing removal).
  ASSERT_TRUE(test::WriteTestFile(InstalledFolder() + "/daemoninstaller.sh", "exit 176\n"));
  const pid_t pid = DaemonPid();
  // The script's exit status is passed on as the reply. The daemon ends even so, as the next line
  // checks.
  EXPECT_EQ(Send(11, {Script()}), 176);
  EXPECT_TRUE(WaitGone(pid));
}

// ---- Every command's effect

TEST_F(Daemon, PowerAndRemembering) {
  ASSERT_TRUE(StartAndInstall());
  EXPECT_EQ(Send(3, {wifiId, "0"}), 0);
  // The daemon is a separate process, so simHost shows its effect only because both work on the
  // same simulated world. The radio starts switched on and remembering starts switched off, so the
  // first command of each pair has to change something.
  EXPECT_FALSE(simHost->RadioOf("en1").power);
  EXPECT_EQ(Send(3, {wifiId, "1"}), 0);
  EXPECT_TRUE(simHost->RadioOf("en1").power);
  EXPECT_EQ(Send(5, {wifiId, "1"}), 0);
  EXPECT_TRUE(WirelessIpAdapter::FromServiceId(Text(wifiId)).GetRememberRecentNetworks());
  EXPECT_EQ(Send(5, {wifiId, "0"}), 0);
  EXPECT_FALSE(WirelessIpAdapter::FromServiceId(Text(wifiId)).GetRememberRecentNetworks());
}

TEST_F(Daemon, EnablingAndDisablingServices) {
  // Called here because the PPP service has to be added before the start; StartAndInstall then
  // sees worldBuilt and does not build again.
  BuildWorld();
  const std::string pppId = builder.Ppp("en0").id;
  ASSERT_TRUE(StartAndInstall());
  // Any service, PPP too.
  EXPECT_EQ(Send(4, {pppId, "0"}), 0);
  EXPECT_FALSE(Adapter::FromServiceId(Text(pppId)).IsEnabled());
  EXPECT_EQ(Send(4, {wiredId, "0"}), 0);
  EXPECT_FALSE(Adapter::FromServiceId(Text(wiredId)).IsEnabled());
  EXPECT_EQ(Send(4, {wiredId, "1"}), 0);
  EXPECT_TRUE(Adapter::FromServiceId(Text(wiredId)).IsEnabled());
  EXPECT_EQ(Send(4, {wifiId, "0"}), 0);
  EXPECT_FALSE(Adapter::FromServiceId(Text(wifiId)).IsEnabled());
}

TEST_F(Daemon, DhcpRenewalAndTheDnsCache) {
  ASSERT_TRUE(StartAndInstall());
  const IpNetworkAdapter wired = IpNetworkAdapter::FromServiceId(Text(wiredId));
  // The wired service begins with manual settings. Without this check, command 0 could appear to
  // work on a service that already used DHCP.
  EXPECT_FALSE(wired.IsDhcpEnabled());
  EXPECT_EQ(Send(0, {wiredId}), 0);
  EXPECT_TRUE(IpNetworkAdapter::FromServiceId(Text(wiredId)).IsDhcpEnabled());
  // Only the difference is compared, because earlier steps such as the switch to DHCP may have
  // counted as well.
  const int64_t refreshes = Counter("Refreshes");
  EXPECT_EQ(Send(1, {wiredId}), 0);
  EXPECT_EQ(Counter("Refreshes"), refreshes + 1);
  const int64_t flushes = Counter("DnsFlushes");
  EXPECT_EQ(Send(2, {wifiId}), 0);
  EXPECT_EQ(Counter("DnsFlushes"), flushes + 1);
}

TEST_F(Daemon, JoiningLeavingAndPreferredNetworks) {
  ASSERT_TRUE(StartAndInstall());
  // The last argument decides whether the network is also stored: with "0" the radio joins and the
  // list stays at "Old", with "1" further down "Home" goes to its front.
  EXPECT_EQ(Send(6, {wifiId, "Home", "secret passphrase", "5", "3", "0"}), 0);
  EXPECT_EQ(simHost->RadioOf("en1").joined, kHomeBssid);
  EXPECT_EQ(PreferredSsids(), (Strings{"Old"}));
  EXPECT_EQ(Send(7, {wifiId}), 0);
  EXPECT_EQ(simHost->RadioOf("en1").joined, "");
  EXPECT_EQ(Send(6, {wifiId, "Home", "secret passphrase", "5", "3", "1"}), 0);
  EXPECT_EQ(simHost->RadioOf("en1").joined, kHomeBssid);
  EXPECT_EQ(PreferredSsids(), (Strings{"Home", "Old"}));
  EXPECT_EQ(Send(8, {wifiId, "Old"}), 0);
  EXPECT_EQ(PreferredSsids(), (Strings{"Home"}));
  // Command 9 puts its network at the front too, ahead of "Home".
  EXPECT_EQ(Send(9, {wifiId, "Cafe", "", "0", "0", "0"}), 0);
  EXPECT_EQ(PreferredSsids(), (Strings{"Cafe", "Home"}));
  const WLanConnectionProfile cafe = WirelessIpAdapter::FromServiceId(Text(wifiId)).FindProfile("Cafe");
  // The three zeros sent with command 9 come back unchanged as the stored security.
  EXPECT_EQ(cafe.GetSecurity(), (WLanSecurity{0, 0, 0}));
}

TEST_F(Daemon, TheJoinPromptSetting) {
  ASSERT_TRUE(StartAndInstall());
  // The world starts with "Prompt", so both this value and the "DoNothing" below are real changes.
  EXPECT_EQ(Send(10, {"AJMF=Automatic"}), 0);
  EXPECT_EQ(test::Utf8(Ryx::OsPopups::ReadJoinModeFallback()), "Automatic");
  EXPECT_EQ(Send(10, {"disable"}), 0);
  EXPECT_EQ(test::Utf8(Ryx::OsPopups::ReadJoinModeFallback()), "DoNothing");
}

TEST_F(Daemon, FailingOperationsAnswerTheirCodes) {
  ASSERT_TRUE(StartAndInstall());
  const std::string unknown = "00000000-0000-4000-8000-0000000000ff";
  struct Case {
    int command;
    Strings arguments;
    int code;
  };
  // Command 4 with a single empty argument fails on the count (68); with two, the empty id is
  // acceptable text and fails only when the service is looked up (365). "short" is refused for its
  // form (467), since a WPA passphrase has at least eight characters, while "wrong passphrase" is
  // well formed and fails when joining (469). A network name has at most 32 bytes, so 33 give the
  // same 471 as none.
  const std::vector<Case> cases = {
      {0, {unknown}, 365},
      {4, {""}, 68},
      {4, {"", "1"}, 365},
      {3, {wiredId, "0"}, 366},
      {6, {wiredId, "Home", "secret passphrase", "5", "3", "0"}, 372},
      {8, {wiredId, "Old"}, 465},
      {9, {wiredId, "Cafe", "", "0", "0", "0"}, 465},
      {6, {wifiId, "Home", "wrong passphrase", "5", "3", "0"}, 469},
      {6, {wifiId, "Home", "short", "5", "3", "0"}, 467},
      {6, {wifiId, "", "", "0", "0", "0"}, 471},
      {9, {wifiId, std::string(33, 'x'), "", "0", "0", "0"}, 471},
      {6, {wifiId, "Home", "secret passphrase", "7", "3", "0"}, 565},
      {9, {wifiId, "Home", "secret passphrase", "5", "9", "0"}, 566},
      {10, {"AJMF=Maybe"}, 570},
  };
  for (const Case& c : cases) EXPECT_EQ(Send(c.command, c.arguments), c.code) << c.command;
  // None of them changed the world.
  EXPECT_EQ(simHost->RadioOf("en1").joined, "");
  // This has to come before the next command, which stores "Home" even though joining fails.
  EXPECT_EQ(PreferredSsids(), (Strings{"Old"}));
  EXPECT_TRUE(simHost->RadioOf("en1").power);
  // (The back end stores a network before it joins it.)
  EXPECT_EQ(Send(6, {wifiId, "Home", "wrong passphrase", "5", "3", "1"}), 470);
  // Asking for storage changes the code, 470 instead of the 469 above, but the radio still joins
  // nothing.
  EXPECT_EQ(simHost->RadioOf("en1").joined, "");
}

// ---- Messages and callers it refuses

TEST_F(Daemon, BadMessagesAreAnsweredWithoutRunningAnything) {
  ASSERT_TRUE(StartAndInstall());
  const Ryx::ByteArray key = ClientKey();
  const std::string wrongKey(56, 'w');
  // A command with a visible effect: if one of the bad messages were carried out, the radio would
  // go off. The same text under the right key does switch it off at the end, which gives the check
  // in between its meaning.
  const std::string powerOff = CommandText(3, {wifiId, "0"});
  const std::string wrongReply =
      Exchange(Encipher(powerOff, Ryx::ByteArray(wrongKey.data(), static_cast<int>(wrongKey.size()))));
  EXPECT_TRUE(wrongReply == "65" || wrongReply == "66") << wrongReply;
  EXPECT_EQ(Exchange(Encipher(CommandText(3, {wifiId}), key)), "68");
  EXPECT_EQ(Exchange(Encipher(CommandText(3, {wifiId, "2"}), key)), "67");
  EXPECT_EQ(Exchange(Encipher("42", key)), "65");
  // 24 hex characters are twelve bytes, one and a half blocks.
  EXPECT_EQ(Exchange(Encipher(powerOff, key).substr(0, 24)), "66");
  EXPECT_EQ(Exchange(""), "66");
  // Valid hex, but one block more than the 1048560 characters that are the limit.
  EXPECT_EQ(Exchange(std::string(1048576, 'A')), "66");
  EXPECT_TRUE(simHost->RadioOf("en1").power);
  // It serves on afterwards.
  EXPECT_EQ(Exchange(Encipher(powerOff, key)), "0");
  EXPECT_FALSE(simHost->RadioOf("en1").power);
}

TEST_F(Daemon, NeitherArgumentsNorKeysReachItsLog) {
  ASSERT_TRUE(StartAndInstall());
  EXPECT_EQ(Send(6, {wifiId, "Home", "secret passphrase", "5", "3", "1"}), 0);
  EXPECT_EQ(Send(9, {wifiId, "Cafe", "", "0", "0", "0"}), 0);
  EXPECT_EQ(Send(6, {wifiId, "Home", "another secret", "5", "3", "0"}), 469);
  const std::string log = DaemonLog();
  // The log does name the command and its answer, so the searches below run over a log that really
  // recorded these commands.
  EXPECT_NE(log.find("command 6 answered 0"), std::string::npos) << log;
  EXPECT_NE(log.find("command 6 answered 469"), std::string::npos) << log;
  // The service id and the network names must stay out of the log as much as the passphrases,
  // whether the command succeeded or failed.
  for (const std::string& secret : {std::string("secret passphrase"), std::string("another secret"),
                                    std::string("Home"), std::string("Cafe"), wifiId})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

// A child that takes another uid, connects and asks to power the radio off:
// 0 when it connected and got no answer, 1 when it could not connect, 2
// when it was answered, 3 when it could not take the uid.
int ConnectAs(uid_t uid, const std::string& path, const std::string& hex) {
  const pid_t child = fork();
  if (child == 0) {
    // The group goes first: once the user id is given up, the process may no longer change its
    // group.
    if (setgid(uid) != 0 || setuid(uid) != 0) _exit(3);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(1);
    // The daemon may close before all is sent: no SIGPIPE for that.
    (void)!send(fd, hex.data(), hex.size(), MSG_NOSIGNAL);
    shutdown(fd, SHUT_WR);
    char reply[16];
    const ssize_t got = read(fd, reply, sizeof reply);
    // _exit leaves out the exit handlers and the flushing of buffers that the child copied from
    // the test program. A read error counts as no answer, just like a plain close.
    _exit(got > 0 ? 2 : 0);
  }
  int status = 0;
  // -1 matches none of the child's own codes, so a failed fork or a child ended by a signal fails
  // the comparison.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(Daemon, ACallerWithAnotherUidIsRefused) {
  // Only root can take another user id, and inside a user namespace that id must also be mapped.
  if (getuid() != 0 || !test::UserIdIsMapped(65534)) GTEST_SKIP() << "no other user id to connect as";
  ASSERT_TRUE(StartAndInstall());
  // A valid command under the right key, so that nothing but the caller's user id can be the
  // reason for a refusal.
  const std::string hex = Encipher(CommandText(3, {wifiId, "0"}), ClientKey());
  // The socket file alone keeps others out ...
  EXPECT_EQ(ConnectAs(65534, SocketPath(), hex), 1);
  // ... and with the way opened to them, the daemon itself refuses them.
  for (const std::string& folder : {roots.Root(), SimRootPath()}) ASSERT_EQ(chmod(folder.c_str(), 0711), 0);
  // Connecting needs write permission on the socket file, and the folders on the way need only the
  // right to pass through, which is what 0711 gives.
  ASSERT_EQ(chmod(SocketPath().c_str(), 0666), 0);
  EXPECT_EQ(ConnectAs(65534, SocketPath(), hex), 0);
  for (const std::string& folder : {roots.Root(), SimRootPath()}) ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
  // The child saw no answer, but that alone does not show that the command was ignored; the radio
  // being on does.
  EXPECT_TRUE(simHost->RadioOf("en1").power);
  EXPECT_NE(DaemonLog().find("refused a caller with uid 65534"), std::string::npos) << DaemonLog();
  // Refusing one caller must not stop the daemon from serving its own user.
  EXPECT_EQ(Send(12, {}), 0);
}

}  // namespace
}  // namespace daemon_test
