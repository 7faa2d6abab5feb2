/*
 * Runs real child processes through Task and checks what each run leaves behind: the returned pid,
 * the exit code, the decoded output and the trace lines. Most cases build a task around /bin/sh
 * with a small script, call Run, which blocks until the child ends, and then read the results from
 * the same object. Cases that end or watch a child put Run on a second thread and poll the task
 * until it is far enough along. Files live under temporary roots, while the program map, the trace
 * callbacks, the signal handler and the working directory belong to the whole process and must be
 * put back after use. The last part checks the program map and the application look-up without
 * starting anything.
 */
#include "platform/system/Task.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/System.h"
#include "platform/system/Trace.h"
#include "port/host/Programs.h"
#include "tests/support/TempRoots.h"
#include "tests/support/TraceCapture.h"
#include "tests/support/CaseNames.h"

namespace Ryx::Io {
namespace {

using test::Utf8;

// The list starts at argument 1; the task supplies argument 0 itself.
Array<String> Args(std::initializer_list<const char*> texts) {
  Array<String> arguments;
  for (const char* text : texts) arguments.Append(String::FromUtf8(text));
  return arguments;
}

// The whole script travels as one argument after "-c", and nothing runs until the caller asks.
// /bin/sh is not treated as a Mac tool, so it needs no entry in the program map.
Task Shell(const char* script) { return Task("/bin/sh", Args({"-c", script})); }

// Real-time polling for what another thread or process is about to do.
template <class Condition>
bool Eventually(Condition condition) {
  // 1000 rounds of 5 ms give the condition at least five seconds. It is called again and again, so
  // any side effect in it must bear repeating.
  for (int i = 0; i < 1000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // One last look catches a change that came during the final sleep.
  return condition();
}

class TaskTest : public test::TempRootsTest, public test::TraceCapture {
 protected:
  void SetUp() override { AddTraceCallback(this); }
  // The callback list holds a pointer to this fixture and the program map outlives it, so both are
  // emptied before the next test can meet them.
  void TearDown() override {
    RemoveAllTraceCallbacks();
    host::ClearPrograms();
  }

  // A file under the machine root with the given mode.
  std::string MakeFile(const std::string& relative, const std::string& contents, mode_t mode) {
    const std::string path = roots.Root() + "/" + relative;
    EXPECT_TRUE(test::WriteTestFile(path, contents));
    // chmod ignores the umask, so the file ends up with exactly the mode asked for.
    EXPECT_EQ(chmod(path.c_str(), mode), 0);
    return path;
  }
  // The "#!" line and the execute bits let exec start the file directly. The body has to bring its
  // own final newline.
  std::string MakeScript(const std::string& relative, const std::string& body) {
    return MakeFile(relative, "#!/bin/sh\n" + body, 0755);
  }
  // A link to the shell: "sh -c 'echo $0'" then shows the argument 0 it got.
  std::string MakeShellLink(const std::string& relative) {
    const std::string path = roots.Root() + "/" + relative;
    // A link is needed because the kernel starts a "#!" script by handing its path to the
    // interpreter, which loses the argument 0 that the task passed. Through a link the shell gets
    // it unchanged.
    EXPECT_EQ(symlink("/bin/sh", path.c_str()), 0);
    return path;
  }
};

// Exit code 0 alone would look like a success; it is the pid 0 beside it that says no child ran.
void ExpectNothingRan(const Task& task) {
  EXPECT_EQ(task.GetProcessId(), 0);
  EXPECT_EQ(task.GetExitCode(), 0);
  EXPECT_TRUE(task.GetStandardOutput().IsEmpty());
  EXPECT_TRUE(task.GetStandardError().IsEmpty());
  EXPECT_FALSE(task.IsRunning());
}

// Run gives the pid even when the child exits with 3: its result says that the child ran to its
// end, not that it succeeded. A non-zero exit code is not traced either.
TEST_F(TaskTest, ShellChildGivesExitCodeAndBothStreams) {
  Task task = Shell("echo x; echo y 1>&2; exit 3");
  const int pid = task.Run();
  EXPECT_GT(pid, 0);
  EXPECT_EQ(task.GetProcessId(), pid);
  EXPECT_EQ(task.GetExitCode(), 3);
  EXPECT_EQ(Utf8(task.GetStandardOutput()), "x\n");
  EXPECT_EQ(Utf8(task.GetStandardError()), "y\n");
  EXPECT_EQ(Utf8(task.GetProgram()), "/bin/sh");
  ASSERT_EQ(task.GetArguments().Size(), 2);
  EXPECT_EQ(Utf8(task.GetArguments()[1]), "echo x; echo y 1>&2; exit 3");
  EXPECT_FALSE(task.IsRunning());
  EXPECT_TRUE(messages.empty());
}

TEST_F(TaskTest, ArgumentsReachTheChildUnchangedWithoutAShell) {
  // Quotes, blanks and shell syntax in an argument are plain text to the child.
  Array<String> arguments = Args({"-c", "printf '[%s]' \"$@\"", "name", "a b", "$(id)", "'; exit 9"});
  // The shell is the child here, not a helper in between. "name" becomes its $0 and the last three
  // arguments become "$@", for which printf repeats its format: [a b], [$(id)], ['; exit 9]. Had
  // the last one been read as shell syntax, the exit code would be 9.
  Task task("/bin/sh", arguments);
  arguments.Append("added later");          // the task holds its own list
  task.GetArguments().Append("added too");  // and hands out copies
  EXPECT_EQ(task.GetArguments().Size(), 6);
  EXPECT_GT(task.Run(), 0);
  EXPECT_EQ(Utf8(task.GetStandardOutput()), "[a b][$(id)]['; exit 9]");
  EXPECT_EQ(task.GetExitCode(), 0);
}

TEST_F(TaskTest, MegabyteOnStandardErrorBeforeStandardOutputDoesNotBlock) {
  // A megabyte is more than a pipe holds by default. If Run read standard output to its end first,
  // the child would block on standard error and neither side would move. The final "done" comes
  // after the other stream's megabyte, so both must be read side by side until the end.
  Task task = Shell(
      "head -c 1048576 /dev/zero | tr '\\000' e 1>&2; "
      "head -c 1048576 /dev/zero | tr '\\000' o; echo; echo done 1>&2");
  EXPECT_GT(task.Run(), 0);
  EXPECT_EQ(task.GetExitCode(), 0);
  EXPECT_EQ(task.GetStandardError(),
            String(std::string(1048576, 'e').append("done\n").c_str()));
  EXPECT_EQ(task.GetStandardOutput(), String(std::string(1048576, 'o').append("\n").c_str()));
}

TEST_F(TaskTest, ChildInheritsNoDescriptorButItsStandardStreams) {
  // Opened without close-on-exec, as a careless library might.
  const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  // F_DUPFD gives the lowest free descriptor from 10 up and clears close-on-exec on the copy,
  // whatever the original had. Starting at 10 keeps it apart from the 1 and 2 probed below.
  const int leaky = fcntl(null, F_DUPFD, 10);
  close(null);
  ASSERT_GE(leaky, 10);
  const std::string fd = std::to_string(leaky);
  // The child prints each of the three descriptors that it finds open. Seeing 1 and 2 shows that
  // the probe works, so a missing third line means the descriptor was really closed.
  Task task("/bin/sh", Args({"-c",
                             "for fd in 1 2 \"$1\"; do [ -e /proc/self/fd/$fd ] && echo $fd; done",
                             "sh", fd.c_str()}));
  EXPECT_GT(task.Run(), 0);
  close(leaky);
  EXPECT_EQ(Utf8(task.GetStandardOutput()), "1\n2\n");
}

// The bytes are written as octal escapes that the child's printf expands, so the argument itself
// stays plain text. The expected text is a string object because it is compared by its length, not
// up to a terminator.
struct OutputCase {
  const char* printfArgument;
  std::u16string expected;
};

class TaskOutputText : public TaskTest, public testing::WithParamInterface<OutputCase> {};

TEST_P(TaskOutputText, IsDecodedAsUtf8) {
  // The argument is used as the printf format, since "%s" would leave the escapes as they are.
  Task task("/bin/sh", Args({"-c", "printf \"$1\"", "sh", GetParam().printfArgument}));
  EXPECT_GT(task.Run(), 0);
  const std::u16string& expected = GetParam().expected;
  EXPECT_EQ(task.GetStandardOutput(),
            String::FromUtf16(expected.data(), static_cast<int>(expected.size())));
}

// The emoji's four bytes become two UTF-16 units. Each stray byte turns into one U+FFFD of its
// own, so "a\377b\200" gives four units, and a NUL is replaced the same way instead of cutting the
// text short.
INSTANTIATE_TEST_SUITE_P(
    Bytes, TaskOutputText,
    testing::Values(OutputCase{"plain ASCII\\n", u"plain ASCII\n"},
                    OutputCase{"caf\\303\\251", u"caf\u00E9"},                 // é kept
                    OutputCase{"\\342\\202\\254 \\360\\237\\230\\200", u"\u20AC \U0001F600"},
                    OutputCase{"a\\377b\\200", u"a\uFFFDb\uFFFD"},            // bad bytes
                    OutputCase{"a\\000b", u"a\uFFFDb"}),
                         test::NameBy(&OutputCase::printfArgument));                        // NUL

// The cases are created before any fixture, when the temporary root is not yet known, so a path
// below it is kept relative and joined in the test.
struct MissingCase {
  const char* name;
  std::string path;
  bool underRoot;  // the path is relative to the machine root
};

class TaskMissingProgram : public TaskTest, public testing::WithParamInterface<MissingCase> {};

// Run and Start must both give 0 and leave the task as new. Nothing is traced, unlike a file that
// is found but fails in exec.
TEST_P(TaskMissingProgram, RunsNothingAndLeavesResultsEmpty) {
  test::MakeTestFolder(roots.Root() + "/Folder");
  test::MakeTestFolder(roots.Root() + "/Empty.app/Contents");
  const MissingCase& missing = GetParam();
  const std::string program = missing.underRoot ? roots.Root() + "/" + missing.path : missing.path;
  Task task(String::FromUtf8(program.c_str()), Args({"-c", "echo ran"}));
  EXPECT_EQ(task.Run(), 0);
  ExpectNothingRan(task);
  EXPECT_EQ(task.Start(), 0);
  ExpectNothingRan(task);
  EXPECT_TRUE(messages.empty());
}

// "Empty.app" has a Contents folder but no Info.plist to name its executable. "BareName" relies on
// the working directory holding no file called sh.
INSTANTIATE_TEST_SUITE_P(
    Programs, TaskMissingProgram,
    testing::Values(MissingCase{"Empty", "", false}, MissingCase{"NoSuchFile", "no/such/tool", true},
                    MissingCase{"PlainFolder", "Folder", true},
                    MissingCase{"BundleWithoutInfoPlist", "Empty.app", true},
                    // Not in the current folder: a name without "/" is never looked up on PATH.
                    MissingCase{"BareName", "sh", false}),
    [](const testing::TestParamInfo<MissingCase>& info) { return info.param.name; });

TEST_F(TaskTest, ProgramThatCannotBeExecutedIsTracedByTheParent) {
  // No execute bit: exec fails even for root.
  const std::string path = MakeFile("plain.txt", "#!/bin/sh\necho ran\n", 0644);
  Task task(String::FromUtf8(path.c_str()), Array<String>());
  EXPECT_EQ(task.Run(), 0);
  ExpectNothingRan(task);
  // 13 is EACCES on Linux. The line can only be seen here if the parent traces it: a message
  // traced in the forked child would end up in the child's own copy of the captured list.
  EXPECT_EQ(Utf8Lines(), std::vector<std::string>{"0 execvp failed! 13\n"});
}

// The two candidates print different words, so the output tells which one ran: "ours" from the
// script, "system" from the real shell.
TEST_F(TaskTest, NameWithoutSlashRunsTheFileInTheCurrentFolderNotOneOnPath) {
  MakeScript("sh", "echo ours\n");
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(roots.Root().c_str()), 0);
  Task task("sh", Args({"-c", "echo system"}));
  const int pid = task.Run();
  // The working directory is shared by the whole process, so it is restored right after the run
  // and before any check on the result.
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_GT(pid, 0);
  EXPECT_EQ(Utf8(task.GetStandardOutput()), "ours\n");
}

class TaskBundle : public TaskTest, public testing::WithParamInterface<const char*> {};

TEST_P(TaskBundle, RunsTheBundleExecutableWithItsPathAsArgumentZero) {
  const std::string bundle = roots.Root() + "/" + GetParam();
  ASSERT_TRUE(test::MakeTestFolder(bundle + "/Contents/MacOS"));
  // The path is built from the CFBundleExecutable value: "Foo" leads to Contents/MacOS/Foo inside
  // the bundle.
  ASSERT_TRUE(test::WriteTestFile(bundle + "/Contents/Info.plist",
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<plist version=\"1.0\"><dict>"
                                  "<key>CFBundleExecutable</key><string>Foo</string>"
                                  "</dict></plist>\n"));
  MakeShellLink(std::string(GetParam()) + "/Contents/MacOS/Foo");
  Task task(String::FromUtf8(bundle.c_str()), Args({"-c", "echo \"$0\"; exit 7"}));
  EXPECT_GT(task.Run(), 0);
  EXPECT_EQ(task.GetExitCode(), 7);
  EXPECT_EQ(Utf8(task.GetStandardOutput()), bundle + "/Contents/MacOS/Foo\n");
}

// The extension marks a bundle in any mix of upper and lower case.
INSTANTIATE_TEST_SUITE_P(ExtensionCase, TaskBundle, testing::Values("Foo.APP", "Foo.app", "Foo.aPp"),
                         test::ParamAsName());

// A copy takes the program, the arguments and the results as they are at that moment, and a later
// run of the original does not reach it.
TEST_F(TaskTest, CopiesMadeBeforeARunKeepTheirOldResults) {
  Task task = Shell("echo out; exit 5");
  const Task before = task;
  EXPECT_GT(task.Run(), 0);
  const Task after = task;
  EXPECT_EQ(task.GetExitCode(), 5);
  ExpectNothingRan(before);
  EXPECT_EQ(Utf8(before.GetProgram()), "/bin/sh");
  EXPECT_EQ(after.GetExitCode(), 5);
  EXPECT_EQ(Utf8(after.GetStandardOutput()), "out\n");
}

// ---- Ending a child while Run waits for it on another thread

enum class Ending { TaskKill, ExternalSigKill };

class TaskEnding : public TaskTest, public testing::WithParamInterface<Ending> {};

// An ended child gives pid 0 like a program that never ran, but exit code -1 instead of 0, which
// is how a caller tells the two apart.
TEST_P(TaskEnding, MakesTheRunGiveZeroAndExitCodeMinusOne) {
  // The marker tells that "started" is in the pipe before the child is ended.
  const std::string marker = roots.Root() + "/started";
  // exec turns the shell into sleep under the same pid, so the signal hits the process that is
  // sleeping and leaves no second one holding the pipes.
  Task task("/bin/sh", Args({"-c", "echo started; : > \"$1\"; exec sleep 5", "sh", marker.c_str()}));
  // -2 is none of the expected results, so it shows if Run never stored one. The value is read
  // only after the join, which makes the plain int fine to share.
  int result = -2;
  std::thread runner([&] { result = task.Run(); });
  // The child can write the marker before Run has recorded its pid: wait for both.
  EXPECT_TRUE(Eventually([&] { return access(marker.c_str(), F_OK) == 0 && task.GetProcessId() > 0; }));
  EXPECT_TRUE(task.IsRunning());
  // Kept now because the task's own pid is back at 0 once the run has ended.
  const int pid = task.GetProcessId();
  EXPECT_GT(pid, 0);
  if (GetParam() == Ending::TaskKill) {
    task.Kill();
    task.Kill();  // once per run
  } else if (pid > 0) {  // never kill(0, ...): that is the whole process group
    kill(pid, SIGKILL);
  }
  runner.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(task.GetExitCode(), -1);
  EXPECT_EQ(task.GetProcessId(), 0);
  EXPECT_EQ(Utf8(task.GetStandardOutput()), "started\n");  // what was read so far
  EXPECT_FALSE(task.IsRunning());
  EXPECT_FALSE(task.WasKilled());
  EXPECT_EQ(System::GetProcessState(pid), 0);  // reaped
}

INSTANTIATE_TEST_SUITE_P(Signals, TaskEnding, testing::Values(Ending::TaskKill, Ending::ExternalSigKill),
                         [](const testing::TestParamInfo<Ending>& info) {
                           return info.param == Ending::TaskKill ? "TaskKill" : "ExternalSigKill";
                         });

// volatile sig_atomic_t is the type a signal handler may write to.
volatile sig_atomic_t g_terminations = 0;
void CountTermination(int) { g_terminations = g_terminations + 1; }

// A forked child keeps the parent's handler until exec resets it. If the signal came in that gap,
// an inherited handler would merely count in the child's memory and the child would go on to exec.
// The twenty rounds move the Kill from 0 to 1900 microseconds after the start is seen, to hit
// different stages.
TEST_F(TaskTest, KillAsSoonAsTheRunStartsEndsItWhereverTheStartIs) {
  // A handler of ours must not make a child that is not yet the program
  // shrug the signal off and run the program after all.
  struct sigaction counting {}, previous {};
  counting.sa_handler = CountTermination;
  sigemptyset(&counting.sa_mask);
  ASSERT_EQ(sigaction(SIGTERM, &counting, &previous), 0);
  for (int i = 0; i < 20; ++i) {
    Task task("/bin/sh", Args({"-c", "exec sleep 5"}));
    int result = -2;
    std::thread runner([&] { result = task.Run(); });
    // This loop yields instead of using Eventually, whose 5 ms sleep could step over the whole
    // start. The deadline keeps it from spinning forever if the run never begins.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!task.IsRunning() && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    // Spread over the start: the look-up, the fork, the child before exec, the program.
    std::this_thread::sleep_for(std::chrono::microseconds(100 * i));
    task.Kill();
    runner.join();
    EXPECT_EQ(result, 0) << i;
    EXPECT_EQ(task.GetExitCode(), -1) << i;
    EXPECT_EQ(task.GetProcessId(), 0) << i;
  }
  // The old handler comes back before the last check, so later tests do not inherit this one.
  sigaction(SIGTERM, &previous, nullptr);
  EXPECT_EQ(g_terminations, 0);  // the signal only ever went to the children
}

TEST_F(TaskTest, KillWhileTheProgramIsLookedUpIsKept) {
  // The bundle's Info.plist is a FIFO: the look-up waits in its open until
  // this test opens the other end.
  const std::string bundle = roots.Root() + "/Held.app";
  ASSERT_TRUE(test::MakeTestFolder(bundle + "/Contents"));
  const std::string info = bundle + "/Contents/Info.plist";
  ASSERT_EQ(mkfifo(info.c_str(), 0600), 0);
  Task task(String::FromUtf8(bundle.c_str()), Array<String>());
  int result = -2;
  std::thread runner([&] { result = task.Run(); });
  EXPECT_TRUE(Eventually([&] { return task.IsRunning(); }));
  // No child exists yet, so there is no pid to signal. The request has to be remembered, and
  // WasKilled shows it until the run ends.
  task.Kill();
  EXPECT_TRUE(task.WasKilled());
  // A writer may open without blocking once the run waits in its open for reading.
  EXPECT_TRUE(Eventually([&] {
    // Without a reader this open fails at once with ENXIO, and Eventually tries again. Once it
    // succeeds, the close gives the look-up an end of file, so it reads an empty plist and moves
    // on.
    const int writer = open(info.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) close(writer);
    return writer >= 0;
  }));
  runner.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(task.GetExitCode(), -1);  // ended by the Kill, not "nothing to run"
  EXPECT_EQ(task.GetProcessId(), 0);
  EXPECT_FALSE(task.IsRunning());
  EXPECT_FALSE(task.WasKilled());
}

// A Kill with no run under way leaves no mark, and WaitForExit has nothing to wait for and reports
// success.
TEST_F(TaskTest, KillAndWaitForExitDoNothingWhenNothingRuns) {
  Task task = Shell("exit 0");
  task.Kill();
  EXPECT_FALSE(task.WasKilled());
  EXPECT_TRUE(task.WaitForExit());
  EXPECT_GT(task.Run(), 0);  // an earlier Kill does not stop a later run
  EXPECT_EQ(task.GetExitCode(), 0);
}

TEST_F(TaskTest, WaitForExitReturnsOnceTheWaitedForChildEnded) {
  // No exec: the pid must stay the shell's, or WaitForExit rightly sees another program.
  Task task = Shell("sleep 0.3; exit 0");
  std::thread runner([&] { task.Run(); });
  EXPECT_TRUE(Eventually([&] { return task.GetProcessId() > 0; }));
  const int pid = task.GetProcessId();
  EXPECT_TRUE(task.WaitForExit());
  // The runner thread may or may not have reaped the child by now, so both 0 (gone) and 2 (zombie)
  // are fine.
  EXPECT_NE(System::GetProcessState(pid), 1);
  runner.join();
  EXPECT_EQ(task.GetExitCode(), 0);
}

// Start gives the pid but never collects a result: the exit code stays 0 although the child exits
// with 4, and IsRunning stays false.
TEST_F(TaskTest, StartedChildIsNotWaitedForAndLaterReaped) {
  Task task = Shell("exit 4");
  const int pid = task.Start();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(task.GetProcessId(), pid);
  EXPECT_EQ(task.GetExitCode(), 0);
  EXPECT_FALSE(task.IsRunning());
  ASSERT_TRUE(Eventually([&] { return System::GetProcessState(pid) == 2; }));  // a zombie

  EXPECT_GT(Shell("exit 0").Run(), 0);  // any later run reaps it
  errno = 0;
  // With the zombie already collected, waitpid knows no such child and fails with ECHILD. It would
  // return the pid if the child were still waiting to be reaped.
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

// ---- Output the run does not wait for, or does not keep

TEST_F(TaskTest, GrandchildHoldingTheOutputPipesDoesNotKeepTheRunWaiting) {
  const std::string pidFile = roots.Root() + "/grandchild";
  // The background sleep inherits the write ends of both pipes, so they give no end of file when
  // the shell exits. Run has to finish on the child's exit and still deliver what was already
  // written.
  Task task("/bin/sh", Args({"-c", "sleep 600 & echo $! > \"$1\"; echo hi; echo ho 1>&2", "sh",
                             pidFile.c_str()}));
  // A join cannot be given a time limit, so this flag lets the test notice a run that hangs.
  std::atomic<bool> returned{false};
  int result = -2;
  std::thread runner([&] {
    result = task.Run();
    returned = true;
  });
  // The point is that the run ends at all, long before the grandchild does.
  EXPECT_TRUE(Eventually([&] { return returned.load(); }));
  // Not ours to reap; ended either way so that a failed run can return.
  const long grandchild = std::strtol(test::ReadTestFile(pidFile).c_str(), nullptr, 10);
  EXPECT_GT(grandchild, 1);
  // strtol gives 0 for an empty file, and kill(0, ...) would hit the test's own process group.
  // Killing the grandchild closes its pipe ends, which lets even a stuck run reach the join below.
  if (grandchild > 1) kill(static_cast<pid_t>(grandchild), SIGKILL);
  runner.join();
  EXPECT_GT(result, 0);
  EXPECT_EQ(task.GetExitCode(), 0);
  EXPECT_EQ(Utf8(task.GetStandardOutput()), "hi\n");
  EXPECT_EQ(Utf8(task.GetStandardError()), "ho\n");
}

// 16777216 bytes, counted before decoding and separately from the number of characters that come
// out.
constexpr int kCaptureLimit = 16 * 1024 * 1024;  // bytes a stream keeps

struct CaptureCase {
  const char* name;
  const char* script;
  bool onStandardError;
  char16_t unit;     // the one character written over and over
  int keptLength;    // in characters
  bool dropped;
};

class TaskCapture : public TaskTest, public testing::WithParamInterface<CaptureCase> {};

// Past the limit the stream is still read but no longer stored, so the child can finish with exit
// code 0. However much is dropped, there is one trace line, and it names the stream.
TEST_P(TaskCapture, KeepsAtMostTheLimitAndTellsWhatWasDropped) {
  const CaptureCase& capture = GetParam();
  Task task = Shell(capture.script);
  EXPECT_GT(task.Run(), 0);
  EXPECT_EQ(task.GetExitCode(), 0);  // the child was never blocked
  const std::u16string expected(static_cast<size_t>(capture.keptLength), capture.unit);
  const String kept = capture.onStandardError ? task.GetStandardError() : task.GetStandardOutput();
  const String other = capture.onStandardError ? task.GetStandardOutput() : task.GetStandardError();
  EXPECT_EQ(kept.Length(), capture.keptLength);
  // Compared inside EXPECT_TRUE so that a failure does not print millions of characters.
  EXPECT_TRUE(kept == String::FromUtf16(expected.data(), capture.keptLength));
  EXPECT_TRUE(other.IsEmpty());
  std::vector<std::string> lines;
  if (capture.dropped)
    lines.push_back(std::string("1 /bin/sh wrote more than 16777216 bytes to ") +
                    (capture.onStandardError ? "standard error" : "standard output") +
                    "; the rest is dropped");
  EXPECT_EQ(Utf8Lines(), lines);
}

// Exactly 16777216 bytes drop nothing and trace nothing; 17000000 lose the last 222784. In the
// third case 17000001 is 3 * 5666667, so head ends on a whole character and only the limit can
// split one.
INSTANTIATE_TEST_SUITE_P(
    Streams, TaskCapture,
    testing::Values(
        CaptureCase{"ExactlyTheLimit", "head -c 16777216 /dev/zero | tr '\\000' a", false, u'a',
                    kCaptureLimit, false},
        CaptureCase{"OverTheLimit", "head -c 17000000 /dev/zero | tr '\\000' a", false, u'a',
                    kCaptureLimit, true},
        // 16777216 = 3 * 5592405 + 1: the cut lands in a character, which goes too.
        CaptureCase{"OverTheLimitInACharacter",
                    "yes '\342\202\254\342\202\254' | tr -d '\\n' | head -c 17000001 1>&2", true,
                    u'\u20AC', 5592405, true}),
    [](const testing::TestParamInfo<CaptureCase>& info) { return info.param.name; });

// ---- The program map

TEST_F(TaskTest, MappedMacToolRunsOurStandIn) {
  // The script prints its arguments and exits with 2, so the output and the exit code both prove
  // that it ran in place of the mapped path.
  const std::string standIn = MakeScript("ping-stand-in", "echo \"stand-in $*\"\nexit 2\n");
  host::RegisterProgram("/sbin/ping", standIn);
  Task task("/sbin/ping", Args({"-c", "1", "127.0.0.1"}));
  EXPECT_GT(task.Run(), 0);
  EXPECT_EQ(task.GetExitCode(), 2);
  EXPECT_EQ(Utf8(task.GetStandardOutput()), "stand-in -c 1 127.0.0.1\n");
}

TEST_F(TaskTest, MappedMacToolSeesItsMacPathAsArgumentZero) {
  // The child gets the path the caller asked for, not the file that is really executed.
  host::RegisterProgram("/usr/sbin/arp", MakeShellLink("arp-stand-in"));
  Task task("/usr/sbin/arp", Args({"-c", "echo \"$0\""}));
  EXPECT_GT(task.Run(), 0);
  EXPECT_EQ(Utf8(task.GetStandardOutput()), "/usr/sbin/arp\n");
}

TEST_F(TaskTest, MappedStandInGetsItsLeadingArgumentsAskedForAtEachRun) {
  const std::string standIn = MakeScript("tool-stand-in", "echo \"$*\"\n");
  int runs = 0;
  // The function is called at each resolve, not at registration: the two runs get 1 and 2, and the
  // direct ResolveProgram call below gets 3. It holds a reference to the local counter, so the
  // entry must not be resolved after this test; TearDown clears it.
  host::RegisterProgram("/usr/bin/dscacheutil", standIn, [&runs] {
    ++runs;
    return std::vector<std::string>{"--root=/sim", "--run=" + std::to_string(runs)};
  });
  Task task("/usr/bin/dscacheutil", Args({"-flushcache"}));
  EXPECT_GT(task.Run(), 0);
  EXPECT_EQ(Utf8(task.GetStandardOutput()), "--root=/sim --run=1 -flushcache\n");
  EXPECT_GT(task.Run(), 0);
  EXPECT_EQ(Utf8(task.GetStandardOutput()), "--root=/sim --run=2 -flushcache\n");
  // The task's own list stays what the caller gave.
  EXPECT_EQ(task.GetArguments().Size(), 1);
  std::vector<std::string> leading;
  EXPECT_EQ(host::ResolveProgram("/usr/bin/dscacheutil", leading), standIn);
  EXPECT_EQ(leading, (std::vector<std::string>{"--root=/sim", "--run=3"}));
  // A path without an entry also empties the list passed in, so nothing from the previous call is
  // left over.
  EXPECT_EQ(host::ResolveProgram("/usr/sbin/arp", leading), "");
  EXPECT_TRUE(leading.empty());
}

class TaskUnmappedTool : public TaskTest, public testing::WithParamInterface<const char*> {};

// A Mac tool path without a map entry is refused even when the file exists, so this machine's own
// program is never run in its place.
TEST_P(TaskUnmappedTool, NeverRuns) {
  // Each of these exists on this machine (but system_profiler): echo would print,
  // ping would ping loopback.
  Task task(GetParam(), Args({"-c", "1", "127.0.0.1"}));
  EXPECT_EQ(task.Run(), 0);
  ExpectNothingRan(task);
  EXPECT_EQ(task.Start(), 0);
  ExpectNothingRan(task);
}

// The odd spellings all clean up to /bin/echo or /usr/bin/echo, so dots, double slashes and ".."
// do not get past the rule.
INSTANTIATE_TEST_SUITE_P(Paths, TaskUnmappedTool,
                         testing::Values("/bin/echo", "/usr/bin/echo", "/usr/./bin/echo",
                                         "//bin//echo", "/tmp/../bin/echo", "/sbin/ping",
                                         "/usr/sbin/system_profiler"),
                         test::ParamAsName());

struct ToolPathCase {
  const char* path;
  bool isMacTool;
};

// This needs an empty program map, which holds because each test that registers a program also
// clears the map.
class ProgramMapRule : public testing::TestWithParam<ToolPathCase> {};

TEST_P(ProgramMapRule, TellsMacToolPaths) {
  EXPECT_EQ(host::IsMacToolPath(GetParam().path), GetParam().isMacTool);
  // Unmapped, a tool resolves to nothing and anything else to itself.
  EXPECT_EQ(host::ResolveProgram(GetParam().path),
            GetParam().isMacTool ? std::string() : std::string(GetParam().path));
}

// Whole path parts are compared after cleaning: "/sbinx/ping" does not count as being in /sbin,
// and "/sbin" itself is only the folder. Relative paths never match, and the shells sh and bash
// are exceptions within /bin.
INSTANTIATE_TEST_SUITE_P(
    Paths, ProgramMapRule,
    testing::Values(
        ToolPathCase{"/sbin/ping", true}, ToolPathCase{"/usr/sbin/arp", true},
        ToolPathCase{"/usr/bin/dscacheutil", true}, ToolPathCase{"/usr/sbin/networksetup", true},
        ToolPathCase{"/usr/sbin/system_profiler", true},
        ToolPathCase{"/System/Library/PrivateFrameworks/Apple80211.framework/Versions/Current/"
                     "Resources/airport",
                     true},
        ToolPathCase{"/usr/libexec/tool", true}, ToolPathCase{"/bin/echo", true},
        ToolPathCase{"/usr/./sbin/ping", true}, ToolPathCase{"//sbin//ping", true},
        ToolPathCase{"/opt/../sbin/ping", true}, ToolPathCase{"/bin/sh", false},
        ToolPathCase{"/bin/bash", false}, ToolPathCase{"/bin/./sh", false},
        ToolPathCase{"/sbin", false}, ToolPathCase{"/sbinx/ping", false},
        ToolPathCase{"/usr/local/bin/tool", false}, ToolPathCase{"ping", false},
        ToolPathCase{"sbin/ping", false}, ToolPathCase{"/Library/PrivilegedHelperTools/helper", false},
        ToolPathCase{"/opt/Tovel Connect Setup.app/Contents/MacOS/Tovel Connect Setup", false},
        ToolPathCase{"/tmp/tcs-roots-1/stand-in", false}),
                         test::NameBy(&ToolPathCase::path));

// There is no fixture to tidy up here, so the test has to leave the map empty itself. Registering
// a path again replaces its entry, and the cleaned path is the key, so "/usr//sbin/./arp" finds
// the same one.
TEST(ProgramMap, EntriesAreFoundByTheCleanedPathAndCanBeRemoved) {
  host::RegisterProgram("/usr/sbin/arp", "/opt/stand-ins/arp");
  EXPECT_EQ(host::ResolveProgram("/usr/sbin/arp"), "/opt/stand-ins/arp");
  EXPECT_EQ(host::ResolveProgram("/usr//sbin/./arp"), "/opt/stand-ins/arp");
  host::RegisterProgram("/usr/sbin/arp", "/opt/other/arp");
  EXPECT_EQ(host::ResolveProgram("/usr/sbin/arp"), "/opt/other/arp");
  host::UnregisterProgram("/usr/sbin/arp");
  EXPECT_EQ(host::ResolveProgram("/usr/sbin/arp"), "");
  host::RegisterProgram("/sbin/ping", "/opt/stand-ins/ping");
  host::ClearPrograms();
  EXPECT_EQ(host::ResolveProgram("/sbin/ping"), "");
}

// ---- Applications by name

TEST_F(TaskTest, ApplicationPathLooksInTheUserThenTheMachineApplications) {
  // The machine's applications are in "opt" under the temporary root. Both.app exists in both
  // places, so the result shows that the user's folder comes first.
  ASSERT_TRUE(test::MakeTestFolder(roots.Home() + "/Applications/Both.app"));
  ASSERT_TRUE(test::MakeTestFolder(roots.Root() + "/opt/Both.app"));
  ASSERT_TRUE(test::MakeTestFolder(roots.Root() + "/opt/Machine.app"));
  ASSERT_TRUE(test::WriteTestFile(roots.Root() + "/opt/File.app", "not a bundle"));
  // This folder really exists one level above "opt", so "../Outside" would find it if names could
  // climb out. The empty result below therefore comes from refusing the name, not from a missing
  // folder.
  ASSERT_TRUE(test::MakeTestFolder(roots.Root() + "/Outside.app"));

  EXPECT_EQ(Utf8(GetApplicationPath("Both")), roots.Home() + "/Applications/Both.app");
  EXPECT_EQ(Utf8(GetApplicationPath("Machine")), roots.Root() + "/opt/Machine.app");
  for (const char* name : {"Missing", "File", "", "../Outside", "../../Outside", "."})
    EXPECT_TRUE(GetApplicationPath(name).IsEmpty()) << name;
}

}  // namespace
}  // namespace Ryx::Io
