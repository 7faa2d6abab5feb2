#pragma once
// What the authorization stand-in needs of the host behind it. A host
// backend (port/host/HostBackend.h) offers it by deriving from
// sec::AuthorizationBackend; without one (NullHost) no tool runs with
// administrator rights.

#include <string>
#include <vector>

#include "port/sec/SecBase.h"

namespace sec {

class AuthorizationBackend {
 public:
  virtual ~AuthorizationBackend() = default;

  // errAuthorizationSuccess when a new reference may be made, else the failure.
  virtual OSStatus CreateAuthorization() = 0;
  // The user's answer when a tool asks for administrator rights:
  // errAuthorizationSuccess, errAuthorizationCanceled or errAuthorizationDenied.
  virtual OSStatus AskForAdministratorRights() = 0;
  // What the tool gets after its own path and before the caller's
  // arguments, so that it acts with the host's administrator rights.
  virtual std::vector<std::string> PrivilegedToolArguments() = 0;
};

}  // namespace sec
