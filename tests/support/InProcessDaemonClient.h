#pragma once
// A daemon client whose commands run in this process: each is decoded as the
// daemon would take it apart and handed to the daemon's own command runner,
// so the simulated host (installed as root) changes just as the installed
// daemon would change it. The installed check answers 0. Every command run
// is recorded with the virtual time it was sent at; a test may answer one
// instead of running it.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "daemon/DaemonMessage.h"
#include "platform/networking/DaemonClient.h"

namespace test {

struct RunDaemonCommand {
  int command = 0;
  std::vector<std::string> arguments;  // UTF-8
  int64_t atMilliseconds = 0;          // host::MonotonicMilliseconds when sent
  int reply = 0;
};

class InProcessDaemonClient : public Ryx::Networking::DaemonClient {
 public:
  InProcessDaemonClient();

  int sendDaemonCommand(int command, const std::vector<Ryx::String>& arguments) override;

  std::vector<RunDaemonCommand> Commands() const;
  // Only those of the number.
  std::vector<RunDaemonCommand> Commands(int command) const;
  size_t Count(int command) const { return Commands(command).size(); }
  void Clear();

  // A reply to give instead of running the command; nullopt runs it.
  std::function<std::optional<int>(const PrivilegedDaemon::Command&)> intercept;

 private:
  mutable std::mutex m_mutex;
  std::vector<RunDaemonCommand> m_commands;
};

}  // namespace test
