#pragma once
// The simulated host's administrator-rights prompt, behind the authorization
// stand-in: the user answers as the world's Authorization entry says (allow,
// cancel or deny), and each prompt is counted ("AuthorizationPrompts"). A
// tool allowed to run gets the sim root as its first argument
// ("--sim-root=<root>"), by which it acts as the simulated root.

#include <string>

#include "port/sec/AuthorizationBackend.h"

namespace sim {

class SimAuthorization : public sec::AuthorizationBackend {
 public:
  SimAuthorization(std::string root, std::string answer) : m_root(std::move(root)), m_answer(std::move(answer)) {}

  // ---- sec::AuthorizationBackend
  // errAuthorizationInternal while the fault "AuthorizationCreateFails" is armed.
  sec::OSStatus CreateAuthorization() override;
  sec::OSStatus AskForAdministratorRights() override;
  std::vector<std::string> PrivilegedToolArguments() override;

 private:
  std::string m_root;
  std::string m_answer;
};

}  // namespace sim
