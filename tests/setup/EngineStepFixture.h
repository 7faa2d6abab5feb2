#pragma once
// What the tests of the engine's real steps share: the simulated world with
// its router, the user an administrator ("tester"), an empty metrics store
// before and after, scripted stand-ins for the other steps, and the headless
// setup with its script driver, both gone before the world.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "port/host/Identity.h"
#include "setup/Metrics.h"
#include "tests/setup/RouterOperationsWorldFixture.h"
#include "tests/support/HeadlessSetup.h"
#include "tests/support/ScriptedSteps.h"
#include "tests/support/SetupDriver.h"

namespace engine_step_test {

class EngineStepTest : public router_ops_test::RouterOperationsWorldTest {
 protected:
  EngineStepTest() {
    host::SetUserName("tester");
    host::SetGroupLookup([](const std::string&, std::vector<std::string>& members) {
      members = {"tester"};
      return true;
    });
    Metrics::DropForTesting();
  }
  ~EngineStepTest() override {
    driver.reset();
    setup.reset();
    Metrics::DropForTesting();
    host::ResetIdentity();
  }

  // How often the page was shown.
  int Shown(const std::string& page) const {
    int count = 0;
    for (const std::string& name : setup->PageNamesShown()) count += name == page;
    return count;
  }

  std::shared_ptr<test::ScriptedSteps> steps = std::make_shared<test::ScriptedSteps>();
  std::shared_ptr<std::vector<std::string>> events = std::make_shared<std::vector<std::string>>();
  std::unique_ptr<test::HeadlessSetup> setup;
  std::unique_ptr<test::SetupDriver> driver;
};

}  // namespace engine_step_test
