#pragma once
// The Authorization Services stand-in: an authorization reference, and the
// running of a tool with administrator rights after the user's consent.
// Backed by the host backend's sec::AuthorizationBackend (the simulated host
// answers the prompt as its world says: allow, cancel or deny); without one
// (NullHost) creating works and executing answers errAuthorizationInternal.
// The tools started under a reference are waited for when it is freed:
// close the pipe first.

#include <cstdint>
#include <cstdio>

#include "port/sec/SecBase.h"

namespace sec {

struct AuthorizationOpaqueRef;
using AuthorizationRef = AuthorizationOpaqueRef*;
using AuthorizationFlags = uint32_t;

inline constexpr OSStatus errAuthorizationSuccess = 0;
inline constexpr OSStatus errAuthorizationInvalidSet = -60001;
inline constexpr OSStatus errAuthorizationInvalidRef = -60002;
inline constexpr OSStatus errAuthorizationDenied = -60005;
inline constexpr OSStatus errAuthorizationCanceled = -60006;
inline constexpr OSStatus errAuthorizationInternal = -60008;
inline constexpr OSStatus errAuthorizationToolExecuteFailure = -60031;

inline constexpr AuthorizationFlags kAuthorizationFlagDefaults = 0;
inline constexpr AuthorizationFlags kAuthorizationFlagDestroyRights = 1u << 3;

// Rights and environment are not modelled: callers pass null.
OSStatus AuthorizationCreate(const void* rights, const void* environment, AuthorizationFlags flags,
                             AuthorizationRef* authorization);
OSStatus AuthorizationFree(AuthorizationRef authorization, AuthorizationFlags flags);
// Runs the tool with the null-terminated arguments; communicationsPipe (may
// be null) receives a stream reading the tool's standard output, which the
// caller closes with fclose.
OSStatus AuthorizationExecuteWithPrivileges(AuthorizationRef authorization, const char* toolPath,
                                            AuthorizationFlags options, char* const* arguments,
                                            FILE** communicationsPipe);

}  // namespace sec
