/*
 * Builds worlds with SimWorldBuilder, writes them as XML and reads them back through LoadWorld,
 * then checks either the error text or the fields of the World. The refusals form a table: a row
 * changes a fresh copy of one base world and names a part of the error it expects. The round-trip
 * tests set some fields to see them kept and leave others out to pin the values filled in for
 * them. Two tests go without the builder: one passes literal text that is no world, the other
 * loads the demo world from its file.
 */
#include "sim/world/WorldFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sim/world/PlistValues.h"
#include "sim/world/SimRoot.h"
#include "sim/world/SimWorldBuilder.h"

namespace sim {
namespace {

// A world every refusal case starts from: one LAN with a peer, one service on it.
SimWorldBuilder Base() {
  SimWorldBuilder builder;
  WorldLan& lan = builder.Lan("home", "127.20.1.0/24");
  // The peer matters to the rows that add an ARP entry or an override with foreign addresses:
  // these are refused because a peer serves here. WithoutPeersRawEntriesMayNameAnyAddress shows
  // the same kind of entry accepted without one.
  lan.peer = "router";
  lan.dns = {"127.20.1.1"};
  // The link refers to the LAN by its name, so it must match the name given to Lan above. A row
  // below shows that a link to an unknown name is refused.
  builder.Ethernet("en0").link = "home";
  return builder;
}

// One row of the table. The change is expected to break a single rule of the base world, so that
// the error can be tied to that rule.
struct Refusal {
  const char* what;
  std::function<void(SimWorldBuilder&)> change;
  // Looked up with find, so a row quotes just the part that tells its error from the others, and
  // the rest of the wording may change.
  const char* reason;  // a part of the error text
};

class WorldRefusal : public testing::TestWithParam<Refusal> {};

// The world is built anew for each row, so no row sees the change of another. The reason is
// checked as well as the refusal: a world turned down for a different fault fails the test and
// prints the error it did get.
TEST_P(WorldRefusal, IsRefusedWithAReason) {
  SimWorldBuilder builder = Base();
  GetParam().change(builder);
  World world;
  std::string error;
  EXPECT_FALSE(LoadWorld(builder.ToXml(), world, error));
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// Adds a second service next to the en0 of Base(), with its settings taken as given so that a row
// can pass wrong ones. Rows that pass an empty router expect an error about the address or the
// mask, so the router is not what they test.
WorldService& Manual(SimWorldBuilder& builder, const char* address, const char* mask, const char* router) {
  WorldService& service = builder.Ethernet("en5");
  service.method = "Manual";
  service.address = address;
  service.subnetMask = mask;
  service.router = router;
  return service;
}

const Refusal kRefusals[] = {
    {"a LAN of a private network", [](SimWorldBuilder& b) { b.Lan("office", "192.168.1.0/24"); },
     "192.168.1.0/24 lies outside 127.0.0.0/8"},
    {"a LAN in the library's loopback range", [](SimWorldBuilder& b) { b.Lan("lo", "127.0.0.0/24"); },
     "127.0.0.0/24 lies outside 127.0.0.0/8 or is 127.0.0.0/24"},
    {"a LAN that is no /24", [](SimWorldBuilder& b) { b.Lan("wide", "127.20.0.0/16"); }, "is no 127.A.B.0/24"},
    {"a LAN in 127.0.B.0/24", [](SimWorldBuilder& b) { b.Lan("low", "127.0.5.0/24"); },
     "127.0.5.0/24 is no 127.A.B.0/24 network with A at least 1"},
    {"a router that is not the first host",
     [](SimWorldBuilder& b) { b.Lan("other", "127.21.1.0/24").gateway = "127.21.1.254"; },
     "the router is the LAN's first host, 127.21.1.1, not 127.21.1.254"},
    {"a gateway on another network",
     [](SimWorldBuilder& b) { b.Lan("other", "127.21.1.0/24").gateway = "10.0.0.1"; },
     "Gateway: 10.0.0.1 lies outside"},
    {"a gateway outside its LAN",
     [](SimWorldBuilder& b) { b.Lan("other", "127.21.1.0/24").gateway = "127.21.2.1"; },
     "Gateway 127.21.2.1 is no host of 127.21.1.0/24"},
    {"a public DNS server", [](SimWorldBuilder& b) { b.Lan("other", "127.21.1.0/24").dns = {"8.8.8.8"}; },
     "Dns: 8.8.8.8 lies outside"},
    {"a pool outside the LAN",
     [](SimWorldBuilder& b) { b.Lan("other", "127.21.1.0/24").dhcp.poolLast = "127.21.2.10"; },
     "PoolLast 127.21.2.10 is no host"},
    {"a manual address off loopback",
     [](SimWorldBuilder& b) { Manual(b, "192.168.1.10", "255.255.255.0", ""); }, "Address: 192.168.1.10 lies outside"},
    {"a manual router in 127.0.0.0/24",
     [](SimWorldBuilder& b) { Manual(b, "127.20.1.10", "255.255.255.0", "127.0.0.1"); },
     "Router: 127.0.0.1 lies outside 127.0.0.0/8 or inside 127.0.0.0/24"},
    {"a manual mask that is none", [](SimWorldBuilder& b) { Manual(b, "127.20.1.10", "255.0.255.0", ""); },
     "SubnetMask \"255.0.255.0\" is no mask"},
    {"a service DNS server off loopback", [](SimWorldBuilder& b) { b.Wifi("en1").dns = {"10.1.1.1"}; },
     "Dns: 10.1.1.1 lies outside"},
    {"an unknown interface type", [](SimWorldBuilder& b) { b.Service("Modem", "modem0"); }, "unknown Type \"Modem\""},
    {"a link to no LAN", [](SimWorldBuilder& b) { b.Wifi("en1").link = "nowhere"; }, "Link names no LAN"},
    {"an ARP entry off loopback where a peer serves",
     [](SimWorldBuilder& b) { b.Arp("10.0.0.1", "00:11:22:33:44:55", "en0"); },
     "10.0.0.1 lies outside 127.0.0.0/8 or inside 127.0.0.0/24 in a world with peers"},
    {"an override naming another address where a peer serves",
     [](SimWorldBuilder& b) {
       Dictionary ipv4 = NewDictionary();
       SetString(ipv4.Get(), "NetworkSignature", "IPv4.Router=192.168.1.1;IPv4.RouterHardwareAddress=00:11:22:33:44:55");
       b.Override("State:/Network/Service/X/IPv4", ipv4.Get());
     },
     "192.168.1.1 lies outside"},
    {"an unknown fault", [](SimWorldBuilder& b) { b.Fault("EverythingFails", 1); }, "unknown fault"},
    {"a service ID with a slash", [](SimWorldBuilder& b) { b.Ethernet("en7").id = "../x"; }, "hold no \"/\""},
    {"a service order naming no service", [](SimWorldBuilder& b) { b.Base().serviceOrder = {"missing"}; },
     "ServiceOrder: no service missing"},
    {"an unknown security", [](SimWorldBuilder& b) { b.Bss("02:00:00:00:01:01", "Net", "wpa3"); },
     "BSS 02:00:00:00:01:01: unknown Security \"wpa3\""},
    {"a WPA network without a key", [](SimWorldBuilder& b) { b.Bss("02:00:00:00:01:01", "Net", "wpa2"); },
     "a WPA network needs a Key"},
    {"a WEP network without a key", [](SimWorldBuilder& b) { b.Bss("02:00:00:00:01:01", "Net", "wep"); },
     "a WEP network needs a Key"},
    {"a network of no BSSID", [](SimWorldBuilder& b) { b.Bss("00:00:00:00:00:00", "Net"); }, "is no MAC address"},
    {"two networks of one BSSID",
     [](SimWorldBuilder& b) {
       b.Bss("02:00:00:00:01:01", "One");
       // The same six bytes as above, written without leading zeros. The row fails if duplicates
       // are compared as text instead of as addresses.
       b.Bss("2:0:0:0:1:1", "Two");
     },
     "the Bssid is used twice"},
    {"a network on no LAN", [](SimWorldBuilder& b) { b.Bss("02:00:00:00:01:01", "Net").lan = "nowhere"; },
     "Lan names no LAN"},
    {"a name of 33 bytes", [](SimWorldBuilder& b) { b.Bss("02:00:00:00:01:01", std::string(33, 'x')); },
     "an SSID has at most 32 bytes"},
    {"PHY letters of no mode", [](SimWorldBuilder& b) { b.Bss("02:00:00:00:01:01", "Net").phyModes = "ac"; },
     "PhyModes holds letters other than a, b, g and n"},
    {"a radio joined to no BSSID", [](SimWorldBuilder& b) { b.Wifi("en1").wifi.joined = "router"; },
     "Joined \"router\" is no BSSID"},
    {"a negative CoreWLAN version", [](SimWorldBuilder& b) { b.CoreWlan(-1); }, "CoreWLAN: Version must be"},
    {"an unlock answer that is none", [](SimWorldBuilder& b) { b.LoginKeychain().unlockAnswer = "later"; },
     "UnlockAnswer must be allow, cancel or deny"},
    {"two generic passwords of one account and service",
     [](SimWorldBuilder& b) {
       // The fields are label, description, account, service and password. Labels and passwords
       // differ here, so the clash rests on account and service alone.
       b.SystemKeychain().items = {{"Home", "", "AirPort", "svc", "a"}, {"Work", "", "AirPort", "svc", "b"}};
     },
     "two items with account \"AirPort\" and service \"svc\""},
    {"a Wi-Fi configuration on a wired service",
     [](SimWorldBuilder& b) { b.Ethernet("en4").airPort = cf::Owned<cf::CFDictionaryRef>(NewDictionary().Take()); },
     "only a Wi-Fi service has AirPort"},
    {"a preferred network without a name", [](SimWorldBuilder& b) { b.PreferredNetwork(b.Wifi("en1"), "", "Open"); },
     "a preferred network needs an SSID_STR"},
};

// Cases are named by their position, Case0 for the first row, because the descriptions hold spaces
// and punctuation that a test name may not have. A row put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Cases, WorldRefusal, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& info) { return "Case" + std::to_string(info.index); });

TEST(WorldFile, WithoutPeersRawEntriesMayNameAnyAddress) {
  SimWorldBuilder builder;
  builder.Ethernet("en0");
  builder.Arp("10.0.0.1", "00:11:22:33:44:55", "en0");
  // An entry without a hardware address must be kept as an empty text, not dropped; the last check
  // of this test looks for it at index 1.
  builder.Arp("169.254.1.1", "", "en0");
  Dictionary ipv4 = NewDictionary();
  SetStrings(ipv4.Get(), "Addresses", {"192.168.1.10"});
  builder.Override("State:/Network/Service/X/IPv4", ipv4.Get());
  World world;
  std::string error;
  EXPECT_TRUE(LoadWorld(builder.ToXml(), world, error)) << error;
  ASSERT_EQ(world.arp.size(), 2u);
  EXPECT_EQ(world.arp[1].mac, "");
}

// The ID, name and MAC of the services, the service order, and the gateway and address pool of the
// LAN are left out on purpose. The checks after loading pin what they become.
TEST(WorldFile, WritingAndReadingKeepsTheWorldAndFillsTheDefaults) {
  SimWorldBuilder builder;
  builder.Base().osVersion = "10.6.8";
  builder.Base().user.name = "anna";
  builder.Base().refreshSymbol = false;
  builder.Base().captiveNetwork.setSupportedSsids = false;
  builder.Base().captiveNetwork.answer = false;
  WorldLan& lan = builder.Lan("home", "127.30.2.0/24");
  // Sets one DHCP value alone, to show that the pool limits still get their defaults when the rest
  // of the DHCP settings are given in part.
  lan.dhcp.leaseDelayMs = 1500;
  WorldService& wired = builder.Ethernet("en0");
  wired.link = "home";
  wired.enabled = false;
  WorldService& manual = builder.Wifi("en1");
  manual.method = "Manual";
  manual.address = "127.30.2.50";
  manual.subnetMask = "255.255.255.0";
  manual.router = "127.30.2.1";
  manual.dns = {"127.30.2.1", "127.30.2.2"};
  Dictionary airPort = NewDictionary();
  SetStrings(airPort.Get(), "JoinModeFallback", {"KeepLooking"});
  // Take hands the dictionary over to the service, so the local wrapper is not used after this
  // line.
  manual.airPort = cf::Owned<cf::CFDictionaryRef>(airPort.Take());
  builder.Fault("CommitFails", 2);

  World world;
  std::string error;
  // An assertion, not an expectation: the checks below index into lists that would be empty if
  // loading failed.
  ASSERT_TRUE(LoadWorld(builder.ToXml(), world, error)) << error;
  EXPECT_EQ(world.osVersion, "10.6.8");
  EXPECT_EQ(world.user.name, "anna");
  EXPECT_FALSE(world.refreshSymbol);
  // Not set above: switching off both of the other captive network flags must leave this one true.
  EXPECT_TRUE(world.captiveNetwork.present);
  EXPECT_FALSE(world.captiveNetwork.setSupportedSsids);
  EXPECT_FALSE(world.captiveNetwork.answer);
  ASSERT_EQ(world.services.size(), 2u);
  // The first service gets number 1, seen both at the end of this ID and in the last byte of its
  // MAC below.
  EXPECT_EQ(world.services[0].id, "00000000-0000-4000-8000-000000000001");
  EXPECT_EQ(world.services[0].name, "Ethernet");
  EXPECT_EQ(world.services[0].mac, "02:00:00:00:00:01");
  EXPECT_FALSE(world.services[0].enabled);
  EXPECT_EQ(world.services[1].name, "Wi-Fi");
  EXPECT_EQ(world.services[1].router, "127.30.2.1");
  EXPECT_EQ(world.services[1].dns, (std::vector<std::string>{"127.30.2.1", "127.30.2.2"}));
  EXPECT_EQ(StringsOf(ArrayOf(world.services[1].airPort.Get(), "JoinModeFallback")),
            std::vector<std::string>{"KeepLooking"});
  // The counterpart of the Wi-Fi service: a wired one must come back with no AirPort dictionary at
  // all, as the table shows that having one is refused.
  EXPECT_FALSE(world.services[0].airPort);
  // With no order given, the services stand in the order they were added, by ID. The disabled
  // wired service keeps its place.
  EXPECT_EQ(world.serviceOrder, (std::vector<std::string>{world.services[0].id, world.services[1].id}));
  ASSERT_EQ(world.lans.size(), 1u);
  EXPECT_EQ(world.lans[0].gateway, "127.30.2.1");
  EXPECT_EQ(world.lans[0].gatewayMac, "02:7f:1e:02:00:01");
  EXPECT_EQ(world.lans[0].dhcp.poolFirst, "127.30.2.100");
  EXPECT_EQ(world.lans[0].dhcp.poolLast, "127.30.2.199");
  EXPECT_EQ(world.lans[0].dhcp.leaseDelayMs, 1500);
  EXPECT_EQ(world.faults.at("CommitFails"), 2);
}

// Loads twice from one builder, first with a CoreWLAN that has no version, then with one that has.
// Everything else about the radio and the network in the air is checked after the first load.
TEST(WorldFile, TheAirAndTheRadiosAreKept) {
  SimWorldBuilder builder;
  builder.Lan("home", "127.30.2.0/24");
  builder.CoreWlanWithoutVersion().Base().coreWlan.missingSymbols = {"kCWAssocKeyPassphrase"};
  WorldService& service = builder.Wifi("en1");
  builder.AirPortValue(service, "RememberRecentNetworks", cf::kCFBooleanTrue)
      .PreferredNetwork(service, "Home", "WPA2 Personal")
      .PreferredNetwork(service, "Cafe", "Open", "CAFE-NETWORK-ID");
  WorldWifi& wifi = service.wifi;
  wifi.power = false;
  wifi.phyModes = "bg";
  wifi.channels = {1, 6, 11};
  wifi.tkip = false;
  // Must be a BSSID, not a network name. It is the one given to the network added below.
  wifi.joined = "02:7f:1e:02:00:02";
  wifi.cachedScan = true;
  wifi.rememberJoinedNetworks = true;
  wifi.profiles = {{"Home", 4}};
  wifi.systemRemembers = true;
  WorldBss& bss = builder.Bss("02:7f:1e:02:00:02", "Home", "wpa+wpa2-tkip+ccmp");
  // A WPA network without a key is refused, but the check comes with loading, so the key may be
  // set after Bss has added the network.
  bss.key = "home passphrase";
  bss.hidden = true;
  bss.channel = 36;
  bss.rssi = -61;
  bss.phyModes = "an";
  bss.lan = "home";
  bss.owner = "router";
  bss.up = false;

  World world;
  std::string error;
  ASSERT_TRUE(LoadWorld(builder.ToXml(), world, error)) << error;
  EXPECT_TRUE(world.coreWlan.present);
  EXPECT_FALSE(world.coreWlan.hasVersion);
  EXPECT_EQ(world.coreWlan.missingSymbols, std::vector<std::string>{"kCWAssocKeyPassphrase"});
  const WorldWifi& read = world.services.at(0).wifi;
  EXPECT_FALSE(read.power);
  EXPECT_EQ(read.phyModes, "bg");
  EXPECT_EQ(read.channels, (std::vector<int64_t>{1, 6, 11}));
  // Just tkip was switched off, so the other four must still be on.
  EXPECT_TRUE(read.wep && read.wpa && read.wpa2 && read.ccmp);
  EXPECT_FALSE(read.tkip);
  EXPECT_EQ(read.joined, "02:7f:1e:02:00:02");
  cf::CFDictionaryRef airPort = world.services.at(0).airPort.Get();
  EXPECT_TRUE(read.cachedScan && BooleanOf(airPort, "RememberRecentNetworks") == true && read.rememberJoinedNetworks &&
              read.systemRemembers);
  cf::CFArrayRef preferred = ArrayOf(airPort, "PreferredNetworks");
  // A missing array counts as 0 and ends the test here, before Core Foundation is asked for
  // elements 0 and 1.
  ASSERT_EQ(preferred ? cf::CFArrayGetCount(preferred) : 0, 2);
  // Both dictionaries are borrowed from the array that the loaded world holds. They must not be
  // used after the second LoadWorld below, which replaces its contents.
  auto home = static_cast<cf::CFDictionaryRef>(cf::CFArrayGetValueAtIndex(preferred, 0));
  auto cafe = static_cast<cf::CFDictionaryRef>(cf::CFArrayGetValueAtIndex(preferred, 1));
  EXPECT_EQ(StringOf(home, "SSID_STR"), "Home");
  EXPECT_EQ(StringOf(home, "SecurityType"), "WPA2 Personal");
  // Left out, the identifiers are made up: a password one only for a secured network.
  EXPECT_EQ(StringOf(home, "Unique Network ID").value_or("").size(), 36u);
  // The value is made up, so just its length can be checked: 36 characters is a UUID as text, 32
  // hex digits and 4 hyphens. A missing value counts as length 0.
  EXPECT_EQ(StringOf(home, "Unique Password ID").value_or("").size(), 36u);
  // Cafe is open, so it gets no password identifier. A missing entry and an empty one both pass.
  EXPECT_EQ(StringOf(cafe, "Unique Password ID").value_or(""), "");
  EXPECT_EQ(StringOf(cafe, "Unique Network ID"), "CAFE-NETWORK-ID");
  ASSERT_EQ(read.profiles.size(), 1u);
  EXPECT_EQ(read.profiles[0].ssid, "Home");
  EXPECT_EQ(read.profiles[0].security, 4);
  ASSERT_EQ(world.air.size(), 1u);
  const WorldBss& air = world.air[0];
  EXPECT_EQ(air.ssid, "Home");
  EXPECT_EQ(air.security, "wpa+wpa2-tkip+ccmp");
  EXPECT_EQ(air.key, "home passphrase");
  EXPECT_TRUE(air.hidden);
  EXPECT_EQ(air.channel, 36);
  EXPECT_EQ(air.rssi, -61);
  EXPECT_EQ(air.phyModes, "an");
  EXPECT_EQ(air.lan, "home");
  EXPECT_EQ(air.owner, "router");
  EXPECT_FALSE(air.up);

  builder.CoreWlan(200.18);
  // Reads into the same World, so the version state of the first load must be overwritten.
  ASSERT_TRUE(LoadWorld(builder.ToXml(), world, error)) << error;
  EXPECT_TRUE(world.coreWlan.hasVersion);
  // Compared exactly: the number has to be written with enough digits to give the same double when
  // read back.
  EXPECT_EQ(world.coreWlan.version, 200.18);
}

TEST(WorldFile, KeychainsKeepTheirStateAndItems) {
  SimWorldBuilder builder;
  builder.SystemKeychain().locked = true;
  builder.SystemKeychain().unlockAnswer = "cancel";
  // The bytes C3 A9 are one accented letter in UTF-8, so the label shows that text beyond ASCII
  // survives the XML. The empty fourth field is the service, which must stay empty.
  builder.LoginKeychain().items = {{"Caf\xC3\xA9", "AirPort network password", "AirPort", "", "secret"}};
  World world;
  std::string error;
  ASSERT_TRUE(LoadWorld(builder.ToXml(), world, error)) << error;
  EXPECT_TRUE(world.systemKeychain.locked);
  EXPECT_EQ(world.systemKeychain.unlockAnswer, "cancel");
  // The login keychain was given items but no state, so this line and the next pin the defaults:
  // unlocked, and allowing an unlock.
  EXPECT_FALSE(world.loginKeychain.locked);
  EXPECT_EQ(world.loginKeychain.unlockAnswer, "allow");
  ASSERT_EQ(world.loginKeychain.items.size(), 1u);
  const WorldKeychainItem& item = world.loginKeychain.items[0];
  EXPECT_EQ(item.label, "Caf\xC3\xA9");
  EXPECT_EQ(item.description, "AirPort network password");
  EXPECT_EQ(item.account, "AirPort");
  EXPECT_EQ(item.service, "");
  EXPECT_EQ(item.password, "secret");
}

// Goes from the outside in: a root of the wrong type, text that is no XML, then wrong types for a
// top-level and a nested key. World and error are reused, and the exact comparisons show that an
// error replaces the one before it.
TEST(WorldFile, WhatIsNoWorldIsRefused) {
  World world;
  std::string error;
  EXPECT_FALSE(LoadWorld("<plist><array/></plist>", world, error));
  EXPECT_NE(error.find("no property-list dictionary"), std::string::npos);
  EXPECT_FALSE(LoadWorld("not xml", world, error));
  EXPECT_FALSE(LoadWorld("<plist><dict><key>Services</key><string>x</string></dict></plist>", world, error));
  EXPECT_EQ(error, "Services must be an array");
  // The text 501 looks like a number but has the type string, and it must not be converted. The
  // error names the enclosing dictionary first, then the key.
  EXPECT_FALSE(LoadWorld(
      "<plist><dict><key>User</key><dict><key>Uid</key><string>501</string></dict></dict></plist>", world, error));
  EXPECT_EQ(error, "User: Uid must be an integer");
}

// Pins facts of the demo world itself, so an edit of that file may need the same edit here.
TEST(WorldFile, TheShippedDemoWorldLoads) {
  std::string xml, error;
  ASSERT_TRUE(ReadWholeFile(TCS_DEMO_WORLD, xml));
  World world;
  ASSERT_TRUE(LoadWorld(xml, world, error)) << error;
  EXPECT_EQ(world.osVersion, "10.8.4");
  ASSERT_EQ(world.services.size(), 2u);
  EXPECT_EQ(world.services[1].type, "IEEE80211");
  // Built like the MACs above: 7f, 14 and 01 are 127, 20 and 1, the network of the gateway checked
  // below.
  EXPECT_EQ(world.services[1].wifi.joined, "02:7f:14:01:00:02");
  EXPECT_TRUE(world.coreWlan.present);
  EXPECT_EQ(world.coreWlan.version, 200.18);
  EXPECT_EQ(StringsOf(ArrayOf(world.services[1].airPort.Get(), "JoinModeFallback")), std::vector<std::string>{"Prompt"});
  ASSERT_EQ(world.lans.size(), 1u);
  EXPECT_EQ(world.lans[0].gateway, "127.20.1.1");
  EXPECT_EQ(world.lans[0].peer, "router");
  ASSERT_EQ(world.air.size(), 1u);
  EXPECT_EQ(world.air[0].ssid, "Tovel7AB3C");
  EXPECT_EQ(world.air[0].security, "open");
}

}  // namespace
}  // namespace sim
