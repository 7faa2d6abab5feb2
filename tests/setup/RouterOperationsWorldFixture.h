#pragma once
// The router operations in a simulated world on the virtual clock: the
// router on its LAN with its factory networks in the air, the computer's
// Wi-Fi (en1, CoreWLAN 2) changed through the daemon's own command runner in
// this process, a test application for the log, a thread whose sleeps
// advance the clock, and an object of their own reset to the bundled factory
// password whose adapter is the Wi-Fi service. BeginDiscovered leaves the
// computer on the factory network with the router discovered, as the connect
// step does, so reconnections after router restarts really happen.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/TovelConnectWifiAdapter.h"
#include "platform/networking/Adapter.h"
#include "platform/networking/Ip4Address.h"
#include "port/clock/Clock.h"
#include "setup/RouterOperations.h"
#include "tests/setup/RouterOperationsFixture.h"
#include "tests/support/InProcessDaemonClient.h"
#include "tests/support/TestApplication.h"

namespace router_ops_test {

inline Ryx::String Text(const std::string& text) { return Ryx::String::FromUtf8(text.c_str()); }

class RouterOperationsWorldTest : public router_test::RouterWorldTest {
 protected:
  RouterOperationsWorldTest() : app(roots.Root() + "/dist"), published(&app) {
    auto client = std::make_unique<test::InProcessDaemonClient>();
    daemon = client.get();
    app.SetDaemonClient(std::move(client));
    builder.CoreWlan(200.18);
    config.restart = {20000, 5000};
  }
  ~RouterOperationsWorldTest() override {
    ops.reset();
    ResetAdapterListsForTesting();
    app.ShutdownLogging();
  }

  // The world and the router, the application's log, and the object.
  void Begin() {
    ASSERT_TRUE(StartRouter());
    gateway = Core().GatewayAddress();
    Ryx::LogFile::SetFlushEveryLine();
    ASSERT_TRUE(app.MakeBundle());
    app.PrepareWithoutRun();
    ASSERT_TRUE(RouterOperations::LoadFactoryAdminPassword(TCS_DEFAULTS_PLIST));
    ResetAdapterListsForTesting();
    ops = std::make_unique<RouterOperations>();
    ops->threadInterface = &thread;
    UseAdapter(wifi);
  }
  // Begin, then the computer on the router's factory network (no profile
  // kept; a router configured otherwise is only discovered) with the router discovered; the requests, commands and sleeps of
  // getting there forgotten.
  void BeginDiscovered() {
    Begin();
    if (HasFatalFailure()) return;
    if (!config.ssid.empty() || config.security != "None") {
      // A router set up before: asked over its address alone, the computer's network left as it is.
      ASSERT_EQ(ops->Discover(Ryx::Networking::Ip4Address::Parse(Text(gateway)), Text("pelto")), 0);
    } else {
      TovelConnectWifiAdapter adapter = Wifi();
      Ryx::Networking::WLanBeacon beacon;
      ASSERT_EQ(ops->ConnectToSpecificWirelessNetwork(adapter, Text(FactorySsid()), Ryx::String(), beacon, false), 0);
    }
    Core().ClearRequests();
    daemon->Clear();
    thread.sleeps.clear();
  }
  // The connect step's choice: the service's own classified adapter.
  void UseAdapter(const sim::WorldService& service) { ops->SetAdapter(Text(service.id)); }
  TovelConnectWifiAdapter Wifi() const { return TovelConnectWifiAdapter::FromServiceId(Text(wifi.id)); }
  // "Tovel" and the last five of the configured serial number.
  std::string FactorySsid() const { return "Tovel" + config.serialNumber.substr(config.serialNumber.size() - 5); }
  std::string Joined() const { return simHost->RadioOf("en1").joined; }
  static int64_t Now() { return host::MonotonicMilliseconds(); }

  std::vector<std::string> Log() const { return test::LogLines(app.GetLog()); }
  bool LogMentions(const std::string& text) const { return test::AnyLogLineMentions(Log(), text); }
  std::vector<std::string> Methods() { return MethodNames(Core()); }

  test::TestApplication app;
  ApplicationBase::ScopedInstance published;
  test::InProcessDaemonClient* daemon = nullptr;  // the application's
  ClockThread thread{clock};
  std::unique_ptr<RouterOperations> ops;
  std::string gateway;  // the router's address once started
};

}  // namespace router_ops_test
