#pragma once
// The Internet-connection and wireless-settings steps through the script
// driver on the virtual clock, against a simulated world with the router
// discovered on its factory network: the steps before them give 0 at once,
// the finalize step shows the success page, and the step under test runs its
// real worker (on the fixture's router operations) and its real page handler.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "port/host/Identity.h"
#include "setup/ConfigureLanProposals.h"
#include "setup/EngineSteps.h"
#include "setup/Metrics.h"
#include "setup/SetupThread.h"
#include "tests/setup/EngineStepFixture.h"
#include "tests/setup/RouterOperationsWorldFixture.h"
#include "tests/support/HeadlessSetup.h"
#include "tests/support/ScriptedSteps.h"
#include "tests/support/SetupDriver.h"

namespace configure_test {

using test::Result;

class ConfigureStepTest : public engine_step_test::EngineStepTest {
 protected:
  ~ConfigureStepTest() override {
    driver.reset();
    setup.reset();
    ConfigureLanProposals::SetRandomSource(nullptr);
  }

  // The world, the router discovered, the shipped word lists in the bundle,
  // and the driver with the licence accepted and the success page at the end.
  void Start() {
    BeginDiscovered();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(app.UseEnglishTexts(TCS_RESOURCES_DIR));
    services = std::make_shared<router_ops_test::RouterPartOfServices>(ops.get());
    setup = std::make_unique<test::HeadlessSetup>(steps, services);
    for (const char* edit : {"ConfigureLanSsid", "ConfigureLanWirelessPassword", "ConfigureLanRouterPassword",
                             "PppoeUsername", "PppoePassword"})
      setup->DeclareEdit(edit);
    driver = std::make_unique<test::SetupDriver>(*setup, app);
    driver->On("EulaPage").Check("AcceptedEula", true).Next();
    steps->EndOnTheSuccessPage(events);
    Core().ClearRequests();
  }

  // The engine's own handler and worker for the step, its result and the
  // thread's Internet-connected flag kept for the test.
  void UseEngineStep(SetupStep step) {
    auto engine = std::make_shared<EngineSteps>(ops.get());
    steps->workers[step] = [this, engine, step](SetupThread& thread) {
      const StepOutcome outcome = engine->RunWorker(step, &thread);
      stepResult = outcome.result;
      internetConnected = thread.internetConnected;
      return outcome;
    };
    steps->handlers[step] = [engine, step](::Setup* owner) { return engine->CreateHandler(step, owner); };
  }

  // Launches and runs the flow to its end; the step's result is the one
  // the worker gave.
  void Run() {
    driver->Launch();
    ASSERT_TRUE(driver->RunUntilTerminated());
    ASSERT_TRUE(driver->WaitForThreadEnd());
  }

  // Runs the flow to the error page and closes it (the choice about error
  // reports stored as "no"); the code shown.
  int32_t RunToTheErrorPage() {
    app.GetSettingsList().SetInt("SendErrorLogs", 0);
    driver->On("ErrorPage").AfterMessage(Message::SetupFailed).Close();
    driver->Launch();
    EXPECT_TRUE(driver->RunUntil([&] { return setup->IsCloseAccepted(); }));
    if (!driver->WaitForThreadEnd(2000)) {
      setup->ResumeSetupThread();
      EXPECT_TRUE(driver->RunUntil([&] { return setup->GetThread() == nullptr; }));
      EXPECT_TRUE(driver->WaitForThreadEnd());
    }
    return setup->GetErrorCode();
  }

  // The scripted random bytes of the proposals, in order.
  void ScriptRandomBytes(std::vector<int> bytes) {
    auto queue = std::make_shared<std::vector<int>>(std::move(bytes));
    auto position = std::make_shared<size_t>(0);
    ConfigureLanProposals::SetRandomSource([queue, position](int count) {
      std::vector<uint8_t> out;
      while (count-- > 0 && *position < queue->size()) out.push_back(static_cast<uint8_t>((*queue)[(*position)++]));
      return Ryx::ByteArray(out.data(), static_cast<int>(out.size()));
    });
  }

  // The methods asked that write.
  std::vector<std::string> Writes() {
    std::vector<std::string> writes;
    for (const std::string& method : Methods())
      if (method.starts_with("Set") || method == "FactoryReset" || method == "UpdateFirmwareNow")
        writes.push_back(method);
    return writes;
  }

  std::shared_ptr<router_ops_test::RouterPartOfServices> services;
  int32_t stepResult = 1;          // the step's, once it ran
  bool internetConnected = false;  // the thread's flag after the step
};

}  // namespace configure_test
