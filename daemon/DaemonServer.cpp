#include "daemon/DaemonServer.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "daemon/DaemonCommands.h"
#include "daemon/DaemonLayout.h"
#include "daemon/DaemonMessage.h"
#include "platform/networking/DaemonProtocol.h"
#include "platform/system/Blowfish.h"
#include "port/clock/Clock.h"

namespace PrivilegedDaemon {

namespace R = Ryx::Networking::DaemonResult;

namespace {

bool FillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

// A socket file left by a daemon that is gone answers no connection.
bool SomebodyListens(const sockaddr_un& address) {
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return true;  // cannot tell: leave the file alone
  const bool answered = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
                        (errno != ECONNREFUSED && errno != ENOENT);
  close(probe);
  return answered;
}

void SendAll(int connection, const std::string& text) {
  size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

}  // namespace

Server::Server(ServerOptions options) : m_options(std::move(options)) {}

Server::~Server() { StopListening(); }

std::string Server::InstalledScript() const { return Join(m_options.installedFolder, kInstallerScriptName); }

void Server::Log(const char* format, ...) const {
  if (m_options.logFd < 0) return;
  char line[512];
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  size_t used = std::strftime(line, sizeof line, "%Y-%m-%d %H:%M:%S ", &parts);
  va_list arguments;
  va_start(arguments, format);
  const int written = std::vsnprintf(line + used, sizeof line - used - 1, format, arguments);
  va_end(arguments);
  if (written < 0) return;
  used = std::min(sizeof line - 2, used + static_cast<size_t>(written));
  line[used++] = '\n';
  const ssize_t ignored = write(m_options.logFd, line, used);
  (void)ignored;
}

bool Server::Listen(std::string& error) {
  sockaddr_un address;
  if (!FillAddress(m_options.socketPath, address)) {
    error = "the socket path does not fit a socket address";
    return false;
  }
  struct stat existing {};
  if (lstat(m_options.socketPath.c_str(), &existing) == 0) {
    if (!S_ISSOCK(existing.st_mode)) {
      error = "something that is no socket is in the socket's place";
      return false;
    }
    if (SomebodyListens(address)) {
      error = "another daemon is listening";
      return false;
    }
    unlink(m_options.socketPath.c_str());
  }
  m_listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listenFd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  // Made 0600 from the start: no moment in which others may connect.
  const mode_t previous = umask(0177);
  const int bound = bind(m_listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int bindErrno = errno;
  umask(previous);
  if (bound != 0) {
    error = std::string("bind: ") + std::strerror(bindErrno);
    close(m_listenFd);
    m_listenFd = -1;
    return false;
  }
  struct stat made {};
  if (lstat(m_options.socketPath.c_str(), &made) == 0) m_socketInode = made.st_ino;
  // Run by root for another user: the socket file must be that user's to connect.
  bool owned = true;
  if (geteuid() == 0 && m_options.allowedUid != 0)
    owned = chown(m_options.socketPath.c_str(), m_options.allowedUid, static_cast<gid_t>(-1)) == 0;
  if (!owned || chmod(m_options.socketPath.c_str(), 0600) != 0 || listen(m_listenFd, 16) != 0) {
    error = std::string("socket set-up: ") + std::strerror(errno);
    StopListening();
    return false;
  }
  return true;
}

void Server::StopListening() {
  if (m_listenFd < 0) return;
  close(m_listenFd);
  m_listenFd = -1;
  // Only the file this daemon made: another may have taken the place since.
  struct stat now {};
  if (lstat(m_options.socketPath.c_str(), &now) == 0 && S_ISSOCK(now.st_mode) && now.st_ino == m_socketInode)
    unlink(m_options.socketPath.c_str());
}

void Server::Run(int stopFd) {
  while (m_listenFd >= 0 && !m_uninstall) {
    pollfd waits[2] = {{m_listenFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    const int ready = poll(waits, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (waits[1].revents & POLLIN) != 0) break;
    if ((waits[0].revents & POLLIN) == 0) continue;
    const int connection = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    Serve(connection);
    close(connection);
  }
  StopListening();
}

int Server::ReadMessage(int connection, std::string& message) {
  const int64_t deadline = host::DeadlineAfter(m_options.readTimeoutMilliseconds);
  char buffer[16384];
  for (;;) {
    const int64_t left = deadline - host::MonotonicMilliseconds();
    if (left <= 0) return R::ERROR_COMMAND_INVALID_STRING;
    pollfd wait{connection, POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(std::min<int64_t>(left, 1 << 30)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return R::ERROR_COMMAND_INVALID_STRING;
    if (ready == 0) continue;  // the deadline check above ends it
    const ssize_t got = recv(connection, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (got < 0) return R::ERROR_COMMAND_INVALID_STRING;
    if (got == 0) return R::OP_SUCCESS;
    if (message.size() + static_cast<size_t>(got) > kMaxMessageBytes) return R::ERROR_COMMAND_INVALID_STRING;
    message.append(buffer, static_cast<size_t>(got));
  }
}

void Server::Serve(int connection) {
  ucred peer{};
  socklen_t length = sizeof peer;
  if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer ||
      peer.uid != m_options.allowedUid) {
    Log("refused a caller with uid %ld", length == sizeof peer ? static_cast<long>(peer.uid) : -1L);
    return;
  }
  std::string message;
  int code = ReadMessage(connection, message);
  int number = -1;
  if (code == R::OP_SUCCESS) {
    Ryx::Crypto::Blowfish cipher(m_options.key);
    Command command;
    code = DecodeMessage(message, cipher, command);
    if (code == R::OP_SUCCESS) {
      number = command.number;
      if (number == Ryx::Networking::DaemonCommand::UninstallDaemon) {
        // Whatever path the caller names, only the installed copy runs.
        struct stat script {};
        const bool present = lstat(InstalledScript().c_str(), &script) == 0 && S_ISREG(script.st_mode);
        code = present ? R::OP_SUCCESS : R::ERROR_DAEMON_INSTALL_MISSINGFILE;
        m_uninstall = present;
      } else {
        code = RunCommand(command);
      }
    }
  }
  if (number >= 0) Log("command %d answered %d", number, code);
  else Log("a message answered %d", code);
  SendAll(connection, std::to_string(code));
}

bool StartUninstall(const std::string& script, const std::string& installedFolder, const std::string& socketPath) {
  static const char* const environment[] = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", nullptr};
  const char* const arguments[] = {"/bin/bash", script.c_str(), "-u", installedFolder.c_str(), socketPath.c_str(),
                                   nullptr};
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    setsid();
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      if (null > 2) close(null);
    }
    execve(arguments[0], const_cast<char* const*>(arguments), const_cast<char* const*>(environment));
    _exit(127);
  }
  return true;
}

}  // namespace PrivilegedDaemon
