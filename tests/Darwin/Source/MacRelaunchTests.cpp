// The relaunches, against a stand-in Setup program that writes its
// arguments to a file.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Darwin/Source/MacSetup.h"
#include "platform/core/Guid.h"
#include "platform/system/InstanceLock.h"
#include "tests/support/ScriptedSteps.h"
#include "tests/support/TempRoots.h"
#include "tests/support/TestApplication.h"

namespace {

using test::Utf8;

// A Setup that records its arguments, one a line, in `record`.
bool WriteRecordingSetup(const std::string& path, const std::string& record, mode_t mode) {
  // The script writes to a ".part" file and renames it when done, so the record appears under its
  // final name only once it is complete. A reader polling for it can't pick up half of the
  // arguments.
  if (!test::WriteTestFile(path, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" + record + ".part\"\nmv \"" +
                                     record + ".part\" \"" + record + "\"\n"))
    return false;
  // The mode is the caller's choice: 0700 gives a program that can be started at once, 0600 one
  // that can't run until something adds the execute bit.
  return ::chmod(path.c_str(), mode) == 0;
}

class MacRelaunchTest : public ::testing::Test {
 protected:
  MacRelaunchTest() : steps(std::make_shared<test::ScriptedSteps>()), setup(steps, steps) {
    setup.SetBundleLocator(std::make_unique<FixedBundleLocator>(Ryx::String::FromUtf8((Bundle() + "/Contents/MacOS/Setup").c_str())));
    test::MakeTestFolder(Bundle() + "/Contents/MacOS");
    test::MakeTestFolder(Bundle() + "/Contents/Resources/lcid/1033");
    setup.OpenSettings();
    setup.InitializeLogging();
    setup.UseLocale(Ryx::Locale::EnUS());
    // The loop returns at once and a request to end is only counted, so the test process outlives
    // a relaunch and can check how often the end was asked for.
    setup.SetEventLoop([] { return 0; }, [this] { ++terminations; });
    // Fixed to false so that running these tests under a debugger doesn't suppress the launches
    // they wait for.
    setup.SetDebuggerCheck([] { return false; });
    // The fixture starts out holding the lock, as a running instance does. Without this, a free
    // lock after a relaunch would prove nothing.
    EXPECT_TRUE(setup.RetakeSingleInstanceLock());
  }

  std::string Bundle() const { return roots.Root() + "/dist/Setup.app"; }
  std::string Record() const { return roots.Root() + "/argv.txt"; }
  // The arguments the child wrote (a real-time bound: the child runs on its own).
  std::vector<std::string> RecordedArguments() {
    // Polls up to 1000 times, 10 ms apart, so for about ten seconds. If the child never writes,
    // the result is an empty list and the caller's comparison fails instead of hanging.
    for (int i = 0; i < 1000 && test::ReadTestFile(Record()).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> lines;
    std::string text = test::ReadTestFile(Record());
    // Each newline ends one argument: "-lcid\n3082\n" gives "-lcid" and "3082". Text after the
    // last newline would be dropped, but echo ends every line with one.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }
  // Tries to take the lock through a second object and gives it back on success, so that asking
  // doesn't change the answer for later callers.
  bool LockIsFree() {
    Ryx::InstanceLock probe(Ryx::Guid::Parse(ApplicationBase::kSingleInstanceGuid));
    const bool free = probe.TryLock();
    if (free) probe.Unlock();
    return free;
  }

  // Declared before the setup object and so destroyed after it: the folders outlast the object
  // that works in them.
  test::TempRoots roots;
  std::shared_ptr<test::ScriptedSteps> steps;
  MacSetup setup;
  int terminations = 0;
};

struct LanguageCase {
  const char* name;
  const char* commandLine;
  unsigned long lcid;  // 0: an empty locale
  std::vector<std::string> arguments;
};
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }

class MacRelaunchLanguageTest : public MacRelaunchTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(MacRelaunchLanguageTest, StartsTheNewInstanceAndEndsThisOne) {
  const LanguageCase& c = GetParam();
  ASSERT_TRUE(WriteRecordingSetup(Bundle() + "/Contents/MacOS/Setup", Record(), 0700));
  ASSERT_TRUE(setup.ParseCommandLine(c.commandLine));
  // A case with lcid 0 passes an empty locale, and its expected arguments still name a language,
  // 1033.
  setup.RelaunchWithLocale(c.lcid ? Ryx::Locale::FromLcid(c.lcid) : Ryx::Locale());
  EXPECT_EQ(RecordedArguments(), c.arguments);
  EXPECT_EQ(terminations, 1);
  EXPECT_TRUE(LockIsFree());
}

// Options from the command line come first and the language last: "-isupdate -verbose" with 1036
// becomes "-isupdate", "-verbose", "-lcid", "1036".
INSTANTIATE_TEST_SUITE_P(
    Arguments, MacRelaunchLanguageTest,
    ::testing::Values(LanguageCase{"UpdateAndVerbose", "-isupdate -verbose", 1036, {"-isupdate", "-verbose", "-lcid", "1036"}},
                      LanguageCase{"Plain", "", 3082, {"-lcid", "3082"}},
                      LanguageCase{"EmptyLocale", "", 0, {"-lcid", "1033"}}),
    [](const testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

TEST_F(MacRelaunchTest, WithADebuggerNothingIsLaunched) {
  int spawns = 0;
  // The comma expression counts the call and returns 4242, a nonzero result unlike the 0 of the
  // failed launch below, so a launch that slipped through would show in the count.
  setup.SetSpawner([&](const Ryx::String&, const Ryx::Array<Ryx::String>&) { return ++spawns, 4242; });
  setup.SetDebuggerCheck([] { return true; });
  setup.RelaunchWithLocale(Ryx::Locale::FromLcid(1036));
  EXPECT_EQ(spawns, 0);
  EXPECT_EQ(terminations, 0);
  EXPECT_FALSE(LockIsFree());
  const std::string update = roots.Root() + "/update";
  ASSERT_TRUE(test::MakeTestFolder(update + "/Setup.app/Contents/MacOS"));
  setup.RelaunchUpdatedApplication(Ryx::String::FromUtf8(update.c_str()));
  EXPECT_EQ(spawns, 0);
  const auto lines = test::LogLines(setup.GetLog());
  EXPECT_EQ(test::CountLogLines(lines, "Debugger present.  Not relaunching app since the debugger environment stdio will "
                                       "be cleaned up after this instance closes leaving the child instance (the "
                                       "relaunched app) with invalid file handles for stdio."),
            1);
  EXPECT_EQ(test::CountLogLines(lines, "Debugger present.  Not launching update since the debugger environment stdio "
                                       "will be cleaned up after this instance closes leaving the child instance (the "
                                       "update) with invalid file handles for stdio."),
            1);
}

TEST_F(MacRelaunchTest, AFailedLanguageRelaunchKeepsThisInstanceAsItWas) {
  // A result of 0 from the spawner stands for a launch that failed; no process is started.
  setup.SetSpawner([](const Ryx::String&, const Ryx::Array<Ryx::String>&) { return 0; });
  setup.RelaunchWithLocale(Ryx::Locale::FromLcid(1036));
  EXPECT_EQ(terminations, 0);
  EXPECT_FALSE(LockIsFree());  // taken again
  EXPECT_TRUE(test::HasLogLine(test::LogLines(setup.GetLog()),
                               "Failed to relaunch '" + Bundle() + "/Contents/MacOS/Setup'!"));
}

TEST_F(MacRelaunchTest, AnUpdateWithoutADaemonFolderIsMadeRunnableAndLaunched) {
  const std::string update = roots.Root() + "/update";
  const std::string program = update + "/Setup.app/Contents/MacOS/Setup";
  const std::string helper = update + "/Setup.app/Contents/MacOS/helper.dylib";
  ASSERT_TRUE(test::MakeTestFolder(update + "/Setup.app/Contents/MacOS"));
  // Written without the execute bit, so the arguments can be recorded only if the relaunch changes
  // the mode before launching.
  ASSERT_TRUE(WriteRecordingSetup(program, Record(), 0600));
  ASSERT_TRUE(test::WriteTestFile(helper, "x"));
  ASSERT_EQ(::chmod(helper.c_str(), 0666), 0);
  setup.RelaunchUpdatedApplication(Ryx::String::FromUtf8(update.c_str()));
  EXPECT_EQ(RecordedArguments(), (std::vector<std::string>{"-isupdate", "-lcid", "1033"}));
  struct stat info{};
  ASSERT_EQ(::stat(program.c_str(), &info), 0);
  // The mask drops the file type bits from st_mode and keeps the permission, set-id and sticky
  // bits, so the comparison is exact: 0600 and 0666 must both have become 0755.
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  ASSERT_EQ(::stat(helper.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  EXPECT_TRUE(LockIsFree());
  EXPECT_EQ(terminations, 0);  // the engine ends this instance
  EXPECT_TRUE(test::HasLogLine(test::LogLines(setup.GetLog()), "Launching setup executable: " + program));
}

}  // namespace
