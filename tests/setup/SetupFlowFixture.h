#pragma once
// A headless setup driven by script on the virtual clock, with the test
// application published, scripted steps and services, an administrator, and
// the licence accepted by default.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "port/clock/Clock.h"
#include "port/host/Identity.h"
#include "codes/SetupError.h"
#include "setup/SetupThread.h"
#include "tests/support/HeadlessSetup.h"
#include "tests/support/ScriptedSteps.h"
#include "tests/support/SetupDriver.h"
#include "tests/support/TempRoots.h"
#include "tests/support/TestApplication.h"

namespace test {

// A worker's page that waits for the user; the interruption check follows.
inline StepOutcome ShowAndWait(SetupThread& thread, SetupPage page) {
  ShowPageRecord record{page, true};
  if (const int32_t sent = thread.Notify(record); sent != 0) return Result(sent);
  return Result(thread.CheckInterruption());
}

class SetupFlowTest : public ::testing::Test {
 protected:
  SetupFlowTest() : app(roots.Root() + "/dist"), published(&app) {
    app.MakeBundle();
    app.PrepareWithoutRun(Ryx::Locale::FromLcid(1033));
    app.strings = {{"IDS_NEXT", "Next"}, {"IDS_CANCEL", "Cancel"}, {"IDS_CLOSE", "Close"}};
    host::SetUserName("tester");
    host::SetGroupLookup([](const std::string&, std::vector<std::string>& members) {
      members = {"tester"};
      return true;
    });
  }
  ~SetupFlowTest() override {
    driver.reset();
    setup.reset();
    app.ShutdownLogging();
    host::ResetIdentity();
  }

  void AcceptLicence() { driver->On("EulaPage").Check("AcceptedEula", true).Next(); }

  // The finalize step shows the success page, whose handler lets the window
  // close (the finalize step's own handler comes with that step).
  void EndOnTheSuccessPage() { steps->EndOnTheSuccessPage(events); }

  std::vector<std::string> Log() const { return LogLines(app.GetLog()); }

  host::VirtualClock clock{400000000.0};
  host::ScopedClock scopedClock{clock};
  TempRoots roots;
  TestApplication app;
  ApplicationBase::ScopedInstance published;
  std::shared_ptr<ScriptedSteps> steps = std::make_shared<ScriptedSteps>();
  std::shared_ptr<std::vector<std::string>> events = std::make_shared<std::vector<std::string>>();
  std::unique_ptr<HeadlessSetup> setup = std::make_unique<HeadlessSetup>(steps, steps);
  std::unique_ptr<SetupDriver> driver = std::make_unique<SetupDriver>(*setup, app);
};

}  // namespace test
