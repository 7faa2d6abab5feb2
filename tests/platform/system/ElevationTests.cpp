#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/Elevation.h"
#include "platform/system/Trace.h"
#include "port/host/Identity.h"
#include "tests/support/TempRoots.h"
#include "tests/support/TraceCapture.h"

namespace Ryx {
namespace {

using MacOsX::Elevate;
using MacOsX::IsElevated;
using MacOsX::Unelevate;
using test::TraceCapture;

// What a child found wrong, one line each; empty when all held.
class Findings {
 public:
  void Check(bool ok, const std::string& what) {
    if (!ok) text += what + "\n";
  }
  void Traced(const TraceCapture& recorder, const std::vector<String>& expected, const std::string& when) {
    Check(recorder.Lines() == expected, when + ": unexpected trace lines");
  }
  std::string text;
};

// Runs body in a forked child (the remembered ids and the credentials are
// process-wide, so every case starts from a fresh copy) and returns what it found.
std::string InChild(const std::function<void(Findings&, TraceCapture&)>& body) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    TraceCapture recorder;
    AddTraceCallback(&recorder);
    Findings findings;
    body(findings, recorder);
    const std::string& text = findings.text;
    const bool written = write(report[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    _exit(written ? 0 : 1);
  }
  close(report[1]);
  std::string found;
  char buffer[512];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) found.append(buffer, n);
  close(report[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) found += "child did not finish\n";
  return found;
}

struct Nobody {
  uid_t uid = 0;
  gid_t gid = 0;
};

class ElevationTest : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "switching ids needs a root-started process";
    const passwd* entry = getpwnam("nobody");
    if (entry == nullptr) GTEST_SKIP() << "no user nobody";
    if (!test::UserIdIsMapped(entry->pw_uid)) GTEST_SKIP() << "user nobody is not mapped here";
    nobody = {entry->pw_uid, entry->pw_gid};
  }

  std::vector<gid_t> Groups() {
    std::vector<gid_t> groups(static_cast<size_t>(std::max(getgroups(0, nullptr), 0)));
    groups.resize(
        static_cast<size_t>(std::max(getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
    std::sort(groups.begin(), groups.end());
    return groups;
  }

  Nobody nobody;
};

TEST_F(ElevationTest, NormalUserCannotElevateAndIsAlreadyUnelevated) {
  const Nobody user = nobody;
  const std::string found = InChild([user](Findings& f, TraceCapture& trace) {
    const bool dropped = setgroups(1, &user.gid) == 0 && setresgid(user.gid, user.gid, user.gid) == 0 &&
                         setresuid(user.uid, user.uid, user.uid) == 0;
    f.Check(dropped, "could not become nobody");
    f.Check(!IsElevated(), "nobody counts as elevated");
    f.Check(!Elevate(), "Elevate succeeded for nobody");
    f.Traced(trace, {"0 Unable to evelate to root!"}, "Elevate");
    f.Check(geteuid() == user.uid && getegid() == user.gid, "ids changed");
    trace.Clear();
    f.Check(Unelevate(), "Unelevate of a normal user failed");
    f.Traced(trace, {}, "Unelevate");
  });
  EXPECT_EQ(found, "");
}

TEST_F(ElevationTest, RootStartedProcessDropsGroupsThenGroupIdThenUserId) {
  const Nobody user = nobody;
  const std::string found = InChild([&, user](Findings& f, TraceCapture& trace) {
    // Root's supplementary groups, then acting as nobody with root saved.
    const gid_t rootGroups[] = {0, 4};
    f.Check(setgroups(2, rootGroups) == 0 && setegid(user.gid) == 0 && seteuid(user.uid) == 0,
            "could not act as nobody");
    f.Check(Elevate(), "Elevate failed");
    f.Check(geteuid() == 0 && getegid() == 0, "not root after Elevate");

    f.Check(Unelevate(), "Unelevate failed");
    f.Check(geteuid() == user.uid, "user id not dropped");
    f.Check(getegid() == user.gid, "group id not dropped (dropped after the user id?)");
    f.Check(Groups() == std::vector<gid_t>{user.gid}, "root's supplementary groups kept");
    f.Check(!IsElevated(), "still elevated");

    f.Check(Elevate(), "second Elevate failed");
    f.Check(Groups() == std::vector<gid_t>{0, 4}, "root's groups not given back");
    f.Traced(trace, {}, "switching");
  });
  EXPECT_EQ(found, "");
}

// A switch is several system calls; one from another thread between them
// would make it fail or lose root's saved groups.
TEST_F(ElevationTest, SwitchesFromSeveralThreadsEachCompleteWhole) {
  const Nobody user = nobody;
  const std::string found = InChild([&, user](Findings& f, TraceCapture& trace) {
    const gid_t rootGroups[] = {0, 4};
    f.Check(setgroups(2, rootGroups) == 0 && setegid(user.gid) == 0 && seteuid(user.uid) == 0,
            "could not act as nobody");
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&failures] {
        for (int i = 0; i < 200; ++i) {
          if (!Elevate()) ++failures;
          if (!Unelevate()) ++failures;
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    f.Check(failures == 0, std::to_string(failures.load()) + " switches failed");
    f.Traced(trace, {}, "switching");

    f.Check(Unelevate(), "Unelevate failed");
    f.Check(geteuid() == user.uid && getegid() == user.gid, "not nobody at the end");
    f.Check(Groups() == std::vector<gid_t>{user.gid}, "root's supplementary groups kept");
    f.Check(Elevate(), "Elevate failed");
    f.Check(geteuid() == 0 && getegid() == 0, "not root at the end");
    f.Check(Groups() == std::vector<gid_t>{0, 4}, "root's groups lost");
  });
  EXPECT_EQ(found, "");
}

TEST_F(ElevationTest, RememberedUserIsNotLookedUpAgain) {
  const Nobody user = nobody;
  const std::string found = InChild([user](Findings& f, TraceCapture&) {
    f.Check(setegid(user.gid) == 0 && seteuid(user.uid) == 0, "could not act as nobody");
    f.Check(Elevate(), "Elevate failed");  // remembers nobody
    // Now acting as another user: Elevate must not remember this one.
    f.Check(setegid(1) == 0 && seteuid(1) == 0, "could not act as uid 1");
    f.Check(Elevate(), "Elevate from uid 1 failed");
    f.Check(Unelevate(), "Unelevate failed");
    f.Check(geteuid() == user.uid && getegid() == user.gid, "went back to uid 1, not nobody");
  });
  EXPECT_EQ(found, "");
}

TEST_F(ElevationTest, RootWithoutALoginUserCannotUnelevate) {
  const char* login = getlogin();
  const passwd* entry = login != nullptr ? getpwnam(login) : nullptr;
  if (entry != nullptr && (entry->pw_uid != 0 || entry->pw_gid != 0))
    GTEST_SKIP() << "this session has a login user: " << login;
  const std::string found = InChild([](Findings& f, TraceCapture& trace) {
    f.Check(IsElevated(), "root is not elevated");
    f.Check(Elevate(), "Elevate of root failed");
    f.Traced(trace, {}, "Elevate");
    f.Check(!Unelevate(), "Unelevate succeeded without a user");
    f.Traced(trace,
             {"0 Failed to acquire user mode uid and guid values!",
              "0 Unable to unelevate from root to user mode!"},
             "Unelevate");
    f.Check(geteuid() == 0 && getegid() == 0, "ids changed");
  });
  EXPECT_EQ(found, "");
}

TEST_F(ElevationTest, AnIdentityOverrideTakesTheNotRootPathsWithoutRealChanges) {
  const std::string found = InChild([](Findings& f, TraceCapture& trace) {
    host::SetEffectiveUserId(1000);
    f.Check(!IsElevated(), "override not seen");
    f.Check(Unelevate(), "Unelevate failed");
    f.Traced(trace, {}, "Unelevate");
    f.Check(!Elevate(), "Elevate succeeded");
    f.Traced(trace, {"0 Unable to evelate to root!"}, "Elevate");
    f.Check(geteuid() == 0 && getegid() == 0, "real ids changed");
  });
  EXPECT_EQ(found, "");
}

}  // namespace
}  // namespace Ryx
