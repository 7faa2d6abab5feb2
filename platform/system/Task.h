#pragma once
// A child process: run to its end with both output streams captured, or
// started without waiting. Whether the program started is told by the
// process id, whether it succeeded by the exit code.
//
// The program is a file, or an application bundle (a folder named "*.app",
// any case) whose Contents/Info.plist names its executable. Mac tool paths go
// through the program map (port/host/Programs.h): an unmapped one never runs.
// The child gets the arguments exactly as given (no shell, no PATH search)
// and inherits this process's environment; it inherits no descriptor but its
// standard streams.
//
// A waited-for child's output is kept up to 16 MiB (16777216 bytes) per
// stream; the rest is read and dropped, with a trace line. Once the child has
// ended, output pipes that a grandchild keeps open are read only while they
// keep talking, for a second at most.
//
// Copies share one record; every run makes a fresh record, so copies made
// before it keep the old results. Kill, WaitForExit and the getters may be
// called from another thread while Run waits.

#include <sys/types.h>

#include <mutex>

#include "platform/core/Array.h"
#include "platform/core/RefCounted.h"
#include "platform/core/String.h"

namespace Ryx {
namespace Io {

class Task {
 public:
  Task();
  // Keeps a copy of the list: later changes to the caller's array do not reach it.
  Task(const String& program, const Array<String>& arguments);
  Task(const Task& other);
  Task& operator=(const Task& other);
  virtual ~Task();

  // Runs the child to its end: its pid, or 0 when it could not be started or
  // ended by a signal or a Kill (then the exit code is -1).
  int Run();
  // Starts the child with this process's standard output and error, without
  // waiting: its pid, or 0. The child is reaped by a later run of any task.
  int Start();

  // Known before the child runs the program: whoever sees the program running
  // sees its pid.
  int GetProcessId() const;
  int GetExitCode() const;
  String GetStandardOutput() const;
  String GetStandardError() const;
  String GetProgram() const;
  Array<String> GetArguments() const;  // a copy of the task's own list
  bool IsRunning() const;
  bool WasKilled() const;

  // SIGTERM to the child a Run of this task is waiting for; once per run. A
  // Kill while the run is still starting is kept: a child not yet started is
  // never started, one not yet running the program never runs it.
  void Kill();
  // True once the child a Run of this task is waiting for has ended; true at
  // once when nothing runs.
  bool WaitForExit();

  struct Record;

 private:
  int Execute(bool wait);
  RefCounted<Record> CurrentRecord() const;

  mutable std::mutex m_mutex;  // guards m_record, not the record
  RefCounted<Record> m_record;
};

// The bundle "<name>.app" in the user's, then the machine's Applications
// folder; empty when there is none (or the name is not a plain name).
String GetApplicationPath(const String& name);

}  // namespace Io
}  // namespace Ryx
