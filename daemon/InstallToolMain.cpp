// InstallTool: run with administrator rights by the application (through the
// authorization service) to install or remove the privileged daemon:
//
//   InstallTool [--sim-root=<sim root>] /bin/bash <its own folder>/daemoninstaller.sh -i|-u
//
// It takes the installing user from its real uid, becomes root in every id
// (575 when it cannot), clears the environment it was given and runs the
// installer script beside it (never another), with a fixed PATH and the
// arguments the script needs, hands it the client key from the
// bundled defaults on its standard input, and prints the script's exit code
// between the installer markers on standard output. What it does not expect
// it refuses with a code of its own.
#include <fcntl.h>
#include <signal.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "daemon/DaemonLayout.h"
#include "platform/core/ByteArray.h"
#include "platform/core/String.h"
#include "platform/networking/DaemonProtocol.h"
#include "platform/system/PlistSettings.h"
#include "port/host/ChildProcess.h"
#include "port/host/Folders.h"

namespace {

using namespace PrivilegedDaemon;
namespace R = Ryx::Networking::DaemonResult;

int Report(int code) {
  std::printf("%s%d%s\n", Ryx::Networking::kInstallerExitCodeStart, code, Ryx::Networking::kInstallerExitCodeEnd);
  std::fflush(stdout);
  return code == 0 ? 0 : 1;
}

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) == nullptr ? std::string() : std::string(resolved);
}

bool IsFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The script's exit code, or 180 when it did not end by itself.
int RunScript(const std::vector<std::string>& arguments, const Ryx::ByteArray& input) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return R::ERROR_DAEMON_INSTALL_UNEXPECTED;
  host::ChildStart start;
  start.argv = arguments;
  start.input = pipeFds[0];
  start.output = STDOUT_FILENO;
  start.error = STDERR_FILENO;
  const pid_t child = host::StartChild(start);
  close(pipeFds[0]);
  if (child < 0) {
    close(pipeFds[1]);
    return R::ERROR_DAEMON_INSTALL_UNEXPECTED;
  }
  // A script that stops reading must not end this tool.
  signal(SIGPIPE, SIG_IGN);
  size_t sent = 0;
  const size_t length = static_cast<size_t>(input.Length());
  while (sent < length) {
    const ssize_t n = write(pipeFds[1], input.ConstData() + sent, length - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  close(pipeFds[1]);
  const int code = host::WaitForChild(child);
  return code < 0 || code > 255 ? R::ERROR_DAEMON_INSTALL_UNEXPECTED : code;
}

// Root in every uid and gid, without the caller's groups: an elevation may
// set only the effective uid, and bash would drop that on start.
bool BecomeRoot() {
  return setgroups(0, nullptr) == 0 && setresgid(0, 0, 0) == 0 && setresuid(0, 0, 0) == 0;
}

// A simulated host is trusted only when it is private to this tool's user.
bool IsPrivateFolder(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 077) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Who asked, before anything changes the ids: the real user of the caller,
  // whom the daemon will serve.
  const uid_t user = getuid();
  // Nothing of the caller's environment reaches the script or the daemon.
  clearenv();
  putenv(const_cast<char*>(host::kFixedPathVariable));
  std::vector<std::string> words(argv + 1, argv + argc);
  std::string simRoot;
  const std::string simOption = kSimRootOption;
  if (!words.empty() && words[0].rfind(simOption, 0) == 0) {
    simRoot = RealPath(words[0].substr(simOption.size()));
    if (simRoot.empty() || !IsPrivateFolder(simRoot)) return Report(R::ERROR_DAEMON_INSTALL_PARAMS);
    words.erase(words.begin());
  }
  if (words.size() != 3 || words[0] != "/bin/bash" || (words[2] != "-i" && words[2] != "-u"))
    return Report(R::ERROR_DAEMON_INSTALL_PARAMS);
  const std::string folder = ProgramFolder();
  if (folder.empty()) return Report(R::ERROR_DAEMON_INSTALL_MISSINGFILE);
  const std::string script = host::JoinPath(folder, kInstallerScriptName);
  if (!IsFile(script)) return Report(R::ERROR_DAEMON_INSTALL_MISSINGFILE);
  // Only the script beside this tool runs, whatever path was given.
  if (RealPath(words[1]) != RealPath(script)) return Report(R::ERROR_DAEMON_INSTALL_PARAMS);
  if (access("/bin/bash", X_OK) != 0) return Report(R::ERROR_DAEMON_INSTALL_TOOL_MISSING);

  // Only a simulated host may be installed into without administrator rights.
  if (geteuid() == 0 ? !BecomeRoot() : simRoot.empty()) return Report(R::ERROR_SECURITY_AUTH_SETUID);
  const std::string installed = InstalledFolder(simRoot);
  const std::string socketPath = SocketPath(simRoot);
  if (words[2] == "-u") return Report(RunScript({"/bin/bash", script, "-u", installed, socketPath}, {}));
  // On a real host a daemon for root (sudo) would refuse the user's application.
  if (user == 0 && simRoot.empty()) return Report(R::ERROR_DAEMON_INSTALL_PARAMS);

  const Ryx::String defaults = Ryx::String::FromUtf8(host::JoinPath(ParentFolder(folder), kDefaultsFileName).c_str());
  const Ryx::ByteArray key =
      Ryx::PlistFile::GetData(defaults, Ryx::String(Ryx::Networking::kDaemonClientKeySetting));
  if (key.Length() != Ryx::Networking::kDaemonClientKeyLength) return Report(R::ERROR_DAEMON_INSTALL_MISSINGFILE);
  std::vector<std::string> arguments{"/bin/bash", script, "-i", folder, installed, socketPath,
                                     std::to_string(user)};
  if (!simRoot.empty()) arguments.push_back(simRoot);
  return Report(RunScript(arguments, key));
}
