// The host Wi-Fi operations in a simulated world on the virtual clock: the
// router on its LAN with its factory networks in the air, the computer's
// Wi-Fi (en1) and wired services changed through the daemon's own command
// runner in this process. Times and counts follow from the 200 ms waiting
// step and the time limits of the operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/TovelConnectWifiAdapter.h"
#include "platform/networking/Adapter.h"
#include "platform/networking/DaemonProtocol.h"
#include "platform/networking/Ip4Address.h"
#include "port/clock/Clock.h"
#include "setup/RouterOperations.h"
#include "tests/setup/RouterOperationsWorldFixture.h"

namespace {

using router_ops_test::RouterPartOfServices;
using router_ops_test::Text;
using router_test::json;
using Ryx::Networking::Ip4Address;
using Ryx::Networking::WLanBeacon;
namespace Command = Ryx::Networking::DaemonCommand;

// The results these tests expect, as signed numbers like those the operations return. The cast is
// needed because a hexadecimal literal this large is unsigned.
constexpr int32_t kCancelled = static_cast<int32_t>(0x82BF0100);
constexpr int32_t kGatewayIsNotHotspot = static_cast<int32_t>(0x82BF010C);
constexpr int32_t kNoGatewayFound = static_cast<int32_t>(0x82BF010D);
constexpr int32_t kSpecificSsidNotFound = static_cast<int32_t>(0x82BF0110);
constexpr int32_t kAssociationTimeout = static_cast<int32_t>(0x82BF0111);
constexpr int32_t kNoIpTimeout = static_cast<int32_t>(0x82BF0112);
constexpr int32_t kBack = static_cast<int32_t>(0x82BF0119);

const char* const kFactorySsid = "Tovel7AB3C";  // "Tovel" and the serial's last five
// Written in lower case, as the simulated world and Joined() have it. A beacon's own text is in
// upper case, so comparisons with Bssid() spell it that way.
const char* const kFactoryBssid = "02:7f:00:00:00:02";
const char* const kNewSsid = "HomeNet";
const char* const kNewKey = "correct horse battery";

// Upper-case hexadecimal, as the log has it.
std::string Bssid(const WLanBeacon& beacon) { return test::Utf8(beacon.GetBssid().ToString()); }

// A test shapes the world through home and builder, starts it with Begin or BeginJoined, then runs
// an operation. Results show in three records: the requests the router got, the commands the
// daemon ran and the sleeps of the setup thread. Clearing a record before a step lets the checks
// after it start from index 0.
class HostOperationsTest : public router_ops_test::RouterOperationsWorldTest {
 protected:
  void BeginJoined() { BeginDiscovered(); }
  // Both radios given the new name and passphrase, as the wireless step does.
  void ChangeRadios() {
    json radios = json::array();
    for (const char* id : {"RADIO_2.4GHz", "RADIO_5GHz"}) {
      // The growing list serves as the index: its size is 0 on the first pass and 1 on the second.
      // The order of the ids must therefore match the order in which the router lists its radios.
      // Settings not named below go back as they were read.
      json settings = Admin("wirelessap", "GetRadioInfo").body["output"]["radios"][radios.size()]["settings"];
      settings["ssid"] = kNewSsid;
      settings["security"] = "WPA-Mixed-Personal";
      settings["wpaPersonalSettings"] = {{"passphrase", kNewKey}};
      radios.push_back({{"radioID", id}, {"settings", settings}});
    }
    // A failed assertion here leaves this helper, not the test that called it.
    ASSERT_EQ(Admin("wirelessap", "SetRadioSettings", {{"radios", radios}}).Result(), "OK");
  }

  // The on/off flags of the service commands, in order.
  std::vector<std::string> EnableFlags() const {
    std::vector<std::string> flags;
    for (const test::RunDaemonCommand& run : daemon->Commands(Command::SetAdapterEnabled))
      flags.push_back(run.arguments.at(1));
    return flags;
  }
};

TEST(RouterAddressTest, OnlyOrdinaryAddressesAreUsable) {
  struct Case {
    const char* address;
    bool usable;
  };
  const Case cases[] = {
      {"0.0.0.0", false},      {"127.0.0.1", false},  {"169.254.10.1", false}, {"255.255.255.255", false},
      {"10.0.0.1", true},      {"172.16.0.1", true},  {"192.168.1.1", true},   {"8.8.8.8", true},
      {"127.20.1.1", true},  // loopback is 127.0.0.x only: the simulated LANs' routers count as ordinary
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsUsableRouterAddress(Ip4Address::Parse(c.address)), c.usable) << c.address;
}

TEST_F(HostOperationsTest, JoinsTheFactoryNetworkAndFindsTheRouterBehindIt) {
  Begin();
  TovelConnectWifiAdapter adapter = Wifi();
  EXPECT_FALSE(HasUsableGateway(adapter));
  EXPECT_FALSE(IsConnectedToSsid(adapter, kFactorySsid));
  WLanBeacon beacon;
  // The last argument says whether the profile is to be kept. false shows up below as the "0" at
  // the end of the join command and as the missing profile.
  ASSERT_EQ(ops->ConnectToSpecificWirelessNetwork(adapter, kFactorySsid, "", beacon, false), 0);
  EXPECT_EQ(Bssid(beacon), "02:7F:00:00:00:02");
  EXPECT_EQ(Joined(), kFactoryBssid);
  EXPECT_TRUE(IsConnectedToSsid(adapter, kFactorySsid));
  // An empty name matches nothing, even while the adapter is connected.
  EXPECT_FALSE(IsConnectedToSsid(adapter, ""));
  EXPECT_TRUE(HasUsableGateway(adapter));
  EXPECT_EQ(ops->routerAddress, Ip4Address::Parse(Text(network + ".1")));
  EXPECT_EQ(ops->routerSsid, Text(kFactorySsid));
  // Joining is not enough for success: the router behind the gateway was also asked for its device
  // information, which is how its address got into ops.
  EXPECT_TRUE(ops->deviceInfoValid);
  // Joined without keeping a profile: leave, join, renew the lease.
  std::vector<int> commands;
  for (const test::RunDaemonCommand& run : daemon->Commands()) commands.push_back(run.command);
  EXPECT_EQ(commands, (std::vector<int>{Command::Disconnect, Command::ConnectToNetwork, Command::RefreshDhcp}));
  EXPECT_EQ(daemon->Commands(Command::ConnectToNetwork).at(0).arguments.back(), "0");
  EXPECT_TRUE(adapter.FindProfile(kFactorySsid).IsEmpty());
  const std::vector<std::string> log = Log();
  EXPECT_TRUE(test::HasLogLine(log, "ConnectToWirelessProfileInternal: Trying to connect to wireless network \"Tovel7AB3C\"..."));
  EXPECT_TRUE(test::HasLogLine(log, "PollForSpecificWirelessNetwork: found network 'Tovel7AB3C - 02:7F:00:00:00:02'"));
  EXPECT_TRUE(test::HasLogLine(log, "CheckForAdapterConnectedToHotspot : Found hotspot (" + network + ".1) on adapter (" +
                                        wifi.id + ")"));
  EXPECT_TRUE(test::HasLogLine(log, "ConnectToWirelessProfileInternal: ssid changed from '' to 'Tovel7AB3C'"));
  EXPECT_TRUE(test::HasLogLine(log, "ConnectToWirelessProfileInternal: Connected to wireless network \"Tovel7AB3C\"."));
}

TEST_F(HostOperationsTest, AfterNewRadioSettingsRejoinsTheSecuredNetworkKeepingItsProfileAndNoKeyIsLogged) {
  BeginJoined();
  // An old key that differs from the new one, so that the change is logged. Both texts are looked
  // for in the log at the end.
  ops->routerWirelessKey = "an older secret";
  ChangeRadios();
  // The new settings took the factory network off the air, and the computer lost its connection
  // with it.
  EXPECT_EQ(Joined(), "");
  const int64_t start = Now();
  ASSERT_EQ(ops->ReconnectToHotspotAfterReboot(kNewSsid, kNewKey, true), 0);
  // The operation lets at least 25 steps of 200 ms, five seconds, go by before it is connected
  // again.
  EXPECT_GE(Now() - start, 25 * 200);
  EXPECT_EQ(daemon->Count(Command::FlushDnsCache), 1u);
  EXPECT_EQ(ops->routerSsid, Text(kNewSsid));
  EXPECT_EQ(ops->routerWirelessKey, Text(kNewKey));
  EXPECT_EQ(daemon->Commands(Command::ConnectToNetwork).at(0).arguments.back(), "1");
  TovelConnectWifiAdapter adapter = Wifi();
  EXPECT_TRUE(IsConnectedToSsid(adapter, kNewSsid));
  EXPECT_FALSE(adapter.FindProfile(kNewSsid).IsEmpty());
  const std::vector<std::string> log = Log();
  EXPECT_TRUE(test::HasLogLine(log, "ConnectToWirelessProfileInternal: ssid changed from 'Tovel7AB3C' to 'HomeNet'"));
  // The line tells that the key changed without giving either key, while a changed name is logged
  // in full.
  EXPECT_EQ(test::CountLogLines(log, "ConnectToWirelessProfileInternal: wireless password changed"), 1);
  EXPECT_TRUE(test::HasLogLine(log, "ReconnectToHotspotAfterReboot: succeeded!"));
  EXPECT_FALSE(LogMentions("correct horse"));
  EXPECT_FALSE(LogMentions("older secret"));

  // The stored profile goes again by its name, and only a stored one.
  daemon->Clear();
  // The daemon is asked only when a stored profile with that name exists, so an unknown or empty
  // name costs no command.
  ops->DeleteWirelessProfile("NoSuchNetwork");
  ops->DeleteWirelessProfile("");
  EXPECT_EQ(daemon->Count(Command::DeleteProfilesWithSsid), 0u);
  ops->DeleteWirelessProfile(kNewSsid);
  ASSERT_EQ(daemon->Count(Command::DeleteProfilesWithSsid), 1u);
  EXPECT_EQ(daemon->Commands(Command::DeleteProfilesWithSsid).at(0).arguments,
            (std::vector<std::string>{wifi.id, kNewSsid}));
  EXPECT_TRUE(Wifi().FindProfile(kNewSsid).IsEmpty());
  EXPECT_TRUE(test::HasLogLine(Log(), "DeleteWirelessProfile: removing wireless profile for 'HomeNet'"));
}

// A given key restricts the search to secured networks. With both in the air it picks the secured
// one. With just the open one left it finds nothing, rather than joining that network without the
// key.
TEST_F(HostOperationsTest, AKeyTypedForAnOpenNetworkPassesOverIt) {
  // A secured network of the same name elsewhere.
  const char* const securedBssid = "02:7f:10:00:00:09";
  builder.Bss(securedBssid, kFactorySsid, "wpa2").key = "another passphrase";
  Begin();
  TovelConnectWifiAdapter adapter = Wifi();
  struct Case {
    bool keyGiven;
    bool securedInTheAir;
    int32_t result;
    // Null where the test does not say which of the networks is to be found.
    const char* bssid;
  };
  const Case cases[] = {
      {false, true, 0, nullptr},  // either will do: the first of the scan
      {true, true, 0, "02:7F:10:00:00:09"},
      {true, false, kSpecificSsidNotFound, nullptr},
  };
  for (const Case& c : cases) {
    // The open factory network stays up throughout. After the last case the secured one is off,
    // and the polling below relies on that.
    ASSERT_TRUE(simHost->SetBssUp(securedBssid, c.securedInTheAir));
    WLanBeacon beacon;
    EXPECT_EQ(ops->CheckForSpecificWirelessNetwork(adapter, kFactorySsid, c.keyGiven, beacon), c.result);
    if (c.bssid != nullptr) {
      EXPECT_EQ(Bssid(beacon), c.bssid);
    }
  }
  EXPECT_TRUE(test::HasLogLine(Log(), "CheckForSpecificWirelessNetwork: a password was entered for an open network, ignoring..."));

  // Polling goes on to the scan time limit, renewing the lease once.
  const int64_t start = Now();
  WLanBeacon beacon;
  EXPECT_EQ(ops->PollForSpecificWirelessNetwork(adapter, kFactorySsid, true, beacon), kSpecificSsidNotFound);
  // The search gives up at the first look at the clock past 149999 ms. The upper bound allows one
  // more round of 25 steps, 5000 ms, and two seconds to spare: 156999 ms.
  EXPECT_GT(Now() - start, 149999);
  EXPECT_LE(Now() - start, 149999 + 25 * 200 + 2000);
  // One renewal in the whole two and a half minutes: it is not repeated for each further minute
  // without a result.
  EXPECT_EQ(daemon->Count(Command::RefreshDhcp), 1u);
  EXPECT_TRUE(test::HasLogLine(Log(), "PollForSpecificWirelessNetwork: Failed with S_E_SPECIFIC_SSID_NOT_FOUND"));
}

TEST_F(HostOperationsTest, ANetworkThatAppearsAfterSeventySecondsIsFoundAfterOneRefresh) {
  const char* const lateBssid = "02:7f:10:00:00:0a";
  // The network belongs to the world from the start but is silent until the hook switches it on.
  builder.Bss(lateBssid, "LateNet").up = false;
  Begin();
  const int64_t start = Now();
  // Goes by the clock and not by the number of sleeps, so it does not depend on how long a scan
  // takes. Switching the network on again at later sleeps changes nothing.
  thread.afterSleep = [&](size_t) {
    if (Now() - start >= 70000) simHost->SetBssUp(lateBssid, true);
  };
  TovelConnectWifiAdapter adapter = Wifi();
  WLanBeacon beacon;
  ASSERT_EQ(ops->PollForSpecificWirelessNetwork(adapter, "LateNet", false, beacon), 0);
  EXPECT_EQ(Bssid(beacon), "02:7F:10:00:00:0A");
  const std::vector<test::RunDaemonCommand> refreshes = daemon->Commands(Command::RefreshDhcp);
  ASSERT_EQ(refreshes.size(), 1u);
  // At the first scan past a minute: scans are 5 s apart.
  EXPECT_GT(refreshes[0].atMilliseconds - start, 60000);
  EXPECT_LE(refreshes[0].atMilliseconds - start, 65000);
  EXPECT_GE(Now() - start, 70000);
  // Scans are five seconds apart, so the first one after the network appears falls well inside
  // these ten seconds.
  EXPECT_LT(Now() - start, 80000);
  const std::vector<std::string> log = Log();
  EXPECT_EQ(test::CountLogLines(log, "PollForSpecificWirelessNetwork: Ssid 'LateNet' not found, refreshing adapter..."), 1);
  EXPECT_TRUE(test::HasLogLine(log, "PollForSpecificWirelessNetwork: found network 'LateNet - 02:7F:10:00:00:0A'"));
}

TEST_F(HostOperationsTest, AJoinThatKeepsFailingTimesOutRestartsTheAdapterAndTriesOnceMore) {
  Begin();
  // -1 makes every join fail, those after the restart included.
  ASSERT_TRUE(simHost->InjectFault("JoinFailures", -1));
  TovelConnectWifiAdapter adapter = Wifi();
  // A ready profile goes straight to the joining step, so no scan comes before it and the times
  // below count from the call.
  const Ryx::Networking::WLanConnectionProfile profile =
      Ryx::Networking::WLanConnectionProfile::Make(kFactorySsid, "", 0, 0, 0);
  const int64_t start = Now();
  EXPECT_EQ(ops->ConnectToWirelessProfile(adapter, profile, false), kAssociationTimeout);
  // Each failed attempt: 2 steps before it, 5 after it. The eighth ends
  // at 10.2 s, the first past 8999 ms; the seventh at 8.8 s.
  const std::vector<test::RunDaemonCommand> joins = daemon->Commands(Command::ConnectToNetwork);
  ASSERT_EQ(joins.size(), 16u);
  // An attempt takes 7 steps, 1400 ms, and its join goes out 400 ms in. The eighth join is thus at
  // 400 + 7 * 1400 = 10200 ms. The seventh, at 8800 ms, is still within the limit and allows one
  // more.
  EXPECT_EQ(joins[7].atMilliseconds - start, 10200);
  EXPECT_EQ(EnableFlags(), (std::vector<std::string>{"0", "1"}));
  const std::vector<test::RunDaemonCommand> enables = daemon->Commands(Command::SetAdapterEnabled);
  // The adapter goes off at the very time of the eighth join: once the limit has passed, the steps
  // after a failed attempt are left out.
  EXPECT_EQ(enables[0].atMilliseconds - start, 10200);
  EXPECT_EQ(enables[1].atMilliseconds - enables[0].atMilliseconds, 5000);
  // Five seconds off, five seconds to settle after being switched on, then the two steps that come
  // before a join.
  EXPECT_EQ(joins[8].atMilliseconds - enables[1].atMilliseconds, 5000 + 400);
  EXPECT_TRUE(adapter.IsEnabled());
  const std::vector<std::string> log = Log();
  // Two rounds of eight joins with a single restart between them. The second time-out is returned
  // as it is, so the number of rounds has an upper limit.
  EXPECT_EQ(test::CountLogLines(log, "ConnectToWirelessProfileInternal: Adapter could not associate with the wireless network."), 16);
  EXPECT_EQ(test::CountLogLines(log, "ConnectToWirelessProfileInternal: Timed out waiting for adapter to successfully associate with the wireless network."), 2);
  EXPECT_EQ(test::CountLogLines(log, "ConnectToWirelessProfile: disabling and enabling wireless adapter after we failed to connect to the wireless network."), 1);
}

// Association succeeds here, so each round has one join and spends its time waiting for an
// address. A link-local address does not count as one.
TEST_F(HostOperationsTest, ALinkLocalAddressForTwoMinutesTimesOutAndRetriesOnceAfterARestart) {
  home.dhcp.enabled = false;  // nobody answers: a self-assigned address, no router
  Begin();
  TovelConnectWifiAdapter adapter = Wifi();
  WLanBeacon beacon;
  const int64_t start = Now();
  EXPECT_EQ(ops->ConnectToSpecificWirelessNetwork(adapter, kFactorySsid, "", beacon, false), kNoIpTimeout);
  EXPECT_EQ(daemon->Count(Command::ConnectToNetwork), 2u);
  EXPECT_EQ(EnableFlags(), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(daemon->Count(Command::RefreshDhcp), 0u);
  // Two waits of just under two minutes and the ten seconds of the restart: more than 247998 ms in
  // all.
  EXPECT_GT(Now() - start, 2 * 118999 + 10000);
  EXPECT_EQ(test::CountLogLines(Log(), "ConnectToWirelessProfileInternal: Timed out waiting for adapter to acquire an IP on the wireless network."), 2);
  EXPECT_TRUE(adapter.IsEnabled());
}

// A gateway that is not the router is a final answer. Another join would lead to the same place,
// so there is neither a second attempt nor a restart of the adapter.
TEST_F(HostOperationsTest, AJoinedNetworkWithoutTheRouterBehindItEndsAtOnce) {
  // An open network of the factory kind on a LAN whose gateway nobody serves.
  builder.Lan("elsewhere", test::ProcessNetwork(3) + ".0/24");
  builder.Bss("02:7f:10:00:00:0b", "Tovel55555").lan = "elsewhere";
  Begin();
  TovelConnectWifiAdapter adapter = Wifi();
  WLanBeacon beacon;
  EXPECT_EQ(ops->ConnectToSpecificWirelessNetwork(adapter, "Tovel55555", "", beacon, false), kGatewayIsNotHotspot);
  EXPECT_EQ(daemon->Count(Command::ConnectToNetwork), 1u);
  EXPECT_TRUE(EnableFlags().empty());
  const std::vector<std::string> log = Log();
  EXPECT_TRUE(test::HasLogLine(log, "ConnectToWirelessProfileInternal: Connected to incorrect router, exiting."));
  // Three looks at the gateway have two pauses between them, hence two lines about retrying.
  EXPECT_EQ(test::CountLogLines(log, "PollForAdapterConnectedToHotspot : No hotspot found on adapter (" + wifi.id +
                                         "), retrying in 1 seconds..."),
            2);
  // The name is taken over only after the router was found, so a wrong network leaves no trace in
  // ops.
  EXPECT_TRUE(ops->routerSsid.IsEmpty());
}

TEST_F(HostOperationsTest, AWiredReconnectToARouterThatNeverAnswersEndsAfterAboutTwoMinutes) {
  builder.Lan("dead", test::ProcessNetwork(3) + ".0/24");
  sim::WorldService& wired = builder.Ethernet("en0");
  // Plugs the cable into the LAN on which nobody answers.
  wired.link = "dead";
  Begin();
  UseAdapter(wired);
  ASSERT_FALSE(ops->IsWirelessAdapter());
  const int64_t start = Now();
  // The name and the key are empty because a wired adapter has no network to join. What remains is
  // renewing the lease and looking for the router until the time is up.
  EXPECT_EQ(ops->ReconnectToHotspotAfterReboot("", "", false), kGatewayIsNotHotspot);
  EXPECT_GT(Now() - start, 119999);
  EXPECT_LT(Now() - start, 150000);
  EXPECT_GE(daemon->Count(Command::RefreshDhcp), 2u);
  // Each command names the wired service, so the Wi-Fi adapter is left alone although it is there
  // too.
  for (const test::RunDaemonCommand& run : daemon->Commands()) EXPECT_EQ(run.arguments.at(0), wired.id);
  EXPECT_TRUE(test::HasLogLine(Log(), "ReconnectToHotspotAfterReboot: failed with S_E_GATEWAY_IS_NOT_HOTSPOT"));
}

// ops takes its adapter from the chosen service. Choosing another one must also change the kind,
// because that decides whether networks are joined and profiles deleted.
TEST_F(HostOperationsTest, TheChosenServiceKeepsItsOwnKindOfAdapter) {
  sim::WorldService& wired = builder.Ethernet("en0");
  Begin();
  UseAdapter(wifi);
  EXPECT_TRUE(ops->IsWirelessAdapter());
  EXPECT_EQ(ops->adapter.GetType(), 0x81);
  UseAdapter(wired);
  EXPECT_FALSE(ops->IsWirelessAdapter());
  EXPECT_EQ(ops->adapter.GetType(), 0x41);
}

TEST_F(HostOperationsTest, AnAdapterWithoutAGatewayIsCheckedThreeTimes) {
  sim::WorldService& wired = builder.Ethernet("en0");  // no cable
  Begin();
  Ryx::Networking::IpNetworkAdapter adapter(Ryx::Networking::Adapter::FromServiceId(Text(wired.id)));
  EXPECT_FALSE(HasUsableGateway(adapter));
  const int64_t start = Now();
  EXPECT_EQ(ops->PollForAdapterConnectedToHotspot(adapter), kNoGatewayFound);
  // Three checks with two pauses of five steps each: 2000 ms.
  EXPECT_EQ(Now() - start, 2 * 5 * 200);
  // Without a gateway there is no address to ask, so the router gets no request.
  EXPECT_TRUE(Methods().empty());
  EXPECT_TRUE(test::HasLogLine(Log(), "PollForAdapterConnectedToHotspot: failed with S_E_NO_GATEWAY_FOUND"));
}

// Both forms report success at once when routerChanged is not set, without a request, a command or
// a wait. Callers can therefore revert without asking first.
TEST_F(HostOperationsTest, RevertingAnUnchangedRouterSendsNothing) {
  BeginJoined();
  EXPECT_EQ(ops->RevertRouter(), 0);
  EXPECT_EQ(ops->RevertRouterAndReconnect(), 0);
  EXPECT_TRUE(Methods().empty());
  EXPECT_TRUE(daemon->Commands().empty());
  EXPECT_TRUE(thread.sleeps.empty());
}

TEST_F(HostOperationsTest, RevertingAChangedRouterResetsItAndReconnectsToItsFactoryNetwork) {
  BeginJoined();
  ChangeRadios();
  // Leaves the computer on the new network with a stored profile, which the revert has to remove.
  ASSERT_EQ(ops->ReconnectToHotspotAfterReboot(kNewSsid, kNewKey, true), 0);
  // Set by hand, because the radios were changed past ops. Without it the revert would do nothing.
  ops->routerChanged = true;
  Core().ClearRequests();
  daemon->Clear();
  thread.sleeps.clear();

  EXPECT_EQ(ops->RevertRouterAndReconnect(), 0);
  const std::vector<std::string> methods = Methods();
  ASSERT_FALSE(methods.empty());
  EXPECT_EQ(methods[0], "FactoryReset");
  // The router is reset once, whatever the reconnection needs after it.
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "FactoryReset"), 1);
  // 30 s after the reset, then the profile of the network in use goes.
  ASSERT_GE(thread.sleeps.size(), 150u);
  EXPECT_EQ(std::vector<int32_t>(thread.sleeps.begin(), thread.sleeps.begin() + 150), std::vector<int32_t>(150, 200));
  ASSERT_GE(daemon->Commands().size(), 1u);
  // The old profile goes before the factory network is joined: after the reset the router no
  // longer has a network of that name.
  EXPECT_EQ(daemon->Commands().at(0).command, Command::DeleteProfilesWithSsid);
  EXPECT_TRUE(Wifi().FindProfile(kNewSsid).IsEmpty());
  EXPECT_EQ(Joined(), kFactoryBssid);
  EXPECT_EQ(daemon->Commands(Command::ConnectToNetwork).at(0).arguments.at(1), kFactorySsid);
  // The object starts over.
  EXPECT_FALSE(ops->routerChanged);
  // The adapter and the network name are empty again and the password is "pelto". A caller that
  // goes on with ops has to choose an adapter anew.
  EXPECT_TRUE(ops->adapter.IsNull());
  EXPECT_TRUE(ops->routerSsid.IsEmpty());
  EXPECT_EQ(ops->adminPassword, Text("pelto"));
}

// The thirty seconds, 150 steps of 200 ms, are waited here as well. The computer's own connection
// is not touched, so getting back to the router is left to the caller.
TEST_F(HostOperationsTest, RevertingWithoutReconnectingOnlyResets) {
  BeginJoined();
  ops->routerChanged = true;
  EXPECT_EQ(ops->RevertRouter(), 0);
  EXPECT_EQ(Methods(), std::vector<std::string>{"FactoryReset"});
  EXPECT_EQ(thread.sleeps, std::vector<int32_t>(150, 200));
  EXPECT_TRUE(daemon->Commands().empty());
  EXPECT_FALSE(ops->routerChanged);
}

TEST_F(HostOperationsTest, CancelAndBackEndTheWaitsWithTheirCodes) {
  struct Case {
    const char* what;
    std::function<int32_t()> run;
    bool cancel, back, uninterruptible;
    int32_t result;
  };
  // The three functions reach ops through the fixture when they run, so they can be set up before
  // the world has begun.
  const auto pollMissing = [this] {
    TovelConnectWifiAdapter adapter = Wifi();
    WLanBeacon beacon;
    return ops->PollForSpecificWirelessNetwork(adapter, "Nowhere", false, beacon);
  };
  const auto reset = [this] {
    // Needed on each run, since reverting an unchanged router returns before the wait that is to
    // be interrupted.
    ops->routerChanged = true;
    return ops->RevertRouter();
  };
  const auto restart = [this] {
    TovelConnectWifiAdapter adapter = Wifi();
    return ops->RestartWirelessAdapter(adapter);
  };
  const Case cases[] = {
      {"cancel while scanning", pollMissing, true, false, false, kCancelled},
      {"back while scanning", pollMissing, false, true, false, kBack},
      {"cancel and back: cancel wins", pollMissing, true, true, false, kCancelled},
      {"cancel inside an uninterruptible section", pollMissing, true, false, true, kSpecificSsidNotFound},
      {"cancel after the factory reset", reset, true, false, false, kCancelled},
      {"back while the adapter is off", restart, false, true, false, kBack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The world is started for the first row and shared by the rest. The records and the flags are
    // therefore put back at the start of every row.
    if (!ops) BeginJoined();
    Core().ClearRequests();
    daemon->Clear();
    thread.cancel = thread.back = false;
    thread.uninterruptible = c.uninterruptible;
    thread.sleeps.clear();
    thread.afterSleep = [&](size_t count) {
      // The click comes after the tenth sleep, two seconds in, when each of the operations is in
      // the middle of a wait.
      if (count == 10) {
        thread.cancel = c.cancel;
        thread.back = c.back;
      }
    };
    EXPECT_EQ(c.run(), c.result);
    // Ten sleeps exactly: the click is noticed in the step in which it happens. The
    // uninterruptible row goes on to the scan time limit instead and reports that the network was
    // not found.
    if (!c.uninterruptible) {
      EXPECT_EQ(thread.sleeps.size(), 10u);
    }
    // The hook refers to this row and must not outlive it.
    thread.afterSleep = nullptr;
  }
  // The reset was sent all the same; the adapter was not left off.
  EXPECT_TRUE(Wifi().IsEnabled());
  // The records hold the last row's commands, those of the restart. Back came during the five
  // seconds off, and the adapter was still switched on again before the code was returned.
  EXPECT_EQ(EnableFlags(), (std::vector<std::string>{"0", "1"}));
  const std::vector<std::string> log = Log();
  // Three rows end by cancel and two by Back; cancel wins where both are set.
  EXPECT_GE(test::CountLogLines(log, "User cancelled. Exiting setup thread..."), 3);
  EXPECT_GE(test::CountLogLines(log, "User clicked Back. Restarting setup..."), 2);
}

TEST_F(HostOperationsTest, ACancelledFactoryResetIsStillSent) {
  BeginJoined();
  ops->routerChanged = true;
  thread.afterSleep = [&](size_t count) {
    if (count == 1) thread.cancel = true;
  };
  // The reset goes out before the first wait. Cancelling cuts the wait and the reconnection short
  // but cannot take the reset back, so the router is at its factory settings although the result
  // is an error.
  EXPECT_EQ(ops->RevertRouterAndReconnect(), kCancelled);
  EXPECT_EQ(Methods(), std::vector<std::string>{"FactoryReset"});
  EXPECT_EQ(thread.sleeps, std::vector<int32_t>{200});
}

// The command carries the id of the service chosen at that moment, so a change of adapter takes
// effect with the next call.
TEST_F(HostOperationsTest, TheDnsCacheIsFlushedOnTheAdapterInUse) {
  sim::WorldService& wired = builder.Ethernet("en0");
  Begin();
  EXPECT_TRUE(ops->IsWirelessAdapter());
  EXPECT_TRUE(ops->FlushDnsCache());
  UseAdapter(wired);
  EXPECT_FALSE(ops->IsWirelessAdapter());
  EXPECT_TRUE(ops->FlushDnsCache());
  const std::vector<test::RunDaemonCommand> flushes = daemon->Commands(Command::FlushDnsCache);
  ASSERT_EQ(flushes.size(), 2u);
  EXPECT_EQ(flushes[0].arguments, std::vector<std::string>{wifi.id});
  EXPECT_EQ(flushes[1].arguments, std::vector<std::string>{wired.id});
  // Not a wireless adapter: no profile to delete.
  ops->DeleteWirelessProfile(kFactorySsid);
  EXPECT_EQ(daemon->Count(Command::DeleteProfilesWithSsid), 0u);
}

TEST_F(HostOperationsTest, TheLoopsServicesRemoveTheFactoryProfileAndRevertOnlyAChangedRouter) {
  Begin();
  TovelConnectWifiAdapter adapter = Wifi();
  WLanBeacon beacon;
  // true keeps the profile this time, so that there is one to delete.
  ASSERT_EQ(ops->ConnectToSpecificWirelessNetwork(adapter, Text(FactorySsid()), Ryx::String(), beacon, true), 0);
  ASSERT_FALSE(Wifi().FindProfile(Text(FactorySsid())).IsEmpty());
  Core().ClearRequests();
  daemon->Clear();
  RouterPartOfServices services(ops.get());

  // Takes no name: the network to forget is the factory one that ops read from the router.
  services.DeleteDefaultNetworkProfile();
  ASSERT_EQ(daemon->Count(Command::DeleteProfilesWithSsid), 1u);
  EXPECT_EQ(daemon->Commands(Command::DeleteProfilesWithSsid).at(0).arguments,
            (std::vector<std::string>{wifi.id, FactorySsid()}));
  EXPECT_TRUE(Wifi().FindProfile(Text(FactorySsid())).IsEmpty());

  // Joining and deleting a profile changed nothing on the router, so both reverts succeed without
  // a request until the flag is set below.
  EXPECT_EQ(services.RevertRouter(), 0);
  EXPECT_EQ(services.RevertRouterAndReconnect(), 0);
  EXPECT_TRUE(Methods().empty());
  ops->routerChanged = true;
  EXPECT_EQ(services.RevertRouter(), 0);
  EXPECT_EQ(Methods(), std::vector<std::string>{"FactoryReset"});
  EXPECT_FALSE(ops->routerChanged);
}

// The cached name survives the failed read, so it alone would be enough to delete the profile.
// What holds the deletion back is deviceInfoValid: a name from an earlier read is not used.
TEST_F(HostOperationsTest, TheFactoryProfileStaysWhenTheLastDeviceInformationReadFailed) {
  Begin();
  TovelConnectWifiAdapter adapter = Wifi();
  WLanBeacon beacon;
  ASSERT_EQ(ops->ConnectToSpecificWirelessNetwork(adapter, Text(FactorySsid()), Ryx::String(), beacon, true), 0);
  ASSERT_FALSE(Wifi().FindProfile(Text(FactorySsid())).IsEmpty());
  // The router stops answering: the next read of its device information fails.
  Core().InjectFault("GetDeviceInfo", sim::router::RouterFault::Answer("_ErrorAbortedAction"), -1);
  // Called without arguments, Discover does ask the router here, although the information was
  // valid a moment ago.
  ASSERT_NE(ops->Discover(), 0);
  ASSERT_FALSE(ops->deviceInfoValid);
  // Shows that the name is still there, so the missing command below has no other cause than the
  // flag.
  ASSERT_EQ(ops->defaultSsid, Text(FactorySsid()));
  daemon->Clear();
  RouterPartOfServices services(ops.get());

  services.DeleteDefaultNetworkProfile();
  EXPECT_EQ(daemon->Count(Command::DeleteProfilesWithSsid), 0u);
  EXPECT_FALSE(Wifi().FindProfile(Text(FactorySsid())).IsEmpty());
}

}  // namespace
