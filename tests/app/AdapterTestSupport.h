#pragma once
// The application's adapters on a simulated Mac (10.8, CoreWLAN 2) as the
// world's user, with a published test application whose daemon client
// records the commands instead of sending them.

#include <memory>
#include <string>
#include <vector>

#include "app/TovelConnectWifiAdapter.h"
#include "tests/app/RecordingDaemonClient.h"
#include "tests/support/SimHostFixture.h"
#include "tests/support/TestApplication.h"

namespace test {

class AdapterTest : public SimHostTest {
 protected:
  AdapterTest() : app(roots.Root() + "/dist"), published(&app) {
    auto recording = std::make_unique<RecordingDaemonClient>();
    client = recording.get();
    app.SetDaemonClient(std::move(recording));
    builder.CoreWlan(200.18);
  }
  void SetUp() override { ResetAdapterListsForTesting(); }
  void TearDown() override { ResetAdapterListsForTesting(); }

  // The world as the builder has it, and the application's log.
  bool Begin() {
    if (!Start(sim::Role::User)) return false;
    app.PrepareWithoutRun();
    return true;
  }

  const std::vector<SentCommand>& Sent() const { return client->sentCommands; }
  std::vector<std::string> Log() const { return LogLines(app.GetLog()); }
  static Ryx::String Id(const sim::WorldService* service) { return Ryx::String::FromUtf8(service->id.c_str()); }

  TestApplication app;
  ApplicationBase::ScopedInstance published;
  RecordingDaemonClient* client = nullptr;  // the application's
};

}  // namespace test
