// What a started program gets: the named environment, its three standard
// streams and nothing else of ours, an empty signal mask; and what it ends with.
#include "port/host/ChildProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace host {
namespace {

// The program's standard output and its exit code.
struct Finished {
  std::string output;
  // Stays -2 only if the pipe could not be made, which keeps that apart from the -1 of a program
  // that did not start.
  int code = -2;
};

// Takes the start by value because it puts its own pipe in as the output.
Finished RunToEnd(ChildStart start) {
  Finished finished;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return finished;
  start.output = out[1];
  const pid_t pid = StartChild(start);
  // Our copy of the write end must go before the reading starts, or read would never see the end
  // of the stream.
  close(out[1]);
  char buffer[256];
  ssize_t got;
  while ((got = read(out[0], buffer, sizeof buffer)) > 0) finished.output.append(buffer, static_cast<size_t>(got));
  close(out[0]);
  // Waits only after reading everything: a child that fills the pipe would block, and waiting for
  // it first would hang both.
  finished.code = pid < 0 ? -1 : WaitForChild(pid);
  return finished;
}

ChildStart Shell(const std::string& script) {
  ChildStart start;
  start.argv = {"/bin/sh", "-c", script};
  return start;
}

TEST(ChildProcess, TheChildGetsOnlyWhatItIsGiven) {
  // Ours, open across exec unless the child closes it.
  const int leaked = open("/dev/null", O_RDONLY);
  // Below 3 it would be one of the standard streams, which the child is meant to have.
  ASSERT_GE(leaked, 3);
  sigset_t term, previous;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  // A signal mask survives exec, so blocking SIGTERM here would show up in the child's SigBlk line
  // unless it is cleared.
  ASSERT_EQ(sigprocmask(SIG_BLOCK, &term, &previous), 0);
  ASSERT_EQ(setenv("CHILD_PROCESS_TEST", "seen", 1), 0);

  struct Case {
    const char* name;
    ChildStart start;
    const char* output;
  };
  // The shell prints "unseen" when the variable is missing, so the same script tells an inherited
  // environment from a named one.
  ChildStart inherited = Shell("echo ${CHILD_PROCESS_TEST:-unseen}");
  inherited.inheritEnvironment = true;
  ChildStart named = Shell("echo ${CHILD_PROCESS_TEST:-unseen} $PATH");
  named.environment = {"PATH=/bin"};
  const Case cases[] = {
      {"the fixed environment", {{"/usr/bin/env"}}, "PATH=/usr/sbin:/usr/bin:/sbin:/bin\n"},
      {"a named environment", named, "unseen /bin\n"},
      {"the starter's environment", inherited, "seen\n"},
      {"no descriptor but the streams",
       Shell("[ -e /proc/self/fd/" + std::to_string(leaked) + " ] && echo open || echo closed"), "closed\n"},
      {"an empty signal mask", Shell("grep '^SigBlk' /proc/self/status"), "SigBlk:\t0000000000000000\n"},
      {"standard input on /dev/null", Shell("cat; echo end"), "end\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Finished finished = RunToEnd(c.start);
    EXPECT_EQ(finished.output, c.output);
    EXPECT_EQ(finished.code, 0);
  }
  // The environment, the mask and the descriptor belong to the whole test process, so they are put
  // back for later tests.
  unsetenv("CHILD_PROCESS_TEST");
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  close(leaked);
}

TEST(ChildProcess, HowItEnds) {
  struct Case {
    const char* name;
    ChildStart start;
    int code;
  };
  // Death by a signal is reported as 128 plus its number, 143 for SIGTERM. An ordinary exit code
  // can lie above 128 too, as 176 does.
  const Case cases[] = {
      {"its exit code", Shell("exit 176"), 176},
      {"killed by a signal", Shell("kill -TERM $$"), 128 + SIGTERM},
      {"a program that cannot run", {{"/nonexistent/program"}}, -1},
      {"no program at all", {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunToEnd(c.start).code, c.code);
  }
}

}  // namespace
}  // namespace host
