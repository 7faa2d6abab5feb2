// The application's Wi-Fi adapter on a simulated Mac: the router's factory
// networks among the scan results, every change sent as a daemon command
// (recorded), the captive-network list and the remembering of joined
// networks switched off for the run and restored. Built once per Wi-Fi back
// end, since its reads are the library's.
#include "app/TovelConnectWifiAdapter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/app/AdapterTestSupport.h"
#include "tests/support/InProcessDaemonClient.h"
#include "tests/platform/networking/WifiTestSupport.h"

// Each build's suites carry its back end's name, so the three builds' tests
// have names of their own.
#if defined(TCS_WIFI_BACKEND) && TCS_WIFI_BACKEND == 105
#define TCS_BACKEND_NAME MacOsX105
#elif defined(TCS_WIFI_BACKEND) && TCS_WIFI_BACKEND == 1
#define TCS_BACKEND_NAME CoreWLan1
#else
#define TCS_BACKEND_NAME CoreWLan2
#endif
// The ## operator pastes its operands unexpanded, so TCS_JOIN hands them through a second macro
// that sees them already replaced. Pasting directly in TCS_JOIN would give
// WifiAdapterTCS_BACKEND_NAME instead of, say, WifiAdapterCoreWLan2.
#define TCS_JOIN2(a, b) a##b
#define TCS_JOIN(a, b) TCS_JOIN2(a, b)
#define SUITE(name) TCS_JOIN(name, TCS_BACKEND_NAME)

namespace {

using Ryx::String;
using Ryx::Networking::WLanConnectionProfile;
using test::SentCommand;
using Lists = std::vector<std::vector<std::string>>;
using Strings = std::vector<std::string>;

// A test describes its world through builder first and then calls Begin, which starts the host and
// makes the adapter. The alias below gives this one class a suite name for each back end.
class WifiAdapter : public test::AdapterTest {
 protected:
  WifiAdapter() { wifi = &Wifi("en1"); }

  // Hides the base's Begin and runs it first. Until it has succeeded, adapter is a default one and
  // id is empty, so expected commands can only be put together afterwards.
  bool Begin() {
    if (!AdapterTest::Begin()) return false;
    adapter = TovelConnectWifiAdapter::FromServiceId(Id(wifi));
    id = wifi->id;
    return true;
  }

  int64_t Loads() const { return simHost->Counter("CaptiveNetworkLoads"); }

  // A join with the captive-network framework in the world's state: sent
  // all the same, no list recorded.
  void JoinsWithout(int64_t loads) {
    // A failed ASSERT leaves only this helper, not the test that called it. Both callers call it
    // last, so nothing goes on with a host that did not start.
    ASSERT_TRUE(Begin());
    EXPECT_TRUE(adapter.ConnectAndSave(WLanConnectionProfile::Make("Home", "secret passphrase", 5, 3, 3)));
    EXPECT_EQ(Loads(), loads);
    EXPECT_TRUE(simHost->CaptiveLists().empty());
    EXPECT_EQ(Sent().size(), 1u);
  }

  sim::WorldService* wifi = nullptr;
  TovelConnectWifiAdapter adapter;
  std::string id;
};

using SUITE(WifiAdapter) = WifiAdapter;

// ---- The router's factory networks

TEST_F(SUITE(WifiAdapter), FactoryNetworksAreOpenTovelNamesOfFiveCapitalsOrDigitsStrongestFirstEachOnce) {
  // Three of these seven beacons survive: Tovel7ab3c has small letters, Tovel12345 is secured,
  // Tovel123456 has six characters, and the two Tovel9X9X9 count as one network.
  builder.Bss("02:7f:14:01:00:01", "Tovel9X9X9").rssi = -70;  // the weaker access point, seen first
  builder.Bss("02:7f:14:01:00:02", "Tovel7ab3c").rssi = -30;
  sim::WorldBss& secured = builder.Bss("02:7f:14:01:00:03", "Tovel12345", "wpa2");
  secured.rssi = -35;
  secured.key = "secret passphrase";
  builder.Bss("02:7f:14:01:00:04", "Tovel123456").rssi = -38;
  builder.Bss("02:7f:14:01:00:05", "TovelZZZZZ").rssi = -60;
  builder.Bss("02:7f:14:01:00:06", "Tovel7AB3C").rssi = -45;
  builder.Bss("02:7f:14:01:00:07", "Tovel9X9X9").rssi = -50;
  ASSERT_TRUE(Begin());

  const Ryx::Array<Ryx::Networking::WLanBeacon> hotspots = adapter.GetFactoryResetHotspots();
  // Strongest first by the signal of the access point kept: -45, -50, -60. Had the -70 one been
  // kept for Tovel9X9X9, that name would come last.
  EXPECT_EQ(test::Ssids(hotspots), (Strings{"Tovel7AB3C", "Tovel9X9X9", "TovelZZZZZ"}));
  ASSERT_EQ(hotspots.Size(), 3);
  // The address ending in 07 is the stronger access point, which replaced the one seen before it.
  EXPECT_EQ(hotspots[1].GetBssid(), test::Mac("02:7f:14:01:00:07"));
  // The second number counts beacons before names are merged, so both Tovel9X9X9 are in the 7.
  EXPECT_TRUE(test::HasLogLine(Log(), "3 of 7 beacons are factory reset hotspots"));
  EXPECT_TRUE(Sent().empty());
}

TEST_F(SUITE(WifiAdapter), NoFactoryNetworkInRangeIsLoggedToo) {
  builder.Bss("02:7f:14:01:00:01", "Home", "wpa2").key = "secret passphrase";
  // Near misses: the prefix is compared with its capital T, and the prefix alone, with no five
  // characters after it, is not enough.
  builder.Bss("02:7f:14:01:00:02", "tovel7AB3C");
  builder.Bss("02:7f:14:01:00:03", "Tovel");
  ASSERT_TRUE(Begin());
  EXPECT_TRUE(adapter.GetFactoryResetHotspots().IsEmpty());
  EXPECT_TRUE(test::HasLogLine(Log(), "0 of 3 beacons are factory reset hotspots"));
}

TEST(SUITE(WifiAdapterValues), ContainsSsidAndSecurity) {
  using Ryx::Networking::WLanSecurity;
  const Ryx::Array<Ryx::Networking::WLanBeacon> list(std::vector<Ryx::Networking::WLanBeacon>{
      test::Beacon("Tovel7AB3C", "02:00:00:00:00:01", {{0, 0, 0}}),
      test::Beacon("Home", "02:00:00:00:00:02", {{5, 3, 3}})});
  EXPECT_TRUE(TovelConnectWifiAdapter::ContainsSsid("Tovel7AB3C", list));
  // Names are compared whole and by case; neither another case nor a leading part of a listed name
  // matches.
  EXPECT_FALSE(TovelConnectWifiAdapter::ContainsSsid("tovel7ab3c", list));
  EXPECT_FALSE(TovelConnectWifiAdapter::ContainsSsid("Tovel7AB3", list));
  EXPECT_FALSE(TovelConnectWifiAdapter::ContainsSsid("Home", Ryx::Array<Ryx::Networking::WLanBeacon>()));

  struct Case {
    std::vector<WLanSecurity> securities;
    bool secured;
  };
  // A beacon is open only if each field of each of its securities is 0, so an open entry beside
  // {5, 3, 3} does not make it open.
  const Case cases[] = {
      {{{0, 0, 0}}, false},
      {{{0, 0, 0}, {0, 0, 0}}, false},
      {{{0, 1, 1}}, true},         // WEP
      {{{0, 0, 2}}, true},         // any field counts
      {{{0, 0, 0}, {5, 3, 3}}, true},
      {{WLanSecurity()}, true},    // unknown is not open
  };
  for (const Case& c : cases)
    EXPECT_EQ(WLanBeaconHasSecurity(test::Beacon("Tovel7AB3C", "02:00:00:00:00:01", c.securities)), c.secured)
        << ::testing::PrintToString(c.securities);
}

// ---- Changes go to the daemon

TEST_F(SUITE(WifiAdapter), EveryChangeIsOneCommandWithTheServiceIdAndTrueOnlyForZero) {
  ASSERT_TRUE(Begin());
  // The 2 and the 9 turn up in no expected command: a join sends 5 and 3 followed by the save
  // flag, an insertion sends 5 and 3 followed by the index it was given.
  const WLanConnectionProfile wpa2 = WLanConnectionProfile::Make("Home", "secret passphrase", 5, 3, 2, 9);
  const WLanConnectionProfile wpa = WLanConnectionProfile::Make(String::FromUtf8("Caf\xC3\xA9"), "other key!", 2, 2, 3);
  struct Case {
    const char* what;
    std::function<bool(TovelConnectWifiAdapter&)> call;
    SentCommand sent;
  };
  // The expected commands copy id, so this table has to come after Begin. Command 6 serves both
  // kinds of join: its last argument is "1" for ConnectAndSave and "0" for Connect.
  const Case cases[] = {
      {"EnableDhcp", [](auto& a) { return a.EnableDhcp(); }, {0, {id}}},
      {"RefreshDhcp", [](auto& a) { return a.RefreshDhcp(); }, {1, {id}}},
      {"FlushDnsCache", [](auto& a) { return a.FlushDnsCache(); }, {2, {id}}},
      {"SetPower on", [](auto& a) { return a.SetPower(true); }, {3, {id, "1"}}},
      {"SetPower off", [](auto& a) { return a.SetPower(false); }, {3, {id, "0"}}},
      {"SetEnabled on", [](auto& a) { return a.SetEnabled(true); }, {4, {id, "1"}}},
      {"SetEnabled off", [](auto& a) { return a.SetEnabled(false); }, {4, {id, "0"}}},
      {"SetRememberRecentNetworks", [](auto& a) { return a.SetRememberRecentNetworks(false); }, {5, {id, "0"}}},
      {"ConnectAndSave (no group cipher)", [&](auto& a) { return a.ConnectAndSave(wpa2); },
       {6, {id, "Home", "secret passphrase", "5", "3", "1"}}},
      {"Connect", [&](auto& a) { return a.Connect(wpa); }, {6, {id, "Caf\xC3\xA9", "other key!", "2", "2", "0"}}},
      {"Disconnect", [](auto& a) { return a.Disconnect(); }, {7, {id}}},
      {"DeleteProfilesWithSsid", [](auto& a) { return a.DeleteProfilesWithSsid(""); }, {8, {id, ""}}},
      {"DeleteProfile: by its SSID", [&](auto& a) { return a.DeleteProfile(wpa2); }, {8, {id, "Home"}}},
      {"InsertProfile", [&](auto& a) { return a.InsertProfile(wpa2, 3); },
       {9, {id, "Home", "secret passphrase", "5", "3", "3"}}},
      {"InsertProfile at 0", [&](auto& a) { return a.InsertProfile(wpa, 0); },
       {9, {id, "Caf\xC3\xA9", "other key!", "2", "2", "0"}}},
  };
  // 1 is among the answers because it would turn into true if the result were merely converted to
  // bool; only 0 may give true.
  for (int answer : {0, 469, 1}) {
    client->answer = [answer](const SentCommand&) { return answer; };
    for (const Case& c : cases) {
      // With the record emptied before each call, comparing the whole vector proves that exactly
      // one command was sent, not just that the right one was among them.
      client->sentCommands.clear();
      EXPECT_EQ(c.call(adapter), answer == 0) << c.what << " answered " << answer;
      EXPECT_EQ(Sent(), std::vector<SentCommand>{c.sent}) << c.what;
    }
  }
}

TEST_F(SUITE(WifiAdapter), WithoutTheApplicationObjectNothingIsSent) {
  ASSERT_TRUE(Begin());
  {
    // Inside this block there is no application object to supply a daemon client. Changes have to
    // return false, and the hotspot search an empty array, rather than go through the null
    // pointer.
    ApplicationBase::ScopedInstance none(nullptr);
    EXPECT_FALSE(adapter.SetPower(true));
    EXPECT_FALSE(adapter.DeleteProfilesWithSsid("Home"));
    EXPECT_FALSE(adapter.EnableDhcp());
    EXPECT_TRUE(adapter.GetFactoryResetHotspots().IsEmpty());
  }
  EXPECT_TRUE(Sent().empty());
}

TEST_F(SUITE(WifiAdapter), DeletingTheEmptyProfileSendsNothing) {
  ASSERT_TRUE(Begin());
  // An empty profile is turned down before anything is sent. That differs from
  // DeleteProfilesWithSsid(""), which does send command 8 with an empty name.
  EXPECT_FALSE(adapter.DeleteProfile(WLanConnectionProfile()));
  EXPECT_TRUE(Sent().empty());
}

TEST_F(SUITE(WifiAdapter), DeletingByIndexDeletesThatProfilesSsid) {
  Preferred(*wifi, {{"Home", true}, {"Cafe", false}});
  ASSERT_TRUE(Begin());
  // The index is turned into an SSID on this side: index 1 of Home, Cafe goes out as "Cafe", and
  // the daemon never sees a position.
  EXPECT_TRUE(adapter.DeleteProfileAt(1));
  EXPECT_EQ(Sent(), (std::vector<SentCommand>{{8, {id, "Cafe"}}}));
  client->answer = [](const SentCommand&) { return 466; };
  // Index 0 is still Home here, and the list still has two entries, because the recording client
  // changes nothing in the world.
  EXPECT_FALSE(adapter.DeleteProfileAt(0));
  EXPECT_EQ(Sent().back(), (SentCommand{8, {id, "Home"}}));
  client->sentCommands.clear();
  EXPECT_FALSE(adapter.DeleteProfileAt(2));  // no profile there: the empty one
  EXPECT_TRUE(Sent().empty());
}

// ---- The captive-network list

TEST_F(SUITE(WifiAdapter), JoiningANetworkTwiceTellsTheSystemOnceAndSendsBothJoins) {
  ASSERT_TRUE(Begin());
  const WLanConnectionProfile factory = WLanConnectionProfile::Make("Tovel7AB3C", String(), 0, 0, 0);
  EXPECT_TRUE(adapter.Connect(factory));
  EXPECT_TRUE(adapter.Connect(factory));
  // The second join finds its name already in the list, so the framework is not called again,
  // while the join command itself goes out both times.
  EXPECT_EQ(Loads(), 1);
  EXPECT_EQ(simHost->CaptiveLists(), (Lists{{"Tovel7AB3C"}}));
  const SentCommand join{6, {id, "Tovel7AB3C", "", "0", "0", "0"}};
  EXPECT_EQ(Sent(), (std::vector<SentCommand>{join, join}));

  // The whole list each time a new network comes; a join of it does not.
  EXPECT_TRUE(adapter.ConnectAndSave(WLanConnectionProfile::Make("Home", "secret passphrase", 5, 3, 3)));
  EXPECT_TRUE(adapter.ConnectAndSave(WLanConnectionProfile::Make("Tovel7AB3C", String(), 0, 0, 0)));
  // Home is new and causes the second load; joining Tovel7AB3C again adds none.
  EXPECT_EQ(Loads(), 2);
  // Each entry is one complete list as handed to the system, with names in the order they were
  // first joined.
  EXPECT_EQ(simHost->CaptiveLists(), (Lists{{"Tovel7AB3C"}, {"Tovel7AB3C", "Home"}}));

  // The list does not belong to the adapter: this free function empties what the joins above
  // filled. The system is told by handing it an empty list, which is the third load.
  ClearCaptiveNetworkSsids();
  EXPECT_EQ(Loads(), 3);
  EXPECT_EQ(simHost->CaptiveLists(), (Lists{{"Tovel7AB3C"}, {"Tovel7AB3C", "Home"}, {}}));
  // Emptied, not gone: the next new network starts a new list.
  AddCaptiveNetworkSsid("Home");
  EXPECT_EQ(simHost->CaptiveLists().back(), Strings{"Home"});
}

TEST_F(SUITE(WifiAdapter), ClearingWithoutAJoinLoadsNothing) {
  ASSERT_TRUE(Begin());
  // With no name ever added there is nothing to take back, so the framework is not even loaded to
  // pass an empty list.
  ClearCaptiveNetworkSsids();
  EXPECT_EQ(Loads(), 0);
  EXPECT_TRUE(simHost->CaptiveLists().empty());
}

TEST_F(SUITE(WifiAdapter), AJoinDoesNotNeedTheCaptiveNetworkFramework) {
  // Set before JoinsWithout, since that calls Begin and starts the host from this world. No load
  // is counted when the framework is absent.
  builder.Base().captiveNetwork.present = false;
  JoinsWithout(0);
}

TEST_F(SUITE(WifiAdapter), AJoinDoesNotNeedTheFrameworksFunction) {
  // Here the framework itself loads, hence the count of 1, but the function that would take the
  // list is not in it.
  builder.Base().captiveNetwork.setSupportedSsids = false;
  JoinsWithout(1);
}

// ---- Remembering joined networks during the run

class RememberedNetworks : public test::AdapterTest {
 protected:
  // A mixed world: en1 and en3 remember joined networks, en2 does not, and en0 is no Wi-Fi service
  // at all. Only en1 and en3 may be touched.
  RememberedNetworks() {
    builder.Ethernet("en0");
    first = &Wifi("en1", true);
    off = &Wifi("en2", false);
    second = &Wifi("en3", true);
  }

  SentCommand Remember(const sim::WorldService* service, bool remember) const {
    return {5, {service->id, remember ? "1" : "0"}};
  }

  sim::WorldService* first = nullptr;
  sim::WorldService* off = nullptr;
  sim::WorldService* second = nullptr;
};

using SUITE(RememberedNetworks) = RememberedNetworks;

TEST_F(SUITE(RememberedNetworks), RestoringWithoutSwitchingOffSendsNothing) {
  ASSERT_TRUE(Begin());
  RestoreRememberRecentNetworks();
  EXPECT_TRUE(Sent().empty());
}

TEST_F(SUITE(RememberedNetworks), OnlyTheAdaptersSwitchedOffAreRestoredLastFirstAndOnce) {
  ASSERT_TRUE(Begin());
  DisableRememberRecentNetworks();
  // en2 gets no command because its setting is already off. Sending one would also put it among
  // the adapters to restore and leave it switched on afterwards.
  EXPECT_EQ(Sent(), (std::vector<SentCommand>{Remember(first, false), Remember(second, false)}));
  client->sentCommands.clear();
  // A failing restore is dropped all the same.
  client->answer = [](const SentCommand&) { return 376; };
  // Restoring runs backwards through the adapters switched off, so en3 comes before en1.
  RestoreRememberRecentNetworks();
  EXPECT_EQ(Sent(), (std::vector<SentCommand>{Remember(second, true), Remember(first, true)}));
  client->sentCommands.clear();
  // Both restores above were answered 376, yet the second call sends nothing: an adapter leaves
  // the list once its restore was tried, whatever the answer.
  RestoreRememberRecentNetworks();
  EXPECT_TRUE(Sent().empty());
}

TEST_F(SUITE(RememberedNetworks), AnAdapterTheDaemonDidNotSwitchOffIsNotRestored) {
  ASSERT_TRUE(Begin());
  const std::string refused = first->id;
  // The first argument of command 5 is the service id, so only en1 is refused and en3 is switched
  // off as usual.
  client->answer = [refused](const SentCommand& sent) { return sent.arguments[0] == refused ? 376 : 0; };
  DisableRememberRecentNetworks();
  client->sentCommands.clear();
  RestoreRememberRecentNetworks();
  // The refused adapter still has its setting on, so there is nothing to give back to it.
  EXPECT_EQ(Sent(), (std::vector<SentCommand>{Remember(second, true)}));
}

// ---- Copies

// Shows which Wi-Fi back end the record it views holds.
class RecordProbe : public TovelConnectWifiAdapter {
 public:
  // Taking a plain Adapter reference selects the constructor that shares the record. Going through
  // the copy constructor would give the probe a record of its own, and its back end would never
  // equal the one under test.
  explicit RecordProbe(const Ryx::Networking::Adapter& adapter) : TovelConnectWifiAdapter(adapter) {}
  // The pointer is used for identity only: equal pointers mean a shared record.
  const void* BackEnd() const { return EnsureWifiProxy(); }
};

TEST_F(SUITE(WifiAdapter), TheCopyConstructorMakesANewRecordAndAssignmentShares) {
  ASSERT_TRUE(Begin());
  EXPECT_EQ(adapter.GetType(), 0x81);
  const void* backEnd = RecordProbe(adapter).BackEnd();
  ASSERT_NE(backEnd, nullptr);
  // The cast to the base picks the sharing constructor. Without it this would be a copy, which
  // makes a new record.
  EXPECT_EQ(RecordProbe(TovelConnectWifiAdapter(static_cast<const Ryx::Networking::WirelessIpAdapter&>(adapter)))
                .BackEnd(),
            backEnd);  // a view shares

  const TovelConnectWifiAdapter copy(adapter);
  EXPECT_EQ(copy.GetId(), adapter.GetId());
  EXPECT_EQ(copy.GetType(), adapter.GetType());
  const void* copied = RecordProbe(copy).BackEnd();
  ASSERT_NE(copied, nullptr);
  // The id and type above agree while the back ends differ: the same service seen through two
  // separate records.
  EXPECT_NE(copied, backEnd);

  // Putting an adapter into a vector copies it, so a stored element has its own record too and
  // does not share with the original.
  const std::vector<TovelConnectWifiAdapter> kept{adapter};
  EXPECT_EQ(kept[0].GetId(), adapter.GetId());
  EXPECT_NE(RecordProbe(kept[0]).BackEnd(), backEnd);

  TovelConnectWifiAdapter assigned;
  assigned = adapter;
  EXPECT_EQ(RecordProbe(assigned).BackEnd(), backEnd);

  const TovelConnectWifiAdapter none;
  // Copying an adapter without a record must not create one; the copy stays null.
  const TovelConnectWifiAdapter noneCopied(none);
  EXPECT_TRUE(noneCopied.IsNull());
}

// ---- Through the daemon's own command runner, as the simulated root

class WifiAdapterThroughDaemon : public WifiAdapter {
 protected:
  WifiAdapterThroughDaemon() {
    // The application takes ownership of the client, so the raw pointer is taken before the move
    // empties inProcess. It is good only while the application keeps this client.
    auto inProcess = std::make_unique<test::InProcessDaemonClient>();
    daemon = inProcess.get();
    app.SetDaemonClient(std::move(inProcess));
  }
  // Stands in for WifiAdapter's Begin without calling it: the host starts as root, and id is left
  // empty, so these tests must not use it.
  bool Begin() {
    if (!Start(sim::Role::Root)) return false;
    app.PrepareWithoutRun();
    adapter = TovelConnectWifiAdapter::FromServiceId(Id(wifi));
    return true;
  }
  std::string Joined() const { return simHost->RadioOf("en1").joined; }

  test::InProcessDaemonClient* daemon = nullptr;  // the application's
};

using SUITE(WifiAdapterThroughDaemon) = WifiAdapterThroughDaemon;

TEST_F(SUITE(WifiAdapterThroughDaemon), JoinsSavesLeavesAndForgetsANetworkAndSwitchesThePower) {
  builder.Bss("02:7f:14:01:00:11", "Home", "wpa2").key = "secret passphrase";
  builder.Bss("02:7f:14:01:00:12", "Cafe");
  ASSERT_TRUE(Begin());

  // A refused passphrase must leave the radio unjoined. This attempt still counts as a command in
  // the list at the end.
  EXPECT_FALSE(adapter.Connect(WLanConnectionProfile::Make("Home", "wrong passphrase", 5, 3, 3)));
  EXPECT_EQ(Joined(), "");
  ASSERT_TRUE(adapter.ConnectAndSave(WLanConnectionProfile::Make("Home", "secret passphrase", 5, 3, 3)));
  EXPECT_EQ(Joined(), "02:7f:14:01:00:11");
  EXPECT_TRUE(adapter.IsConnectedTo("Home"));
  EXPECT_FALSE(adapter.FindProfile("Home").IsEmpty());

  // Joining Cafe moves the radio straight from Home without a Disconnect between. Home's profile
  // stays, which the deletion below relies on.
  ASSERT_TRUE(adapter.Connect(WLanConnectionProfile::Make("Cafe", "", 0, 0, 0)));
  EXPECT_EQ(Joined(), "02:7f:14:01:00:12");
  ASSERT_TRUE(adapter.Disconnect());
  EXPECT_EQ(Joined(), "");

  ASSERT_TRUE(adapter.DeleteProfile(adapter.FindProfile("Home")));
  EXPECT_TRUE(adapter.FindProfile("Home").IsEmpty());

  ASSERT_TRUE(adapter.SetPower(false));
  EXPECT_FALSE(adapter.IsPoweredOn());
  ASSERT_TRUE(adapter.SetPower(true));
  EXPECT_TRUE(adapter.IsPoweredOn());

  // Three joins (6) including the refused one, one leave (7), one deletion (8) and two power
  // changes (3). The reads in between, such as FindProfile and IsPoweredOn, send no command.
  const std::vector<int> expected{6, 6, 6, 7, 8, 3, 3};
  std::vector<int> sent;
  for (const test::RunDaemonCommand& run : daemon->Commands()) sent.push_back(run.command);
  EXPECT_EQ(sent, expected);
}

}  // namespace
