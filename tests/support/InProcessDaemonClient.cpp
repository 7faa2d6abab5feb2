/*
 * Runs daemon commands inside the test process and keeps a log of them. A command's arguments
 * become UTF-8 and are counted; a right count goes to the intercept first and, without an answer
 * there, to the command runner. The reply goes into the log and back to the caller.
 */
#include "tests/support/InProcessDaemonClient.h"

#include "daemon/DaemonCommands.h"
#include "platform/networking/DaemonProtocol.h"
#include "port/clock/Clock.h"
#include "tests/support/TempRoots.h"

namespace test {

InProcessDaemonClient::InProcessDaemonClient() : DaemonClient(Ryx::LogFile(), Ryx::String()) {}

int InProcessDaemonClient::sendDaemonCommand(int command, const std::vector<Ryx::String>& arguments) {
  // Returns before anything is logged, so this check does not show up in Commands().
  if (command == Ryx::Networking::DaemonCommand::IsDaemonInstalled) return Ryx::Networking::DaemonResult::OP_SUCCESS;
  PrivilegedDaemon::Command decoded;
  decoded.number = command;
  for (const Ryx::String& argument : arguments) decoded.arguments.push_back(Utf8(argument));
  RunDaemonCommand run{command, decoded.arguments, host::MonotonicMilliseconds(), 0};
  if (PrivilegedDaemon::ArgumentCount(command) != static_cast<int>(decoded.arguments.size())) {
    run.reply = Ryx::Networking::DaemonResult::ERROR_COMMAND_INVALID_NUM_PARAMS;
  } else {
    std::optional<int> answer;
    if (intercept) answer = intercept(decoded);
    run.reply = answer ? *answer : PrivilegedDaemon::RunCommand(decoded);
  }
  // Locked only once the command has run, so an intercept may itself call Commands() or Clear()
  // without a deadlock.
  std::lock_guard<std::mutex> lock(m_mutex);
  m_commands.push_back(run);
  return run.reply;
}

std::vector<RunDaemonCommand> InProcessDaemonClient::Commands() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_commands;
}

std::vector<RunDaemonCommand> InProcessDaemonClient::Commands(int command) const {
  std::vector<RunDaemonCommand> matching;
  for (const RunDaemonCommand& run : Commands())
    if (run.command == command) matching.push_back(run);
  return matching;
}

void InProcessDaemonClient::Clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_commands.clear();
}

}  // namespace test
