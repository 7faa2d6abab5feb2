// The privileged daemon: started detached by the installer script from its
// installed folder, it serves the application's commands on its socket until
// SIGTERM (or SIGINT), or until it is told to uninstall itself.
//
//   TovelConnectDaemon [--sim-root=<sim root>] [--read-timeout-ms=<ms>]
//
// With a sim root it acts on that simulated host as (simulated) root;
// without one on the real host, which here has no Mac facility (NullHost).
// A sim root is taken only when it is its own user's private folder (0700),
// and is then reached through the descriptor it was checked by. Its key and
// the installing user's uid come from its own folder, never from a caller.
// Told to uninstall, it stops listening, runs its installed script to remove
// itself and only then answers.
#include <fcntl.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "daemon/DaemonLayout.h"
#include "daemon/DaemonMessage.h"
#include "daemon/DaemonServer.h"
#include "platform/networking/DaemonProtocol.h"
#include "platform/networking/Library.h"
#include "port/host/ChildProcess.h"
#include "port/host/Folders.h"
#include "sim/world/SimHost.h"

namespace {

using namespace PrivilegedDaemon;

int Fail(const char* problem, const std::string& detail = std::string()) {
  std::fprintf(stderr, "%s: %s%s%s\n", kDaemonProgramName, problem, detail.empty() ? "" : ": ", detail.c_str());
  return 1;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool WritePidFile(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const std::string text = std::to_string(getpid()) + "\n";
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return written;
}

// The folder once, by a descriptor kept open: private to this process's
// user, or refused. -1 when refused.
int OpenPrivateFolder(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat info {};
  if (fd < 0) return -1;
  if (fstat(fd, &info) != 0 || info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The installed script's code for removing this daemon's folder and socket.
int RemoveItself(const std::string& script, const std::string& folder, const std::string& socketPath) {
  host::ChildStart start;
  start.argv = {"/bin/bash", script, "-u", folder, socketPath};
  start.newSession = true;
  const pid_t child = host::StartChild(start);
  const int code = child < 0 ? -1 : host::WaitForChild(child);
  return code < 0 ? Ryx::Networking::DaemonResult::ERROR_DAEMON_INSTALL_UNEXPECTED : code;
}

}  // namespace

int main(int argc, char** argv) {
  std::string simRoot;
  int readTimeout = 5000;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (StartsWith(option, kSimRootOption) && option.size() > std::strlen(kSimRootOption) &&
        option[std::strlen(kSimRootOption)] == '/')
      simRoot = option.substr(std::strlen(kSimRootOption));
    else if (StartsWith(option, "--read-timeout-ms=") &&
             ParseDecimalInt(option.substr(std::strlen("--read-timeout-ms=")), readTimeout) && readTimeout > 0)
      continue;
    else
      return Fail("unknown option");
  }
  // Detached from whoever started it; nothing of theirs stays open or in use.
  setsid();
  close_range(3, ~0U, 0);
  if (chdir("/") != 0) return Fail("cannot leave its starter's folder");

  const std::string folder = ProgramFolder();
  if (folder.empty()) return Fail("cannot find its own folder");
  ServerOptions options;
  options.installedFolder = folder;
  options.readTimeoutMilliseconds = readTimeout;
  if (!ReadKeyFile(host::JoinPath(folder, kKeyFileName), options.key)) return Fail("no client key in its folder");
  if (!ReadUidFile(host::JoinPath(folder, kUidFileName), options.allowedUid)) return Fail("no installing user in its folder");

  int simRootFd = -1;
  if (!simRoot.empty()) {
    simRootFd = OpenPrivateFolder(simRoot);
    if (simRootFd < 0) return Fail("the simulated host is not a private folder of its own user");
    // Every path below it, the tools' too, goes through the folder checked.
    const std::string through = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(simRootFd);
    std::string error;
    sim::SimHostOptions hostOptions;
    hostOptions.role = sim::Role::Root;
    if (!sim::SimHost::Install(through, hostOptions, error)) return Fail("cannot open the simulated host", error);
  }
  // Where the client looks: the simulated host's own folder, else /var/run.
  options.bindPath = Ryx::Networking::DaemonSocketPath();
  options.socketPath = simRoot.empty() ? options.bindPath : SocketPath(simRoot);

  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  const int stopFd = signalfd(-1, &stop, SFD_CLOEXEC);
  if (stopFd < 0) return Fail("signalfd", std::strerror(errno));

  const int logFd =
      open(host::JoinPath(folder, kLogFileName).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  options.logFd = logFd;
  const std::string pidFile = host::JoinPath(folder, kPidFileName);
  int status = 0;
  Ryx::Initialize();
  {
    Server server(std::move(options));
    std::string error;
    // The pid once it listens: the installer waits for it, a socket file
    // alone may be one left by a daemon that is gone.
    if (!server.Listen(error)) {
      server.Log("cannot listen: %s", error.c_str());
      status = Fail("cannot listen", error);
    } else if (!WritePidFile(pidFile)) {
      server.Log("cannot write its pid file");
      status = Fail("cannot write its pid file");
    } else {
      server.Log("listening");
      server.Run(stopFd);
      const bool uninstall = server.UninstallRequested();
      server.Log(uninstall ? "uninstalling" : "stopped");
      // Gone before the script looks for a daemon to stop.
      unlink(pidFile.c_str());
      if (uninstall) server.AnswerUninstall(RemoveItself(server.InstalledScript(), folder, server.SocketPath()));
    }
  }
  Ryx::Uninitialize();
  if (!simRoot.empty()) sim::SimHost::Uninstall();
  if (simRootFd >= 0) close(simRootFd);
  close(stopFd);
  if (logFd >= 0) close(logFd);
  return status;
}
