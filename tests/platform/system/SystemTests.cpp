// System and version facts: version values, OS names and release codes, the
// simulated Gestalt, bundles, machine and user facts, process state and the
// run-loop wait.

#include "platform/system/System.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "port/cf/CFRunLoop.h"
#include "port/clock/Clock.h"
#include "port/host/Identity.h"
#include "tests/support/LoopTestSupport.h"
#include "tests/support/TempRoots.h"

namespace {

using Ryx::OsVersion;
using Ryx::String;
using Ryx::System;
using Ryx::Version;
using test::IdleTimer;
using test::OnFreshThread;
using test::Utf8;

// ---- Version values

TEST(Version, ParseAndPrint) {
  struct Case {
    const char* text;
    const char* printed;
  };
  // A part counts only when it is a plain decimal number. A leading zero, sign, space or letter
  // turns that part into 0 without affecting the others, so "1.02.3" gives 1.0.3.0. Missing parts
  // are 0 and a fifth one is dropped. 2147483647 is accepted, while 4294967295 gives 0.
  const Case cases[] = {
      {"1.2.3.4", "1.2.3.4"},     {"1.02.3", "1.0.3.0"},   {"1.2.3.4.5", "1.2.3.4"},
      {"1.2", "1.2.0.0"},         {"", "0.0.0.0"},         {"a.7", "0.7.0.0"},
      {"1..3", "1.0.3.0"},        {"+1.2", "0.2.0.0"},     {" 1.2", "0.2.0.0"},
      {"2147483647.0", "2147483647.0.0.0"}, {"4294967295", "0.0.0.0"}, {"0.7.12304.0", "0.7.12304.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Utf8(Version::Parse(c.text).ToString()), c.printed);
  }
  // The constructor takes larger parts than Parse accepts, and printing treats them as unsigned;
  // as a signed 32-bit number this one would come out negative.
  EXPECT_EQ(Utf8(Version(4000000000u, 0, 0, 1).ToString()), "4000000000.0.0.1");
}

TEST(Version, CompareAndZero) {
  // Parts compare as numbers. As text, "10" would sort before "2" and reverse the answer.
  EXPECT_EQ(Version(1, 2, 0, 0).Compare(Version(1, 10, 0, 0)), -1);
  EXPECT_EQ(Version(2, 0, 0, 0).Compare(Version(1, 9, 9, 9)), 1);
  EXPECT_EQ(Version(1, 2, 3, 4).Compare(Version(1, 2, 3, 4)), 0);
  EXPECT_EQ(Version(1, 2, 3, 4).Compare(Version(1, 2, 3, 5)), -1);
  EXPECT_TRUE(Version().IsZero());
  EXPECT_FALSE(Version(0, 0, 0, 1).IsZero());
}

TEST(Version, LibraryVersion) {
  // Pins the library's own version, so raising it means changing this line as well.
  EXPECT_EQ(Utf8(Ryx::LibraryVersion().ToString()), "0.7.12304.0");
}

TEST(OsVersion, PrintsUpToTheLastNonZeroPart) {
  struct Case {
    OsVersion version;
    const char* printed;
  };
  // Trailing zeros are dropped but inner ones are kept, since they hold the later part in its
  // place: the fifth part in 10.0.0.0.1 would otherwise move up. The first part is printed even
  // when it is 0.
  const Case cases[] = {
      {OsVersion(10, 5, 0), "10.5"},       {OsVersion(10, 6, 8), "10.6.8"},
      {OsVersion(10, 0, 0), "10"},         {OsVersion(), "0"},
      {OsVersion(10, 0, 0, 0, 1), "10.0.0.0.1"}, {OsVersion(0, 0, 3), "0.0.3"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8(c.version.ToString()), c.printed);
}

TEST(OsVersion, Parse) {
  struct Case {
    const char* text;
    const char* printed;
  };
  // Parts end at 65535 here; 65536 becomes 0 and, being last, vanishes from the printed form.
  // "10.06" loses its second part in the same way. There are five parts, so a sixth is dropped.
  const Case cases[] = {
      {"10.6.8", "10.6.8"},       {"10.65535", "10.65535"}, {"10.65536", "10"},
      {"10.06", "10"},            {"1.2.3.4.5.6", "1.2.3.4.5"}, {"x.8", "0.8"},
      {"-1.5", "0.5"},            {"", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Utf8(OsVersion::Parse(c.text).ToString()), c.printed);
  }
}

TEST(OsVersion, CompareAndMake) {
  EXPECT_EQ(OsVersion(10, 5, 8).Compare(OsVersion(10, 6, 2)), -1);
  EXPECT_EQ(OsVersion(10, 6, 2).Compare(OsVersion(10, 5, 8)), 1);
  // The fifth part takes part in the comparison.
  EXPECT_EQ(OsVersion(10, 6, 2, 0, 1).Compare(OsVersion(10, 6, 2)), 1);
  EXPECT_TRUE(OsVersion().IsZero());
  EXPECT_FALSE(OsVersion(0, 0, 0, 0, 1).IsZero());
  // The release code becomes the second part after a leading 10, so 6 and 8 give 10.6.8.
  EXPECT_EQ(OsVersion::FromRelease(6, 8), OsVersion(10, 6, 8));
  EXPECT_EQ(OsVersion::FromRelease(1, 0, 2), OsVersion(10, 1, 0, 2));
  // Codes 0 and 9 name no known release, so both leading parts stay 0 and only the rest is carried
  // over.
  EXPECT_EQ(OsVersion::FromRelease(0, 3), OsVersion(0, 0, 3));
  EXPECT_EQ(OsVersion::FromRelease(9, 1), OsVersion(0, 0, 1));
  // A Version has four parts, so the fifth is filled with 0.
  EXPECT_EQ(OsVersion::FromVersion(Version(10, 7, 5, 2)), OsVersion(10, 7, 5, 2, 0));
}

// ---- OS release codes and names

TEST(OsRelease, CodeOfEachVersion) {
  struct Case {
    OsVersion version;
    int code;
  };
  // For 10.4 to 10.8 the code is the second part. Later 10.x versions stay at 8, so 10.9.2 and
  // 10.15 both give 8. Anything older than 10.4, and any other first part, gives 0.
  const Case cases[] = {
      {OsVersion(10, 3, 9), 0}, {OsVersion(10, 4, 11), 4}, {OsVersion(10, 5), 5},
      {OsVersion(10, 6, 8), 6}, {OsVersion(10, 7, 5), 7},  {OsVersion(10, 8), 8},
      {OsVersion(10, 9, 2), 8}, {OsVersion(10, 15), 8},    {OsVersion(11, 0), 0},
      {OsVersion(9, 6), 0},     {OsVersion(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.version.ToString()));
    EXPECT_EQ(System::GetOsReleaseOf(c.version), c.code);
  }
}

TEST(OsRelease, NameOfEachCode) {
  struct Case {
    int code;
    OsVersion version;
    const char* name;
  };
  // The code picks the text, and only the third part of the version is appended. That is why code
  // 8 with 10.9.2 reads 10.8.2. The part is appended even when it is 0, and also after the text
  // for an unsupported code.
  const Case cases[] = {
      {0, OsVersion(10, 3, 9), "Mac OS (unsupported version).9"},
      {1, OsVersion(10, 1, 5), "Mac OS X 10.1.5"},
      {2, OsVersion(10, 2, 0), "Mac OS X 10.2.0"},
      {3, OsVersion(10, 3, 1), "Mac OS X 10.3.1"},
      {4, OsVersion(10, 4, 11), "Mac OS X 10.4.11"},
      {5, OsVersion(10, 5, 8), "Mac OS X 10.5.8"},
      {6, OsVersion(10, 6, 8), "Mac OS X 10.6.8"},
      {7, OsVersion(10, 7, 5), "Mac OS X 10.7.5"},
      {8, OsVersion(10, 9, 2), "Mac OS X 10.8.2"},
      {9, OsVersion(10, 9, 2), "Mac OS (unsupported version).2"},
      {-1, OsVersion(10, 9, 2), "Mac OS (unsupported version).2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Utf8(System::GetOsName(c.code, c.version)), c.name);
  }
  EXPECT_FALSE(System::Is64BitOs());
}

// ---- The simulated Mac's version

void WriteSystemVersion(const test::TempRoots& roots, const std::string& version) {
  // A failed assertion here ends only this helper; the calling test carries on and fails at its
  // own checks.
  ASSERT_TRUE(test::MakeTestFolder(roots.Root() + "/System/Library/CoreServices"));
  ASSERT_TRUE(test::WriteTestFile(
      roots.Root() + "/System/Library/CoreServices/SystemVersion.plist",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
      "\t<key>ProductName</key>\n\t<string>Mac OS X</string>\n"
      "\t<key>ProductVersion</key>\n\t<string>" + version + "</string>\n</dict>\n</plist>\n"));
}

class GestaltTest : public test::TempRootsTest {
 protected:
  // Identity settings belong to the process, so a default version changed by one test would
  // otherwise reach the following ones.
  ~GestaltTest() override { host::ResetIdentity(); }
};

TEST_F(GestaltTest, AnswersTheThreeVersionSelectorsFromSystemVersionPlist) {
  WriteSystemVersion(roots, "10.6.8");
  // Each of the three selectors answers one part of the version: 10, 6 and 8.
  EXPECT_EQ(System::GetGestaltValue(host::FourCharCode("sys1")), 10);
  EXPECT_EQ(System::GetGestaltValue(host::FourCharCode("sys2")), 6);
  EXPECT_EQ(System::GetGestaltValue(host::FourCharCode("sys3")), 8);
  // A selector that isn't answered shows up as 0 here, because this call has no separate way to
  // report an error.
  EXPECT_EQ(System::GetGestaltValue(host::FourCharCode("sysv")), 0);
  // An arbitrary marker: if it survives, the failed call did not write to its output.
  int32_t untouched = 77;
  EXPECT_EQ(host::Gestalt(host::FourCharCode("cpuf"), &untouched), host::gestaltUndefSelectorErr);
  EXPECT_EQ(untouched, 77);
}

TEST_F(GestaltTest, MissingOrBrokenPlistGivesTheDefaultVersion) {
  // No plist has been written yet, so the built-in default applies.
  EXPECT_EQ(host::ProductVersion(), "10.8.5");
  EXPECT_EQ(System::GetGestaltValue(host::FourCharCode("sys2")), 8);
  EXPECT_EQ(System::GetGestaltValue(host::FourCharCode("sys3")), 5);
  host::SetDefaultProductVersion("10.5.8");
  EXPECT_EQ(System::GetGestaltValue(host::FourCharCode("sys2")), 5);
  ASSERT_TRUE(test::MakeTestFolder(roots.Root() + "/System/Library/CoreServices"));
  // Cut off right after the key, so there is no value to read and the default set above applies
  // again.
  ASSERT_TRUE(test::WriteTestFile(roots.Root() + "/System/Library/CoreServices/SystemVersion.plist",
                                  "<plist><dict><key>ProductVersion</key>"));
  EXPECT_EQ(host::ProductVersion(), "10.5.8");
}

TEST_F(GestaltTest, ShortVersionAnswersZeroForTheMissingPart) {
  WriteSystemVersion(roots, "10.7");
  EXPECT_EQ(System::GetGestaltValue(host::FourCharCode("sys2")), 7);
  EXPECT_EQ(System::GetGestaltValue(host::FourCharCode("sys3")), 0);
}

// Runs body in a forked child (for per-process caches); true when it returned true.
bool InChild(const std::function<bool()>& body) {
  // A child starts with a copy of the parent's memory, and whatever it caches disappears with it,
  // leaving later tests unaffected.
  const pid_t child = fork();
  // _exit skips the exit handlers and stream flushing inherited from the test runner. Only the
  // boolean gets back: a failed expectation inside body is not counted by the parent.
  if (child == 0) _exit(body() ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal counts as false, so a crash in body fails the test.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(GestaltTest, OsVersionIsReadOnceAndSharedByThreads) {
  WriteSystemVersion(roots, "10.9.2");
  EXPECT_TRUE(InChild([&] {
    // Eight threads ask at about the same time, so the first read of the version may be contended.
    std::vector<std::thread> threads;
    std::atomic<int> right{0};
    for (int i = 0; i < 8; ++i)
      threads.emplace_back([&] {
        // The file says 10.9.2, which maps to release 8, and the description takes its name from
        // that code.
        if (System::GetOsDescription() == String("Mac OS X 10.8.2")) ++right;
      });
    // All threads must be done before the file is rewritten; otherwise a late first read could
    // pick up the second version.
    for (auto& thread : threads) thread.join();
    // Kept for the process: a changed file is not read again.
    WriteSystemVersion(roots, "10.5.1");
    return right == 8 && System::GetOsRelease() == 8 &&
           System::GetOsVersion() == OsVersion(10, 9, 2);
  }));
}

// ---- Bundles

class BundleTest : public test::TempRootsTest {
 protected:
  // <root>/<name>.app with an Info.plist holding the given <key>/<value> pairs.
  std::string MakeBundle(const std::string& name, const std::string& entries) {
    const std::string bundle = roots.Root() + "/" + name + ".app";
    EXPECT_TRUE(test::MakeTestFolder(bundle + "/Contents/MacOS"));
    // Empty entries mean a bundle without any Info.plist, not one with an empty dictionary.
    if (!entries.empty()) {
      EXPECT_TRUE(test::WriteTestFile(bundle + "/Contents/Info.plist",
                                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                                      "<dict>\n" + entries + "</dict>\n</plist>\n"));
    }
    return bundle;
  }
};

TEST_F(BundleTest, VersionFromShortVersionAndBundleVersion) {
  struct Case {
    const char* entries;
    const char* version;
  };
  // When both keys exist, their values are joined with a dot and parsed as one version: "1.2" and
  // "345" give 1.2.345.0. With a single key, its value is parsed alone, and an integer works as
  // well as a string.
  const Case cases[] = {
      {"<key>CFBundleShortVersionString</key><string>1.2</string>"
       "<key>CFBundleVersion</key><string>345</string>",
       "1.2.345.0"},
      {"<key>CFBundleVersion</key><string>120</string>", "120.0.0.0"},
      {"<key>CFBundleShortVersionString</key><string>2.0.1</string>", "2.0.1.0"},
      {"<key>CFBundleName</key><string>Tool</string>", "0.0.0.0"},
      {"<key>CFBundleVersion</key><integer>77</integer>", "77.0.0.0"},
      // Both keys present, one empty: ".345" is what gets parsed.
      {"<key>CFBundleShortVersionString</key><string></string>"
       "<key>CFBundleVersion</key><string>345</string>",
       "0.345.0.0"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    // A new bundle name for each case keeps the results apart.
    const std::string bundle = MakeBundle("App" + std::to_string(index++), c.entries);
    // Nothing exists at this path; the version belongs to the enclosing bundle, so an inner path
    // and the bundle's own path must give the same answer.
    EXPECT_EQ(Utf8(System::GetBundleVersion(String::FromUtf8((bundle + "/Contents/MacOS/App").c_str())).ToString()),
              c.version);
    EXPECT_EQ(Utf8(System::GetBundleVersion(String::FromUtf8(bundle.c_str())).ToString()), c.version);
  }
}

TEST_F(BundleTest, NoBundleOrNoInfoGivesTheZeroVersion) {
  MakeBundle("Bare", "");
  MakeBundle("Broken", "");
  // The dictionary is never closed, so it can't be read and counts the same as a missing file.
  ASSERT_TRUE(test::WriteTestFile(roots.Root() + "/Broken.app/Contents/Info.plist", "<plist><dict>"));
  EXPECT_TRUE(System::GetBundleVersion(roots.RootPath("Bare.app")).IsZero());
  EXPECT_TRUE(System::GetBundleVersion(roots.RootPath("Broken.app/Contents")).IsZero());
  EXPECT_TRUE(System::GetBundleVersion(roots.RootPath("plain/folder")).IsZero());
  EXPECT_TRUE(System::GetBundleVersion(String()).IsZero());
}

TEST(Bundle, EnclosingBundle) {
  struct Case {
    const char* path;
    const char* bundle;
  };
  // The innermost folder ending in .app wins, and a trailing slash is dropped. The ending must be
  // lower case and close the folder name, so my.apples and Tool.APP don't count. The test creates
  // none of these paths, so the answer comes from the text alone.
  const Case cases[] = {
      {"/tmp/x/Tool.app/Contents/MacOS/Tool", "/tmp/x/Tool.app"},
      {"/tmp/x/Tool.app/", "/tmp/x/Tool.app"},
      {"/tmp/x/Outer.app/Contents/Inner.app/Contents", "/tmp/x/Outer.app/Contents/Inner.app"},
      {"/tmp/x/my.apples/file", ""},
      {"/tmp/x/Tool.APP/Contents", ""},
      {"/tmp/x/plain", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Utf8(System::GetEnclosingBundle(c.path)), c.bundle);
  }
}

TEST_F(BundleTest, ExecutablePathFromInfoPlist) {
  // The executable's name differs from the bundle's, which shows that it is taken from the plist.
  const std::string bundle = MakeBundle("Tool", "<key>CFBundleExecutable</key><string>Runner</string>");
  EXPECT_EQ(Utf8(System::GetBundleExecutablePath(String::FromUtf8(bundle.c_str()))),
            bundle + "/Contents/MacOS/Runner");
  const std::string bare = MakeBundle("Bare", "<key>CFBundleName</key><string>x</string>");
  // Without the key the result is empty; no name is guessed from the bundle.
  EXPECT_EQ(Utf8(System::GetBundleExecutablePath(String::FromUtf8(bare.c_str()))), "");
}

// ---- Machine and user facts

class IdentityTest : public test::TempRootsTest {
 protected:
  ~IdentityTest() override { host::ResetIdentity(); }
};

TEST_F(IdentityTest, MachineFactsFromDmiFiles) {
  const std::string dmi = roots.Root() + "/dmi";
  ASSERT_TRUE(test::MakeTestFolder(dmi));
  ASSERT_TRUE(test::WriteTestFile(dmi + "/sys_vendor", "Tovel Labs\n"));
  // The trailing spaces and line break are trimmed before the value is returned.
  ASSERT_TRUE(test::WriteTestFile(dmi + "/product_name", "Box One  \n"));
  host::SetDmiFolder(dmi);
  EXPECT_EQ(Utf8(System::GetManufacturer()), "Tovel Labs");
  EXPECT_EQ(Utf8(System::GetModel()), "Box One");
  EXPECT_EQ(Utf8(System::GetProductName()), "Box One");
  EXPECT_EQ(Utf8(System::GetSerialNumber()), "");  // no product_serial
  EXPECT_EQ(Utf8(System::GetMachineProperty("board-id")), "");

  // The length of 9 keeps the embedded NUL and the text behind it in the string; without it the
  // literal would already end at C02X. A fact set this way takes precedence over the files.
  host::SetMachineFact(host::MachineFact::SerialNumber, std::string("C02X\0junk", 9));
  host::SetMachineFact(host::MachineFact::Model, std::string("Mac\xC3\xA9"));
  EXPECT_EQ(Utf8(System::GetSerialNumber()), "C02X");  // up to the first NUL
  EXPECT_EQ(Utf8(System::GetModel()), "Mac\xC3\xA9");
  // Taking the override away makes the file's value visible again.
  host::SetMachineFact(host::MachineFact::Model, std::nullopt);
  EXPECT_EQ(Utf8(System::GetModel()), "Box One");
}

TEST_F(IdentityTest, UserNamesFollowTheEffectiveUser) {
  host::SetEffectiveUserId(65534);  // nobody on Debian
  EXPECT_EQ(Utf8(System::GetUserName()), "nobody");
  EXPECT_FALSE(System::IsRoot());
  // A name set explicitly replaces the one looked up for the effective user id.
  host::SetUserName(std::string("anna"));
  host::SetFullUserName(std::string(""));
  EXPECT_EQ(Utf8(System::GetFullUserName()), "anna");  // falls back to the user name
  host::SetFullUserName(std::string("Anna B\xC3\xA9"));
  EXPECT_EQ(Utf8(System::GetFullUserName()), "Anna B\xC3\xA9");
  host::SetEffectiveUserId(0);
  // Follows the simulated id, so the outcome doesn't depend on who runs the tests.
  EXPECT_TRUE(System::IsRoot());
  host::SetEffectiveUserId(987654);  // no entry
  // The override has to go first, otherwise "anna" would still be returned for the id without an
  // account.
  host::SetUserName(std::nullopt);
  EXPECT_EQ(Utf8(System::GetUserName()), "");
}

TEST_F(IdentityTest, AdminIsAMemberOfTheAdministratorsGroup) {
  // Records each group name requested, to show later which group was consulted.
  std::vector<std::string> asked;
  // Holds a reference to the local asked, so it may be called only while this test body runs.
  host::SetGroupLookup([&](const std::string& group, std::vector<std::string>& members) {
    asked.push_back(group);
    if (group != "sudo" && group != "wheel") return false;
    members = {"alice", "b\xC3\xB6", "bob"};
    return true;
  });
  struct Case {
    const char* user;
    bool admin;
  };
  // The whole name must match, including case, so "Bob" is not "bob". The listed name with a
  // non-ASCII letter is expected to give false too.
  const Case cases[] = {{"bob", true}, {"alice", true}, {"carol", false},
                        {"Bob", false}, {"b\xC3\xB6", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    host::SetUserName(std::string(c.user));
    EXPECT_EQ(System::IsUserAdmin(), c.admin);
  }
  // Calling back() on an empty vector is undefined, so the test stops here if nothing was asked.
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back(), "sudo");
  host::SetAdminGroupName("admin");  // no such group here
  host::SetUserName(std::string("bob"));
  // bob was an administrator through the default group; a group that doesn't exist has no members,
  // so now he isn't.
  EXPECT_FALSE(System::IsUserAdmin());
  EXPECT_EQ(asked.back(), "admin");
}

TEST(Identity, RealGroupLookupFindsDebiansGroups) {
  std::vector<std::string> members;
  // Reads the group database of the machine running the tests, which therefore needs a group with
  // this name.
  EXPECT_TRUE(host::GroupMembers("sudo", members));
  EXPECT_FALSE(host::GroupMembers("no-such-group-here", members));
}

// ---- Processes

pid_t StartChild(const std::string& program, const std::vector<std::string>& arguments) {
  // Built before the fork, so the child has only to call execv. The pointers refer to the caller's
  // strings, which outlive that call.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  // execv finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. Without it the child would go on running the tests as a
    // second copy.
    _exit(127);
  }
  return child;
}

// SIGKILL ends a stopped process too, and the wait removes the zombie so that its id doesn't
// linger.
void StopChild(pid_t child) {
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

TEST(Process, StateOfLivingZombieAndMissingProcesses) {
  // The states are 1 for a process that is alive, 2 for a zombie and 0 for none.
  EXPECT_EQ(System::GetProcessState(getpid()), 1);
  EXPECT_EQ(System::GetProcessState(0), 0);
  EXPECT_EQ(System::GetProcessState(-5), 0);
  // Far above the process ids that Linux hands out, so it can't belong to a running process.
  EXPECT_EQ(System::GetProcessState(2147483647), 0);

  const pid_t stopped = StartChild("/bin/sleep", {"30"});
  kill(stopped, SIGSTOP);
  EXPECT_EQ(System::GetProcessState(stopped), 1);  // stopped counts as alive
  StopChild(stopped);

  const pid_t child = fork();
  // The parent doesn't wait for this child yet, so it stays behind as a zombie.
  if (child == 0) _exit(0);
  int state = 0;
  // The exit takes a moment. The loop gives it about 2 seconds, 400 rounds of 5 ms, and ends early
  // once the zombie shows.
  for (int i = 0; i < 400 && state != 2; ++i) {
    state = System::GetProcessState(child);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(state, 2);
  EXPECT_TRUE(System::WaitForProcessExit(child, 5000));  // a zombie is not running
  waitpid(child, nullptr, 0);
}


TEST(Process, WaitForProcessExit) {
  host::VirtualClock clock;
  host::ScopedClock installed(clock);
  EXPECT_TRUE(System::WaitForProcessExit(2147483647, 5000));
  EXPECT_EQ(clock.SleptMilliseconds(), 0);  // no process: no wait at all

  const pid_t sleeper = StartChild("/bin/sleep", {"30"});
  // The limit is measured on the virtual clock and checked between polls, so the wait may
  // overshoot by one step of 50 ms and end anywhere from 100 to 150.
  EXPECT_FALSE(System::WaitForProcessExit(sleeper, 100));
  EXPECT_GE(clock.MonotonicMilliseconds(), 100);
  EXPECT_LE(clock.MonotonicMilliseconds(), 150) << "polls at most 50 ms apart";

  std::thread killer([sleeper] {
    // Sleeps in real time on purpose: the virtual clock has no say over when the signal is sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(sleeper, SIGKILL);
  });
  // Killed but not yet collected, the child is a zombie at this point, and that is enough for the
  // wait to end.
  EXPECT_TRUE(System::WaitForProcessExit(sleeper, 0));  // 0: no limit
  killer.join();
  waitpid(sleeper, nullptr, 0);
}

TEST(Process, WaitUsesTheClockSeam) {
  host::VirtualClock clock;
  host::ScopedClock installed(clock);
  const pid_t sleeper = StartChild("/bin/sleep", {"30"});
  EXPECT_FALSE(System::WaitForProcessExit(sleeper, 60000));  // a minute, virtually
  EXPECT_GT(clock.MonotonicMilliseconds(), 60000);
  EXPECT_LE(clock.MonotonicMilliseconds(), 60050) << "polls at most 50 ms apart";
  StopChild(sleeper);
}

TEST(Process, TracedWhileAttachedOnly) {
  // Expects the test program itself to run without a tracer, so it fails under a debugger.
  EXPECT_FALSE(System::IsProcessTraced());
  EXPECT_EQ(System::IsDebuggerAttached(), System::IsProcessTraced());
  // A child that a tracer holds: it stops itself so the parent can attach.
  const pid_t child = fork();
  if (child == 0) {
    raise(SIGSTOP);
    _exit(System::IsProcessTraced() ? 0 : 1);
  }
  int status = 0;
  // WUNTRACED makes the call return when the child stops, not just when it ends. The parent thus
  // attaches before the child examines itself.
  waitpid(child, &status, WUNTRACED);
  // PTRACE_SEIZE attaches without sending another stop, so only the child's own SIGSTOP has to be
  // undone.
  if (ptrace(PTRACE_SEIZE, child, nullptr, nullptr) != 0) {
    StopChild(child);
    GTEST_SKIP() << "ptrace is not allowed here";
  }
  kill(child, SIGCONT);
  // The tracer sees the continue signal first, then the exit.
  for (;;) {
    waitpid(child, &status, 0);
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    // Each stop of a traced child waits for its tracer, so without this call the child would never
    // reach its exit.
    ptrace(PTRACE_CONT, child, nullptr, nullptr);
  }
  // The child exits with 0 only if it saw itself traced, and the parent still holds it at that
  // moment.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Process, OwnLocationIsTheExecutable) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // The test program lies in no .app folder, so its location is the executable itself.
  EXPECT_EQ(Utf8(System::GetProcessBundlePath(getpid())), self);
  EXPECT_EQ(Utf8(System::GetCurrentProcessPath()), self);
  EXPECT_EQ(Utf8(System::GetCurrentProcessFolder()),
            std::filesystem::path(self).parent_path().string());
  EXPECT_EQ(Utf8(System::GetProcessBundlePath(2147483647)), "");
  EXPECT_EQ(System::GetProcessId(), getpid());
}

class FindProcessTest : public BundleTest {
 protected:
  // Copies /bin/sleep to path and starts it; waits until it runs from there.
  pid_t StartCopy(const std::string& path) {
    // A process is recognised by the file it runs from, so the program has to lie inside the
    // temporary folder.
    std::filesystem::copy_file("/bin/sleep", path);
    const pid_t child = StartChild(path, {"30"});
    // Between fork and execv the link still names the test program, and a lookup made then would
    // miss the child. The loop allows about 2 seconds.
    for (int i = 0; i < 400; ++i) {
      if (std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe").string() == path)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_children.push_back(child);
    return child;
  }
  // Runs before the base class destructors, so the children are gone before the temporary folder
  // with their executables is cleaned up.
  ~FindProcessTest() override {
    for (pid_t child : m_children) StopChild(child);
  }

 private:
  std::vector<pid_t> m_children;
};

TEST_F(FindProcessTest, FindsByBundleOrItsExecutable) {
  const std::string bundle = MakeBundle("Tool", "<key>CFBundleExecutable</key><string>Tool</string>");
  const pid_t child = StartCopy(bundle + "/Contents/MacOS/Tool");
  // A process inside a bundle is reported by the bundle's path, not by its executable's.
  EXPECT_EQ(Utf8(System::GetProcessBundlePath(child)), bundle);
  EXPECT_EQ(System::FindProcessByPath(String::FromUtf8(bundle.c_str())), child);
  EXPECT_EQ(System::FindProcessByPath(String::FromUtf8((bundle + "/Contents/MacOS/Tool").c_str())), child);
  // Being in the same bundle isn't enough: another executable name finds nothing.
  EXPECT_EQ(System::FindProcessByPath(String::FromUtf8((bundle + "/Contents/MacOS/Other").c_str())), 0);
  EXPECT_EQ(System::FindProcessByPath(String()), 0);
}

TEST_F(FindProcessTest, ExecutableNotNamedByItsBundleIsNotFoundThroughIt) {
  const std::string bundle = MakeBundle("Odd", "<key>CFBundleExecutable</key><string>Main</string>");
  StartCopy(bundle + "/Contents/MacOS/Helper");
  // The helper is running, but its bundle names Main as the executable, so asking for the helper's
  // own path gives 0.
  EXPECT_EQ(System::FindProcessByPath(String::FromUtf8((bundle + "/Contents/MacOS/Helper").c_str())), 0);
}

TEST_F(FindProcessTest, FindsABareExecutableByItsPath) {
  ASSERT_TRUE(test::MakeTestFolder(roots.Root() + "/bin"));
  // With no bundle around it, the executable's own path is what identifies the process.
  const pid_t child = StartCopy(roots.Root() + "/bin/tool");
  EXPECT_EQ(System::FindProcessByPath(roots.RootPath("bin/tool")), child);
}

// ---- Waiting on the run loop


std::vector<int64_t> g_asked;  // when the predicate was asked
bool RecordAndRefuse() {
  g_asked.push_back(host::MonotonicMilliseconds());
  return false;
}

std::atomic<bool> g_flag{false};
bool FlagIsSet() { return g_flag; }

TEST(RunRunLoopUntil, TimesOutAfterSlicesOfTwoSeconds) {
  host::VirtualClock clock;
  host::ScopedClock installed(clock);
  // Run loops belong to threads, so a new thread gives the test a loop without sources left by
  // other tests.
  OnFreshThread([&] {
    IdleTimer idle;
    g_asked.clear();
    int result;
    {
      // Lives in an inner scope so that it is gone before the clock is read below.
      test::LoopClockDriver driver(clock, cf::CFRunLoopGetCurrent(), 10);
      result = System::RunRunLoopUntil(&RecordAndRefuse, 5000);
    }
    // 2 means that the time ran out. The 5000 ms are split into 2000, 2000 and 1000.
    EXPECT_EQ(result, 2);
    ASSERT_EQ(g_asked.size(), 2u);  // after 2000 and 4000; the last 1000 ends it
    // The upper bounds leave some room, because the clock moves in steps and a slice may end a
    // little late.
    EXPECT_GE(g_asked[0], 2000);
    EXPECT_LT(g_asked[0], 2100);
    EXPECT_GE(g_asked[1], 4000);
    EXPECT_LT(g_asked[1], 4200);
    EXPECT_GE(clock.MonotonicMilliseconds(), 5000);
    EXPECT_LT(clock.MonotonicMilliseconds(), 5300);
  });
}

TEST(RunRunLoopUntil, PredicateAfterAHandledSource) {
  // Nobody moves the clock, so no slice can end: the answer must come from the source.
  host::VirtualClock clock;
  host::ScopedClock installed(clock);
  OnFreshThread([&] {
    IdleTimer idle;
    // Taken here and passed on, because the same call in the poster thread would return that
    // thread's own loop.
    cf::CFRunLoopRef loop = cf::CFRunLoopGetCurrent();
    g_flag = false;
    // Tells the poster that the wait is over, so that it doesn't sit out its full 30 seconds, 3000
    // rounds of 10 ms.
    std::atomic<bool> returned{false};
    std::thread poster([&, loop] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      cf::CFRunLoopPerformBlock(loop, cf::kCFRunLoopDefaultMode, [] { g_flag = true; });
      // Should the loop wait for its slice after all, end the slice after a
      // generous real while, so that the test fails instead of hanging.
      for (int i = 0; i < 3000 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (!returned) {
        // One whole slice, enough to end the current one; the loop then has to be woken to notice
        // it.
        clock.Advance(2000);
        cf::CFRunLoopWakeUp(loop);
      }
    });
    // 3 means that the predicate became true, and -1 sets no time limit.
    EXPECT_EQ(System::RunRunLoopUntil(&FlagIsSet, -1), 3);
    // Must come before the join, or the poster would keep waiting for it.
    returned = true;
    EXPECT_EQ(clock.MonotonicMilliseconds(), 0);  // asked before any slice ended
    poster.join();
  });
}

TEST(RunRunLoopUntil, EndedOrStoppedLoopGivesOne) {
  OnFreshThread([] {
    // Returns 1 at once, as the new thread's loop has nothing attached yet. The idle timer is
    // created only afterwards, so that the next call really waits.
    EXPECT_EQ(System::RunRunLoopUntil(nullptr, 5000), 1);  // nothing to wait for
    IdleTimer idle;
    cf::CFRunLoopRef loop = cf::CFRunLoopGetCurrent();
    std::thread stopper([loop] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      cf::CFRunLoopStop(loop);
    });
    // Neither a predicate nor a limit is given, so only the stop from the other thread can end
    // this wait.
    EXPECT_EQ(System::RunRunLoopUntil(nullptr, -1), 1);
    stopper.join();
  });
}

TEST(RunRunLoopUntil, ZeroTimeOutRunsOnePass) {
  OnFreshThread([] {
    IdleTimer idle;
    g_asked.clear();
    // Zero means a single pass here, whereas WaitForProcessExit takes 0 as no limit. The result is
    // a time-out, and the predicate is never asked.
    EXPECT_EQ(System::RunRunLoopUntil(&RecordAndRefuse, 0), 2);
    EXPECT_TRUE(g_asked.empty());
  });
}

}  // namespace
