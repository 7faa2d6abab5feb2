#pragma once
// The application's adapters on a simulated Mac as the world's user, with a
// published test application whose daemon client records the commands
// instead of sending them. The Mac is of the generation TCS_WIFI_BACKEND
// names (105: Mac OS X 10.5 and its tools, 1: CoreWLAN 1 on 10.6.8, else
// CoreWLAN 2 on 10.8.5): the OS version is read once per process.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/TovelConnectWifiAdapter.h"
#include "port/cf/CFBoolean.h"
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
#if defined(TCS_WIFI_BACKEND) && TCS_WIFI_BACKEND == 105
    builder.Base().osVersion = "10.5.8";
#elif defined(TCS_WIFI_BACKEND) && TCS_WIFI_BACKEND == 1
    builder.Base().osVersion = "10.6.8";
    builder.CoreWlanWithoutVersion();
#else
    builder.Base().osVersion = "10.8.5";
    builder.CoreWlan(200.18);
#endif
  }

  // A Wi-Fi service whose remembering of joined networks is on or off, in
  // the CoreWLAN 2 configuration and in the interface configuration the
  // older back ends read.
  sim::WorldService& Wifi(const std::string& device, bool remembering = false) {
    sim::WorldService& wifi = builder.Wifi(device);
    wifi.wifi.rememberJoinedNetworks = remembering;
    builder.AirPortValue(wifi, "RememberRecentNetworks", remembering ? cf::kCFBooleanTrue : cf::kCFBooleanFalse);
    return wifi;
  }
  // Preferred networks, in both places too: an open one and a WPA2 one.
  void Preferred(sim::WorldService& wifi, const std::vector<std::pair<std::string, bool>>& networks) {
    for (const auto& [ssid, secured] : networks) {
      wifi.wifi.profiles.push_back({ssid, secured ? 4 : 0});
      builder.PreferredNetwork(wifi, ssid, secured ? "WPA2 Personal" : "Open");
    }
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
