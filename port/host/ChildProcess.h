#pragma once
// Starting a program with an argument vector (no shell, no PATH search), the
// environment the caller names, and only its three standard streams: the
// one way the privileged tools and the authorization stand-in start theirs.
// The child starts with default signal handlers and an empty signal mask, so
// a signal its parent blocks still reaches it.

#include <sys/types.h>

#include <string>
#include <vector>

namespace host {

// The whole environment of a child that must not see its starter's.
inline constexpr const char* kFixedPathVariable = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";

struct ChildStart {
  std::vector<std::string> argv;  // argv[0] is the program's path
  // "NAME=value" entries: the child's whole environment.
  std::vector<std::string> environment{kFixedPathVariable};
  bool inheritEnvironment = false;  // this process's environment instead
  // Descriptors for standard input, output and error; -1 is /dev/null.
  // Passing 0, 1 or 2 for its own stream keeps this process's.
  int input = -1;
  int output = -1;
  int error = -1;
  bool newSession = false;  // detached from the starter's terminal and session
};

// The child's pid once it runs the program; -1 when it could not be made or
// the program could not be executed (that child is reaped).
pid_t StartChild(const ChildStart& start);
// Waits for the child: its exit code, 128 + the signal that ended it, or -1.
int WaitForChild(pid_t pid);

}  // namespace host
