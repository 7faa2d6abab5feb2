/*
 * Serves a Unix socket: the thread in Run polls and accepts, and a worker thread per connection
 * checks the peer, reads and decodes the message, runs the command and sends back its code. Listen
 * must have succeeded before Run has anything to serve. Workers report their end through an atomic
 * count, a done flag and a wake pipe. An accepted uninstall is different: its connection is kept
 * open, Run ends, and the owner later replies through AnswerUninstall. The command mutex covers
 * both running a command and that kept connection.
 */
#include "daemon/DaemonServer.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>

#include "daemon/DaemonCommands.h"
#include "daemon/DaemonLayout.h"
#include "daemon/DaemonMessage.h"
#include "platform/networking/DaemonProtocol.h"
#include "platform/system/Blowfish.h"
#include "port/clock/Clock.h"
#include "port/host/Folders.h"

namespace PrivilegedDaemon {

namespace R = Ryx::Networking::DaemonResult;

namespace {

// The path must be shorter than sun_path, not equal to it, so that the zeroed array still ends it
// with a NUL.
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
  // Only a refused connection or a missing file proves that nobody is there. Any other error
  // counts as a listener, because the caller deletes the file on a false result.
  const bool answered = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
                        (errno != ECONNREFUSED && errno != ENOENT);
  close(probe);
  return answered;
}

// A send may take only part of the text, so the loop goes on from where it stopped. MSG_NOSIGNAL
// makes a caller that has left an ordinary error instead of a SIGPIPE that would end the process;
// the rest of the answer is then dropped.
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

Server::Server(ServerOptions options) : m_options(std::move(options)) {
  if (m_options.bindPath.empty()) m_options.bindPath = m_options.socketPath;
  // With a bound of 0, Run would never poll the listening socket.
  if (m_options.maxConnections < 1) m_options.maxConnections = 1;
}

Server::~Server() {
  // Workers use the wake pipe and the members until they end, so they are joined before anything
  // is closed. After a finished Run, this and StopListening find nothing left to do.
  JoinWorkers(true);
  StopListening();
  if (m_uninstallConnection >= 0) close(m_uninstallConnection);
  for (int fd : m_wake)
    if (fd >= 0) close(fd);
}

std::string Server::InstalledScript() const { return host::JoinPath(m_options.installedFolder, kInstallerScriptName); }

void Server::Log(const char* format, ...) const {
  if (m_options.logFd < 0) return;
  char line[512];
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  size_t used = std::strftime(line, sizeof line, "%Y-%m-%d %H:%M:%S ", &parts);
  va_list arguments;
  va_start(arguments, format);
  // One byte is held back for the newline. The result is the length the whole text would have had,
  // not what was stored, hence the cap below: after the 20-character time stamp, a 600-character
  // text is cut so that the newline lands at index 510.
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
  if (!FillAddress(m_options.bindPath, address)) {
    error = "the socket path does not fit a socket address";
    return false;
  }
  struct stat existing {};
  // A link is not followed, so one lying in this place is refused as no socket.
  if (lstat(m_options.bindPath.c_str(), &existing) == 0) {
    if (!S_ISSOCK(existing.st_mode)) {
      error = "something that is no socket is in the socket's place";
      return false;
    }
    if (SomebodyListens(address)) {
      error = "another daemon is listening";
      return false;
    }
    // bind fails while the path exists, even when nobody answers there.
    unlink(m_options.bindPath.c_str());
  }
  // Non-blocking at both ends: Run can read until the pipe is empty without hanging, and a worker
  // never waits on a full pipe.
  if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  m_listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listenFd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  // Made 0600 from the start: no moment in which others may connect.
  const mode_t previous = umask(0177);
  const int bound = bind(m_listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // Kept at once, before later calls can change errno.
  const int bindErrno = errno;
  // The mask belongs to the whole process, so it is put back whether or not bind worked.
  umask(previous);
  if (bound != 0) {
    error = std::string("bind: ") + std::strerror(bindErrno);
    close(m_listenFd);
    m_listenFd = -1;
    return false;
  }
  // The file just made, held by a descriptor: never a path that may have been
  // swapped for a link since. Its owner changes through that descriptor.
  const int file = open(m_options.bindPath.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  struct stat made {};
  bool ready = file >= 0 && fstat(file, &made) == 0 && S_ISSOCK(made.st_mode) && made.st_uid == geteuid() &&
               (made.st_mode & 0777) == 0600;
  // StopListening compares this inode to recognise its own file before deleting it.
  if (ready) m_socketInode = made.st_ino;
  // Run by root for another user: the socket file must be that user's to connect.
  if (ready && geteuid() == 0 && m_options.allowedUid != 0)
    ready = fchownat(file, "", m_options.allowedUid, static_cast<gid_t>(-1), AT_EMPTY_PATH) == 0;
  // close may overwrite errno, so the reason for a failed check or change of owner is saved first.
  const int setUpErrno = errno;
  if (file >= 0) close(file);
  // Until listen is called no connection succeeds, so owner and mode are settled before the first
  // caller gets in. When ready is false, listen is skipped and the saved error is the one
  // reported.
  if (!ready || listen(m_listenFd, 16) != 0) {
    error = std::string("socket set-up: ") + std::strerror(ready ? errno : setUpErrno);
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
  if (lstat(m_options.bindPath.c_str(), &now) == 0 && S_ISSOCK(now.st_mode) && now.st_ino == m_socketInode)
    unlink(m_options.bindPath.c_str());
}

// The byte itself means nothing. If the pipe is full, the write fails harmlessly, because poll
// already has something to report.
void Server::Wake() {
  const ssize_t ignored = write(m_wake[1], "w", 1);
  (void)ignored;
}

// With false, only threads that have set their flag are joined, so the accept loop is not held up
// by a busy one. The list is touched only by Run and the destructor, never by a worker, and so has
// no lock.
void Server::JoinWorkers(bool all) {
  for (auto worker = m_workers.begin(); worker != m_workers.end();) {
    if (all || worker->done->load()) {
      worker->thread.join();
      worker = m_workers.erase(worker);
    } else {
      ++worker;
    }
  }
}

void Server::Run(int stopFd) {
  while (m_listenFd >= 0) {
    {
      // A worker sets this descriptor under the same mutex and then calls Wake, which brings the
      // loop back here to see it.
      std::lock_guard<std::mutex> lock(m_commandMutex);
      if (m_uninstallConnection >= 0) break;
    }
    JoinWorkers(false);
    // At the bound, the listening socket waits until a worker ends.
    const bool accepting = m_active.load() < m_options.maxConnections;
    // poll ignores a negative descriptor, which is how accepting is paused. There is no time-out,
    // so the pipe is what restarts the loop when a worker ends and a place is free.
    pollfd waits[3] = {{stopFd, POLLIN, 0}, {m_wake[0], POLLIN, 0}, {accepting ? m_listenFd : -1, POLLIN, 0}};
    const int ready = poll(waits, 3, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (waits[0].revents & POLLIN) != 0) break;
    // The pipe is emptied completely; a byte left behind would make the next poll return at once.
    if ((waits[1].revents & POLLIN) != 0) {
      char drained[64];
      while (read(m_wake[0], drained, sizeof drained) > 0) {
      }
    }
    if ((waits[2].revents & POLLIN) == 0) continue;
    const int connection = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    // Shared with the thread, because the Worker records move as the vector grows or shrinks and
    // the flag must stay where the thread writes it.
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Counted before the thread starts, so the worker's own decrement cannot come first.
    ++m_active;
    try {
      m_workers.push_back({std::thread([this, connection, done] {
                             // Wake comes last: once the loop is roused, the lower count and the
                             // done flag are already there to be seen.
                             Serve(connection);
                             close(connection);
                             --m_active;
                             done->store(true);
                             Wake();
                           }),
                           done});
    } catch (const std::system_error&) {
      // No thread could be started, so the place is given back and the caller sees its connection
      // close without a code.
      --m_active;
      close(connection);
    }
  }
  // Callers already connected are served to their end first.
  JoinWorkers(true);
  StopListening();
}

int Server::ReadMessage(int connection, std::string& message) {
  // Fixed on entry and not extended by arriving bytes. With the default times, bytes at 0 and 150
  // ms make a message that is whole at 350 ms, while a caller sending something every 100 ms is
  // refused at 5000 ms.
  const int64_t deadline = host::DeadlineAfter(m_options.readTimeoutMilliseconds);
  int64_t quietUntil = 0;
  char buffer[16384];
  for (;;) {
    const int64_t now = host::MonotonicMilliseconds();
    // Still arriving when the time is up: never run.
    if (deadline - now <= 0) return R::ERROR_COMMAND_INVALID_STRING;
    // Bytes came and nothing followed for the quiet time: the message is whole.
    if (!message.empty() && quietUntil - now <= 0) return R::OP_SUCCESS;
    int64_t wait = deadline - now;
    // Before the first byte only the overall deadline counts, so a slow start is not taken for an
    // end.
    if (!message.empty()) wait = std::min(wait, quietUntil - now);
    pollfd ready{connection, POLLIN, 0};
    const int count = poll(&ready, 1, static_cast<int>(std::min<int64_t>(wait, 1 << 30)));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return R::ERROR_COMMAND_INVALID_STRING;
    if (count == 0) continue;  // the checks above end it
    // Should poll have reported data that is not there, this returns at once and the loop checks
    // its times again, instead of blocking past the deadline.
    const ssize_t got = recv(connection, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (got < 0) return R::ERROR_COMMAND_INVALID_STRING;
    // A caller that closes without sending anything also gets here; DecodeMessage refuses the
    // empty text.
    if (got == 0) return R::OP_SUCCESS;
    if (message.size() + static_cast<size_t>(got) > kMaxMessageBytes) return R::ERROR_COMMAND_INVALID_STRING;
    message.append(buffer, static_cast<size_t>(got));
    quietUntil = host::DeadlineAfter(m_options.quietMilliseconds);
  }
}

void Server::Serve(int connection) {
  ucred peer{};
  socklen_t length = sizeof peer;
  // Decided before any byte is read. A refused caller gets no answer, only a closed connection.
  if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer ||
      peer.uid != m_options.allowedUid) {
    Log("refused a caller with uid %ld", length == sizeof peer ? static_cast<long>(peer.uid) : -1L);
    return;
  }
  std::string message;
  int code = ReadMessage(connection, message);
  int number = -1;
  if (code == R::OP_SUCCESS) {
    // One cipher per connection, so workers share no cipher object.
    Ryx::Crypto::Blowfish cipher(m_options.key);
    Command command;
    code = DecodeMessage(message, cipher, command);
    if (code == R::OP_SUCCESS) {
      number = command.number;
      // Held while the command runs, but released before the answer is sent at the end, so a
      // caller slow to read does not hold up other commands.
      std::lock_guard<std::mutex> lock(m_commandMutex);
      // Going away: nothing more runs, and nobody is told otherwise.
      if (m_uninstallConnection >= 0) return;
      if (number == Ryx::Networking::DaemonCommand::UninstallDaemon) {
        // Whatever path the caller names, only the installed copy runs.
        struct stat script {};
        const bool present = lstat(InstalledScript().c_str(), &script) == 0 && S_ISREG(script.st_mode);
        if (present) {
          // Answered once the daemon is removed (AnswerUninstall).
          m_uninstallConnection = dup(connection);
          if (m_uninstallConnection >= 0) {
            Log("command %d accepted", number);
            Wake();
            return;
          }
        }
        code = R::ERROR_DAEMON_INSTALL_MISSINGFILE;
      } else {
        code = RunCommand(command);
      }
    }
  }
  const char* name = Ryx::Networking::DaemonResultName(code);
  if (number >= 0) Log("command %d answered %d (%s)", number, code, name);
  else Log("a message answered %d (%s)", code, name);
  SendAll(connection, std::to_string(code));
}

// Takes no lock, so it belongs after Run has returned and the workers are joined. Once answered,
// the descriptor is -1 and a second call does nothing.
void Server::AnswerUninstall(int code) {
  if (m_uninstallConnection < 0) return;
  Log("command %d answered %d (%s)", Ryx::Networking::DaemonCommand::UninstallDaemon, code,
      Ryx::Networking::DaemonResultName(code));
  SendAll(m_uninstallConnection, std::to_string(code));
  close(m_uninstallConnection);
  m_uninstallConnection = -1;
}

}  // namespace PrivilegedDaemon
