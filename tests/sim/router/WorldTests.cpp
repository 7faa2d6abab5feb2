// The router in a simulated world: its radios are networks in the air, a
// change of radios or guest network takes them off the air for a moment and
// drops the computer's association, the new secured network appears, a DHCP
// restart drops the leases, a restart takes its networks and LAN away, and
// the LAN may move to another subnet once the WAN is up; a router may be
// heard louder than another.
#include <gtest/gtest.h>

#include "sim/world/Air.h"
#include "sim/world/NetworkModel.h"
#include "tests/sim/router/RouterTestSupport.h"

namespace router_test {
namespace {

using Outcome = test::RawHttpAnswer::Outcome;
using sim::WorldService;

const char* const kBssid24 = "02:7f:00:00:00:02";
const char* const kBssid5 = "02:7f:00:00:00:03";

// Tests add their own LANs and wired services to builder before StartRouter, on top of what the
// constructor sets up. The helpers then read the simulated state, so effects are seen from the
// computer's side and not only in the router's answers.
class RouterInTheWorld : public RouterWorldTest {
 protected:
  RouterInTheWorld() {
    // The computer starts on the router's factory network, as the world file says.
    sim::WorldBss& factory = builder.Bss(kBssid24, "Tovel7AB3C");
    // LAN, owner and BSSID match what the router publishes later, so its 2.4 GHz network takes the
    // place of this one and the computer's association survives the start.
    factory.lan = "home";
    factory.owner = "router";
    wifi.wifi.joined = kBssid24;
    // After 20 s the networks and the LAN are back. Tests that go on to call the router after a
    // restart wait 25 s, the sum of both values.
    config.restart = {20000, 5000};
  }
  std::string Joined() { return simHost->RadioOf("en1").joined; }
  // Copies the lease out while the state is being read. A device without a lease gives a default
  // Lease, whose lan is empty.
  sim::Lease LeaseOf(const std::string& device) {
    sim::Lease lease;
    simHost->Root().Read([&](const sim::State& state) {
      auto found = state.leases.find(device);
      if (found != state.leases.end()) lease = found->second;
    });
    return lease;
  }
  bool LanUp(const std::string& lan) {
    bool up = false;
    // at throws for a LAN the world does not have, so a misspelt name cannot pass for a LAN that
    // is down.
    simHost->Root().Read([&](const sim::State& state) { up = state.lanUp.at(lan); });
    return up;
  }
  // An empty string means that the device is linked to no LAN.
  std::string LinkOf(const std::string& device) {
    std::string lan;
    simHost->Root().Read([&](const sim::State& state) {
      auto found = state.links.find(device);
      if (found != state.links.end()) lan = found->second;
    });
    return lan;
  }
  // Starts from the settings the router reports and replaces only name and security, so mode,
  // channel and the rest stay valid for each band.
  json Radios(const std::string& ssid, const std::string& passphrase) {
    json radios = json::array();
    for (const char* id : {"RADIO_2.4GHz", "RADIO_5GHz"}) {
      // radios.size() is the index of the radio being built: 0 for the first, 1 after the push
      // below. This needs the router to list its radios in the order of the IDs above.
      json settings = Admin("wirelessap", "GetRadioInfo").body["output"]["radios"][radios.size()]["settings"];
      settings["ssid"] = ssid;
      settings["security"] = "WPA-Mixed-Personal";
      settings["wpaPersonalSettings"] = {{"passphrase", passphrase}};
      radios.push_back({{"radioID", id}, {"settings", settings}});
    }
    return {{"radios", radios}};
  }
};

TEST_F(RouterInTheWorld, TheFactoryNetworksAreInTheAir) {
  ASSERT_TRUE(StartRouter());
  std::vector<sim::WorldBss> air = RouterAir();
  ASSERT_EQ(air.size(), 2u);
  EXPECT_EQ(air[0].bssid, kBssid24);
  EXPECT_EQ(air[0].ssid, "Tovel7AB3C");
  EXPECT_EQ(air[0].security, "open");
  // The factory setting is channel 0, yet the air shows a real channel, 6 here and 36 on the other
  // band: with 0 the router picks one itself.
  EXPECT_EQ(air[0].channel, 6);
  EXPECT_EQ(air[0].phyModes, "bgn");
  EXPECT_EQ(air[0].rssi, -45);
  EXPECT_EQ(air[0].lan, "home");
  EXPECT_EQ(air[1].bssid, kBssid5);
  EXPECT_EQ(air[1].channel, 36);
  EXPECT_EQ(air[1].phyModes, "an");
  EXPECT_EQ(air[1].rssi, -55);
  // The same network as the world began with: the computer stays on it.
  EXPECT_EQ(Joined(), kBssid24);
  EXPECT_EQ(LinkOf("en1"), "home");
}

TEST_F(RouterInTheWorld, ALouderRouterIsHeardStrongerOnBothBands) {
  std::string error;
  // Reads into the fixture's config, so it must come before StartRouter.
  ASSERT_TRUE(sim::router::ReadRouterConfigJson(R"({"signalDb": 20})", config, error)) << error;
  ASSERT_TRUE(StartRouter());
  const std::vector<sim::WorldBss> air = RouterAir();
  ASSERT_EQ(air.size(), 2u);
  // The offset is added to both default levels: -45 + 20 = -25 and -55 + 20 = -35.
  EXPECT_EQ(air[0].rssi, -25);
  EXPECT_EQ(air[1].rssi, -35);
}

TEST_F(RouterInTheWorld, NewRadioSettingsTakeTheWifiDownThenPublishTheSecuredNetwork) {
  ASSERT_TRUE(StartRouter());
  OmraAnswer set = Admin("wirelessap", "SetRadioSettings", Radios("HomeNet", "correct horse battery"));
  EXPECT_EQ(set.body, json::parse(R"({"result": "OK", "sideEffects": ["WirelessInterruption"]})"));
  // The networks vanish at once, and with them the association and the link. They return after
  // exactly 2 s, which the steps of 1999 ms and 1 ms pin.
  EXPECT_TRUE(RouterAir().empty());
  EXPECT_EQ(Joined(), "");
  EXPECT_EQ(LinkOf("en1"), "");
  clock.Advance(1999);
  EXPECT_TRUE(RouterAir().empty());
  clock.Advance(1);
  std::vector<sim::WorldBss> air = RouterAir();
  ASSERT_EQ(air.size(), 2u);
  for (const sim::WorldBss& bss : air) {
    EXPECT_EQ(bss.ssid, "HomeNet");
    // WPA-Mixed-Personal on the router appears in the air as both WPA versions together.
    EXPECT_EQ(bss.security, "wpa+wpa2");
    sim::AirError error;
    EXPECT_TRUE(sim::KeyFits(bss, "correct horse battery", error));
    // This key has 13 characters, long enough for a WPA passphrase, so it is refused for being
    // wrong and not for its length.
    EXPECT_FALSE(sim::KeyFits(bss, "correct horse", error));
  }
  // The BSSID is the same as before, but the computer does not go back by itself to a network
  // whose name and security have changed.
  EXPECT_EQ(Joined(), "");
}

TEST_F(RouterInTheWorld, ARouterThatRestartsDhcpWithItsRadiosSaysSo) {
  config.radioChangeRestartsDhcp = true;
  // A wired service does not depend on the radios, so its dropped lease can only come from the
  // DHCP restart.
  WorldService& wired = builder.Ethernet("en0");
  wired.link = "home";
  ASSERT_TRUE(StartRouter());
  OmraAnswer set = Admin("wirelessap", "SetRadioSettings", Radios("HomeNet", "correct horse battery"));
  EXPECT_EQ(set.body, json::parse(R"({"result": "OK", "sideEffects": ["WirelessInterruption", "DHCPRestart"]})"));
  // A dropped lease is marked by a special value in requestedAt.
  EXPECT_EQ(LeaseOf("en0").requestedAt, sim::kLeaseDropped);
}

TEST_F(RouterInTheWorld, TheGuestNetworkJoinsTheAirAfterAnInterruption) {
  ASSERT_TRUE(StartRouter());
  json guest = Admin("guestnetwork", "GetGuestNetworkSettings").body["output"];
  EXPECT_EQ(guest["isGuestNetworkEnabled"], false);
  // Code points 32 to 126 are the printable ASCII characters, space included.
  EXPECT_EQ(guest["guestPasswordRestrictions"],
            json::parse(R"({"minLength": 4, "maxLength": 32, "allowedCharacters": [{"lowCodepoint": 32, "highCodepoint": 126}]})"));
  const json enable = {{"isGuestNetworkEnabled", true}, {"broadcastGuestSSID", true}, {"guestSSID", "Visitors"},
                       {"guestPassword", "welcome"}, {"maxSimultaneousGuests", 5}};
  EXPECT_EQ(Admin("guestnetwork", "SetGuestNetworkSettings", enable).body["sideEffects"],
            json::array({"WirelessInterruption"}));
  EXPECT_TRUE(RouterAir().empty());
  EXPECT_EQ(Joined(), "");
  clock.Advance(2000);
  std::vector<sim::WorldBss> air = RouterAir();
  // Each radio lists its main network first and its guest network after it, so the guests are at 1
  // and 3.
  ASSERT_EQ(air.size(), 4u);
  EXPECT_EQ(air[1].ssid, "Visitors");
  EXPECT_EQ(air[1].bssid, "02:7f:00:00:00:04");
  // The guest network is open in the air even though a guest password is set; that password is not
  // a Wi-Fi key.
  EXPECT_EQ(air[1].security, "open");
  EXPECT_EQ(air[3].bssid, "02:7f:00:00:00:05");

  json bad = enable;
  // Guests may not share the name of the main network.
  bad["guestSSID"] = "Tovel7AB3C";
  EXPECT_EQ(Admin("guestnetwork", "SetGuestNetworkSettings", bad).Result(), "ErrorGuestSSIDConflict");
  // An SSID holds at most 32 bytes, so 33 is the shortest name that is too long.
  bad["guestSSID"] = std::string(33, 'v');
  EXPECT_EQ(Admin("guestnetwork", "SetGuestNetworkSettings", bad).Result(), "ErrorInvalidGuestSSID");
  // Taken afresh from enable; otherwise the overlong name would still be there and the password
  // would not be the only thing wrong. Three characters are one fewer than the minLength of 4.
  bad = enable;
  bad["guestPassword"] = "abc";
  EXPECT_EQ(Admin("guestnetwork", "SetGuestNetworkSettings", bad).Result(), "ErrorInvalidGuestPassword");
}

TEST_F(RouterInTheWorld, NewLanSettingsRestartDhcpAndDropTheLeases) {
  WorldService& wired = builder.Ethernet("en0");
  wired.link = "home";
  ASSERT_TRUE(StartRouter());
  ASSERT_EQ(LeaseOf("en0").lan, "home");
  // Makes sure that the lease is in force beforehand, so the drop below is the work of
  // SetLANSettings.
  ASSERT_NE(LeaseOf("en0").requestedAt, sim::kLeaseDropped);
  json lan = Client().Call("router", "GetLANSettings").body["output"];
  EXPECT_EQ(lan["ipAddress"], network + ".1");
  EXPECT_EQ(lan["dhcpSettings"]["firstClientIPAddress"], network + ".100");
  // Address and DHCP range are sent back as reported. Because the address stays, the router only
  // restarts DHCP; a new address would restart the whole device.
  const json set = {{"ipAddress", lan["ipAddress"]}, {"networkPrefixLength", 24}, {"hostName", "HomeNet"},
                    {"isDHCPEnabled", true}, {"dhcpSettings", lan["dhcpSettings"]}};
  EXPECT_EQ(Admin("router", "SetLANSettings", set).body, json::parse(R"({"result": "OK", "sideEffects": ["DHCPRestart"]})"));
  EXPECT_EQ(LeaseOf("en0").requestedAt, sim::kLeaseDropped);
  EXPECT_EQ(Client().Call("router", "GetLANSettings").body["output"]["hostName"], "HomeNet");

  json badName = set;
  badName["hostName"] = "Home Net";
  EXPECT_EQ(Admin("router", "SetLANSettings", badName).Result(), "ErrorInvalidHostName");
  json elsewhere = set;
  // Neither the DHCP range nor a LAN of the world goes with this address.
  // ANewRouterAddressRestartsTheRouterThere below supplies both and is accepted.
  elsewhere["ipAddress"] = "127.9.9.1";
  EXPECT_EQ(Admin("router", "SetLANSettings", elsewhere).Result(), "ErrorInvalidIPAddress");
}

TEST_F(RouterInTheWorld, ARestartTakesTheNetworksAndTheLanAway) {
  WorldService& wired = builder.Ethernet("en0");
  wired.link = "home";
  ASSERT_TRUE(StartRouter());
  ASSERT_EQ(Admin("core", "FactoryReset").Result(), "OK");
  // All of this holds before the clock moves: the answer still arrives, and then networks, LAN,
  // association and lease are gone together.
  EXPECT_TRUE(RouterAir().empty());
  EXPECT_FALSE(LanUp("home"));
  EXPECT_EQ(Joined(), "");
  EXPECT_EQ(LeaseOf("en0").lan, "");
  clock.Advance(20000);
  EXPECT_TRUE(LanUp("home"));
  EXPECT_EQ(RouterAir().size(), 2u);
  EXPECT_EQ(RouterAir()[0].ssid, "Tovel7AB3C");
  EXPECT_EQ(LeaseOf("en0").lan, "home");
}

TEST_F(RouterInTheWorld, OnceTheWanIsUpTheLanMovesToAnotherSubnet) {
  const std::string moved = test::ProcessNetwork(3);
  sim::WorldLan& second = builder.Lan("moved", moved + ".0/24");
  // The second LAN carries the gateway MAC of the first, as it is the same router that moves.
  second.gatewayMac = home.gatewayMac;
  WorldService& wired = builder.Ethernet("en0");
  wired.link = "home";
  config.subnetChangeLan = "moved";
  ASSERT_TRUE(StartRouter());
  // Kept because GatewayAddress changes with the move, while the test must try the old address
  // again afterwards.
  const std::string before = Core().GatewayAddress();
  clock.Advance(8000);  // detection and the DHCP address: the WAN is up
  test::RawHttpConnection connection;
  // The old address stops answering as soon as the WAN is up, 5 s before the router has its new
  // one.
  EXPECT_EQ(connection.Connect(before, 80), Outcome::Refused);
  clock.Advance(5000);
  EXPECT_EQ(Core().GatewayAddress(), moved + ".1");
  EXPECT_EQ(connection.Connect(before, 80), Outcome::Refused);
  // The router can be reached at the new address but does not serve yet; 2 s later it does.
  EXPECT_EQ(Client().Call("core", "GetDeviceInfo").Result(), "_ErrorNotReady");
  // The wired service began on "home" and was not touched, so the router's move carried it along.
  EXPECT_EQ(LinkOf("en0"), "moved");
  EXPECT_FALSE(LanUp("home"));
  EXPECT_TRUE(LanUp("moved"));
  for (const sim::WorldBss& bss : RouterAir()) EXPECT_EQ(bss.lan, "moved");
  // The radios keep their BSSIDs; only the LAN behind them changes.
  EXPECT_EQ(RouterAir()[0].bssid, kBssid24);
  clock.Advance(2000);
  json lan = Client().Call("router", "GetLANSettings").body["output"];
  EXPECT_EQ(lan["ipAddress"], moved + ".1");
  // The DHCP range moves with the subnet and keeps its host part, .100.
  EXPECT_EQ(lan["dhcpSettings"]["firstClientIPAddress"], moved + ".100");
  // Only once.
  clock.Advance(60000);
  // A minute is far more than the 8 s and 5 s that led to the first move, so a second one would
  // have shown by now.
  EXPECT_EQ(Core().GatewayAddress(), moved + ".1");
  EXPECT_EQ(Client().Call("core", "GetDeviceInfo").Result(), "OK");
}

TEST_F(RouterInTheWorld, ANewRouterAddressRestartsTheRouterThere) {
  const std::string other = test::ProcessNetwork(3);
  // The world must already have a LAN for the new subnet when the router starts.
  builder.Lan("other", other + ".0/24").gatewayMac = home.gatewayMac;
  ASSERT_TRUE(StartRouter());
  json lan = Client().Call("router", "GetLANSettings").body["output"];
  json dhcp = lan["dhcpSettings"];
  // Both ends of the range move with the address, so that the clients' addresses lie in the
  // router's new subnet.
  dhcp["firstClientIPAddress"] = other + ".100";
  dhcp["lastClientIPAddress"] = other + ".199";
  const json set = {{"ipAddress", other + ".1"}, {"networkPrefixLength", 24}, {"hostName", lan["hostName"]},
                    {"isDHCPEnabled", true}, {"dhcpSettings", dhcp}};
  // A changed address restarts the whole device, not just DHCP.
  EXPECT_EQ(Admin("router", "SetLANSettings", set).body, json::parse(R"({"result": "OK", "sideEffects": ["DeviceRestart"]})"));
  clock.Advance(25000);
  EXPECT_EQ(Core().GatewayAddress(), other + ".1");
  EXPECT_EQ(Client().Call("router", "GetLANSettings").body["output"]["ipAddress"], other + ".1");
  // A factory reset takes it home again.
  ASSERT_EQ(Admin("core", "FactoryReset").Result(), "OK");
  clock.Advance(25000);
  // The reset drops the stored address, and the DHCP range returns to the first subnet with it.
  EXPECT_EQ(Core().GatewayAddress(), network + ".1");
  EXPECT_EQ(Client().Call("router", "GetLANSettings").body["output"]["dhcpSettings"]["firstClientIPAddress"],
            network + ".100");
}

}  // namespace
}  // namespace router_test
