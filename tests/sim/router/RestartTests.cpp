// Restarts on the virtual clock: the port refuses at once, then every method
// answers "_ErrorNotReady" for a while, then the router is back; a factory
// reset comes back in factory state, and a different router may come back.
#include <gtest/gtest.h>

#include <thread>

#include "tests/sim/router/RouterTestSupport.h"

namespace router_test {
namespace {

using Outcome = test::RawHttpAnswer::Outcome;
using sim::router::Availability;

// Starts the router for every test with a restart that takes 25000 virtual milliseconds, and
// offers two probes: whether the port accepts a connection, and what a method that needs no
// password answers.
class RouterRestart : public RouterTest {
 protected:
  void SetUp() override {
    // Down for 20000 ms, then not ready for 5000 ms. It has to be set before StartRouter, which
    // hands config to the router.
    config.restart = {20000, 5000};
    ASSERT_TRUE(StartRouter());
  }
  Outcome Connect() {
    test::RawHttpConnection connection;
    return connection.Connect(gateway, 80);
  }
  std::string DeviceInfoResult() { return Client().Call("core", "GetDeviceInfo").Result(); }
};

// Secures the radio and changes the password, so that factory state differs from what went before,
// then checks both sides of each phase's end: refused at 19999 ms, not ready at 20000 and 24999,
// back at 25000.
TEST_F(RouterRestart, AFactoryResetRefusesThenIsNotReadyThenComesBackInFactoryState) {
  const json secured = {
      {"radios",
       {{{"radioID", "RADIO_2.4GHz"},
         {"settings",
          {{"isEnabled", true}, {"mode", "802.11bgn"}, {"ssid", "HomeNet"}, {"broadcastSSID", true},
           {"channelWidth", "Auto"}, {"channel", 6}, {"security", "WPA2-Personal"},
           {"wpaPersonalSettings", {{"passphrase", "correct horse"}}}}}}}}};
  ASSERT_EQ(Admin("wirelessap", "SetRadioSettings", secured).Result(), "OK");
  ASSERT_EQ(Admin("core", "SetAdminPassword", {{"adminPassword", "s3cret!"}}).Result(), "OK");

  OmraAnswer reset = Admin("core", "FactoryReset");
  EXPECT_EQ(reset.body, json::parse(R"({"result": "OK", "sideEffects": ["DeviceRestart"]})"));
  // The answer still arrives in full, and the connection closes after it; the port refuses from
  // then on.
  EXPECT_TRUE(reset.http.closed);
  EXPECT_EQ(Core().GetAvailability(), Availability::Down);
  EXPECT_EQ(Connect(), Outcome::Refused);
  clock.Advance(19999);
  EXPECT_EQ(Connect(), Outcome::Refused);
  clock.Advance(1);
  EXPECT_EQ(DeviceInfoResult(), "_ErrorNotReady");
  // Even the right password gets "_ErrorNotReady" here, so a caller cannot take this phase for a
  // wrong password.
  EXPECT_EQ(Client().Call("core", "CheckAdminPassword", json::object(), "pelto").Result(), "_ErrorNotReady");
  clock.Advance(4999);
  EXPECT_EQ(DeviceInfoResult(), "_ErrorNotReady");
  clock.Advance(1);
  EXPECT_EQ(DeviceInfoResult(), "OK");
  EXPECT_EQ(Core().GetAvailability(), Availability::Up);

  EXPECT_EQ(Client().Call("core", "CheckAdminPassword", json::object(), "pelto").Result(), "OK");
  EXPECT_EQ(Client().Call("core", "CheckAdminPassword", json::object(), "s3cret!").Result(), "_ErrorUnauthorized");
  EXPECT_EQ(Client().Call("core", "IsAdminPasswordDefault").body["output"]["isAdminPasswordDefault"], true);
  // Admin reads the password from the router's state, so it signs in with the factory one again
  // without being told of the reset.
  json settings = Admin("wirelessap", "GetRadioInfo").body["output"]["radios"][0]["settings"];
  // The factory name comes from the serial 13B10C27AB3C: "Tovel" and its last five characters.
  EXPECT_EQ(settings["ssid"], "Tovel7AB3C");
  EXPECT_EQ(settings["security"], "None");
  EXPECT_FALSE(settings.contains("wpaPersonalSettings"));
}

TEST_F(RouterRestart, ARestartFaultPowerCyclesAtTheCallWithoutAnAnswerOrAChange) {
  // The count of 1 limits the fault to a single call, which is why the same call succeeds after
  // the restart.
  Core().InjectFault("SetRemoteSetting", sim::router::RouterFault::Of(sim::router::RouterFault::Kind::Restart), 1);
  OmraAnswer lost = Admin("ui", "SetRemoteSetting", {{"isEnabled", true}});
  // NoAnswer differs from Refused: the request was taken in, but the connection ended without a
  // reply. The setting stays off, so a caller may repeat the call.
  EXPECT_EQ(lost.http.outcome, Outcome::NoAnswer);
  EXPECT_FALSE(Core().State().remoteEnabled);
  EXPECT_EQ(Core().GetAvailability(), Availability::Down);
  EXPECT_EQ(Connect(), Outcome::Refused);
  clock.Advance(20000);
  EXPECT_EQ(DeviceInfoResult(), "_ErrorNotReady");
  clock.Advance(5000);
  // Used up: the next call is answered.
  EXPECT_EQ(Admin("ui", "SetRemoteSetting", {{"isEnabled", true}}).Result(), "OK");
  EXPECT_TRUE(Core().State().remoteEnabled);
  const std::vector<sim::router::RequestRecord> log = Core().Requests();
  ASSERT_FALSE(log.empty());
  // The lost call was the first request of this test, so the front of the log is the oldest entry.
  // The log outlives the restart.
  EXPECT_EQ(log.front().outcome, "restarted");
}

// Nothing calls clock.Advance here; the sleeps move the virtual clock themselves. 3000 and 17000
// ms reach the end of the down phase, and 5000 more the end of the restart.
TEST_F(RouterRestart, ASleepPastTheDeadlineFindsTheRouterBackWhenItReturns) {
  ASSERT_EQ(Admin("core", "Reboot").Result(), "OK");
  // As the setup thread waits: whoever sleeps past the restart sees it over.
  host::SleepMilliseconds(3000);
  EXPECT_EQ(Connect(), Outcome::Refused);
  host::SleepMilliseconds(17000);
  EXPECT_EQ(DeviceInfoResult(), "_ErrorNotReady");
  // A sleep on another thread moves the same clock. The join makes sure it is over before the
  // router is asked.
  std::thread sleeper([] { host::SleepMilliseconds(5000); });
  sleeper.join();
  EXPECT_EQ(DeviceInfoResult(), "OK");
}

TEST_F(RouterRestart, ConnectionsOpenBeforeTheRestartGoWithIt) {
  // SetUp has already started a router, and keepAlive must be set before one is built. The old one
  // is stopped first because the new one serves the same address and port.
  router->Stop();
  router.reset();
  config.keepAlive = true;
  ASSERT_TRUE(StartRouter());
  test::RawHttpConnection idle;
  ASSERT_EQ(idle.Connect(gateway, 80), Outcome::Answered);
  const std::vector<std::pair<std::string, std::string>> headers = {
      {"X-OMRA-Action", OmraClient::Action("core", "GetDeviceInfo")}};
  ASSERT_EQ(idle.Request("POST", "/OMRA/", headers, "{}").status, 200);
  // Shows that the connection survives an answered request, so the missing answer below is the
  // restart's doing and not an ordinary close.
  ASSERT_TRUE(idle.IsOpen());
  Core().Restart();
  EXPECT_EQ(idle.Request("POST", "/OMRA/", headers, "{}").outcome, Outcome::NoAnswer);
  EXPECT_EQ(Connect(), Outcome::Refused);
}

TEST_F(RouterRestart, ADifferentRouterMayAnswerAfterTheRestart) {
  router->Stop();
  router.reset();
  // The new serial takes effect when the first restart is over; a second restart keeps it and does
  // not go back to 13B10C27AB3C.
  config.serialAfterRestart = "13B10C29QX4F";
  ASSERT_TRUE(StartRouter());
  EXPECT_EQ(Client().Call("core", "GetDeviceInfo").body["output"]["serialNumber"], "13B10C27AB3C");
  ASSERT_EQ(Admin("core", "Reboot").Result(), "OK");
  clock.Advance(25000);
  EXPECT_EQ(Client().Call("core", "GetDeviceInfo").body["output"]["serialNumber"], "13B10C29QX4F");
  // Only once.
  Core().Restart();
  clock.Advance(25000);
  EXPECT_EQ(Client().Call("core", "GetDeviceInfo").body["output"]["serialNumber"], "13B10C29QX4F");
}

}  // namespace
}  // namespace router_test
