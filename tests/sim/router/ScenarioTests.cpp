// The router's configuration: the factory password from the bundled setting,
// the configuration file the program reads, and the scenario switches a
// setup meets (already configured, secured, a refused factory password, the
// wrong model, no Settings service, no entry of its own).
#include <gtest/gtest.h>

#include <fstream>

#include "tests/sim/router/RouterTestSupport.h"
#include "tests/support/TempRoots.h"

namespace router_test {
namespace {

using sim::router::RouterConfig;

// Follows the password from the bundled file into the config, then shows the two ways it can be
// missing, a file without the key and no file at all, and what a router does without it.
TEST(RouterSettings, TheFactoryPasswordIsTheBundledSetting) {
  RouterConfig config;
  std::string error;
  ASSERT_TRUE(sim::router::LoadRouterDefaults(TCS_DEFAULTS_PLIST, config, error)) << error;
  EXPECT_EQ(config.defaultAdminPassword, "pelto");

  test::TempRoots roots;
  const std::string without = roots.Root() + "/defaults.plist";
  ASSERT_TRUE(test::WriteTestFile(without, R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Other</key><string>x</string></dict></plist>)"));
  // Stays without a password through both failed loads, which makes it the config for the router
  // below.
  RouterConfig missing;
  EXPECT_FALSE(sim::router::LoadRouterDefaults(without, missing, error));
  EXPECT_EQ(error, without + " has no RouterDefaultAdminPassword");
  EXPECT_FALSE(sim::router::LoadRouterDefaults(roots.Root() + "/absent.plist", missing, error));

  // No setting, no router: it never makes a password up.
  host::VirtualClock clock;
  host::ScopedClock scoped(clock);
  // The LAN's values stand in the order id, gateway, MAC address, first and last pool address.
  // Start refuses for want of a password, so nothing is served at this address.
  sim::router::Router router(missing, {"home", "127.9.9.1", "02:7f:00:00:00:01", "127.9.9.100", "127.9.9.199"},
                             nullptr, nullptr);
  EXPECT_FALSE(router.Start(error));
  EXPECT_EQ(error, "no factory administrator password: the setting RouterDefaultAdminPassword is missing");
}

// One file sets numbers, booleans and named choices; the refusals after it reuse the same config,
// so the last check can tell whether any of them touched it.
TEST(RouterSettings, TheConfigurationFileSetsFieldsByName) {
  RouterConfig config;
  std::string error;
  ASSERT_TRUE(sim::router::ReadRouterConfigJson(R"({"serialNumber": "99X00Q1AB2CD", "isp": "PPPoE",
      "restart": {"downMs": 1000, "notReadyMs": 0}, "wanDetectMs": -1, "firmwareFailure": "Stuck",
      "adminPasswordIsDefault": true, "keepAlive": true})",
                                                config, error))
      << error;
  EXPECT_EQ(config.serialNumber, "99X00Q1AB2CD");
  EXPECT_EQ(config.isp, sim::router::Isp::Pppoe);
  EXPECT_EQ(config.restart.downMs, 1000);
  // 0 and -1 are taken over as given and not replaced by a default.
  EXPECT_EQ(config.restart.notReadyMs, 0);
  EXPECT_EQ(config.wanDetectMs, -1);
  EXPECT_EQ(config.firmwareFailure, sim::router::FirmwareFailure::Stuck);
  EXPECT_EQ(config.adminPasswordIsDefault, true);
  EXPECT_TRUE(config.keepAlive);
  // An unknown name is an error and not skipped, so a misspelt setting cannot go unnoticed. The
  // message quotes the name.
  EXPECT_FALSE(sim::router::ReadRouterConfigJson(R"({"serial": "x"})", config, error));
  EXPECT_EQ(error, "unknown router setting \"serial\"");
  // A number written as a string is refused, not converted.
  EXPECT_FALSE(sim::router::ReadRouterConfigJson(R"({"mtu": "1500"})", config, error));
  EXPECT_EQ(error, "the router setting \"mtu\" has a value of the wrong kind");
  // Right kind, but not a known choice; the next line is valid JSON that is not an object. Both
  // fail as a whole.
  EXPECT_FALSE(sim::router::ReadRouterConfigJson(R"({"isp": "Cable"})", config, error));
  EXPECT_FALSE(sim::router::ReadRouterConfigJson("[]", config, error));
  EXPECT_EQ(config.serialNumber, "99X00Q1AB2CD");  // a refused file changes nothing
}

// A serial shorter than five characters is used whole, and an empty one leaves the bare "Tovel".
TEST(RouterSettings, TheFactoryNetworkNameEndsInTheSerialsLastFive) {
  EXPECT_EQ(sim::router::FactorySsid("13B10C27AB3C"), "Tovel7AB3C");
  EXPECT_EQ(sim::router::FactorySsid("ABCDEFGH"), "TovelDEFGH");
  EXPECT_EQ(sim::router::FactorySsid("XYZ"), "TovelXYZ");
  EXPECT_EQ(sim::router::FactorySsid(""), "Tovel");
}

// Starts nothing by itself: each test sets up its scenario in config first and then calls
// StartRouter.
class RouterScenario : public RouterTest {};

// The router starts with a password and a secured network of its own. The factory password is
// still known to config but no longer opens anything, and the router reports that its password is
// not the default.
TEST_F(RouterScenario, AlreadyConfigured) {
  config.adminPassword = "configured-pw";
  config.ssid = "HomeNet";
  config.security = "WPA2-Personal";
  config.passphrase = "correct horse battery";
  ASSERT_TRUE(StartRouter());
  EXPECT_EQ(Client().Call("core", "CheckAdminPassword", json::object(), "pelto").Result(), "_ErrorUnauthorized");
  EXPECT_EQ(Client().Call("core", "CheckAdminPassword", json::object(), "configured-pw").Result(), "OK");
  EXPECT_EQ(Client().Call("core", "IsAdminPasswordDefault").body["output"]["isAdminPasswordDefault"], false);
  // Admin signs in with "configured-pw" here, as that is the password in the router's state.
  json settings = Admin("wirelessap", "GetRadioInfo").body["output"]["radios"][0]["settings"];
  EXPECT_EQ(settings["ssid"], "HomeNet");
  EXPECT_EQ(settings["security"], "WPA2-Personal");
  EXPECT_EQ(settings["wpaPersonalSettings"], json::parse(R"({"passphrase": "correct horse battery"})"));
}

// The flag overrides what the router would otherwise say about its password. A caller that trusts
// the "default" answer and tries the factory password must still cope with a refusal.
TEST_F(RouterScenario, TheFactoryPasswordIsRefusedThoughTheRouterCallsItDefault) {
  config.adminPassword = "not-the-factory-one";
  config.adminPasswordIsDefault = true;
  ASSERT_TRUE(StartRouter());
  EXPECT_EQ(Client().Call("core", "IsAdminPasswordDefault").body["output"]["isAdminPasswordDefault"], true);
  EXPECT_EQ(Client().Call("core", "CheckAdminPassword", json::object(), "pelto").Result(), "_ErrorUnauthorized");
}

// First the standard list loses its ui entries through a switch, which leaves 12 services; then a
// list given in config replaces the standard one and is reported exactly as written, in the same
// order.
TEST_F(RouterScenario, AnotherModelWithoutTheSettingsService) {
  config.modelNumber = "KV999";
  config.uiSettingsService = false;
  ASSERT_TRUE(StartRouter());
  json info = Client().Call("core", "GetDeviceInfo").body["output"];
  EXPECT_EQ(info["modelNumber"], "KV999");
  EXPECT_EQ(info["services"].size(), 12u);
  // Checks every entry, since the count alone would not show which service is gone.
  for (const json& service : info["services"])
    EXPECT_EQ(service.get<std::string>().find("/omra/ui/"), std::string::npos) << service;
  // The service list is part of the config handed over at the start, so a changed list needs a new
  // router. The first must be stopped before another takes its address.
  router->Stop();
  router.reset();
  // Or the ui module listed with some other service.
  config.services = {"http://" TCS_TEST_PROTOCOL_HOST "/omra/core/Core", "http://" TCS_TEST_PROTOCOL_HOST "/omra/ui/Status"};
  ASSERT_TRUE(StartRouter());
  EXPECT_EQ(Client().Call("core", "GetDeviceInfo").body["output"]["services"],
            json(config.services));
}

// Lists the router itself first, marked as the authority and with its serial number, then the
// configured clients. A caller can find the router's entry by that serial, and must manage when
// the entry is absent.
TEST_F(RouterScenario, TheDeviceListWithAndWithoutTheRoutersOwnEntry) {
  // In order: device ID, MAC address, name and IP address.
  config.clients = {{"0c5e8a1b-1111-4222-8333-444455556666", "02:16:cb:00:00:02", "Laptop", "127.9.9.100"}};
  ASSERT_TRUE(StartRouter());
  json devices = Client().Call("devicelist", "GetDevices").body["output"]["devices"];
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0]["deviceID"], "7a1d5c3e-2b4f-4e6a-9c8d-1f2e3d4c5b6a");
  EXPECT_EQ(devices[0]["unit"]["serialNumber"], "13B10C27AB3C");
  EXPECT_EQ(devices[0]["isAuthority"], true);
  EXPECT_EQ(devices[1]["friendlyName"], "Laptop");
  // Clients carry no serial number, so a search by serial cannot stop at one of them.
  EXPECT_FALSE(devices[1]["unit"].contains("serialNumber"));

  // Returns only the result string of an attempt to name the device with this ID.
  const auto name = [&](const char* id) {
    return Admin("devicelist", "SetDeviceProperties",
                 {{"deviceID", id}, {"propertiesToModify", {{{"name", "userDeviceName"}, {"value", "HomeNet"}}}}})
        .Result();
  };
  // The same ID as the router's entry above, in capitals.
  EXPECT_EQ(name("7A1D5C3E-2B4F-4E6A-9C8D-1F2E3D4C5B6A"), "OK");  // IDs compare without case
  EXPECT_EQ(name("00000000-0000-4000-8000-000000000001"), "ErrorUnknownDevice");
  // The list is fetched again because the earlier answer is a copy from before the change. The new
  // name shows both as the friendly name and as a stored property.
  json own = Client().Call("devicelist", "GetDevices").body["output"]["devices"][0];
  EXPECT_EQ(own["friendlyName"], "HomeNet");
  EXPECT_EQ(own["properties"], json::parse(R"([{"name": "userDeviceName", "value": "HomeNet"}])"));

  router->Stop();
  router.reset();
  // With the switch off, the client moves up to index 0, so the first entry is not always the
  // router.
  config.ownDeviceEntry = false;
  ASSERT_TRUE(StartRouter());
  devices = Client().Call("devicelist", "GetDevices").body["output"]["devices"];
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0]["friendlyName"], "Laptop");
}

// Offsets do not identify a zone, so the ID has to be used, and a zone without daylight saving
// refuses to have it switched on.
TEST_F(RouterScenario, TimeZonesShareOffsetsAndRefuseWhatTheyLack) {
  ASSERT_TRUE(StartRouter());
  json time = Client().Call("locale", "GetTimeSettings").body["output"];
  EXPECT_EQ(time["timeZoneID"], "PST8PDT");
  EXPECT_EQ(time["autoAdjustForDST"], true);
  int atMinus300 = 0;
  // Each comparison adds 0 or 1, so this counts the zones five hours behind UTC. Two share that
  // offset.
  for (const json& zone : time["supportedTimeZones"]) atMinus300 += zone["utcOffsetMinutes"] == -300;
  EXPECT_EQ(atMinus300, 2);
  // Sends the zone and the daylight saving switch in one call, so they are judged together.
  const auto set = [&](const char* id, bool dst) {
    return Admin("locale", "SetTimeSettings", {{"timeZoneID", id}, {"autoAdjustForDST", dst}}).Result();
  };
  // EST5 is a known zone; only its pairing with daylight saving is refused, as the same ID with
  // false succeeds two lines down.
  EXPECT_EQ(set("EST5", true), "ErrorTimeZoneDoesNotObserveDST");
  EXPECT_EQ(set("Mars/Olympus", false), "ErrorUnknownTimeZone");
  EXPECT_EQ(set("EST5", false), "OK");
  // Reads the zone back from the router: PST8PDT at the start, EST5 after the one accepted call.
  EXPECT_EQ(Client().Call("locale", "GetTimeSettings").body["output"]["timeZoneID"], "EST5");
}

}  // namespace
}  // namespace router_test
