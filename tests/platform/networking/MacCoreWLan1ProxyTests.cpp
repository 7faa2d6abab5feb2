// What the CoreWLAN 1 back end does beyond the rules every back end keeps:
// securities and PHY modes from the interface's capabilities, preferred
// networks added by networksetup or moved in the interface configuration,
// and join-then-save. Mac OS X 10.6.8 throughout, its framework without a
// version number.
#include "port/cf/CFBoolean.h"
#include "platform/networking/MacCoreWLan1Proxy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/networking/WirelessIpAdapter.h"
#include "platform/system/Keychain.h"
#include "sim/world/PlistValues.h"
#include "tests/platform/networking/NetworkingTestSupport.h"
#include "tests/platform/networking/WifiTestSupport.h"
#include "tests/support/CaseNames.h"

namespace Ryx::Networking {
namespace {

using Strings = std::vector<std::string>;
using List = std::vector<WLanSecurity>;

constexpr int u = WLanUnknown;

// Each test first shapes the world through builder and wifi, then calls Begin, and only then uses
// adapter and simHost. Stored and NetworksetupRuns look at the simulated host directly, so what
// the adapter wrote is not judged by the adapter's own reading.
class CoreWLan1 : public test::NetworkingTest {
 protected:
  void SetUp() override {
    // The base SetUp registers the trace callback. Without this call Traces() would stay empty and
    // the checks for an empty trace would prove nothing.
    NetworkingTest::SetUp();
    builder.Base().osVersion = "10.6.8";
    builder.CoreWlanWithoutVersion();
    wifi = &builder.Wifi("en1");
    // As on a Mac, the Wi-Fi service keeps an interface configuration.
    builder.AirPortValue(*wifi, "RememberRecentNetworks", cf::kCFBooleanFalse);
    builder.Bss("02:7f:14:01:00:01", "Home", "wpa2").key = "secret passphrase";
    builder.Bss("02:7f:14:01:00:02", "Cafe", "open");
  }

  // Returns false when the host does not start, which is why callers wrap it in ASSERT_TRUE: until
  // it succeeds, adapter is just a default-constructed value. The role decides whether writes to
  // the stored networks succeed, so tests of refusals pass User.
  bool Begin(sim::Role role = sim::Role::Root) {
    if (!Start(role)) return false;
    adapter = WirelessIpAdapter::FromServiceId(String::FromUtf8(wifi->id.c_str()));
    return true;
  }

  // The stored preferred networks as "SSID_STR SecurityType".
  Strings Stored() {
    Strings texts;
    // This local owns the dictionary for the whole loop. The services, the list and its entries
    // are borrowed from it and are not retained here.
    const sim::Dictionary preferences = simHost->StoredPreferences();
    cf::CFDictionaryRef services = sim::DictionaryOf(preferences.Get(), "NetworkServices");
    cf::CFArrayRef list =
        sim::ArrayOf(sim::DictionaryOf(sim::DictionaryOf(services, wifi->id), "AirPort"), "PreferredNetworks");
    for (cf::CFIndex i = 0; i < cf::CFArrayGetCount(list); ++i) {
      auto entry = static_cast<cf::CFDictionaryRef>(cf::CFArrayGetValueAtIndex(list, i));
      // A missing string becomes "?", so a damaged entry still takes its place in the list and
      // makes the comparison fail instead of dropping out unseen.
      texts.push_back(sim::StringOf(entry, "SSID_STR").value_or("?") + " " +
                      sim::StringOf(entry, "SecurityType").value_or("?"));
    }
    return texts;
  }

  // The networksetup runs of the tool log.
  std::vector<Strings> NetworksetupRuns() {
    // A run is the full argument list with the program at index 0. For an added network, index 3
    // is the SSID, 4 the position, 5 the security word and 6, when there is one, the password.
    std::vector<Strings> runs;
    for (const Strings& run : simHost->ToolLog())
      if (!run.empty() && run[0] == "networksetup") runs.push_back(run);
    return runs;
  }

  sim::WorldService* wifi = nullptr;
  WirelessIpAdapter adapter;
};

struct Capabilities {
  const char* what;
  bool wep, wpa, wpa2, ccmp, tkip;
  List securities;
};

class CapabilityTable : public CoreWLan1, public testing::WithParamInterface<Capabilities> {};

TEST_P(CapabilityTable, SecuritiesFollowTheInterfacesCapabilities) {
  const Capabilities& c = GetParam();
  sim::WorldWifi& radio = wifi->wifi;
  radio.wep = c.wep, radio.wpa = c.wpa, radio.wpa2 = c.wpa2, radio.ccmp = c.ccmp, radio.tkip = c.tkip;
  ASSERT_TRUE(Begin());
  EXPECT_EQ(test::Plain(adapter.GetSupportedSecurities()), c.securities) << c.what;
}

// Whole lists are compared, so order counts. The rows show how a flag prunes the list: without
// TKIP each triple with a 2 in second or third place goes, without WPA those starting with 2,
// without WEP {0, 1, 1}. With neither CCMP nor TKIP the WPA and WPA2 flags add nothing, and {0, 0,
// 0} stays throughout.
INSTANTIATE_TEST_SUITE_P(
    Flags, CapabilityTable,
    testing::Values(
        Capabilities{"everything", true, true, true, true, true,
                     {{0, 0, 0}, {0, 1, 1}, {2, 3, 3}, {2, 2, 2}, {5, 3, 3}, {5, 2, 2}, {2, 3, 2}, {2, 2, 3}, {5, 3, 2},
                      {5, 2, 3}}},
        Capabilities{"no TKIP, no WEP", false, true, true, true, false, {{0, 0, 0}, {2, 3, 3}, {5, 3, 3}}},
        Capabilities{"WPA2 only", true, false, true, true, true,
                     {{0, 0, 0}, {0, 1, 1}, {5, 3, 3}, {5, 2, 2}, {5, 3, 2}, {5, 2, 3}}},
        Capabilities{"no cipher for WPA", true, true, true, false, false, {{0, 0, 0}, {0, 1, 1}}}),
                         test::NameBy(&Capabilities::what));

TEST_F(CoreWLan1, PhyModesComeFromTheInterfacesModes) {
  // The modes and all three channels belong to the 2.4 GHz band, so the answer for 5 GHz has to be
  // no.
  wifi->wifi.phyModes = "bg";
  wifi->wifi.channels = {1, 6, 11};
  ASSERT_TRUE(Begin());
  EXPECT_EQ(adapter.GetSupportedPhyModes(), WLanPhyModeB | WLanPhyModeG);
  EXPECT_TRUE(adapter.Supports24GHzBand());
  EXPECT_FALSE(adapter.Supports5GHzBand());
}

TEST_F(CoreWLan1, PowerIsSetOnlyWhenItDiffers) {
  ASSERT_TRUE(Begin());
  EXPECT_TRUE(adapter.SetPower(true));
  EXPECT_TRUE(adapter.SetPower(false));
  EXPECT_FALSE(simHost->RadioOf("en1").power);
  EXPECT_TRUE(Traces().empty());
}

TEST_F(CoreWLan1, AProfileWithItsKeyIsAddedByTheToolAtAnIndexThatExists) {
  builder.PreferredNetwork(*wifi, "Cafe", "Open")
      .PreferredNetwork(*wifi, "Office", "WPA Enterprise");
  ASSERT_TRUE(Begin());
  // Index 5 lies past the end of a list of two, so the tool is given 2, the position just after
  // the last entry, and Home is appended.
  EXPECT_TRUE(adapter.InsertProfile(WLanConnectionProfile::Make("Home", "secret passphrase", 5, 3, 3), 5));
  EXPECT_EQ(Stored(), (Strings{"Cafe Open", "Office WPA Enterprise", "Home WPA2 Personal"}));
  // The log hides the password, so whether the right one was handed over can be seen only from the
  // keychain below.
  EXPECT_EQ(NetworksetupRuns(),
            (std::vector<Strings>{{"networksetup", "-addpreferredwirelessnetworkatindex", "en1", "Home", "2", "WPA2",
                                   "<redacted>"}}));
  // The tool keeps the password, under the entry's password ID.
  EXPECT_EQ(test::Utf8(Keychain::GetWirelessPassword("Home")), "secret passphrase");
  const std::vector<sim::KeychainItemView> items = simHost->KeychainItems(sim::KeychainKind::System);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].account, "Home");
  // The service name has 36 characters, the length of a UUID in text form.
  EXPECT_EQ(items[0].service.size(), 36u);
}

TEST_F(CoreWLan1, TheSecurityWordOfEachProfile) {
  ASSERT_TRUE(Begin());
  ASSERT_TRUE(adapter.InsertProfile(WLanConnectionProfile::Make("A", String(), 0, 0, 0), 0));
  ASSERT_TRUE(adapter.InsertProfile(WLanConnectionProfile::Make("B", "0123456789", 0, 1, 1), 1));
  ASSERT_TRUE(adapter.InsertProfile(WLanConnectionProfile::Make("C", "secret passphrase", 2, 2, 2), 2));
  std::vector<Strings> runs = NetworksetupRuns();
  ASSERT_EQ(runs.size(), 3u);
  // An open network has no password, so the run ends with the security word at index 5 and has no
  // seventh argument.
  EXPECT_EQ(runs[0], (Strings{"networksetup", "-addpreferredwirelessnetworkatindex", "en1", "A", "0", "Open"}));
  EXPECT_EQ(runs[1][5], "WEP");
  EXPECT_EQ(runs[2][5], "WPA");
  // The word given to the tool is not always the stored type: "WPA" comes back as "WPA Personal",
  // while "Open" and "WEP" stay as they are.
  EXPECT_EQ(Stored(), (Strings{"A Open", "B WEP", "C WPA Personal"}));
}

TEST_F(CoreWLan1, WhenTheToolDoesNotStoreTheProfileTheInsertFails) {
  ASSERT_TRUE(Begin(sim::Role::User));  // the tool refuses a user
  EXPECT_FALSE(adapter.InsertProfile(WLanConnectionProfile::Make("Home", "secret passphrase", 5, 3, 3), 0));
  // The refused run is still logged, so the insert fails because of what the tool did and not
  // through a check made beforehand.
  EXPECT_EQ(NetworksetupRuns().size(), 1u);
  EXPECT_TRUE(Stored().empty());
}

TEST_F(CoreWLan1, AProfileWithoutItsKeyMovesTheStoredEntry) {
  builder.PreferredNetwork(*wifi, "Cafe", "Open")
      .PreferredNetwork(*wifi, "Home", "WPA Personal")
      .PreferredNetwork(*wifi, "Home", "WPA2 Personal", "N-2", "P-2")
      .PreferredNetwork(*wifi, "Home", "WPA2 Personal", "N-3", "P-3");
  ASSERT_TRUE(Begin());
  // With an empty key there is no password to give the tool, so a stored entry of the same SSID
  // and kind is reused. Security 5 matches "WPA2 Personal", which passes over the WPA entry and
  // finds N-2 first. That one moves to index 0 and the other two Home entries go, leaving two
  // entries of the four.
  EXPECT_TRUE(adapter.InsertProfile(WLanConnectionProfile::Make("Home", String(), 5, 3, 3), 0));
  EXPECT_EQ(Stored(), (Strings{"Home WPA2 Personal", "Cafe Open"}));
  // The first entry of its kind keeps its identifiers, and so its password.
  const sim::Dictionary preferences = simHost->StoredPreferences();
  cf::CFArrayRef list = sim::ArrayOf(
      sim::DictionaryOf(sim::DictionaryOf(sim::DictionaryOf(preferences.Get(), "NetworkServices"), wifi->id), "AirPort"),
      "PreferredNetworks");
  auto moved = static_cast<cf::CFDictionaryRef>(cf::CFArrayGetValueAtIndex(list, 0));
  EXPECT_EQ(sim::StringOf(moved, "Unique Network ID"), "N-2");
  EXPECT_EQ(sim::StringOf(moved, "Unique Password ID"), "P-2");
  EXPECT_TRUE(NetworksetupRuns().empty());
  // Without a stored entry of the kind nothing changes.
  EXPECT_FALSE(adapter.InsertProfile(WLanConnectionProfile::Make("Cafe", String(), 5, 3, 3), 0));
  EXPECT_EQ(Stored(), (Strings{"Home WPA2 Personal", "Cafe Open"}));
}

TEST_F(CoreWLan1, EnterpriseEntriesAreMovedOnlyWithUnknownCiphers) {
  builder.PreferredNetwork(*wifi, "Cafe", "Open")
      .PreferredNetwork(*wifi, "Office", "WPA Enterprise");
  ASSERT_TRUE(Begin());
  EXPECT_FALSE(adapter.InsertProfile(WLanConnectionProfile::Make("Office", String(), 3, 3, 3), 0));
  EXPECT_EQ(Stored(), (Strings{"Cafe Open", "Office WPA Enterprise"}));
  // The stored entry names no cipher, so only a profile that leaves both unknown matches it; the
  // same profile with 3 and 3 was refused above.
  EXPECT_TRUE(adapter.InsertProfile(WLanConnectionProfile::Make("Office", String(), 3, u, u), 0));
  EXPECT_EQ(Stored(), (Strings{"Office WPA Enterprise", "Cafe Open"}));
}

TEST_F(CoreWLan1, JoinsFirstThenStores) {
  ASSERT_TRUE(Begin());
  EXPECT_FALSE(adapter.GetRememberRecentNetworks());
  // SetUp turned remembering off, so this join leaves the stored list alone.
  EXPECT_TRUE(adapter.Connect(WLanConnectionProfile::Make("Home", "secret passphrase", 5, 3, 3)));
  EXPECT_TRUE(NetworksetupRuns().empty());  // not remembered: nothing written
  EXPECT_TRUE(Stored().empty());
}

TEST_F(CoreWLan1, AJoinWhoseProfileCannotBeStoredFailsWhileJoined) {
  ASSERT_TRUE(Begin(sim::Role::User));
  // The join comes first and succeeds without root; the tool then refuses to store the profile. A
  // false result here therefore does not mean that the adapter is disconnected.
  EXPECT_FALSE(adapter.ConnectAndSave(WLanConnectionProfile::Make("Home", "secret passphrase", 5, 3, 3)));
  EXPECT_TRUE(adapter.IsConnectedTo("Home"));
  EXPECT_TRUE(Stored().empty());
}

// A framework that lacks one of its dictionary keys: the operations that need
// it fail with a trace, the others work.
TEST_F(CoreWLan1, WithoutTheFrameworksScanKeyNothingIsScannedOrJoined) {
  builder.Base().coreWlan.missingSymbols = {"kCWScanKeyMerge"};
  ASSERT_TRUE(Begin());
  EXPECT_TRUE(adapter.IsAvailable());
  // A scan that cannot run returns an empty list, just like one that finds nothing; the trace is
  // what tells them apart.
  EXPECT_TRUE(adapter.Scan().IsEmpty());
  EXPECT_FALSE(adapter.Connect(WLanConnectionProfile::Make("Cafe", String(), 0, 0, 0)));
  EXPECT_TRUE(adapter.SetPower(false));
  EXPECT_TRUE(adapter.SetRememberRecentNetworks(true));
  const std::string line =
      "0 The CoreWLAN framework does not export kCWScanKeyMerge; cannot scan on wireless adapter " + wifi->id + "!";
  Strings errors;
  // Only lines of level 0 are kept, so messages of other levels cannot upset the exact comparison.
  for (const std::string& trace : Traces())
    if (trace[0] == '0') errors.push_back(trace);
  // One scan, then the join's five looks, then the join gives up.
  EXPECT_EQ(errors, (Strings{line, line, line, line, line, line, "0 Matching network 'Cafe' was never found!"}));
  EXPECT_EQ(simHost->Counter("Scans"), 0);
}

TEST_F(CoreWLan1, WithoutThePassphraseKeyOnlyOpenNetworksAreJoined) {
  builder.Base().coreWlan.missingSymbols = {"kCWAssocKeyPassphrase"};
  ASSERT_TRUE(Begin());
  EXPECT_FALSE(adapter.Connect(WLanConnectionProfile::Make("Home", "secret passphrase", 5, 3, 3)));
  // The join is given up before the radio is asked, so the counter stays at zero. An open network
  // passes no passphrase and never needs the absent key.
  EXPECT_EQ(simHost->Counter("Joins"), 0);
  EXPECT_TRUE(adapter.Connect(WLanConnectionProfile::Make("Cafe", String(), 0, 0, 0)));
  EXPECT_TRUE(adapter.IsConnectedTo("Cafe"));
}

}  // namespace
}  // namespace Ryx::Networking
