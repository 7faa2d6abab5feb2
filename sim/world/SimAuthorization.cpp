/*
 * Plays the authorization prompt from a fixed answer, while armed faults and the prompt count live
 * in the shared root and so are visible to other processes.
 */
#include "sim/world/SimAuthorization.h"

#include "port/sec/Authorization.h"
#include "sim/world/SimRoot.h"

namespace sim {

sec::OSStatus SimAuthorization::CreateAuthorization() {
  bool fails = false;
  SimRoot(m_root).Update([&](State& state) { return fails = state.ConsumeFault("AuthorizationCreateFails"); });
  return fails ? sec::errAuthorizationInternal : sec::errAuthorizationSuccess;
}

sec::OSStatus SimAuthorization::AskForAdministratorRights() {
  // The prompt is counted before the answer is looked at, so cancelled and denied prompts count
  // too.
  SimRoot(m_root).Update([](State& state) {
    state.Count("AuthorizationPrompts");
    return true;
  });
  if (m_answer == "cancel") return sec::errAuthorizationCanceled;
  if (m_answer == "deny") return sec::errAuthorizationDenied;
  // Any answer other than cancel or deny grants the rights.
  return sec::errAuthorizationSuccess;
}

std::vector<std::string> SimAuthorization::PrivilegedToolArguments() { return {"--sim-root=" + m_root}; }

}  // namespace sim
