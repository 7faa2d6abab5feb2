// One run of the real application object (MacSetup, its window offscreen, its
// setup thread) against the simulated world, in a process of its own, on the
// tests' whole-wizard fixture. Each run reports its figures as one line on the
// report descriptor, the moment it has them:
//
//   first-page <ms from RunApplication to the licence page drawn>
//   happy-path <wall ms of the whole run> <virtual ms of its waits> <pages drawn>
//
// The licence page counts as drawn once it is the current page, the setup
// thread waits for it and the loop has settled it (the fixture's own rule
// for a page ready for its answer), and the window has then been drawn once
// into its offscreen surface, as a screen's next frame would draw it. On
// the happy path each page is drawn so once before it is answered.
#include "bench/OffscreenShellRuns.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "port/appkit/OffscreenBackend.h"
#include "port/appkit/Window.h"
#include "tests/Darwin/Source/WizardWorldFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

int g_reportFd = -1;

void Report(const std::string& line) {
  const std::string text = line + "\n";
  if (g_reportFd >= 0 && ::write(g_reportFd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    std::perror("report");
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class ShellRun : public shell_e2e::WizardWorldTest {
 protected:
  // The window drawn once into its offscreen surface; false when it was not.
  bool Draw() {
    ns::OffscreenBackend* backend = ns::OffscreenBackend::current();
    ns::Window* window = setup->GetWizard() ? setup->GetWizard()->rootElement()->window() : nullptr;
    if (!backend || !window) return false;
    const int before = backend->displayCount(window);
    backend->snapshot(window);
    return backend->displayCount(window) > before;
  }
};

TEST_F(ShellRun, FirstPage) {
  ASSERT_TRUE(StartWizard());
  Clock::time_point start;
  bool drawn = false;
  answers.clear();
  answers["EulaPage"] = [this, &start, &drawn] {
    drawn = Draw();
    ASSERT_TRUE(drawn) << "the window was not drawn";
    char line[64];
    std::snprintf(line, sizeof line, "first-page %.3f", MillisecondsSince(start));
    Report(line);
    setup->Terminate();
  };
  start = Clock::now();
  ASSERT_TRUE(RunWizard());
  ASSERT_TRUE(drawn);
  const std::vector<std::string> pages = PagesShown();
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages.back(), "EulaPage");
}

TEST_F(ShellRun, HappyPath) {
  config.RemoveDelays();
  ASSERT_TRUE(StartWizard());
  int drawn = 0;
  for (auto& [page, answer] : answers)
    answer = [this, &drawn, answer = std::move(answer)] {
      drawn += Draw() ? 1 : 0;
      answer();
    };
  const Clock::time_point start = Clock::now();
  const int64_t virtualStart = host::MonotonicMilliseconds();
  ASSERT_TRUE(RunWizard());
  const double wall = MillisecondsSince(start);
  const int64_t virtualTime = host::MonotonicMilliseconds() - virtualStart;
  // Only a run that went the whole happy way counts.
  ASSERT_EQ(result, 0);
  ASSERT_EQ(PagesShown(), (std::vector<std::string>{"PrepareSetupPage", "EulaPage", "PrepareSetupPage",
                                                    "WiringInstructionsPage", "ConnectingPage", "ConfigureLanPage",
                                                    "SuccessPage", "CreateAccountPage", "SuccessPage"}));
  char line[96];
  std::snprintf(line, sizeof line, "happy-path %.3f %lld %d", wall, static_cast<long long>(virtualTime), drawn);
  Report(line);
}

// Failures to stderr: stdout is not the report's.
class FailurePrinter : public ::testing::EmptyTestEventListener {
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (result.failed())
      std::fprintf(stderr, "%s:%d: %s\n", result.file_name() != nullptr ? result.file_name() : "?",
                   result.line_number(), result.summary());
  }
};

}  // namespace

int RunOffscreenShellRun(const std::string& which, int reportFd, const char* program) {
  if (which != "first-page" && which != "happy-path") return 2;
  g_reportFd = reportFd;
  int argc = 1;
  char* argv[] = {const_cast<char*>(program), nullptr};
  ::testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(filter, which == "first-page" ? "ShellRun.FirstPage" : "ShellRun.HappyPath");
  ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
  delete listeners.Release(listeners.default_result_printer());
  listeners.Append(new FailurePrinter);
  return RUN_ALL_TESTS() == 0 ? 0 : 1;
}
