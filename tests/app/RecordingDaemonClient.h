#pragma once
// A daemon client that sends nothing: it records each command after the
// installed check (command 12, answered 0) and answers what the test says.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/networking/DaemonClient.h"
#include "tests/support/TempRoots.h"

namespace test {

struct SentCommand {
  int command = 0;
  std::vector<std::string> arguments;  // UTF-8
  bool operator==(const SentCommand& other) const {
    return command == other.command && arguments == other.arguments;
  }
};

inline void PrintTo(const SentCommand& sent, std::ostream* out) {
  *out << sent.command;
  for (const std::string& argument : sent.arguments) *out << " '" << argument << "'";
}

class RecordingDaemonClient : public Ryx::Networking::DaemonClient {
 public:
  RecordingDaemonClient() : DaemonClient(Ryx::LogFile(), Ryx::String()) {}

  int sendDaemonCommand(int command, const std::vector<Ryx::String>& arguments) override {
    if (command == Ryx::Networking::DaemonCommand::IsDaemonInstalled) return 0;
    SentCommand sent{command, {}};
    for (const Ryx::String& argument : arguments) sent.arguments.push_back(Utf8(argument));
    sentCommands.push_back(sent);
    return answer ? answer(sent) : 0;
  }

  std::vector<SentCommand> sentCommands;
  std::function<int(const SentCommand&)> answer;  // default: 0 for every command
};

}  // namespace test
