// Who the installed daemon belongs to and whom it serves: InstallTool under
// an elevation that sets only the effective uid, the root user on a real
// host, and simulated hosts that are not private to the user they run as.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/daemon/DaemonTestSupport.h"
#include "tests/support/TempRoots.h"

extern char** environ;

namespace daemon_test {
namespace {

using Strings = std::vector<std::string>;

constexpr uid_t kUser = 65534;

// In a mount namespace of its own in which the machine's folders cannot be
// written (and /run is a fresh empty one): a tool that failed to refuse
// could change nothing outside it.
bool ConfineToAReadOnlyMachine() {
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("tmpfs", "/run", "tmpfs", 0, "mode=0755") == 0 &&
         mount(nullptr, "/", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// The program run as the authorization service runs its tool: real uid the
// user's, effective uid 0; its standard output. Confined: see above.
ToolRun RunElevated(uid_t realUid, const Strings& words, bool confined = false) {
  ToolRun run;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return run;
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (confined && !ConfineToAReadOnlyMachine()) _exit(125);
    if (dup2(out[1], 1) < 0 || setresuid(realUid, 0, 0) != 0) _exit(126);
    execve(argv[0], argv.data(), environ);
    _exit(127);
  }
  close(out[1]);
  char buffer[1024];
  ssize_t got = 0;
  while ((got = read(out[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
    if (got > 0) run.output.append(buffer, static_cast<size_t>(got));
  close(out[0]);
  int status = 0;
  while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string UidLine(pid_t pid) {
  const std::string status = test::ReadTestFile("/proc/" + std::to_string(pid) + "/status");
  const size_t at = status.find("\nUid:");
  return at == std::string::npos ? std::string() : status.substr(at + 1, status.find('\n', at + 1) - at - 1);
}

struct Owner {
  uid_t uid = static_cast<uid_t>(-1);
  mode_t mode = 0;
};
Owner OwnerOf(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return {};
  return {info.st_uid, static_cast<mode_t>(info.st_mode & 07777)};
}

class InstallToolTest : public DaemonTest {
 protected:
  void SetUp() override {
    if (getuid() != 0 || !test::UserIdIsMapped(kUser)) GTEST_SKIP() << "needs root and another user id";
    BuildWorld();
    ASSERT_TRUE(Start(sim::Role::User));
  }
};

TEST_F(InstallToolTest, AnElevatedEffectiveUidInstallsARootDaemonThatServesTheRealUser) {
  const ToolRun run = RunElevated(kUser, {InstallTool(), "--sim-root=" + SimRootPath(), "/bin/bash", Script(), "-i"});
  ASSERT_EQ(MarkedExitCode(run.output), 0) << run.output;
  const Owner folder = OwnerOf(InstalledFolder());
  EXPECT_EQ(folder.uid, 0u);
  EXPECT_EQ(folder.mode, 0700u);
  EXPECT_EQ(test::ReadTestFile(InstalledFolder() + "/daemon.uid"), "65534\n");
  const Owner socket = OwnerOf(SocketPath());
  EXPECT_EQ(socket.uid, kUser);
  EXPECT_EQ(socket.mode & 0777, 0600u);
  const pid_t pid = DaemonPid();
  ASSERT_GT(pid, 0);
  // Root in every id, not only the effective one.
  EXPECT_EQ(UidLine(pid), "Uid:\t0\t0\t0\t0");
}

TEST_F(InstallToolTest, OnARealHostADaemonForRootIsRefused) {
  // Run by root itself (as under sudo), the daemon would serve root only and
  // refuse the user's application. The tool refuses before it makes anything.
  const ToolRun run = RunElevated(0, {InstallTool(), "/bin/bash", Script(), "-i"}, true);
  ASSERT_NE(run.exitStatus, 125) << "could not confine the tool";
  EXPECT_EQ(run.output, "<PRIVELEGEDEXITCODE>166</PRIVELEGEDEXITCODE>\n");
}

TEST_F(InstallToolTest, ASimulatedHostThatIsNotPrivateToItsUserIsRefused) {
  const std::string root = SimRootPath();
  ASSERT_EQ(MarkedExitCode(RunInstallTool("-i").output), 0);
  const pid_t installed = DaemonPid();
  ASSERT_EQ(kill(installed, SIGTERM), 0);
  ASSERT_TRUE(WaitGone(installed));
  struct Case {
    const char* name;
    mode_t mode;
    uid_t owner;
  };
  const Case cases[] = {
      {"open to others", 0755, 0},
      {"open to its group", 0770, 0},
      {"another user's", 0700, kUser},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(chown(root.c_str(), c.owner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chmod(root.c_str(), c.mode), 0);
    EXPECT_EQ(MarkedExitCode(RunInstallTool("-i").output), 166);
    // The installed daemon itself, started on that host, refuses it too.
    const std::string program = InstalledFolder() + "/TovelConnectDaemon";
    const std::string option = "--sim-root=" + root;
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(option.c_str()), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);
    int status = -1;
    EXPECT_TRUE(WaitGone(pid, &status));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(DaemonPid(), 0);
  }
  ASSERT_EQ(chown(root.c_str(), 0, static_cast<gid_t>(-1)), 0);
  ASSERT_EQ(chmod(root.c_str(), 0700), 0);
  EXPECT_EQ(MarkedExitCode(RunInstallTool("-i").output), 0);
  EXPECT_EQ(Send(12, {}), 0);
}

}  // namespace
}  // namespace daemon_test
