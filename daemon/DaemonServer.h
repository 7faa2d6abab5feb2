#pragma once
// The daemon's socket: one message per connection from the installing user
// only (kernel peer credentials), read to the caller's half-close within a
// size limit and a time-out, answered with the decimal result code.

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/core/ByteArray.h"

namespace PrivilegedDaemon {

struct ServerOptions {
  std::string socketPath;
  // The daemon's own installed folder: its key, its copy of the script.
  std::string installedFolder;
  uid_t allowedUid = 0;
  Ryx::ByteArray key;
  int64_t readTimeoutMilliseconds = 5000;
  // Where lines go (command numbers, codes, refusals; never arguments).
  int logFd = -1;
};

class Server {
 public:
  explicit Server(ServerOptions options);
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  ~Server();

  // Makes the socket (0600, the installing user's); false with the reason.
  bool Listen(std::string& error);
  // Serves until stopFd becomes readable (a signalfd of SIGTERM and SIGINT)
  // or an uninstall was asked for. The socket file is gone on return.
  void Run(int stopFd);
  // Command 11 was answered: the caller starts the installed script.
  bool UninstallRequested() const { return m_uninstall; }
  std::string InstalledScript() const;
  const std::string& SocketPath() const { return m_options.socketPath; }

  void Log(const char* format, ...) const __attribute__((format(printf, 2, 3)));

 private:
  void Serve(int connection);
  // The message up to the caller's half-close; 0, or the code to answer.
  int ReadMessage(int connection, std::string& message);
  void StopListening();

  ServerOptions m_options;
  int m_listenFd = -1;
  ino_t m_socketInode = 0;
  bool m_uninstall = false;
};

// Starts the installed script with "-u" in a session of its own, detached
// from this process (standard descriptors on /dev/null, a fixed PATH).
bool StartUninstall(const std::string& script, const std::string& installedFolder, const std::string& socketPath);

}  // namespace PrivilegedDaemon
