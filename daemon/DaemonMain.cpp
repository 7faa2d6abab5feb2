// The privileged daemon: started detached by the installer script from its
// installed folder, it serves the application's commands on its socket until
// SIGTERM (or SIGINT), or until it is told to uninstall itself.
//
//   TovelConnectDaemon [--sim-root=<sim root>] [--read-timeout-ms=<ms>]
//
// With a sim root it acts on that simulated host as (simulated) root;
// without one on the real host, which here has no Mac facility (NullHost).
// Its key and the installing user's uid come from its own folder, never from
// a caller.
#include <fcntl.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "daemon/DaemonLayout.h"
#include "daemon/DaemonMessage.h"
#include "daemon/DaemonServer.h"
#include "platform/networking/Library.h"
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
  // Detached from whoever started it; nothing of theirs stays open.
  setsid();
  close_range(3, ~0U, 0);

  const std::string folder = ProgramFolder();
  if (folder.empty()) return Fail("cannot find its own folder");
  ServerOptions options;
  options.installedFolder = folder;
  options.readTimeoutMilliseconds = readTimeout;
  if (!ReadKeyFile(Join(folder, kKeyFileName), options.key)) return Fail("no client key in its folder");
  if (!ReadUidFile(Join(folder, kUidFileName), options.allowedUid)) return Fail("no installing user in its folder");

  if (!simRoot.empty()) {
    std::string error;
    sim::SimHostOptions hostOptions;
    hostOptions.role = sim::Role::Root;
    if (!sim::SimHost::Install(simRoot, hostOptions, error)) return Fail("cannot open the simulated host", error);
  }
  options.socketPath = SocketPath(simRoot);

  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  const int stopFd = signalfd(-1, &stop, SFD_CLOEXEC);
  if (stopFd < 0) return Fail("signalfd", std::strerror(errno));

  const int logFd =
      open(Join(folder, kLogFileName).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  options.logFd = logFd;
  const std::string pidFile = Join(folder, kPidFileName);
  int status = 0;
  bool uninstall = false;
  Ryx::Initialize();
  {
    Server server(std::move(options));
    std::string error;
    // The pid first: whoever sees the socket can find the daemon to stop.
    if (!WritePidFile(pidFile)) {
      status = Fail("cannot write its pid file");
    } else if (!server.Listen(error)) {
      server.Log("cannot listen: %s", error.c_str());
      unlink(pidFile.c_str());
      status = Fail("cannot listen", error);
    } else {
      server.Log("listening");
      server.Run(stopFd);
      uninstall = server.UninstallRequested();
      server.Log(uninstall ? "uninstalling" : "stopped");
      unlink(pidFile.c_str());
      if (uninstall && !StartUninstall(server.InstalledScript(), folder, server.SocketPath()))
        server.Log("cannot start the installed script");
    }
  }
  Ryx::Uninitialize();
  if (!simRoot.empty()) sim::SimHost::Uninstall();
  close(stopFd);
  if (logFd >= 0) close(logFd);
  return status;
}
