/*
 * Runs the adapter classes against a simulated host: reading current and configured IPv4 settings,
 * writing them, renewing a lease, link and hardware addresses, the ARP table and the command-line
 * tools. A fixture test describes its world through the builder, calls Start and then uses the
 * adapter; a leased address appears once the simulated clock has moved far enough. Besides return
 * values, the tests check stored preferences, host counters, the tool log and captured traces,
 * because a refused request must also leave no lock, commit or tool run behind. A few tests start
 * no world and use hand-made buffers or texts.
 */
#include "platform/networking/IpNetworkAdapter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/networking/IpNetworkInternal.h"
#include "platform/networking/WiredIpAdapter.h"
#include "port/cf/CFOwned.h"
#include "port/host/Sysctl.h"
#include "port/sc/SCCallCounts.h"
#include "port/sc/SystemConfiguration.h"
#include "sim/world/PlistValues.h"
#include "tests/platform/networking/NetworkingTestSupport.h"

namespace Ryx::Networking {
namespace {

using Strings = std::vector<std::string>;
using sim::Dictionary;

String Text(const std::string& text) { return String::FromUtf8(text.c_str()); }

Strings Texts(const Array<Ip4Address>& addresses) {
  Strings texts;
  for (const Ip4Address& address : addresses) texts.push_back(test::Utf8(address.ToString()));
  return texts;
}

// Tables hold a function that fills a dictionary, not the dictionary itself. That way the static
// table below creates no dictionary during static initialisation; each is made when its test runs.
Dictionary Entity(const std::function<void(cf::CFMutableDictionaryRef)>& fill) {
  Dictionary dictionary = sim::NewDictionary();
  fill(dictionary.Get());
  return dictionary;
}

// Writes a dictionary of the service's preferences and saves it, as root.
void WritePreferences(const std::string& path, cf::CFDictionaryRef value) {
  // The steps have to come in this order: lock, change, commit to the store, then apply to the
  // running configuration. The ASSERTs return from this helper alone, so a test that calls it
  // carries on after a failure here.
  cf::Owned<sc::SCPreferencesRef> prefs(sc::SCPreferencesCreate(nullptr, sim::Text("test").Get(), nullptr));
  ASSERT_TRUE(sc::SCPreferencesLock(prefs.Get(), true));
  // The value replaces the dictionary at that path as a whole. Keys it does not name are gone
  // afterwards, which the callers use to clear an entity.
  ASSERT_TRUE(sc::SCPreferencesPathSetValue(prefs.Get(), sim::Text(path).Get(), value));
  ASSERT_TRUE(sc::SCPreferencesCommitChanges(prefs.Get()));
  ASSERT_TRUE(sc::SCPreferencesApplyChanges(prefs.Get()));
}

// The dictionary stored at a path of the preferences (a copy).
Dictionary Stored(sim::SimHost& host, const std::string& path) {
  Dictionary tree = host.StoredPreferences();
  cf::CFDictionaryRef at = tree.Get();
  // Starts behind the leading slash and takes one path component per round. For
  // "/NetworkServices/X/IPv4" the rounds look up "NetworkServices", "X" and "IPv4".
  size_t start = 1;
  while (at && start < path.size()) {
    size_t end = path.find('/', start);
    // The last component has no slash after it. Its end becomes the path's size, so the next start
    // lies one past that and the loop ends.
    if (end == std::string::npos) end = path.size();
    // A component that is not found leaves a null here, which stops the loop and makes the
    // function return an empty Dictionary.
    at = sim::DictionaryOf(at, path.substr(start, end - start));
    start = end + 1;
  }
  // The dictionary reached by the walk belongs to the tree, which is released on return, so the
  // caller gets a deep copy and not a pointer into it.
  return at ? Dictionary(const_cast<cf::CFMutableDictionaryRef>(static_cast<cf::CFDictionaryRef>(
                  cf::CFPropertyListCreateDeepCopy(nullptr, at, 1))))
            : Dictionary();
}

// ---- the current settings from the dynamic store

struct StoreCase {
  const char* name;
  const char* method;  // "" : the preferences' IPv4 entity has no ConfigMethod
  std::function<void(cf::CFMutableDictionaryRef)> ipv4;  // null: no state entry
  std::function<void(cf::CFMutableDictionaryRef)> dns;   // null: no state entry
  // The servers in the service's preferences, as opposed to those in the running state above.
  Strings configuredDns;
  const char *address, *mask, *router;
  Strings servers;
};

// Writes an array even for a single address. Rows that set the key as a plain string instead cover
// the other accepted form.
void Addresses(cf::CFMutableDictionaryRef d, const Strings& values) { sim::SetStrings(d, "Addresses", values); }

const StoreCase kStoreCases[] = {
    {"DhcpTakesTheRouterKey", "DHCP",
     [](cf::CFMutableDictionaryRef d) {
       Addresses(d, {"127.20.1.100"});
       sim::SetStrings(d, "SubnetMasks", {"255.255.255.0"});
       sim::SetString(d, "Router", "127.20.1.1");
       // The signature names .254 while the Router key names .1, so the result shows which of the
       // two was read.
       sim::SetString(d, "NetworkSignature", "IPv4.Router=127.20.1.254");
     },
     [](cf::CFMutableDictionaryRef d) { sim::SetStrings(d, "ServerAddresses", {"127.20.1.1"}); },
     {},
     "127.20.1.100", "255.255.255.0", "127.20.1.1", {"127.20.1.1"}},
    {"ManualTakesTheSignaturesRouter", "Manual",
     [](cf::CFMutableDictionaryRef d) {
       sim::SetString(d, "Addresses", "127.20.1.20");
       sim::SetString(d, "SubnetMasks", "255.255.255.0");
       sim::SetString(d, "Router", "127.20.1.1");
       sim::SetString(d, "NetworkSignature", "IPv4.Router=127.20.1.254;IPv4.RouterHardwareAddress=02:7f:14:01:00:fe");
     },
     nullptr, {}, "127.20.1.20", "255.255.255.0", "127.20.1.254", {}},
    {"ManualWithoutASignatureRouterHasNone", "Manual",
     [](cf::CFMutableDictionaryRef d) {
       Addresses(d, {"127.20.1.20"});
       sim::SetString(d, "Router", "127.20.1.1");
       sim::SetString(d, "NetworkSignature", "IPv4.RouterHardwareAddress=02:7f:14:01:00:01");
     },
     nullptr, {}, "127.20.1.20", "255.255.255.255", "0.0.0.0", {}},
    {"TwoAddressesGiveTheFirst", "DHCP",
     [](cf::CFMutableDictionaryRef d) {
       Addresses(d, {"127.20.1.100", "127.20.1.101"});
       // The mask is taken from the front of its list just as the address is, so the two still
       // belong together.
       sim::SetStrings(d, "SubnetMasks", {"255.255.255.0", "255.255.0.0"});
     },
     nullptr, {}, "127.20.1.100", "255.255.255.0", "0.0.0.0", {}},
    {"NoStateGivesTheDefaultsAndNoConfiguredServers", "DHCP", nullptr, nullptr, {"127.20.1.53"},
     "0.0.0.0", "255.255.255.255", "0.0.0.0", {}},
    {"ConfiguredServersWhenAnAddressIsKnown", "DHCP",
     [](cf::CFMutableDictionaryRef d) { Addresses(d, {"127.20.1.100"}); }, nullptr,
     {"127.20.1.53", "127.20.1.54"}, "127.20.1.100", "255.255.255.255", "0.0.0.0", {"127.20.1.53", "127.20.1.54"}},
    {"AServerStringIsOneServer", "DHCP", [](cf::CFMutableDictionaryRef d) { Addresses(d, {"127.20.1.100"}); },
     [](cf::CFMutableDictionaryRef d) { sim::SetString(d, "ServerAddresses", "127.20.1.1"); }, {"127.20.1.53"},
     "127.20.1.100", "255.255.255.255", "0.0.0.0", {"127.20.1.1"}},
    {"ServersThatAreNoAddressesStayAsZero", "DHCP",
     [](cf::CFMutableDictionaryRef d) { Addresses(d, {"127.20.1.100"}); },
     [](cf::CFMutableDictionaryRef d) { sim::SetStrings(d, "ServerAddresses", {"127.20.1.1", "resolver"}); }, {},
     "127.20.1.100", "255.255.255.255", "0.0.0.0", {"127.20.1.1", "0.0.0.0"}},
    {"ADnsStateWithoutServersIsNoFallback", "DHCP",
     [](cf::CFMutableDictionaryRef d) { Addresses(d, {"127.20.1.100"}); }, [](cf::CFMutableDictionaryRef) {},
     {"127.20.1.53"}, "127.20.1.100", "255.255.255.255", "0.0.0.0", {}},
    {"InvalidTextsReadAsZero", "DHCP",
     [](cf::CFMutableDictionaryRef d) {
       Addresses(d, {"999.1.1.1"});
       sim::SetStrings(d, "SubnetMasks", {"mask"});
       sim::SetString(d, "Router", "127.20.1");
     },
     nullptr, {}, "0.0.0.0", "0.0.0.0", "0.0.0.0", {}},
    {"NoConfigMethodCountsAsDhcp", "",
     [](cf::CFMutableDictionaryRef d) {
       Addresses(d, {"127.20.1.100"});
       sim::SetString(d, "Router", "127.20.1.1");
     },
     nullptr, {}, "127.20.1.100", "255.255.255.255", "127.20.1.1", {}},
};

class CurrentSettings : public test::NetworkingTest, public testing::WithParamInterface<StoreCase> {};

TEST_P(CurrentSettings, ComeFromTheDynamicStore) {
  const StoreCase& c = GetParam();
  sim::WorldService& service = builder.Ethernet("en0");
  // A manual service gets the address and mask that the manual rows expect, so its preferences
  // agree with the state entry that is laid over it.
  if (std::string(c.method) == "Manual") {
    service.method = "Manual";
    service.address = "127.20.1.20";
    service.subnetMask = "255.255.255.0";
  }
  service.dns = c.configuredDns;
  const std::string prefix = "State:/Network/Service/" + service.id;
  // With a null function no override is made, and the entry is whatever the simulated host itself
  // provides for the service.
  if (c.ipv4) builder.Override(prefix + "/IPv4", Entity(c.ipv4).Get());
  if (c.dns) builder.Override(prefix + "/DNS", Entity(c.dns).Get());
  ASSERT_TRUE(Start());
  // No method means storing an empty IPv4 entity over the existing one. This happens after Start
  // because the helper goes through the preferences calls of the running host.
  if (std::string(c.method).empty())
    WritePreferences("/NetworkServices/" + service.id + "/IPv4", sim::NewDictionary().Get());

  const IpNetworkAdapter adapter = IpNetworkAdapter::FromServiceId(Text(service.id));
  const Ip4Settings settings = adapter.GetIp4Settings();
  // Settings without any state are still a record filled with defaults. A null handle is kept for
  // a null adapter or a service that no longer exists.
  ASSERT_FALSE(settings.IsNull());
  EXPECT_EQ(test::Utf8(settings.GetAddress().ToString()), c.address);
  EXPECT_EQ(test::Utf8(settings.GetSubnetMask().ToString()), c.mask);
  EXPECT_EQ(test::Utf8(settings.GetRouter().ToString()), c.router);
  EXPECT_EQ(Texts(settings.GetDnsServers()), c.servers);
  // The single getters must agree with the snapshot taken above; nothing moves the clock in
  // between.
  EXPECT_EQ(test::Utf8(adapter.GetIpAddress().ToString()), c.address);
  EXPECT_EQ(test::Utf8(adapter.GetSubnetMask().ToString()), c.mask);
  EXPECT_EQ(test::Utf8(adapter.GetRouterAddress().ToString()), c.router);
  EXPECT_EQ(Texts(adapter.GetDnsServers()), c.servers);
}

// The last argument turns the row's name into the test's name. GoogleTest wants these unique and
// made of letters and digits, so new rows need names without spaces.
INSTANTIATE_TEST_SUITE_P(Fixtures, CurrentSettings, testing::ValuesIn(kStoreCases),
                         [](const testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

// Gives the tests a wired service on a small LAN with a DHCP server, and a Wi-Fi service with no
// link. A test can still change the wired service through the pointer before it calls Start.
class IpNetworkAdapterTest : public test::NetworkingTest {
 protected:
  void SetUp() override {
    NetworkingTest::SetUp();
    sim::WorldLan& lan = builder.Lan("home", "127.20.1.0/24");
    // For the first two simulated seconds the wired service has no address. Tests that need one
    // advance the clock by 2000, and the renewal tests rely on this being longer than the one
    // second a refresh waits.
    lan.dhcp.leaseDelayMs = 2000;
    lan.dns = {"127.20.1.1"};
    wired = &builder.Ethernet("en0");
    wired->link = "home";
    wifi = &builder.Wifi("en1");
  }
  // Makes a new view on each call, so a test that calls it again does not depend on anything an
  // earlier adapter object holds.
  IpNetworkAdapter Wired() { return IpNetworkAdapter::FromServiceId(Text(wired->id)); }
  std::string Path(const char* entity) { return "/NetworkServices/" + wired->id + "/" + entity; }
  sim::WorldService* wired = nullptr;
  sim::WorldService* wifi = nullptr;
};

TEST_F(IpNetworkAdapterTest, ALeasedServiceReadsItsLeaseOnceTheDelayHasPassed) {
  ASSERT_TRUE(Start());
  // Before the lease the address reads as empty; this is no error, and the service exists all the
  // same.
  EXPECT_TRUE(Wired().GetIpAddress().IsEmpty());
  clock.Advance(2000);
  const Ip4Settings settings = Wired().GetIp4Settings();
  EXPECT_EQ(test::Utf8(settings.GetAddress().ToString()), "127.20.1.100");
  EXPECT_EQ(test::Utf8(settings.GetSubnetMask().ToString()), "255.255.255.0");
  EXPECT_EQ(test::Utf8(settings.GetRouter().ToString()), "127.20.1.1");
  EXPECT_EQ(Texts(settings.GetDnsServers()), Strings{"127.20.1.1"});
  EXPECT_TRUE(settings.IsValid());
  EXPECT_TRUE(Wired().IsDhcpEnabled());
}

TEST_F(IpNetworkAdapterTest, NoSettingsForTheNullAdapterOrAServiceThatIsGone) {
  ASSERT_TRUE(Start());
  EXPECT_TRUE(IpNetworkAdapter().GetIp4Settings().IsNull());
  EXPECT_TRUE(IpNetworkAdapter().GetStaticIp4Settings().IsNull());
  // The null adapter has to answer without touching the system. This count must be checked before
  // the next adapter is used, since looking up a missing service may make calls of its own.
  EXPECT_EQ(sc::TotalCallCount(), 0);
  const IpNetworkAdapter gone(0x41, "00000000-0000-4000-8000-000000000099");
  EXPECT_TRUE(gone.GetIp4Settings().IsNull());
  EXPECT_TRUE(gone.GetStaticIp4Settings().IsNull());
  EXPECT_FALSE(gone.IsDhcpEnabled());
  // The settings are null for a missing service, and the getter passes on the default that a null
  // handle gives.
  EXPECT_EQ(test::Utf8(gone.GetSubnetMask().ToString()), "255.255.255.255");
}

// ---- the configured settings

TEST_F(IpNetworkAdapterTest, StaticSettingsTakeOnlyWhatIsUsable) {
  ASSERT_TRUE(Start());
  struct Case {
    const char* name;
    std::function<void(cf::CFMutableDictionaryRef)> ipv4;
    std::function<void(cf::CFMutableDictionaryRef)> dns;  // null: no DNS entity
    // Whether the result should be a null handle, which is the case when no part of the entities
    // was usable.
    bool null;
    const char *address, *mask, *router;
    Strings servers;
  };
  const Case cases[] = {
      {"everything",
       [](cf::CFMutableDictionaryRef d) {
         sim::SetString(d, "ConfigMethod", "Manual");
         Addresses(d, {"127.20.1.20", "127.20.1.21"});
         sim::SetStrings(d, "SubnetMasks", {"255.255.255.0"});
         sim::SetString(d, "Router", "127.20.1.1");
       },
       [](cf::CFMutableDictionaryRef d) { sim::SetStrings(d, "ServerAddresses", {"127.20.1.53", "0.0.0.0", "bad"}); },
       false, "127.20.1.20", "255.255.255.0", "127.20.1.1", {"127.20.1.53"}},
      {"unusable router and mask",
       [](cf::CFMutableDictionaryRef d) {
         sim::SetString(d, "Addresses", "127.20.1.20");
         sim::SetString(d, "SubnetMasks", "255.0.255.0");
         sim::SetString(d, "Router", "0.0.0.0");
       },
       [](cf::CFMutableDictionaryRef d) { sim::SetStrings(d, "ServerAddresses", {"0.0.0.0"}); }, false,
       "127.20.1.20", "255.255.255.255", "0.0.0.0", {}},
      {"nothing usable",
       [](cf::CFMutableDictionaryRef d) {
         Addresses(d, {"0.0.0.0"});
         sim::SetStrings(d, "SubnetMasks", {"255.255.255.255"});
       },
       nullptr, true, "0.0.0.0", "255.255.255.255", "0.0.0.0", {}},
      {"servers only, from an array only",
       [](cf::CFMutableDictionaryRef) {},
       [](cf::CFMutableDictionaryRef d) { sim::SetStrings(d, "ServerAddresses", {"127.20.1.53"}); }, false,
       "0.0.0.0", "255.255.255.255", "0.0.0.0", {"127.20.1.53"}},
      {"a server string is not read", [](cf::CFMutableDictionaryRef) {},
       [](cf::CFMutableDictionaryRef d) { sim::SetString(d, "ServerAddresses", "127.20.1.53"); }, true, "0.0.0.0",
       "255.255.255.255", "0.0.0.0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WritePreferences(Path("IPv4"), Entity(c.ipv4).Get());
    // The rows share one host, so what a row stored is still there for the next. A row without DNS
    // has to store an empty entity, or it would see the servers written before it.
    if (c.dns)
      WritePreferences(Path("DNS"), Entity(c.dns).Get());
    else
      WritePreferences(Path("DNS"), sim::NewDictionary().Get());
    const Ip4Settings settings = Wired().GetStaticIp4Settings();
    EXPECT_EQ(settings.IsNull(), c.null);
    EXPECT_EQ(test::Utf8(settings.GetAddress().ToString()), c.address);
    EXPECT_EQ(test::Utf8(settings.GetSubnetMask().ToString()), c.mask);
    EXPECT_EQ(test::Utf8(settings.GetRouter().ToString()), c.router);
    EXPECT_EQ(Texts(settings.GetDnsServers()), c.servers);
  }
}

Array<Ip4Address> Servers(const Strings& texts) {
  Array<Ip4Address> servers;
  for (const std::string& text : texts) servers.Append(Ip4Address::FromString(Text(text)));
  return servers;
}

TEST_F(IpNetworkAdapterTest, SetIp4SettingsRefusesInvalidValuesWithoutTakingTheLock) {
  ASSERT_TRUE(Start());
  IpNetworkAdapter adapter = Wired();
  const Ip4Address address(127, 20, 1, 20), mask(255, 255, 255, 0), router(127, 20, 1, 1);
  EXPECT_FALSE(adapter.SetIp4Settings(address, mask, router, Servers({})));
  EXPECT_FALSE(adapter.SetIp4Settings(address, mask, Ip4Address(127, 20, 2, 1), Servers({"127.20.1.1"})));
  EXPECT_FALSE(adapter.SetIp4Settings(address, mask, router, Servers({"127.0.0.1"})));
  EXPECT_FALSE(adapter.SetIp4Settings(address, Ip4Address(255, 0, 255, 0), router, Servers({"127.20.1.1"})));
  EXPECT_FALSE(IpNetworkAdapter().SetIp4Settings(address, mask, router, Servers({"127.20.1.1"})));
  // The lock count shows that the values are checked first. A refused call must not hold up
  // another process that wants the preferences.
  EXPECT_EQ(sc::CallCount("SCPreferencesLock"), 0);
  EXPECT_EQ(simHost->Counter("Commits"), 0);
  EXPECT_TRUE(adapter.IsDhcpEnabled());
}

TEST_F(IpNetworkAdapterTest, SetIp4SettingsWritesExactlyTheTwoEntities) {
  ASSERT_TRUE(Start());
  IpNetworkAdapter adapter = Wired();
  ASSERT_TRUE(adapter.SetIp4Settings(Ip4Address(127, 20, 1, 20), Ip4Address(255, 255, 255, 0),
                                     Ip4Address(127, 20, 1, 1), Servers({"127.20.1.53", "127.20.1.54"})));
  // The expected entities are built in full and compared as wholes, so an extra key left over from
  // the DHCP configuration would fail just as a missing one would.
  Dictionary ipv4 = Entity([](cf::CFMutableDictionaryRef d) {
    sim::SetString(d, "ConfigMethod", "Manual");
    Addresses(d, {"127.20.1.20"});
    sim::SetString(d, "Router", "127.20.1.1");
    sim::SetStrings(d, "SubnetMasks", {"255.255.255.0"});
  });
  Dictionary dns = Entity([](cf::CFMutableDictionaryRef d) {
    sim::SetStrings(d, "ServerAddresses", {"127.20.1.53", "127.20.1.54"});
  });
  EXPECT_TRUE(cf::CFEqual(Stored(*simHost, Path("IPv4")).Get(), ipv4.Get()));
  EXPECT_TRUE(cf::CFEqual(Stored(*simHost, Path("DNS")).Get(), dns.Get()));
  EXPECT_FALSE(adapter.IsDhcpEnabled());
  // Both entities go out in one commit and one apply, so no reader can meet the new address with
  // the old servers.
  EXPECT_EQ(simHost->Counter("Commits"), 1);
  EXPECT_EQ(simHost->Counter("Applies"), 1);
  // Applied: the running state is the manual one.
  const Ip4Settings settings = adapter.GetIp4Settings();
  EXPECT_EQ(test::Utf8(settings.GetAddress().ToString()), "127.20.1.20");
  EXPECT_EQ(test::Utf8(settings.GetRouter().ToString()), "127.20.1.1");
  EXPECT_EQ(Texts(settings.GetDnsServers()), (Strings{"127.20.1.53", "127.20.1.54"}));
  // The configured settings must show the new address as well; they are read from the preferences,
  // while the check above followed the running state.
  const Ip4Settings configured = adapter.GetStaticIp4Settings();
  EXPECT_EQ(test::Utf8(configured.GetAddress().ToString()), "127.20.1.20");
  EXPECT_TRUE(Traces().empty());
}

TEST_F(IpNetworkAdapterTest, SetIp4SettingsWhoseSaveFailsIsFalseWithItsTraces) {
  builder.Fault("CommitFails", 1);
  ASSERT_TRUE(Start());
  EXPECT_FALSE(Wired().SetIp4Settings(Ip4Address(127, 20, 1, 20), Ip4Address(255, 255, 255, 0),
                                      Ip4Address(127, 20, 1, 1), Servers({"127.20.1.53"})));
  // A failed save leaves two traces, first from the step that failed and then from the setter that
  // gives up. The texts are compared to the letter, line breaks and tabs included, so a change to
  // a message has to be made here too.
  EXPECT_EQ(Traces(), (Strings{"0 Failed to commit SCPreferences!\n\t  SCError == 1001, SCErrorString == "
                               "\"The operation failed\"",
                               "0 Failed to save SCPreferences when settings Static IP Settings!\n\t  SCError == "
                               "1001, SCErrorString == \"The operation failed\""}));
  // The service still uses DHCP: a failed commit leaves the stored configuration as it was.
  EXPECT_TRUE(Wired().IsDhcpEnabled());
}

TEST_F(IpNetworkAdapterTest, WritersFailForAProcessThatIsNotRoot) {
  ASSERT_TRUE(Start(sim::Role::User));
  IpNetworkAdapter adapter = Wired();
  EXPECT_FALSE(adapter.SetIp4Settings(Ip4Address(127, 20, 1, 20), Ip4Address(255, 255, 255, 0),
                                      Ip4Address(127, 20, 1, 1), Servers({"127.20.1.53"})));
  EXPECT_FALSE(adapter.RefreshConfiguration());
  // Two refused writers, two traces in all. The counters below show that neither got as far as a
  // commit or a refresh.
  EXPECT_EQ(Traces().size(), 2u);
  EXPECT_EQ(simHost->Counter("Commits"), 0);
  EXPECT_EQ(simHost->Counter("Refreshes"), 0);
}

// ---- DHCP and renewal

TEST_F(IpNetworkAdapterTest, EnableDhcpOnADhcpServiceWritesNothing) {
  ASSERT_TRUE(Start());
  // Already being on DHCP counts as success. The call returns true without a save and without the
  // renewal, as the zero sleep time shows.
  EXPECT_TRUE(Wired().EnableDhcp());
  EXPECT_EQ(sc::CallCount("SCPreferencesLock"), 0);
  EXPECT_EQ(simHost->Counter("Commits"), 0);
  EXPECT_EQ(clock.SleptMilliseconds(), 0);
}

TEST_F(IpNetworkAdapterTest, EnableDhcpStoresDhcpEmptiesTheServersAndRenews) {
  // The service starts out manual with all its fields filled, so the checks below can tell whether
  // anything of them survives the switch.
  wired->method = "Manual";
  wired->address = "127.20.1.20";
  wired->subnetMask = "255.255.255.0";
  wired->router = "127.20.1.1";
  wired->dns = {"127.20.1.53"};
  ASSERT_TRUE(Start());
  IpNetworkAdapter adapter = Wired();
  ASSERT_FALSE(adapter.IsDhcpEnabled());
  EXPECT_TRUE(adapter.EnableDhcp());
  // The IPv4 entity is replaced, not edited: the method is its sole key afterwards, and the old
  // address, mask and router are gone.
  EXPECT_TRUE(cf::CFEqual(Stored(*simHost, Path("IPv4")).Get(),
                          Entity([](cf::CFMutableDictionaryRef d) { sim::SetString(d, "ConfigMethod", "DHCP"); }).Get()));
  EXPECT_TRUE(cf::CFEqual(Stored(*simHost, Path("DNS")).Get(), sim::NewDictionary().Get()));
  EXPECT_EQ(simHost->Counter("Refreshes"), 1);
  EXPECT_EQ(clock.SleptMilliseconds(), 1000);
  EXPECT_TRUE(Traces().empty());
  // The renewal waited a second of the lease's two.
  EXPECT_TRUE(adapter.GetIpAddress().IsEmpty());
  // The sleep inside the renewal moved the simulated clock by 1000, so another 1000 completes the
  // 2000 of the lease delay.
  clock.Advance(1000);
  EXPECT_EQ(test::Utf8(adapter.GetIpAddress().ToString()), "127.20.1.100");
}

TEST_F(IpNetworkAdapterTest, EnableDhcpWhoseSaveFailsRenewsNothing) {
  wired->method = "Manual";
  wired->address = "127.20.1.20";
  wired->subnetMask = "255.255.255.0";
  // Here the commit goes through and the apply fails, the other half of a save that can go wrong.
  builder.Fault("ApplyFails", 1);
  ASSERT_TRUE(Start());
  EXPECT_FALSE(Wired().EnableDhcp());
  EXPECT_EQ(Traces(), (Strings{"0 Failed to apply SCPreferences!\n\t  SCError == 1001, SCErrorString == "
                               "\"The operation failed\"",
                               "0 Failed to save SCPrefs when tyring to  SCNetworkInterfaceForceConfigurationRefresh!"
                               "\n\t  SCError == 1001, SCErrorString == \"The operation failed\""}));
  // The renewal comes after the save and depends on it; a failed apply must not restart the lease.
  EXPECT_EQ(simHost->Counter("Refreshes"), 0);
}

TEST_F(IpNetworkAdapterTest, RefreshRenewsTheLeaseAndWaitsASecond) {
  ASSERT_TRUE(Start());
  clock.Advance(2000);
  EXPECT_TRUE(Wired().RefreshConfiguration());
  // The second of waiting belongs to a refresh that went through. The failing refresh in a later
  // test sleeps for no time at all.
  EXPECT_EQ(clock.SleptMilliseconds(), 1000);
  EXPECT_EQ(simHost->Counter("Refreshes"), 1);
  EXPECT_TRUE(Traces().empty());
  EXPECT_FALSE(IpNetworkAdapter().RefreshConfiguration());
}

TEST_F(IpNetworkAdapterTest, RefreshWhoseCallFailsIsTraced) {
  builder.Fault("RefreshFails", 1);
  ASSERT_TRUE(Start());
  EXPECT_FALSE(Wired().RefreshConfiguration());
  EXPECT_EQ(Traces(), Strings{"0 Failed to perform SCNetworkInterfaceForceConfigurationRefresh!\n\t  SCError == "
                              "1001, SCErrorString == \"The operation failed\""});
  // With nothing under way there is nothing to wait for, so the failure is reported at once.
  EXPECT_EQ(clock.SleptMilliseconds(), 0);
}

TEST_F(IpNetworkAdapterTest, RefreshWithoutTheFrameworkIsTraced) {
  builder.Base().systemConfigurationPresent = false;
  ASSERT_TRUE(Start());
  EXPECT_FALSE(Wired().RefreshConfiguration());
  // Without the framework the attempt ends at loading it. One trace is expected, not the second
  // one that follows when just the function is missing.
  EXPECT_EQ(Traces(), Strings{"0 Couldn't load the SystemConfiguration framework dynamically!"});
}

TEST_F(IpNetworkAdapterTest, RefreshWithoutTheFunctionIsTracedTwice) {
  builder.Base().refreshSymbol = false;
  ASSERT_TRUE(Start());
  EXPECT_FALSE(Wired().RefreshConfiguration());
  const Strings traces = Traces();
  ASSERT_EQ(traces.size(), 2u);
  // rfind with position 0 tests for a prefix. The rest of the line is the loader's own error text,
  // which differs between systems and is not compared in full.
  EXPECT_EQ(traces[0].rfind("0 Failed to load SCNetworkInterfaceForceConfigurationRefresh function!  Error = ", 0), 0u)
      << traces[0];
  // The function's name occurs first at offsets 17 to 59 of the line. Searching from 70 skips that
  // one, so a match has to come from the error text after the prefix.
  EXPECT_NE(traces[0].find("SCNetworkInterfaceForceConfigurationRefresh", 70), std::string::npos) << traces[0];
  // No SystemConfiguration call failed here, the function was simply not found, so the second
  // trace reports error 0 and "Success".
  EXPECT_EQ(traces[1], "0 Failed to perform SCNetworkInterfaceForceConfigurationRefresh!\n\t  SCError == 0, "
                       "SCErrorString == \"Success\"");
}

// ---- link and hardware addresses

TEST(NetworkSignature, ItemsAreTrimmedSplitAndTheLastWins) {
  // Items are split at semicolons and blanks around key and value are cut. An item counts when it
  // has exactly one equals sign: "IPv4.Router" and "IPv4.Router=a=b" are passed over and the value
  // from the other item stands. Keys are compared whole and with their case, so the hardware
  // address item does not answer for "IPv4.Router". A missing key gives an empty text.
  const struct {
    const char* signature;
    const char* key;
    const char* value;
  } cases[] = {
      {"IPv4.Router=127.20.1.1;IPv4.RouterHardwareAddress=02:7f:14:01:00:01", "IPv4.Router", "127.20.1.1"},
      {"IPv4.Router=127.20.1.1;IPv4.RouterHardwareAddress=02:7f:14:01:00:01", "IPv4.RouterHardwareAddress",
       "02:7f:14:01:00:01"},
      {"  IPv4.Router =  127.20.1.1 ;x", "IPv4.Router", "127.20.1.1"},
      {"IPv4.Router;IPv4.Router=127.20.1.2", "IPv4.Router", "127.20.1.2"},
      {"IPv4.Router=127.20.1.1;IPv4.Router=127.20.1.2", "IPv4.Router", "127.20.1.2"},
      {"IPv4.Router=127.20.1.2;IPv4.Router=a=b", "IPv4.Router", "127.20.1.2"},
      {"ipv4.router=127.20.1.1", "IPv4.Router", ""},
      {"IPv4.RouterHardwareAddress=02:7f:14:01:00:01", "IPv4.Router", ""},
      {"", "IPv4.Router", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signature);
    EXPECT_EQ(test::Utf8(Internal::SignatureValue(Text(c.signature), Text(c.key))), c.value);
  }
}

TEST_F(IpNetworkAdapterTest, LinkStateAndTheTwoHardwareAddresses) {
  // A PPP service on top of the wired port. It reports no link and no hardware address of its own
  // even while en0 has both.
  sim::WorldService& ppp = builder.Ppp("en0");
  ASSERT_TRUE(Start());
  EXPECT_TRUE(Wired().IsLinkActive());
  EXPECT_FALSE(IpNetworkAdapter::FromServiceId(Text(wifi->id)).IsLinkActive());
  EXPECT_FALSE(IpNetworkAdapter::FromServiceId(Text(ppp.id)).IsLinkActive());
  EXPECT_FALSE(IpNetworkAdapter().IsLinkActive());
  // An empty network name takes the link away; naming the LAN again below restores it.
  ASSERT_TRUE(simHost->SetLink("en0", ""));
  EXPECT_FALSE(Wired().IsLinkActive());
  ASSERT_TRUE(simHost->SetLink("en0", "home"));

  EXPECT_EQ(test::Utf8(Wired().GetHardwareAddress().ToString()), "02:00:00:00:00:01");
  EXPECT_EQ(test::Utf8(Wired().GetMacAddress().ToString()), "02:00:00:00:00:01");
  EXPECT_TRUE(IpNetworkAdapter::FromServiceId(Text(ppp.id)).GetHardwareAddress().IsEmpty());
  EXPECT_TRUE(IpNetworkAdapter().GetHardwareAddress().IsEmpty());
  // The router's hardware address is unknown until the lease has arrived, which is why the same
  // getter is called again after the clock has moved.
  EXPECT_TRUE(Wired().GetRouterHardwareAddress().IsEmpty());
  clock.Advance(2000);
  // The text form uses upper-case hex digits, whatever the case in the source it was read from.
  EXPECT_EQ(test::Utf8(Wired().GetRouterHardwareAddress().ToString()), "02:7F:14:01:00:01");
  EXPECT_EQ(test::Utf8(Wired().GetRouterMacAddress().ToString()), "02:7F:14:01:00:01");
}

TEST_F(IpNetworkAdapterTest, EnumerationKeepsTheServiceOrder) {
  sim::WorldService& second = builder.Ethernet("en2");
  // The order set here differs from the order in which the services were added (wired, Wi-Fi,
  // second), so an enumeration in creation order would be noticed.
  builder.Base().serviceOrder = {wifi->id, second.id, wired->id};
  ASSERT_TRUE(Start());
  Strings ip, wiredIds;
  for (const IpNetworkAdapter& adapter : IpNetworkAdapter::Enumerate()) ip.push_back(test::Utf8(adapter.GetId()));
  // The wired enumeration leaves out the Wi-Fi service and keeps the relative order of the other
  // two.
  for (const WiredIpAdapter& adapter : WiredIpAdapter::Enumerate()) {
    wiredIds.push_back(test::Utf8(adapter.GetId()));
    EXPECT_EQ(adapter.GetType(), 0x41);
  }
  EXPECT_EQ(ip, (Strings{wifi->id, second.id, wired->id}));
  EXPECT_EQ(wiredIds, (Strings{second.id, wired->id}));
  // The same service carries a different type depending on the class through which it was looked
  // up, so the type says how the view was made and not just what the port is.
  EXPECT_EQ(WiredIpAdapter::FromServiceId(Text(wired->id)).GetType(), 0x41);
  EXPECT_EQ(IpNetworkAdapter::FromServiceId(Text(wired->id)).GetType(), 0x01);
  // Views share one record.
  const Adapter adapter = Adapter::Create(Text(wired->id), 0x41);
  WiredIpAdapter view(adapter);
  WiredIpAdapter other;
  // Assigning to a default-made view must carry over both the type and the link to the service.
  other = view;
  EXPECT_EQ(other.GetType(), 0x41);
  EXPECT_EQ(test::Utf8(other.GetBsdName()), "en0");
}

// ---- the ARP table

// One routing message as the kernel writes it.
std::vector<uint8_t> Message(const uint8_t ip[4], const std::vector<uint8_t>& mac, const std::string& name = "",
                             uint8_t destinationLength = 16) {
  std::vector<uint8_t> bytes(sizeof(host::rt_msghdr));
  // A length byte of 0 still takes up four bytes in the message. That is why the vector's size and
  // the length written into it below can differ.
  std::vector<uint8_t> destination(destinationLength == 0 ? 4 : destinationLength, 0);
  destination[0] = destinationLength;
  destination[1] = host::kAfInet;
  // The IP address sits at offset 4 and needs eight bytes in total. A shorter destination is left
  // without one instead of being written past its end.
  if (destination.size() >= 8) std::memcpy(destination.data() + 4, ip, 4);
  bytes.insert(bytes.end(), destination.begin(), destination.end());
  std::vector<uint8_t> link(8, 0);
  // The fixed part is 8 bytes and the name and the address follow it. For "en0" and a six-byte MAC
  // this is 8 + 3 + 6 = 17; the padding to 20 further down is not counted.
  link[0] = static_cast<uint8_t>(8 + name.size() + mac.size());
  link[1] = host::kAfLink;
  link[5] = static_cast<uint8_t>(name.size());
  link[6] = static_cast<uint8_t>(mac.size());
  link.insert(link.end(), name.begin(), name.end());
  link.insert(link.end(), mac.begin(), mac.end());
  while (link.size() < 20) link.push_back(0);
  bytes.insert(bytes.end(), link.begin(), link.end());
  // The length covers header, both addresses and padding. It is stored last, in the host's byte
  // order, because the size is known only now; a reader uses it to find the next message.
  const uint16_t length = static_cast<uint16_t>(bytes.size());
  std::memcpy(bytes.data(), &length, 2);
  return bytes;
}

// Puts the messages end to end with nothing between them, so each one is found solely through the
// length of the one before.
std::vector<uint8_t> Join(const std::vector<std::vector<uint8_t>>& messages) {
  std::vector<uint8_t> all;
  for (const auto& message : messages) all.insert(all.end(), message.begin(), message.end());
  return all;
}

Strings Entries(const Array<ArpEntry>& entries) {
  Strings texts;
  for (const ArpEntry& entry : entries)
    texts.push_back(test::Utf8(entry.ip.ToString()) + " " + test::Utf8(entry.mac.ToString()));
  return texts;
}

const uint8_t kIp1[] = {192, 168, 1, 1}, kIp2[] = {192, 168, 1, 2}, kZeroIp[] = {0, 0, 0, 0};
const std::vector<uint8_t> kMac1{0, 0x11, 0x22, 0x33, 0x44, 0x55}, kMac2{0, 0x11, 0x22, 0x33, 0x44, 0x66};

TEST(ArpMessages, TheWalkReadsAddressesAfterTheirRoundedLengths) {
  // Named interfaces put the address after the name; incomplete, all-zero and
  // 0.0.0.0 entries are left out, duplicates are not (yet).
  const std::vector<uint8_t> buffer =
      Join({Message(kIp1, kMac1), Message(kIp2, kMac2, "en0"), Message(kIp2, {}), Message(kIp1, {0, 0, 0, 0, 0, 0}),
            Message(kZeroIp, kMac1), Message(kIp1, kMac1)});
  // Six messages go in and three entries come out. The first address appears twice, since
  // duplicates are removed when the table is built and not during this walk.
  EXPECT_EQ(Entries(Internal::ParseArpMessages(buffer.data(), buffer.size())),
            (Strings{"192.168.1.1 00:11:22:33:44:55", "192.168.1.2 00:11:22:33:44:66", "192.168.1.1 00:11:22:33:44:55"}));
  // A destination whose length byte is 0 takes 4 bytes: the link-level address follows them.
  const std::vector<uint8_t> zero = Join({Message(kIp1, kMac2, "", 0), Message(kIp2, kMac1)});
  const Array<ArpEntry> entries = Internal::ParseArpMessages(zero.data(), zero.size());
  ASSERT_EQ(entries.Size(), 2);
  // Only the hardware address of the first entry is checked, because its four-byte destination had
  // no room for an IP address. The second entry shows that the walk found its place again.
  EXPECT_EQ(test::Utf8(entries[0].mac.ToString()), "00:11:22:33:44:66");
  EXPECT_EQ(Entries(Array<ArpEntry>(std::vector<ArpEntry>{entries[1]})), Strings{"192.168.1.2 00:11:22:33:44:55"});
}

TEST(ArpMessages, AZeroOrOverLongLengthStopsTheWalk) {
  std::vector<uint8_t> zero = Message(kIp2, kMac2);
  // A length of 0 would never move the walk forward. It has to stop there, so the good message
  // after this one is not reported.
  zero[0] = zero[1] = 0;
  std::vector<uint8_t> buffer = Join({Message(kIp1, kMac1), zero, Message(kIp2, kMac2)});
  EXPECT_EQ(Entries(Internal::ParseArpMessages(buffer.data(), buffer.size())),
            Strings{"192.168.1.1 00:11:22:33:44:55"});

  std::vector<uint8_t> longer = Message(kIp2, kMac2);
  // 4000 is far more than the bytes left in the buffer. Following it would read past the end, so
  // the entries found before it are returned and the walk is over.
  const uint16_t length = 4000;
  std::memcpy(longer.data(), &length, 2);
  buffer = Join({Message(kIp1, kMac1), longer});
  EXPECT_EQ(Entries(Internal::ParseArpMessages(buffer.data(), buffer.size())),
            Strings{"192.168.1.1 00:11:22:33:44:55"});

  // A message too short for its own addresses is skipped; the next one is read.
  std::vector<uint8_t> shortened = Message(kIp1, kMac1);
  // Cuts the message after 8 bytes of its link-level address, which itself claims 14. The message
  // length is corrected to match, so this entry is unusable but the next message can still be
  // found.
  shortened.resize(sizeof(host::rt_msghdr) + 16 + 8);
  const uint16_t shortLength = static_cast<uint16_t>(shortened.size());
  std::memcpy(shortened.data(), &shortLength, 2);
  buffer = Join({shortened, Message(kIp2, kMac2)});
  EXPECT_EQ(Entries(Internal::ParseArpMessages(buffer.data(), buffer.size())),
            Strings{"192.168.1.2 00:11:22:33:44:66"});
  // A buffer cut inside a header ends the walk.
  buffer = Message(kIp1, kMac1);
  EXPECT_TRUE(Internal::ParseArpMessages(buffer.data(), 60).IsEmpty());
  EXPECT_TRUE(Internal::ParseArpMessages(nullptr, 0).IsEmpty());
}

class ArpTableTest : public test::NetworkingTest {
 protected:
  void SetUp() override {
    NetworkingTest::SetUp();
    // Data only: a world without peers, so no code runs against these addresses.
    builder.Ethernet("en0");
    builder.Arp("192.168.1.1", "00:11:22:33:44:55", "en0");
    builder.Arp("10.0.0.1", "00:11:22:33:44:01", "en0");
    builder.Arp("169.254.1.1", "00:11:22:33:44:02", "en0");
    builder.Arp("192.168.1.20", "", "en0");
    builder.Arp("192.168.1.30", "00:00:00:00:00:00", "en0");
    builder.Arp("192.168.1.1", "00:11:22:33:44:55", "en0");
    builder.Arp("192.168.1.40", "00:11:22:33:44:40", "en0");
  }
};

TEST_F(ArpTableTest, TheSubnetFilterLeavesOutOtherNetworksLinkLocalIncompleteAndDuplicates) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(Entries(IpNetworkAdapter::GetArpTable(Ip4Address(192, 168, 1, 10), Ip4Address(255, 255, 255, 0))),
            (Strings{"192.168.1.1 00:11:22:33:44:55", "192.168.1.40 00:11:22:33:44:40"}));
  EXPECT_EQ(Entries(IpNetworkAdapter::GetArpTable()),
            (Strings{"192.168.1.1 00:11:22:33:44:55", "10.0.0.1 00:11:22:33:44:01", "169.254.1.1 00:11:22:33:44:02",
                     "192.168.1.40 00:11:22:33:44:40"}));
  // An unusable address or mask gives an empty table. It must not fall back to the unfiltered one,
  // or a caller would take neighbours of other networks for its own.
  EXPECT_TRUE(IpNetworkAdapter::GetArpTable(Ip4Address(), Ip4Address(255, 255, 255, 0)).IsEmpty());
  EXPECT_TRUE(IpNetworkAdapter::GetArpTable(Ip4Address(192, 168, 1, 10), Ip4Address(255, 0, 255, 0)).IsEmpty());
}

// No world is started in this test; the table is then empty and the call does not fail in any
// other way.
TEST(ArpTableNullHost, IsEmpty) { EXPECT_TRUE(IpNetworkAdapter::GetArpTable().IsEmpty()); }

// ---- the tools

TEST_F(IpNetworkAdapterTest, PingBroadcastSendsTheRoundedUpSecondsToTheSubnetsBroadcast) {
  ASSERT_TRUE(Start());
  const Ip4Address router(127, 20, 1, 1), mask(255, 255, 255, 0);
  // A ping that nobody answers returns false but was run, so it still appears in the log below.
  EXPECT_FALSE(IpNetworkAdapter::PingBroadcast(router, mask, 1));  // nobody has an address there yet
  clock.Advance(2000);
  EXPECT_TRUE(IpNetworkAdapter::PingBroadcast(router, mask, 1500));
  EXPECT_TRUE(IpNetworkAdapter::PingBroadcast(router, mask, 1000));
  EXPECT_FALSE(IpNetworkAdapter::PingBroadcast(Ip4Address(127, 20, 7, 9), Ip4Address(255, 255, 0, 0), 2001));
  // The member takes the addresses from the adapter's own settings, so it needs the lease that
  // arrived above.
  EXPECT_TRUE(Wired().PingBroadcast(300));
  // Refused before any run.
  EXPECT_FALSE(IpNetworkAdapter::PingBroadcast(router, mask, 0));
  EXPECT_FALSE(IpNetworkAdapter::PingBroadcast(router, mask, -5));
  EXPECT_FALSE(IpNetworkAdapter::PingBroadcast(Ip4Address(), mask, 1000));
  EXPECT_FALSE(IpNetworkAdapter::PingBroadcast(router, Ip4Address(255, 255, 255, 255), 1000));
  // Milliseconds are rounded up to whole seconds: 1 and 300 become 1, 1500 becomes 2, 1000 stays 1
  // and 2001 becomes 3. Rounding down would turn the short ones into 0. The four refused calls
  // left no line.
  EXPECT_EQ(simHost->ToolLog(), (std::vector<Strings>{{"ping", "-t", "1", "127.20.1.255"},
                                                      {"ping", "-t", "2", "127.20.1.255"},
                                                      {"ping", "-t", "1", "127.20.1.255"},
                                                      {"ping", "-t", "3", "127.20.255.255"},
                                                      {"ping", "-t", "1", "127.20.1.255"}}));
}

TEST_F(IpNetworkAdapterTest, ClearArpTableRunsArpForOneInterfaceOrAll) {
  sim::WorldService& ppp = builder.Ppp("en0");
  ASSERT_TRUE(Start());
  EXPECT_TRUE(IpNetworkAdapter::ClearArpTable(String()));
  EXPECT_TRUE(Wired().ClearArpTable());
  EXPECT_FALSE(IpNetworkAdapter::FromServiceId(Text(ppp.id)).ClearArpTable());
  // Two runs for three calls: the PPP service was turned down before the tool started. An empty
  // name stands for all interfaces and leaves out the -i option.
  EXPECT_EQ(simHost->ToolLog(), (std::vector<Strings>{{"arp", "-d", "-a"}, {"arp", "-d", "-i", "en0", "-a"}}));
  EXPECT_TRUE(Traces().empty());
}

TEST_F(IpNetworkAdapterTest, ClearArpTableFailsOnAnExitCodeOrErrorText) {
  ASSERT_TRUE(Start(sim::Role::User));
  // As an ordinary user the tool itself fails, and its exit code is what the first trace below
  // reports.
  EXPECT_FALSE(Wired().ClearArpTable());
  simHost->SetRole(sim::Role::Root);
  // Now root, with a fault that makes the tool write to its error output. The second trace quotes
  // that text and no exit code, so error text alone is enough to count as failure.
  ASSERT_TRUE(simHost->InjectFault("ArpWritesError", 1));
  EXPECT_FALSE(IpNetworkAdapter::ClearArpTable(String()));
  EXPECT_EQ(Traces(), (Strings{"0 Clearing the ARP table exited with code: '1'",
                               "0 Clearing the ARP table failed with error: 'arp: writing to routing socket: "
                               "No such process\n'"}));
}

TEST(ClearArpTableNullHost, TheUnmappedToolNeverRuns) {
  // This test has no fixture to collect traces, so it registers a capture by hand.
  test::TraceCapture traces;
  AddTraceCallback(&traces);
  EXPECT_FALSE(IpNetworkAdapter::ClearArpTable(String()));
  // Has to come before the ASSERT below, which can leave the function: the callback points at a
  // local object that dies with it.
  RemoveAllTraceCallbacks();
  ASSERT_FALSE(traces.Utf8Lines().empty());
  EXPECT_EQ(traces.Utf8Lines().front(), "0 /usr/sbin/arp never launched!");
}

TEST_F(IpNetworkAdapterTest, FlushDnsCacheNeedsRootBeforeItRunsTheTool) {
  ASSERT_TRUE(Start(sim::Role::User));
  EXPECT_FALSE(IpNetworkAdapter::FlushDnsCache());
  EXPECT_EQ(Traces(), Strings{"0 Permission Denied when attempting to call FlushDnsCache!"});
  // The permission is checked before the tool is started, so the refusal leaves no line in the
  // log.
  EXPECT_TRUE(simHost->ToolLog().empty());
  simHost->SetRole(sim::Role::Root);
  EXPECT_TRUE(IpNetworkAdapter::FlushDnsCache());
  ASSERT_TRUE(simHost->InjectFault("DnsFlushFails", 1));
  EXPECT_FALSE(IpNetworkAdapter::FlushDnsCache());
  // Both calls made as root ran the tool, the failing one included, while the counter below stays
  // at 1 because the injected failure flushed nothing.
  EXPECT_EQ(simHost->ToolLog(), (std::vector<Strings>{{"dscacheutil", "-flushcache"}, {"dscacheutil", "-flushcache"}}));
  EXPECT_EQ(simHost->Counter("DnsFlushes"), 1);
}

}  // namespace
}  // namespace Ryx::Networking
