// InstallTool: run with administrator rights by the application (through the
// authorization service) to install or remove the privileged daemon:
//
//   InstallTool [--sim-root=<sim root>] /bin/bash <its own folder>/daemoninstaller.sh -i|-u
//
// It runs the installer script beside it (never another), with a fixed PATH
// and the arguments the script needs, hands it the client key from the
// bundled defaults on its standard input, and prints the script's exit code
// between the installer markers on standard output. What it does not expect
// it refuses with a code of its own.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The script's exit code, or 180 when it did not end by itself.
int RunScript(const std::vector<std::string>& arguments, const Ryx::ByteArray& input) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  static const char* const environment[] = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", nullptr};
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return R::ERROR_DAEMON_INSTALL_UNEXPECTED;
  const pid_t child = fork();
  if (child < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return R::ERROR_DAEMON_INSTALL_UNEXPECTED;
  }
  if (child == 0) {
    dup2(pipeFds[0], 0);
    execve(argv[0], argv.data(), const_cast<char* const*>(environment));
    _exit(127);
  }
  close(pipeFds[0]);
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
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return R::ERROR_DAEMON_INSTALL_UNEXPECTED;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : R::ERROR_DAEMON_INSTALL_UNEXPECTED;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  std::string simRoot;
  const std::string simOption = kSimRootOption;
  if (!words.empty() && words[0].rfind(simOption, 0) == 0) {
    simRoot = RealPath(words[0].substr(simOption.size()));
    if (simRoot.empty() || !IsFolder(simRoot)) return Report(R::ERROR_DAEMON_INSTALL_PARAMS);
    words.erase(words.begin());
  }
  if (words.size() != 3 || words[0] != "/bin/bash" || (words[2] != "-i" && words[2] != "-u"))
    return Report(R::ERROR_DAEMON_INSTALL_PARAMS);
  const std::string folder = ProgramFolder();
  if (folder.empty()) return Report(R::ERROR_DAEMON_INSTALL_MISSINGFILE);
  const std::string script = Join(folder, kInstallerScriptName);
  if (!IsFile(script)) return Report(R::ERROR_DAEMON_INSTALL_MISSINGFILE);
  // Only the script beside this tool runs, whatever path was given.
  if (RealPath(words[1]) != RealPath(script)) return Report(R::ERROR_DAEMON_INSTALL_PARAMS);
  if (access("/bin/bash", X_OK) != 0) return Report(R::ERROR_DAEMON_INSTALL_TOOL_MISSING);

  const std::string installed = InstalledFolder(simRoot);
  const std::string socketPath = SocketPath(simRoot);
  if (words[2] == "-u") return Report(RunScript({"/bin/bash", script, "-u", installed, socketPath}, {}));

  const Ryx::String defaults = Ryx::String::FromUtf8(Join(ParentFolder(folder), kDefaultsFileName).c_str());
  const Ryx::ByteArray key =
      Ryx::PlistFile::GetData(defaults, Ryx::String(Ryx::Networking::kDaemonClientKeySetting));
  if (key.Length() != Ryx::Networking::kDaemonClientKeyLength) return Report(R::ERROR_DAEMON_INSTALL_MISSINGFILE);
  // The real user of the caller: who the daemon will serve.
  std::vector<std::string> arguments{"/bin/bash", script, "-i", folder, installed, socketPath,
                                     std::to_string(getuid())};
  if (!simRoot.empty()) arguments.push_back(simRoot);
  return Report(RunScript(arguments, key));
}
