#include "port/sec/Authorization.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "port/host/ChildProcess.h"
#include "port/host/HostBackend.h"
#include "port/sec/AuthorizationBackend.h"

namespace sec {

// The tools started under a reference are waited for when it is freed, so
// none is left behind as a zombie.
struct AuthorizationOpaqueRef {
  std::vector<pid_t> tools;
};

namespace {

void WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

OSStatus AuthorizationCreate(const void*, const void*, AuthorizationFlags, AuthorizationRef* authorization) {
  if (!authorization) return errAuthorizationInvalidSet;
  *authorization = nullptr;
  if (const auto backend = host::ActiveFacility<AuthorizationBackend>()) {
    const OSStatus status = backend->CreateAuthorization();
    if (status != errAuthorizationSuccess) return status;
  }
  *authorization = new AuthorizationOpaqueRef;
  return errAuthorizationSuccess;
}

OSStatus AuthorizationFree(AuthorizationRef authorization, AuthorizationFlags) {
  if (!authorization) return errAuthorizationInvalidRef;
  for (pid_t pid : authorization->tools) WaitFor(pid);
  delete authorization;
  return errAuthorizationSuccess;
}

OSStatus AuthorizationExecuteWithPrivileges(AuthorizationRef authorization, const char* toolPath,
                                            AuthorizationFlags, char* const* arguments,
                                            FILE** communicationsPipe) {
  if (communicationsPipe) *communicationsPipe = nullptr;
  if (!authorization) return errAuthorizationInvalidRef;
  const auto backend = host::ActiveFacility<AuthorizationBackend>();
  if (!backend) return errAuthorizationInternal;
  if (!toolPath || !*toolPath) return errAuthorizationToolExecuteFailure;

  const OSStatus answer = backend->AskForAdministratorRights();
  if (answer != errAuthorizationSuccess) return answer;

  // An argument vector handed to the tool as it is: no shell sees it.
  std::vector<std::string> words{toolPath};
  for (std::string& word : backend->PrivilegedToolArguments()) words.push_back(std::move(word));
  for (char* const* argument = arguments; argument && *argument; ++argument) words.emplace_back(*argument);

  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return errAuthorizationInternal;
  // The tool gets the caller's environment, as the system's service gives
  // it; the privileged tool clears it itself.
  host::ChildStart start;
  start.argv = std::move(words);
  start.inheritEnvironment = true;
  start.output = ends[1];
  start.error = STDERR_FILENO;
  const pid_t pid = host::StartChild(start);
  ::close(ends[1]);
  if (pid < 0) {
    ::close(ends[0]);
    return errAuthorizationToolExecuteFailure;
  }
  authorization->tools.push_back(pid);

  FILE* stream = communicationsPipe ? ::fdopen(ends[0], "r") : nullptr;
  if (!stream) {
    ::close(ends[0]);
    return communicationsPipe ? errAuthorizationInternal : errAuthorizationSuccess;
  }
  *communicationsPipe = stream;
  return errAuthorizationSuccess;
}

}  // namespace sec
