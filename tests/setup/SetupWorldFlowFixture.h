#pragma once
// The script-driven setup flow on the simulated Mac: the flow fixture with a
// world the test builds before StartWorld, and the application's daemon
// client running the daemon's commands in this process.

#include <memory>
#include <string>

#include "sim/world/SimHost.h"
#include "sim/world/SimWorldBuilder.h"
#include "tests/setup/SetupFlowFixture.h"
#include "tests/support/InProcessDaemonClient.h"

namespace test {

class SetupWorldFlowTest : public SetupFlowTest {
 protected:
  SetupWorldFlowTest() {
    auto client = std::make_unique<InProcessDaemonClient>();
    daemon = client.get();
    app.SetDaemonClient(std::move(client));
  }
  ~SetupWorldFlowTest() override {
    simHost.reset();
    sim::SimHost::Uninstall();
  }

  void StartWorld() {
    std::string error;
    const std::string root = roots.Root() + "/sim";
    ASSERT_TRUE(builder.CreateRoot(root, error)) << error;
    sim::SimHostOptions options;
    options.role = sim::Role::Root;
    simHost = sim::SimHost::Install(root, options, error);
    ASSERT_TRUE(simHost) << error;
  }

  // Launches and runs the flow to the application's end.
  void RunToTheEnd() {
    driver->Launch();
    EXPECT_TRUE(driver->RunUntilTerminated());
    EXPECT_TRUE(driver->WaitForThreadEnd());
  }

  sim::SimWorldBuilder builder;
  std::shared_ptr<sim::SimHost> simHost;
  InProcessDaemonClient* daemon = nullptr;
};

}  // namespace test
