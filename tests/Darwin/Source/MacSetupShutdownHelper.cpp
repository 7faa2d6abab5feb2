// The application object's whole life from main, as a child process of the
// teardown test: the user accepts the licence, the real setup thread runs the
// scripted steps and waits on the success page, and the user closes the
// window there. Started with the machine root, the home and the bundle's
// folder; it reports on standard output what happened. The process must end
// with 0 and the thread still waiting, never woken.

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Darwin/Source/MacSetup.h"
#include "app/ApplicationMain.h"
#include "codes/SetupPage.h"
#include "port/cf/CFDate.h"
#include "port/host/Folders.h"
#include "port/host/Identity.h"
#include "setup/SetupThread.h"
#include "tests/Darwin/Source/RecordingWindow.h"
#include "tests/lib/support/FakeTextLayout.h"
#include "tests/lib/support/WEXTestKinds.h"
#include "tests/support/ScriptedSteps.h"

namespace {

// No text in it: nothing starts the font machinery (and its thread).
const char* const kTree = R"(<OverlapPanel Id="Root"/>)";

// Lets go of the thread first (as the setup object's end does), then waits a
// while: woken, the thread would go on within moments (the failure path, the
// router reset, the error archive).
class ShutdownSetup : public MacSetup {
 public:
  explicit ShutdownSetup(std::shared_ptr<test::ScriptedSteps> steps) : MacSetup(steps, steps), m_steps(steps) {}
  ~ShutdownSetup() override {
    ReleaseThread();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::string calls;
    for (const std::string& call : m_steps->Calls()) calls += (calls.empty() ? "" : ", ") + call;
    std::printf("calls: %s\n", calls.c_str());
    std::puts(IsThreadLeftRunning() ? "thread left waiting" : "thread ended");
    std::fflush(stdout);
  }

 private:
  std::shared_ptr<test::ScriptedSteps> m_steps;
};

std::unique_ptr<ApplicationBase> MakeSetup(const std::string& bundleParent) {
  auto steps = test::StepsWaitingOnTheSuccessPage();
  auto setup = std::make_unique<ShutdownSetup>(steps);
  MacSetup& s = *setup;
  s.SetBundleLocator(
      std::make_unique<FixedBundleLocator>(Ryx::String::FromUtf8((bundleParent + "/Setup.app/Contents/MacOS/Setup").c_str())));
  s.SetSystemCheck([] { return true; });
  s.SetDaemonInstaller([] { return 0; });
  s.SetWindowFactory([](const Ryx::String&, const Ryx::String&) -> std::unique_ptr<WizardWindow> {
    return std::make_unique<test::RecordingWindow>(kTree);
  });
  auto quit = std::make_shared<bool>(false);
  s.SetEventLoop(
      [&s, quit] {
        bool accepted = false;
        bool closed = false;
        const double limit = cf::CFAbsoluteTimeGetCurrent() + 30.0;
        while (!*quit && cf::CFAbsoluteTimeGetCurrent() < limit) {
          ns::RunLoop::mainRunLoop().runModeBeforeDate(ns::DefaultRunLoopMode, cf::CFAbsoluteTimeGetCurrent() + 0.05);
          const SetupPage page = s.GetCurrentPage();
          if (page == Page::EulaPage && !accepted) {
            accepted = true;
            s.HandleSetupCheckBoxChecked("AcceptedEula", true);
            s.HandleSetupNext();
          } else if (page == Page::SuccessPage && s.GetPendingMessage() != Message::None && !closed) {
            closed = true;
            if (!s.RequestClose()) std::puts("close refused");
          }
        }
        std::puts(*quit ? "terminated" : "still running");
        return *quit ? 0 : 3;
      },
      [quit] { *quit = true; });
  return setup;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  host::SetMachineRoot(argv[1]);
  host::SetHomeFolder(argv[2]);
  host::SetUserName("tester");
  host::SetGroupLookup([](const std::string&, std::vector<std::string>& members) {
    members = {"tester"};
    return true;
  });
  const std::string bundleParent = argv[3];
  wex_test::ScopedFakeTextLayout fakeText;
  wex_test::RegisteredKinds kinds;
  char* program[] = {argv[0], nullptr};
  return RunApplicationMain(1, program, [&] { return MakeSetup(bundleParent); });
}
