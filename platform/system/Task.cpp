#include "platform/system/Task.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/ByteArray.h"
#include "platform/system/File.h"
#include "platform/system/FileSystemInternal.h"
#include "platform/system/Folder.h"
#include "platform/system/Path.h"
#include "platform/system/System.h"
#include "platform/system/Trace.h"
#include "port/clock/Clock.h"
#include "port/host/Folders.h"
#include "port/host/Programs.h"

namespace Ryx {
namespace Io {

struct Task::Record {
  Record(const String& program, const Array<String>& arguments)
      : program(program), arguments(arguments) {}

  const String program;
  const Array<String> arguments;  // never changed after creation
  std::atomic<bool> running{false};
  std::atomic<bool> killed{false};
  std::atomic<int32_t> exitCode{0};
  std::atomic<int32_t> processId{0};
  String identity;  // the running program as /proc names it; written while starting

  std::mutex mutex;  // guards the outputs, liveChild and starting
  String standardOutput;
  String standardError;
  pid_t liveChild = 0;  // a started child not yet reaped: the one Kill may signal
  // From the start of the run until its child runs the program or has failed
  // to: until then the pid, if any, is still a copy of this process.
  bool starting = false;
  std::condition_variable started;  // told when starting is cleared
};

namespace {

// ---- Steps of the child, reported over the status channel after "f"
enum ChildStep : uint8_t { kDupOutput, kDupError, kSetCloseOnExec, kAwaitGo, kWriteStarted, kExecute };

// Formatted with the child's errno by the parent, which traces them.
const char* const kChildMessages[] = {
    "dup2(outPipe[1], STDOUT_FILENO) failed! %d\n",
    "dup2(errPipe[1], STDERR_FILENO) failed! %d\n",
    "fcntl (..., F_SETFD, ...) failed! %d\n",
    "read('g') failed! %d\n",
    "write('c') failed! %d\n",
    "execvp failed! %d\n",
};

constexpr int kFailureReportSize = 2 + static_cast<int>(sizeof(int));  // "f", step, errno

// One end of a pipe, closed when it goes.
class Descriptor {
 public:
  Descriptor() = default;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Close(); }

  int Get() const { return m_fd; }
  void Set(int fd) { m_fd = fd; }
  void Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd = -1;
};

// Close-on-exec ends, never below 3: the child's dup2 onto 1 and 2 must not
// land on one of its own ends.
bool Adopt(int (&fds)[2], Descriptor& first, Descriptor& second) {
  for (int& fd : fds) {
    if (fd >= 3) continue;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    fd = moved;
  }
  first.Set(fds[0]);
  second.Set(fds[1]);
  return fds[0] >= 0 && fds[1] >= 0;
}

bool MakePipe(Descriptor& readEnd, Descriptor& writeEnd) {
  int fds[2];
  return pipe2(fds, O_CLOEXEC) == 0 && Adopt(fds, readEnd, writeEnd);
}

// The status channel goes both ways: the child waits on it for "g", sent once
// the parent has published its pid, and answers "c" or "f". A socket, so that
// neither side dies of SIGPIPE when the other is gone (MSG_NOSIGNAL).
bool MakeStatusChannel(Descriptor& parentEnd, Descriptor& childEnd) {
  int fds[2];
  return socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0 && Adopt(fds, parentEnd, childEnd);
}

bool SendByte(int channel, char byte) {
  ssize_t count;
  do {
    count = send(channel, &byte, 1, MSG_NOSIGNAL);
  } while (count < 0 && errno == EINTR);
  return count == 1;
}

// Everything the child needs, prepared before fork: after it, in a process
// with other threads, only async-signal-safe calls are allowed.
struct ChildPlan {
  const char* executable;
  char* const* argv;
  bool wait;
  int outputWrite;
  int errorWrite;
  int statusChannel;
  int descriptorLimit;  // for the fallback when close_range is missing
};

[[noreturn]] void FailChild(int statusChannel, ChildStep step) {
  const int error = errno;
  unsigned char report[kFailureReportSize] = {'f', step};
  memcpy(report + 2, &error, sizeof error);
  if (send(statusChannel, report, sizeof report, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof report)) {
    close(statusChannel);
    abort();
  }
  close(statusChannel);
  _exit(255);
}

bool Dup2(int from, int to) {
  while (dup2(from, to) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Every descriptor from 3 but the status pipe, which closes itself at exec.
void CloseInherited(int keep, int limit) {
  bool closed = keep == 3 || close_range(3, static_cast<unsigned>(keep) - 1, 0) == 0;
  closed = close_range(static_cast<unsigned>(keep) + 1, ~0U, 0) == 0 && closed;
  if (closed) return;
  for (int fd = 3; fd < limit; ++fd)
    if (fd != keep) close(fd);
}

// What exec would do to this process's handlers, done before a signal can
// arrive: a SIGTERM from Kill before exec must end the child, not run one of
// our handlers in it.
void ResetCaughtSignals() {
  for (int number = 1; number < NSIG; ++number) {
    struct sigaction action {};
    if (sigaction(number, nullptr, &action) != 0) continue;
    if (action.sa_handler == SIG_DFL || action.sa_handler == SIG_IGN) continue;
    struct sigaction reset {};
    reset.sa_handler = SIG_DFL;
    sigemptyset(&reset.sa_mask);
    sigaction(number, &reset, nullptr);
  }
}

bool AwaitGo(int channel) {
  char byte = 0;
  ssize_t count;
  errno = 0;  // an end of file leaves it alone
  do {
    count = read(channel, &byte, 1);
  } while (count < 0 && errno == EINTR);
  return count == 1 && byte == 'g';
}

// Runs with every signal blocked (see ForkChild) until the handlers are reset.
[[noreturn]] void RunChild(const ChildPlan& plan) {
  const int status = plan.statusChannel;
  if (plan.wait) {
    if (!Dup2(plan.outputWrite, STDOUT_FILENO)) FailChild(status, kDupOutput);
    if (!Dup2(plan.errorWrite, STDERR_FILENO)) FailChild(status, kDupError);
  }
  CloseInherited(status, plan.descriptorLimit);
  ResetCaughtSignals();
  // An empty mask, not the forking thread's: a blocked SIGTERM would survive
  // exec and make the program deaf to Kill.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (fcntl(status, F_SETFD, FD_CLOEXEC) < 0) FailChild(status, kSetCloseOnExec);
  // The program must not run before the parent knows its pid.
  if (!AwaitGo(status)) FailChild(status, kAwaitGo);
  if (!SendByte(status, 'c')) FailChild(status, kWriteStarted);
  execv(plan.executable, plan.argv);
  FailChild(status, kExecute);
}

pid_t ForkChild(const ChildPlan& plan) {
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  const pid_t pid = fork();
  if (pid == 0) RunChild(plan);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return pid;
}

// "c" then end of file (the child's end closes at exec): the program runs.
// Otherwise false; after an "f", step and error tell what failed (step stays
// -1 when the child said nothing).
bool ReadStatus(int channel, int& step, int& error) {
  std::string bytes;
  char buffer[64];
  for (;;) {
    const ssize_t count = read(channel, buffer, sizeof buffer);
    if (count > 0) {
      bytes.append(buffer, static_cast<size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      break;
    }
  }
  step = -1;
  const std::string::size_type failure = bytes.find('f');
  if (failure != std::string::npos) {
    if (bytes.size() - failure >= static_cast<size_t>(kFailureReportSize)) {
      step = static_cast<unsigned char>(bytes[failure + 1]);
      memcpy(&error, bytes.data() + failure + 2, sizeof error);
    }
    return false;
  }
  return bytes == "c";
}

void TraceChildFailure(int step, int error) {
  if (step < 0 || step > kExecute) return;
  char message[128];
  snprintf(message, sizeof message, kChildMessages[step], error);
  Trace(0, "%1", String(message));
}

// What a waited-for child may leave in each stream; the rest is read and dropped.
constexpr size_t kCaptureLimit = size_t{16} << 20;
// A grandchild may keep the output pipes open long after the child ended: once
// it has, reading stops when they stay quiet for a moment, or after a while.
constexpr int64_t kQuietAfterEndMilliseconds = 100;
constexpr int64_t kReadingAfterEndMilliseconds = 1000;
constexpr int64_t kQuietStepMilliseconds = 10;
// How often the child is looked at when there is no process descriptor to poll.
constexpr int64_t kEndCheckMilliseconds = 100;

struct Capture {
  const char* stream;
  std::string bytes;
  bool full = false;
};

// Drops a character the cut split, so the text does not end in a replacement.
void DropSplitCharacter(std::string& bytes) {
  size_t lead = bytes.size();
  size_t continuation = 0;
  while (lead > 0 && continuation < 3 && (static_cast<unsigned char>(bytes[lead - 1]) & 0xC0) == 0x80) {
    --lead;
    ++continuation;
  }
  if (lead == 0) return;
  const unsigned char first = static_cast<unsigned char>(bytes[lead - 1]);
  const size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
  if (length > continuation + 1) bytes.resize(lead - 1);
}

void Keep(Capture& capture, const char* data, size_t count, const String& program) {
  if (capture.full) return;
  const size_t room = kCaptureLimit - capture.bytes.size();
  capture.bytes.append(data, std::min(count, room));
  if (count <= room) return;
  capture.full = true;
  DropSplitCharacter(capture.bytes);
  Trace(LogLevel::Warning, "%1 wrote more than %2 bytes to %3; the rest is dropped", program,
        static_cast<int>(kCaptureLimit), capture.stream);
}

// True once the child has ended (or cannot be waited for); it is not reaped.
bool HasEnded(pid_t pid) {
  siginfo_t info{};
  int result;
  do {
    result = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
  } while (result < 0 && errno == EINTR);
  return result < 0 || info.si_pid == pid;
}

// Reads both pipes as data arrives, so that a child filling one of them is
// never blocked while the other is read, until both are at their end or the
// child has ended and they stay quiet.
void Drain(Descriptor& output, Descriptor& error, pid_t pid, const String& program, Capture (&captures)[2]) {
  // Readable once the child has ended, without reaping it.
  Descriptor ending;
  ending.Set(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  pollfd fds[3] = {{output.Get(), POLLIN, 0}, {error.Get(), POLLIN, 0}, {ending.Get(), POLLIN, 0}};
  int open = 2;
  std::vector<char> buffer(65536);
  bool ended = false;
  int64_t quietUntil = 0, stopAt = 0;
  while (open > 0) {
    int timeout = 0;
    if (!ended) {
      timeout = ending.Get() >= 0 ? -1
                                  : static_cast<int>(host::CurrentClock().RealTimeoutMilliseconds(
                                        host::DeadlineAfter(kEndCheckMilliseconds)));
    }
    if (poll(fds, ended ? 2 : 3, timeout) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    bool gotData = false;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t count = read(fds[i].fd, buffer.data(), buffer.size());
      if (count > 0) {
        Keep(captures[i], buffer.data(), static_cast<size_t>(count), program);
        gotData = true;
      } else if (count == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open;
      }
    }
    if (!ended) {
      ended = ending.Get() >= 0 ? fds[2].revents != 0 : HasEnded(pid);
      if (!ended) continue;
      quietUntil = host::DeadlineAfter(kQuietAfterEndMilliseconds);
      stopAt = host::DeadlineAfter(kReadingAfterEndMilliseconds);
    }
    if (open == 0) break;
    const int64_t now = host::MonotonicMilliseconds();
    if (gotData) quietUntil = host::DeadlineAfter(kQuietAfterEndMilliseconds);
    if (now >= stopAt || (!gotData && now >= quietUntil)) break;
    if (!gotData) host::SleepMilliseconds(kQuietStepMilliseconds);
  }
  output.Close();
  error.Close();
}

pid_t WaitPid(pid_t pid, int* status, int options) {
  pid_t result;
  do {
    result = waitpid(pid, status, options);
  } while (result < 0 && errno == EINTR);
  return result;
}

// ---- Children started without waiting, reaped by later runs

struct StartedChildren {
  std::mutex mutex;
  std::vector<pid_t> pids;
};

StartedChildren& Started() {
  static StartedChildren started;
  return started;
}

void RememberStarted(pid_t pid) {
  StartedChildren& started = Started();
  std::lock_guard<std::mutex> guard(started.mutex);
  started.pids.push_back(pid);
}

void ReapStarted() {
  StartedChildren& started = Started();
  std::lock_guard<std::mutex> guard(started.mutex);
  std::erase_if(started.pids, [](pid_t pid) {
    const pid_t result = WaitPid(pid, nullptr, WNOHANG);
    return result == pid || (result < 0 && errno == ECHILD);
  });
}

// UTF-8 with no NUL inside (a NUL would cut the C text short).
bool ToCText(const String& text, std::string& bytes) {
  bytes = text.ToUtf8String();
  return bytes.find('\0') == std::string::npos;
}

bool IsBundle(const String& program) {
  return Path::GetExtension(program).CompareIgnoreCase(String("app")) == 0 && Folder::Exists(program);
}

String RealPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return String();
  const String result = Internal::FromUtf8Path(resolved);
  free(resolved);
  return result;
}

String ToText(const std::string& bytes) {
  return String::FromUtf8(bytes.data(), static_cast<int>(bytes.size()));
}

// What to execute for the record's program, the path the child sees as its
// argument 0 (the Mac path of a mapped tool) and the stand-in's leading
// arguments. False when there is nothing to run.
bool LocateExecutable(Task::Record& record, std::string& executable, std::string& argument0,
                      std::vector<std::string>& leadingArguments) {
  const bool bundle = IsBundle(record.program);
  const String named = bundle ? System::GetBundleExecutablePath(record.program) : record.program;
  if (named.IsEmpty() || !ToCText(named, argument0)) return false;
  executable = host::ResolveProgram(argument0, leadingArguments);
  if (executable.empty() || !File::Exists(Internal::FromUtf8Path(executable))) return false;
  std::string bundlePath;
  if (bundle && !ToCText(record.program, bundlePath)) return false;
  record.identity = RealPath(bundle ? bundlePath : executable);
  return true;
}

void EndStart(Task::Record& record) {
  {
    std::lock_guard<std::mutex> guard(record.mutex);
    record.starting = false;
  }
  record.started.notify_all();
}

// Looks the program up, starts the child and, when waiting, captures its
// output and reaps it. Leaves running and killed to the caller.
void Launch(Task::Record& record, bool wait) {
  std::string executable;
  std::vector<std::string> texts(1), leadingArguments;
  if (!LocateExecutable(record, executable, texts[0], leadingArguments)) return;

  // A stand-in's own arguments come first; they are not part of the task's list.
  for (std::string& argument : leadingArguments) {
    if (argument.find('\0') != std::string::npos) return;
    texts.push_back(std::move(argument));
  }

  for (const String& argument : record.arguments) {
    texts.emplace_back();
    if (!ToCText(argument, texts.back())) return;
  }
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  Descriptor outputRead, outputWrite, errorRead, errorWrite, statusParent, statusChild;
  if (wait && (!MakePipe(outputRead, outputWrite) || !MakePipe(errorRead, errorWrite))) return;
  if (!MakeStatusChannel(statusParent, statusChild)) return;

  rlimit limit{};
  const int descriptorLimit =
      getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < static_cast<rlim_t>(INT_MAX)
          ? static_cast<int>(limit.rlim_cur)
          : 65536;
  const ChildPlan plan{executable.c_str(), argv.data(),      wait, outputWrite.Get(),
                       errorWrite.Get(),   statusChild.Get(), descriptorLimit};
  if (record.killed) return;

  const pid_t pid = ForkChild(plan);
  statusChild.Close();
  outputWrite.Close();
  errorWrite.Close();
  if (pid < 0) return;

  // Published before the child may run the program, so that whoever sees
  // the program running also sees its pid, and a Kill from now on reaches it.
  {
    std::lock_guard<std::mutex> guard(record.mutex);
    record.processId = pid;
    record.liveChild = pid;
    if (record.killed) kill(pid, SIGTERM);  // Kill came before the pid was known
  }
  SendByte(statusParent.Get(), 'g');  // when the child is gone already, the status tells
  int step = -1, error = 0;
  if (!ReadStatus(statusParent.Get(), step, error)) {
    {
      std::lock_guard<std::mutex> guard(record.mutex);
      record.liveChild = 0;
      record.processId = 0;
    }
    // The child ends at once after its report, or a Kill ended it before it
    // ran the program; reap it here.
    WaitPid(pid, nullptr, 0);
    TraceChildFailure(step, error);
    return;
  }
  if (!wait) {
    {
      // Reaped by a later run, after which the pid may belong to another process.
      std::lock_guard<std::mutex> guard(record.mutex);
      record.liveChild = 0;
    }
    RememberStarted(pid);
    return;
  }
  EndStart(record);

  Capture captures[2] = {{"standard output", {}, false}, {"standard error", {}, false}};
  Drain(outputRead, errorRead, pid, record.program, captures);

  // Wait without reaping first: until liveChild is cleared the pid stays
  // ours (a zombie at worst), so Kill can never hit a recycled pid.
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  {
    std::lock_guard<std::mutex> guard(record.mutex);
    record.liveChild = 0;
    record.standardOutput = ToText(captures[0].bytes);
    record.standardError = ToText(captures[1].bytes);
  }
  int status = 0;
  if (WaitPid(pid, &status, 0) != pid || WIFSIGNALED(status)) {
    record.exitCode = -1;
    record.processId = 0;
  } else {
    record.exitCode = WEXITSTATUS(status);
  }
}

}  // namespace

// ---- Task

Task::Task() : m_record(RefCounted<Record>::Make(String(), Array<String>())) {}

namespace {

// Array copies share their elements; the record keeps a list of its own.
Array<String> CopyOf(const Array<String>& list) {
  return Array<String>(std::vector<String>(list.begin(), list.end()));
}

}  // namespace

Task::Task(const String& program, const Array<String>& arguments)
    : m_record(RefCounted<Record>::Make(program, CopyOf(arguments))) {}

Task::Task(const Task& other) : m_record(other.CurrentRecord()) {}

Task& Task::operator=(const Task& other) {
  if (this != &other) {
    RefCounted<Record> record = other.CurrentRecord();
    std::lock_guard<std::mutex> guard(m_mutex);
    m_record = std::move(record);
  }
  return *this;
}

Task::~Task() = default;

RefCounted<Task::Record> Task::CurrentRecord() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_record;
}

int Task::Run() { return Execute(true); }

int Task::Start() { return Execute(false); }

int Task::Execute(bool wait) {
  ReapStarted();
  const RefCounted<Record> previous = CurrentRecord();
  if (previous->running || previous->killed || previous->program.IsEmpty()) return 0;

  RefCounted<Record> record = RefCounted<Record>::Make(previous->program, previous->arguments);
  // Running from here on, so that a Kill while the program is looked up is kept.
  record->running = true;
  record->starting = true;
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_record = record;
  }
  Launch(*record, wait);
  {
    std::lock_guard<std::mutex> guard(record->mutex);
    // A killed run that has no pid to show says so, whether or not a child was started.
    if (record->killed && record->processId == 0) record->exitCode = -1;
    record->starting = false;
    record->running = false;
    record->killed = false;
  }
  record->started.notify_all();
  return record->processId;
}

// Every task holds a record; the null checks also tell the optimiser so.
int Task::GetProcessId() const {
  const RefCounted<Record> record = CurrentRecord();
  return record.IsNull() ? 0 : record->processId.load();
}

int Task::GetExitCode() const {
  const RefCounted<Record> record = CurrentRecord();
  return record.IsNull() ? 0 : record->exitCode.load();
}

String Task::GetStandardOutput() const {
  const RefCounted<Record> record = CurrentRecord();
  std::lock_guard<std::mutex> guard(record->mutex);
  return record->standardOutput;
}

String Task::GetStandardError() const {
  const RefCounted<Record> record = CurrentRecord();
  std::lock_guard<std::mutex> guard(record->mutex);
  return record->standardError;
}

String Task::GetProgram() const { return CurrentRecord()->program; }

Array<String> Task::GetArguments() const { return CopyOf(CurrentRecord()->arguments); }

bool Task::IsRunning() const {
  const RefCounted<Record> record = CurrentRecord();
  return !record.IsNull() && record->running.load();
}

bool Task::WasKilled() const {
  const RefCounted<Record> record = CurrentRecord();
  return !record.IsNull() && record->killed.load();
}

void Task::Kill() {
  const RefCounted<Record> record = CurrentRecord();
  std::lock_guard<std::mutex> guard(record->mutex);
  if (!record->running || record->killed) return;
  record->killed = true;
  // Until the pid is known, the run signals the child itself, or starts none.
  if (record->liveChild > 0) kill(record->liveChild, SIGTERM);
}

bool Task::WaitForExit() {
  const RefCounted<Record> record = CurrentRecord();
  {
    // Until then the pid, if there is one, still runs this program, not the task's.
    std::unique_lock<std::mutex> lock(record->mutex);
    host::WaitUntil(lock, record->started, host::kNoDeadline, [&] { return !record->starting; });
  }
  if (!record->running) return true;
  const pid_t pid = record->processId;
  const String location = System::GetProcessBundlePath(pid);
  if (location.IsEmpty() || (location != record->program && location != record->identity))
    return true;
  return System::WaitForProcessExit(pid, INT64_MAX);
}

// ---- Applications

String GetApplicationPath(const String& name) {
  if (name.IsEmpty() || name.IndexOf(U'/') >= 0 || name == String(".") || name == String(".."))
    return String();
  const String file = name + String(".app");
  for (const short domain : {host::kUserDomain, host::kLocalDomain}) {
    const std::string folder = host::LocateFolder(domain, host::kApplicationsFolderType);
    if (folder.empty()) continue;
    const String path = Path::Combine(Internal::FromUtf8Path(folder), file);
    if (Folder::Exists(path)) return path;
  }
  return String();
}

}  // namespace Io
}  // namespace Ryx
