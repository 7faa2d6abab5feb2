#include "port/sec/Authorization.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "port/host/HostBackend.h"
#include "port/sec/AuthorizationBackend.h"

extern char** environ;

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

class SpawnActions {
 public:
  SpawnActions() { m_ok = ::posix_spawn_file_actions_init(&m_actions) == 0; }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  ~SpawnActions() {
    if (m_ok) ::posix_spawn_file_actions_destroy(&m_actions);
  }
  bool Ok() const { return m_ok; }
  posix_spawn_file_actions_t* Get() { return &m_actions; }

 private:
  posix_spawn_file_actions_t m_actions;
  bool m_ok = false;
};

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
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return errAuthorizationInternal;
  SpawnActions actions;
  pid_t pid = -1;
  int spawned = -1;
  if (actions.Ok() && ::posix_spawn_file_actions_addopen(actions.Get(), 0, "/dev/null", O_RDONLY, 0) == 0 &&
      ::posix_spawn_file_actions_adddup2(actions.Get(), ends[1], 1) == 0)
    spawned = ::posix_spawn(&pid, toolPath, actions.Get(), nullptr, argv.data(), environ);
  ::close(ends[1]);
  if (spawned != 0) {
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
