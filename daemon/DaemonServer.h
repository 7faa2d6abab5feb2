#pragma once
// The daemon's socket: one message per connection from the installing user
// only (kernel peer credentials). A message ends at the caller's half-close,
// or once bytes have come and none follow for a short quiet time; within a
// size limit and a time-out, it is answered with the decimal result code.
// Each connection is read on a thread of its own (a few at once), so a
// caller that stalls delays nobody; the commands themselves run one at a time.

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/ByteArray.h"

namespace PrivilegedDaemon {

struct ServerOptions {
  std::string socketPath;
  // Where the socket is bound, when it must be reached through a descriptor
  // of its folder (a /proc/self/fd path); socketPath otherwise.
  std::string bindPath;
  // The daemon's own installed folder: its key, its copy of the script.
  std::string installedFolder;
  uid_t allowedUid = 0;
  Ryx::ByteArray key;
  int64_t readTimeoutMilliseconds = 5000;
  // After the last bytes of a caller that does not half-close.
  int64_t quietMilliseconds = 200;
  // Connections read at once; further callers wait in the listen queue.
  int maxConnections = 8;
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
  // or an uninstall was asked for. No connection is served and the socket
  // file is gone on return.
  void Run(int stopFd);
  // Command 11 was accepted: the caller removes the daemon, then answers it.
  bool UninstallRequested() const { return m_uninstallConnection >= 0; }
  // The answer to command 11, once the removal is done or has failed.
  void AnswerUninstall(int code);
  std::string InstalledScript() const;
  const std::string& SocketPath() const { return m_options.socketPath; }

  void Log(const char* format, ...) const __attribute__((format(printf, 2, 3)));

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  void Serve(int connection);
  // The whole message; 0, or the code to answer.
  int ReadMessage(int connection, std::string& message);
  void StopListening();
  void Wake();
  void JoinWorkers(bool all);

  ServerOptions m_options;
  int m_listenFd = -1;
  int m_wake[2] = {-1, -1};
  ino_t m_socketInode = 0;
  // One command at a time; guards m_uninstallConnection too.
  std::mutex m_commandMutex;
  int m_uninstallConnection = -1;
  std::atomic<int> m_active{0};
  std::vector<Worker> m_workers;
};

}  // namespace PrivilegedDaemon
