/*
 * Installs, addresses, restarts and stops a real daemon process for the tests. StartAndInstall
 * builds the simulated world, starts it and runs the install tool, whose printed marker gives the
 * result; from then on Send turns a command into text, enciphers it under the client key and
 * passes it through Exchange, which opens one connection per message. The paths derive from the
 * simulated root, and the daemon's pid is read from its pid file each time, so both follow a
 * reinstallation. The constructor makes this process the one that adopts orphans, which is what
 * lets WaitGone and the destructor reap a daemon that the script detached.
 */
#include "tests/daemon/DaemonTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "daemon/DaemonLayout.h"
#include "platform/core/String.h"
#include "platform/networking/DaemonProtocol.h"
#include "platform/system/Blowfish.h"
#include "platform/system/PlistSettings.h"
#include "port/cf/CFBoolean.h"
#include "sim/world/PlistValues.h"
#include "tests/support/TempRoots.h"

extern char** environ;

namespace daemon_test {

namespace {

// lstat does not follow links, so a dangling link still counts as present.
bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// The processes whose parent this process is (zombies too).
std::vector<pid_t> Children() {
  std::vector<pid_t> children;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = test::ReadTestFile("/proc/" + name + "/stat");
    // The program name stands in parentheses and may itself hold spaces or parentheses, so the
    // fields are counted from the last ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    // After the name: " <state> <ppid> ".
    long parent = -1;
    // The state is read but not stored, so one converted field means that the parent was found.
    if (std::sscanf(stat.c_str() + close + 1, " %*c %ld", &parent) == 1 && parent == getpid())
      children.push_back(static_cast<pid_t>(std::atol(name.c_str())));
  }
  return children;
}

// Reaps what has ended; gives the rest (an uninstalling script ends by
// itself) a while, then kills what is still there: a test failure.
void EndChildren() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    int status = 0;
    while (waitpid(-1, &status, WNOHANG) > 0) {
    }
    // Listed anew on each round: when a script ends, the processes it started become children of
    // this one and have to be waited for as well.
    const std::vector<pid_t> left = Children();
    if (left.empty()) return;
    if (std::chrono::steady_clock::now() > until) {
      for (const pid_t pid : left) {
        ADD_FAILURE() << "left running: " << test::ReadTestFile("/proc/" + std::to_string(pid) + "/cmdline");
        kill(pid, SIGKILL);
        // Blocking is fine after SIGKILL, and without this wait a zombie would stay for the next
        // test to find.
        waitpid(pid, &status, 0);
      }
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

Ryx::ByteArray ClientKey() {
  return Ryx::PlistFile::GetData(Ryx::String::FromUtf8(TCS_BUNDLE_DEFAULTS_PLIST),
                                 Ryx::String(Ryx::Networking::kDaemonClientKeySetting));
}

std::string Encipher(const std::string& text, const Ryx::ByteArray& key) {
  Ryx::Crypto::Blowfish cipher(key);
  return test::Utf8(cipher.EncryptToHex(Ryx::String::FromUtf8(text.data(), static_cast<int>(text.size()))));
}

// Command 3 with an id and "0" gives "3\v<id>\v0"; without arguments only the number is left. An
// empty argument still adds its separator, so command 4 with one empty argument is "4\v". Nothing
// is escaped: a U+000B inside an argument would split it in two.
std::string CommandText(int command, const std::vector<std::string>& arguments) {
  std::string text = std::to_string(command);
  for (const std::string& argument : arguments) text += "\v" + argument;
  return text;
}

ToolRun RunProgram(const std::vector<std::string>& argv) {
  ToolRun run;
  int out[2];
  // Close-on-exec keeps both pipe ends out of the program; the copy made on descriptor 1 does not
  // inherit that flag and stays open.
  if (pipe2(out, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::vector<char*> pointers;
  for (const std::string& word : argv) pointers.push_back(const_cast<char*>(word.c_str()));
  pointers.push_back(nullptr);
  pid_t pid = -1;
  // No search through PATH takes place, so argv[0] has to be a path. The pointers refer to the
  // strings in argv, which outlive the call.
  const int spawned = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Our own write end has to go before reading starts, or read would never report the end.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return run;
  }
  char buffer[1024];
  ssize_t got = 0;
  // The output is drained before the wait, because a program that fills the pipe would block and
  // never exit. The end comes only when every holder of the write end has closed it, background
  // processes included.
  while ((got = read(out[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
    if (got > 0) run.output.append(buffer, static_cast<size_t>(got));
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The shell's convention: a program killed by SIGKILL (9) gives 137.
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

int MarkedExitCode(const std::string& output) {
  const std::string start = Ryx::Networking::kInstallerExitCodeStart;
  const size_t from = output.find(start);
  // The end marker is looked for from the start marker on, so a stray one earlier in the output is
  // not paired with it.
  const size_t to = output.find(Ryx::Networking::kInstallerExitCodeEnd, from == std::string::npos ? 0 : from);
  if (from == std::string::npos || to == std::string::npos) return -1;
  const std::string between = output.substr(from + start.size(), to - from - start.size());
  return between.empty() ? -1 : std::atoi(between.c_str());
}

DaemonTest::DaemonTest() {
  // The daemon outlives the script that starts it: it becomes our child.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
}

DaemonTest::~DaemonTest() {
  const pid_t pid = DaemonPid();
  // Only a positive pid may reach kill: 0 would signal this process's whole group. SIGTERM comes
  // first so that the daemon can tidy up, SIGKILL only after the wait has run out.
  if (pid > 0 && kill(pid, SIGTERM) == 0) {
    if (!WaitGone(pid)) {
      kill(pid, SIGKILL);
      WaitGone(pid);
    }
  }
  EndChildren();
}

void DaemonTest::BuildWorld() {
  // Set so that StartAndInstall does not build a second time when a test has called this itself to
  // add more services before the start.
  worldBuilt = true;
  builder.Lan("home", "127.20.1.0/24");
  // This reference and the one to the Wi-Fi service are used again at the end, after more has been
  // added, so the builder must keep its services in place.
  sim::WorldService& wired = builder.Ethernet("en0");
  wired.link = "home";
  wired.method = "Manual";
  wired.address = "127.20.1.50";
  wired.subnetMask = "255.255.255.0";
  wired.router = "127.20.1.1";
  sim::WorldService& wifi = builder.Wifi("en1");
  builder.AirPortValue(wifi, "RememberRecentNetworks", cf::kCFBooleanFalse);
  builder.AirPortValue(wifi, "JoinModeFallback", sim::StringArray({"Prompt"}).Get());
  wifi.wifi.profiles.push_back({"Old", 0});
  builder.CoreWlan(200.18);
  sim::WorldBss& home = builder.Bss("02:7f:14:01:00:01", "Home", "wpa2");
  home.key = "secret passphrase";
  home.lan = "home";
  builder.Bss("02:7f:14:01:00:02", "Cafe", "open").lan = "home";
  wiredId = wired.id;
  wifiId = wifi.id;
}

bool DaemonTest::StartAndInstall() {
  if (!worldBuilt) BuildWorld();
  if (!Start(sim::Role::User)) return false;
  const ToolRun run = RunInstallTool("-i");
  if (MarkedExitCode(run.output) != 0) {
    ADD_FAILURE() << "installing answered: " << run.output << "\nlog: " << DaemonLog();
    return false;
  }
  return true;
}

std::string DaemonTest::DaemonFolder() const { return TCS_BUNDLE_DAEMON_FOLDER; }
std::string DaemonTest::InstallTool() const { return DaemonFolder() + "/InstallTool"; }
std::string DaemonTest::Script() const { return DaemonFolder() + "/daemoninstaller.sh"; }
// The namespace has to be spelled out here and below: the bare name would find the member function
// itself.
std::string DaemonTest::InstalledFolder() const { return PrivilegedDaemon::InstalledFolder(SimRootPath()); }
std::string DaemonTest::SocketPath() const { return PrivilegedDaemon::SocketPath(SimRootPath()); }

// The tool accepts just this shape and order of arguments and answers 166 to others.
ToolRun DaemonTest::RunInstallTool(const std::string& mode) {
  return RunProgram({InstallTool(), "--sim-root=" + SimRootPath(), "/bin/bash", Script(), mode});
}

int DaemonTest::Connect() {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = SocketPath();
  // At most one byte less than the field is copied, so the zeroed address always ends the path
  // with a zero.
  std::memcpy(address.sun_path, path.c_str(), std::min(path.size(), sizeof address.sun_path - 1));
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

std::string DaemonTest::Exchange(const std::string& hex, bool halfClose) {
  const int fd = Connect();
  if (fd < 0) return "<no connection>";
  size_t sent = 0;
  while (sent < hex.size()) {
    // The daemon may answer and close before it has read everything. MSG_NOSIGNAL turns that into
    // an error instead of a SIGPIPE that would end the test program, and the reply is still read
    // afterwards.
    const ssize_t n = send(fd, hex.data() + sent, hex.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  // Closing only the sending side marks the end of the message and leaves the way open for the
  // reply.
  if (halfClose) shutdown(fd, SHUT_WR);
  std::string reply;
  char buffer[64];
  ssize_t got = 0;
  while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, static_cast<size_t>(got));
  close(fd);
  return reply;
}

pid_t DaemonTest::RestartDaemon(const std::vector<std::string>& options) {
  const pid_t installed = DaemonPid();
  // The old daemon has to be gone before the new one starts, since both use the same socket path.
  if (installed <= 0 || kill(installed, SIGTERM) != 0 || !WaitGone(installed)) return -1;
  std::vector<std::string> words{InstalledFolder() + "/TovelConnectDaemon", "--sim-root=" + SimRootPath()};
  words.insert(words.end(), options.begin(), options.end());
  // Pointers are taken only once all words are in place; a growing vector would move the strings
  // and leave them dangling.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  // Between bind and listen the file is there and refuses: ask until it answers.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Exchange(Encipher("12", ClientKey())) != "0") {
    if (std::chrono::steady_clock::now() > until) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return pid;
}

int DaemonTest::Send(int command, const std::vector<std::string>& arguments) {
  const std::string reply = Exchange(Encipher(CommandText(command, arguments), ClientKey()));
  // This also catches "<no connection>" and an empty reply, so -1 covers each failure to get a
  // code.
  if (reply.empty() || reply.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::atoi(reply.c_str());
}

pid_t DaemonTest::DaemonPid() const {
  const std::string text = test::ReadTestFile(InstalledFolder() + "/daemon.pid");
  return text.empty() ? 0 : static_cast<pid_t>(std::atol(text.c_str()));
}

bool DaemonTest::WaitGone(pid_t pid, int* exitStatus) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    const pid_t reaped = waitpid(pid, &status, WNOHANG);
    if (reaped == pid && exitStatus != nullptr)
      *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // A zombie still answers kill(pid, 0), so a child counts as gone only when reaped. ECHILD with
    // a live process means that it still has another parent; polling goes on, as it may yet be
    // adopted. exitStatus is left untouched unless the process was reaped here.
    if (reaped == pid || (reaped < 0 && errno == ECHILD && kill(pid, 0) != 0)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool DaemonTest::WaitMissing(const std::string& path) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The path is looked at before the clock, so one that is already missing succeeds at once.
  while (Exists(path)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool DaemonTest::WaitPresent(const std::string& path) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!Exists(path)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::string DaemonTest::DaemonLog() const { return test::ReadTestFile(InstalledFolder() + "/daemon.log"); }

}  // namespace daemon_test
