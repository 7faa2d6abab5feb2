/*
 * Starts a program with fork and execve, and collects exit statuses. After the fork the parent
 * reads a close-on-exec pipe: end of file yields the pid, while an errno sent after a failed
 * execve yields -1. A child that reported failure is reaped here; any other is left for the caller
 * to pass to WaitForChild.
 */
#include "port/host/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace host {

namespace {

bool Dup2(int from, int to) {
  if (from == to) return true;
  while (dup2(from, to) < 0)
    if (errno != EINTR) return false;
  return true;
}

}  // namespace

pid_t StartChild(const ChildStart& start) {
  if (start.argv.empty()) return -1;
  // Everything prepared before fork: after it only async-signal-safe calls.
  std::vector<char*> argv;
  for (const std::string& word : start.argv) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> environment;
  for (const std::string& entry : start.environment) environment.push_back(const_cast<char*>(entry.c_str()));
  environment.push_back(nullptr);
  char* const* childEnvironment = start.inheritEnvironment ? environ : environment.data();
  // Stands in for each stream given as a negative descriptor.
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) return -1;
  // Closed by a successful exec; a failed one writes its errno first.
  int status[2];
  if (pipe2(status, O_CLOEXEC) != 0) {
    close(null);
    return -1;
  }
  // Descriptors 0 to 2 of the child may be taken by one another's sources:
  // each source is moved above 2 first.
  int sources[3] = {start.input < 0 ? null : start.input, start.output < 0 ? null : start.output,
                    start.error < 0 ? null : start.error};

  sigset_t all, previous;
  sigfillset(&all);
  // Keeps the parent's handlers from running in the child before they are reset.
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  const pid_t pid = fork();
  if (pid == 0) {
    for (int stream = 0; stream < 3; ++stream) {
      if (sources[stream] == stream) continue;
      // With input 1 and output 0, copying directly would overwrite descriptor 0 before it was
      // used.
      const int moved = fcntl(sources[stream], F_DUPFD, 3);
      if (moved < 0) _exit(127);
      sources[stream] = moved;
    }
    for (int stream = 0; stream < 3; ++stream)
      if (!Dup2(sources[stream], stream)) _exit(127);
    // Every other descriptor goes; the status pipe at exec.
    if (status[1] > 3) close_range(3, static_cast<unsigned>(status[1]) - 1, 0);
    close_range(static_cast<unsigned>(status[1]) + 1, ~0U, 0);
    for (int number = 1; number < NSIG; ++number) {
      struct sigaction action {};
      if (sigaction(number, nullptr, &action) != 0 || action.sa_handler == SIG_DFL) continue;
      // Exec resets caught signals but leaves ignored ones ignored, so the default is restored
      // explicitly.
      struct sigaction reset {};
      reset.sa_handler = SIG_DFL;
      sigemptyset(&reset.sa_mask);
      sigaction(number, &reset, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    // The mask survives exec; without this the program would start with its signals blocked.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (start.newSession) setsid();
    execve(argv[0], argv.data(), childEnvironment);
    const int error = errno;
    const ssize_t ignored = write(status[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  close(null);
  // While the parent held this end open, the read below would never see end of file.
  close(status[1]);
  if (pid < 0) {
    close(status[0]);
    return -1;
  }
  int error = 0;
  ssize_t got;
  while ((got = read(status[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(status[0]);
  if (got == 0) return pid;
  WaitForChild(pid);
  return -1;
}

// Exit code 3 gives 3; death by signal 9 gives 137.
int WaitForChild(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace host
