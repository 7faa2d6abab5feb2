#include "port/sec/Authorization.h"

namespace sec {

struct AuthorizationOpaqueRef {
  int unused = 0;
};

OSStatus AuthorizationCreate(const void*, const void*, AuthorizationFlags,
                             AuthorizationRef* authorization) {
  if (!authorization) return errAuthorizationInvalidRef;
  *authorization = new AuthorizationOpaqueRef;
  return errAuthorizationSuccess;
}

OSStatus AuthorizationFree(AuthorizationRef authorization, AuthorizationFlags) {
  if (!authorization) return errAuthorizationInvalidRef;
  delete authorization;
  return errAuthorizationSuccess;
}

OSStatus AuthorizationExecuteWithPrivileges(AuthorizationRef authorization, const char*,
                                            AuthorizationFlags, char* const*,
                                            FILE** communicationsPipe) {
  if (communicationsPipe) *communicationsPipe = nullptr;
  if (!authorization) return errAuthorizationInvalidRef;
  return errAuthorizationInternal;
}

}  // namespace sec
