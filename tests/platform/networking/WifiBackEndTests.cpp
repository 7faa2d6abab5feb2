// The rules every Wi-Fi back end keeps, through the wireless adapter, on a
// simulated Mac of its generation. This one suite is built three times, once
// per back end (TCS_WIFI_BACKEND: 105 the command-line tools of Mac OS X
// 10.5, 1 CoreWLAN 1 on 10.6.8, 2 CoreWLAN 2 on 10.8.5): the OS version is
// read once per process. Every test acts as the privileged daemon (root).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/cf/CFBoolean.h"
#include "platform/networking/Mac10_5WifiProxy.h"
#include "platform/networking/MacCoreWLan1Proxy.h"
#include "platform/networking/MacCoreWLan2Proxy.h"
#include "platform/networking/WifiProxy.h"
#include "platform/networking/WirelessIpAdapter.h"
#include "platform/system/Keychain.h"
#include "tests/platform/networking/NetworkingTestSupport.h"
#include "tests/platform/networking/WifiTestSupport.h"
#include "tests/support/CaseNames.h"

#ifndef TCS_WIFI_BACKEND
#error "TCS_WIFI_BACKEND names the back end this build of the suite runs over"
#endif

namespace Ryx::Networking {
namespace {

using Strings = std::vector<std::string>;
using List = std::vector<WLanSecurity>;
using test::Mac;
using test::Ssids;

// The 02 in front marks the addresses as locally administered, so they cannot collide with those
// assigned to real hardware.
constexpr const char* kHome = "02:7f:14:01:00:01";
constexpr const char* kCafe = "02:7f:14:01:00:02";
constexpr const char* kLibrary = "02:7f:14:01:00:03";
constexpr const char* kHomeKey = "secret passphrase";
constexpr const char* kLibraryKey = "0123456789";

// A wireless adapter whose back end can be looked at.
class Probe : public WirelessIpAdapter {
 public:
  // Copies the adapter to reach its GetWifiProxy. The test goes on using the pointer after the
  // temporary Probe is gone, so the back end must not belong to that copy alone.
  explicit Probe(const WirelessIpAdapter& adapter) : WirelessIpAdapter(adapter) {}
  WifiProxy* BackEnd() const { return GetWifiProxy(); }
};

// Texts are read as UTF-8, so SSIDs outside ASCII can be given as bytes. An empty key stands for a
// profile without one.
WLanConnectionProfile Profile(const char* ssid, const char* key, WLanSecurity security) {
  return WLanConnectionProfile::Make(String::FromUtf8(ssid), String::FromUtf8(key), security.authMode, security.unicastCipher,
                                     security.groupCipher);
}

// The order is authentication mode, unicast cipher, group cipher, the same as in the texts that
// Preferred builds.
constexpr WLanSecurity kOpen{0, 0, 0};
constexpr WLanSecurity kWep{0, 1, 1};
constexpr WLanSecurity kWpa2{5, 3, 3};

// The parameter only names the back end of this build.
class WifiBackEnd : public test::NetworkingTest, public testing::WithParamInterface<const char*> {
 protected:
  // Describes the simulated Mac but does not start it; Begin does that. The OS version chosen here
  // decides which back end the adapter gets, so these branches must stay in step with the class
  // checks in the first test and with the suite names at the end.
  void SetUp() override {
    NetworkingTest::SetUp();
#if TCS_WIFI_BACKEND == 105
    builder.Base().osVersion = "10.5.8";
#elif TCS_WIFI_BACKEND == 1
    builder.Base().osVersion = "10.6.8";
    builder.CoreWlanWithoutVersion();
#else
    builder.Base().osVersion = "10.8.5";
    builder.CoreWlan(200.18);
#endif
    builder.Lan("home", "127.20.1.0/24");
    // Kept as a pointer because Begin needs the service's id later; the entry must stay in place
    // while the rest of the world is built.
    wifi = &builder.Wifi("en1");
    // As on a Mac, the Wi-Fi service keeps an interface configuration.
    builder.AirPortValue(*wifi, "RememberRecentNetworks", cf::kCFBooleanFalse);
    // The network refers by name to the LAN declared above, and its key is what a join has to
    // present.
    sim::WorldBss& home = builder.Bss(kHome, "Home", "wpa2");
    home.key = kHomeKey;
    home.lan = "home";
    builder.Bss(kCafe, "Cafe", "open");
    builder.Bss(kLibrary, "Library", "wep").key = kLibraryKey;
  }

  // Has to come first in each test: until it succeeds, the adapter is a default one that belongs
  // to no service. It returns its result so that the caller can stop with ASSERT_TRUE.
  bool Begin() {
    if (!Start(sim::Role::Root)) return false;
    adapter = WirelessIpAdapter::FromServiceId(String::FromUtf8(wifi->id.c_str()));
    return true;
  }

  // The preferred networks as "SSID {a, u, g}", in order.
  Strings Preferred() {
    // Leaves the key out, so the expected lists cover just the order, the names and the security.
    Strings texts;
    for (const WLanConnectionProfile& p : adapter.GetProfiles())
      texts.push_back(test::Utf8(p.ssid) + " {" + std::to_string(p.authMode) + ", " + std::to_string(p.unicastCipher) +
                      ", " + std::to_string(p.groupCipher) + "}");
    return texts;
  }

  // An empty result means that no password is stored; the tests that delete networks rely on this.
  std::string StoredPassword(const char* ssid) { return test::Utf8(Keychain::GetWirelessPassword(String::FromUtf8(ssid))); }

  // The empty address places no condition on the BSSID. When nothing matches, the result is a null
  // beacon and not an access past the end of the array.
  WLanBeacon Scanned(const char* ssid) {
    const Array<WLanBeacon> found = adapter.Scan(ssid, MacAddress(), false);
    return found.IsEmpty() ? WLanBeacon() : found[0];
  }

  sim::WorldService* wifi = nullptr;
  WirelessIpAdapter adapter;
};

TEST_P(WifiBackEnd, IsTheBackEndOfTheSystem) {
  ASSERT_TRUE(Begin());
  EXPECT_TRUE(adapter.IsAvailable());
  // The class of the proxy is checked first of all, because the other tests would also pass over
  // the wrong back end and say nothing about the intended one.
  WifiProxy* backEnd = Probe(adapter).BackEnd();
#if TCS_WIFI_BACKEND == 105
  EXPECT_NE(dynamic_cast<Mac10_5WifiProxy*>(backEnd), nullptr);
#elif TCS_WIFI_BACKEND == 1
  EXPECT_NE(dynamic_cast<MacCoreWLan1Proxy*>(backEnd), nullptr);
#else
  EXPECT_NE(dynamic_cast<MacCoreWLan2Proxy*>(backEnd), nullptr);
#endif
  // Every back end joins open, WEP and both WPA generations, mixed ciphers too.
  for (const WLanSecurity s : List{kOpen, kWep, {2, 2, 2}, {2, 3, 3}, {5, 2, 2}, kWpa2, {5, 3, 2}, {5, 2, 3}})
    EXPECT_TRUE(adapter.SupportsSecurity(s)) << s;
  EXPECT_TRUE(adapter.Supports24GHzBand());
  EXPECT_TRUE(adapter.Supports5GHzBand());
  EXPECT_EQ(adapter.GetSupportedPhyModes(), WLanPhyModeAll);
}

TEST_P(WifiBackEnd, SwitchesThePowerAndSaysWhetherItIsAsAsked) {
  ASSERT_TRUE(Begin());
  EXPECT_TRUE(adapter.IsPoweredOn());
  EXPECT_TRUE(adapter.SetPower(false));
  EXPECT_FALSE(adapter.IsPoweredOn());
  // Asks the simulated radio itself, so an adapter that merely remembered the request would be
  // found out.
  EXPECT_FALSE(simHost->RadioOf("en1").power);
  EXPECT_TRUE(adapter.Scan().IsEmpty());
  // The radio is already off, and the call still succeeds: the result tells whether the state is
  // as asked, not whether it changed.
  EXPECT_TRUE(adapter.SetPower(false));
  EXPECT_TRUE(adapter.SetPower(true));
  EXPECT_TRUE(adapter.IsPoweredOn());
  // Three is the number of networks made in SetUp; all are visible again once the power is back.
  EXPECT_EQ(adapter.Scan().Size(), 3);
}

TEST_P(WifiBackEnd, ScansTheAirWithTheFiltersAsked) {
  ASSERT_TRUE(Begin());
  const Array<WLanBeacon> all = adapter.Scan();
  EXPECT_EQ(Ssids(all), (Strings{"Home", "Cafe", "Library"}));
  // A fatal check, because the lines below index the array.
  ASSERT_EQ(all.Size(), 3);
  EXPECT_EQ(test::Plain(all[0].GetSecurities()), (List{kWpa2}));
  EXPECT_EQ(test::Plain(all[1].GetSecurities()), (List{kOpen}));
  EXPECT_EQ(test::Plain(all[2].GetSecurities()), (List{kWep}));
  EXPECT_EQ(all[2].GetBssid(), Mac(kLibrary));
  EXPECT_EQ(Ssids(adapter.Scan("Cafe", MacAddress(), false)), (Strings{"Cafe"}));
  EXPECT_EQ(Ssids(adapter.Scan(String(), Mac(kLibrary), false)), (Strings{"Library"}));
  // Both filters have to match the same network. This SSID and this BSSID exist, but on different
  // ones.
  EXPECT_TRUE(adapter.Scan("Cafe", Mac(kLibrary), false).IsEmpty());
  EXPECT_TRUE(adapter.Scan("Nowhere", MacAddress(), false).IsEmpty());
}

TEST_P(WifiBackEnd, JoinsAnOpenNetworkWithoutStoringIt) {
  ASSERT_TRUE(Begin());
  // The profile takes its security from the scanned beacon; an open network needs nothing more.
  const WLanConnectionProfile profile = adapter.CreateProfile(Scanned("Cafe"));
  EXPECT_EQ(profile.GetSecurity(), kOpen);
  EXPECT_TRUE(adapter.Connect(profile));
  EXPECT_TRUE(adapter.IsConnectedTo("Cafe"));
  EXPECT_TRUE(adapter.IsConnectedTo(Mac(kCafe), "Cafe"));
  EXPECT_EQ(adapter.GetProfileCount(), 0);  // joined networks are not remembered
}

TEST_P(WifiBackEnd, JoinsAWpa2NetworkAndStoresItFirstWithItsPassword) {
  ASSERT_TRUE(Begin());
  // A network stored beforehand makes the position visible: without it, first and last would be
  // the same place.
  ASSERT_TRUE(adapter.InsertProfile(Profile("Cafe", "", kOpen), 0));
  WLanConnectionProfile profile = adapter.CreateProfile(Scanned("Home"));
  EXPECT_EQ(profile.GetSecurity(), kWpa2);
  // A beacon cannot supply the key, so the caller adds it before joining.
  profile.key = kHomeKey;
  EXPECT_TRUE(adapter.ConnectAndSave(profile));
  EXPECT_TRUE(adapter.IsConnectedTo("Home"));
  const WLanBeacon current = adapter.GetCurrentNetwork();
  EXPECT_EQ(current.GetBssid(), Mac(kHome));
  EXPECT_EQ(current.GetChannel(), 6);
  EXPECT_EQ(test::Plain(current.GetSecurities()), (List{kWpa2}));
  // Saving puts the joined network in front of Cafe, which keeps its entry.
  EXPECT_EQ(Preferred(), (Strings{"Home {5, 3, 3}", "Cafe {0, 0, 0}"}));
  EXPECT_EQ(StoredPassword("Home"), kHomeKey);
  // The join reached the network's LAN.
  EXPECT_EQ(simHost->RadioOf("en1").joined, kHome);
  // The key went through both the join and the keychain by now, and neither may have written it to
  // the trace.
  for (const std::string& line : Traces()) EXPECT_EQ(line.find(kHomeKey), std::string::npos) << line;
}

TEST_P(WifiBackEnd, AWrongKeyJoinsNothingAndNeverShowsTheKey) {
  ASSERT_TRUE(Begin());
  // The key is wrong but well formed, with 18 printable characters, so the refusal comes from the
  // join and not from the validity check.
  EXPECT_FALSE(adapter.Connect(Profile("Home", "not the passphrase", kWpa2)));
  EXPECT_FALSE(adapter.IsConnectedTo("Home"));
  // Without a trace the next loop would have nothing to look at and pass for no reason.
  EXPECT_FALSE(Traces().empty());
  for (const std::string& line : Traces()) EXPECT_EQ(line.find("not the passphrase"), std::string::npos) << line;
  // Arguments of a command can be seen by other processes while it runs, so the key must not
  // appear in the recorded command lines either.
  for (const auto& run : simHost->ToolLog())
    for (const std::string& word : run) EXPECT_EQ(word.find("not the passphrase"), std::string::npos) << word;
}

TEST_P(WifiBackEnd, AStoredPasswordJoinsAProfileWithoutKey) {
  ASSERT_TRUE(Begin());
  ASSERT_TRUE(adapter.InsertProfile(Profile("Library", kLibraryKey, kWep), 0));
  EXPECT_EQ(StoredPassword("Library"), kLibraryKey);
  // This profile brings no key, so the password stored by InsertProfile is what lets the join
  // succeed.
  EXPECT_TRUE(adapter.Connect(Profile("Library", "", kWep)));
  EXPECT_TRUE(adapter.IsConnectedTo("Library"));
}

TEST_P(WifiBackEnd, LeavesTheNetwork) {
  ASSERT_TRUE(Begin());
  ASSERT_TRUE(adapter.Connect(Profile("Cafe", "", kOpen)));
  EXPECT_TRUE(adapter.Disconnect());
  // Having no network is reported as a null beacon, the same value that a scan helper returns for
  // no match.
  EXPECT_TRUE(adapter.GetCurrentNetwork().IsNull());
  EXPECT_FALSE(adapter.IsConnectedTo("Cafe"));
  // The adapter's answers above could come from its own state; the radio shows that the network
  // was really left.
  EXPECT_EQ(simHost->RadioOf("en1").joined, "");
}

TEST_P(WifiBackEnd, RemembersJoinedNetworksOnlyWhenTheSystemDoes) {
  ASSERT_TRUE(Begin());
  EXPECT_FALSE(adapter.GetRememberRecentNetworks());
  EXPECT_TRUE(adapter.SetRememberRecentNetworks(false));  // already so
  EXPECT_TRUE(adapter.SetRememberRecentNetworks(true));
  EXPECT_TRUE(adapter.GetRememberRecentNetworks());
  ASSERT_TRUE(adapter.Connect(Profile("Cafe", "", kOpen)));
  // With the setting on, a plain Connect is enough to store the network, without ConnectAndSave.
  EXPECT_EQ(Preferred(), (Strings{"Cafe {0, 0, 0}"}));
  EXPECT_TRUE(adapter.SetRememberRecentNetworks(false));
  ASSERT_TRUE(adapter.Connect(Profile("Home", kHomeKey, kWpa2)));
  // Home was joined but not added. Cafe is still listed, so switching the setting off does not
  // clear what was remembered before.
  EXPECT_EQ(Preferred(), (Strings{"Cafe {0, 0, 0}"}));
}

TEST_P(WifiBackEnd, InsertsFindsAndDeletesPreferredNetworks) {
  ASSERT_TRUE(Begin());
  ASSERT_TRUE(adapter.InsertProfile(Profile("Cafe", "", kOpen), 0));
  // Index -1 appends. The next insertion, at 1, then lands between the two and pushes Home to the
  // end.
  ASSERT_TRUE(adapter.InsertProfile(Profile("Home", kHomeKey, kWpa2), -1));
  ASSERT_TRUE(adapter.InsertProfile(Profile("Library", kLibraryKey, kWep), 1));
  EXPECT_EQ(Preferred(), (Strings{"Cafe {0, 0, 0}", "Library {0, 1, 1}", "Home {5, 3, 3}"}));
  EXPECT_EQ(adapter.GetProfileCount(), 3);
  // The search compares SSID and security but not the key. The two lines after it change one of
  // those each: first the security, then the case of one letter.
  EXPECT_EQ(adapter.IndexOfProfile(Profile("Library", "any key", kWep)), 1);
  EXPECT_EQ(adapter.IndexOfProfile(Profile("Library", "", kOpen)), -1);
  EXPECT_EQ(adapter.IndexOfProfile(Profile("library", "", kWep)), -1);
  EXPECT_EQ(adapter.FindProfile("Home").GetSecurity(), kWpa2);
  // A password is stored for Home, yet the profile comes back without it; the keychain has to be
  // asked separately.
  EXPECT_TRUE(adapter.FindProfile("Home").key.IsEmpty());
  // An empty SSID finds the first profile in the list. The deletion further down refuses it
  // instead, so an empty name cannot remove entries by accident.
  EXPECT_EQ(adapter.FindProfile(String()).ssid, String("Cafe"));
  EXPECT_TRUE(adapter.FindProfile("Nowhere").IsEmpty());
  EXPECT_EQ(adapter.GetProfileAt(2).ssid, String("Home"));
  // An index outside the list gives an empty profile on either side, and -1 has no special meaning
  // here as it has for insertion.
  EXPECT_TRUE(adapter.GetProfileAt(3).IsEmpty());
  EXPECT_TRUE(adapter.GetProfileAt(-1).IsEmpty());

  // Stored again at an index past the others: the SSID's entry moves to the end.
  ASSERT_TRUE(adapter.InsertProfile(Profile("Cafe", "", kOpen), 7));
  EXPECT_EQ(Preferred(), (Strings{"Library {0, 1, 1}", "Home {5, 3, 3}", "Cafe {0, 0, 0}"}));

  // An index outside the list is a failure, whereas deleting a profile that is not listed
  // succeeds, since the wanted state already holds.
  EXPECT_FALSE(adapter.DeleteProfileAt(-1));
  EXPECT_FALSE(adapter.DeleteProfileAt(3));
  EXPECT_TRUE(adapter.DeleteProfile(Profile("Nowhere", "", kOpen)));
  EXPECT_FALSE(adapter.DeleteProfilesWithSsid(String()));
  EXPECT_EQ(adapter.GetProfileCount(), 3);
  EXPECT_TRUE(adapter.DeleteProfile(Profile("Home", "", kWpa2)));
  EXPECT_EQ(Preferred(), (Strings{"Library {0, 1, 1}", "Cafe {0, 0, 0}"}));
  // Index 1 is Cafe at this point, so Library is the one left for the deletion by SSID.
  EXPECT_TRUE(adapter.DeleteProfileAt(1));
  EXPECT_TRUE(adapter.DeleteProfilesWithSsid("Library"));
  EXPECT_TRUE(adapter.DeleteProfilesWithSsid("Library"));  // none left: nothing to do
  EXPECT_EQ(adapter.GetProfileCount(), 0);
}

TEST_P(WifiBackEnd, RefusesProfilesThatCannotBeStored) {
  ASSERT_TRUE(Begin());
  ASSERT_TRUE(adapter.InsertProfile(Profile("Cafe", "", kOpen), 0));
  EXPECT_FALSE(adapter.InsertProfile(Profile("", "", kOpen), 0));
  // Seven characters are one short of the shortest WPA2 passphrase.
  EXPECT_FALSE(adapter.InsertProfile(Profile("Home", "7 chars", kWpa2), 0));
  // An open network must not have a key. Cafe is already listed, so this also shows that a refused
  // insertion does not remove the entry it would have replaced.
  EXPECT_FALSE(adapter.InsertProfile(Profile("Cafe", "a key", kOpen), 0));
  // A profile that cannot be stored is not joined when it should be saved.
  EXPECT_FALSE(adapter.ConnectAndSave(Profile("Home", "7 chars", kWpa2)));
  EXPECT_FALSE(adapter.IsConnectedTo("Home"));
  // None of the refusals has changed the list.
  EXPECT_EQ(Preferred(), (Strings{"Cafe {0, 0, 0}"}));
}

TEST_P(WifiBackEnd, KeepsTheKeychainInStepWithThePreferredNetworks) {
  ASSERT_TRUE(Begin());
  ASSERT_TRUE(adapter.InsertProfile(Profile("Home", kHomeKey, kWpa2), 0));
  EXPECT_EQ(StoredPassword("Home"), kHomeKey);
  // Stored again without its key: moved, the password stays.
  ASSERT_TRUE(adapter.InsertProfile(Profile("Cafe", "", kOpen), 0));
  // Cafe was put in front just before, so this really moves Home from second to first place. For a
  // secured network an empty key means that the stored one is kept.
  ASSERT_TRUE(adapter.InsertProfile(Profile("Home", "", kWpa2), 0));
  EXPECT_EQ(Preferred(), (Strings{"Home {5, 3, 3}", "Cafe {0, 0, 0}"}));
  EXPECT_EQ(StoredPassword("Home"), kHomeKey);
  // A new key replaces the old one.
  ASSERT_TRUE(adapter.InsertProfile(Profile("Home", "another passphrase", kWpa2), 0));
  EXPECT_EQ(StoredPassword("Home"), "another passphrase");
  // Deleting the network deletes its password.
  ASSERT_TRUE(adapter.DeleteProfile(Profile("Home", "", kWpa2)));
  EXPECT_EQ(StoredPassword("Home"), "");
  // Storing it as an open network drops the password too.
  ASSERT_TRUE(adapter.InsertProfile(Profile("Home", kHomeKey, kWpa2), 0));
  // Here the empty key has another effect than above: an open network has no password, so the one
  // left from the secured entry must go.
  ASSERT_TRUE(adapter.InsertProfile(Profile("Home", "", kOpen), 0));
  EXPECT_EQ(Preferred(), (Strings{"Home {0, 0, 0}", "Cafe {0, 0, 0}"}));
  EXPECT_EQ(StoredPassword("Home"), "");
  for (const std::string& line : Traces()) EXPECT_EQ(line.find(kHomeKey), std::string::npos) << line;
}

TEST_P(WifiBackEnd, NamesOutsideAsciiKeepTheirPasswords) {
  // The bytes are UTF-8: two for the accented letter and three for the symbol after the blank, so
  // the name covers sequences of different lengths.
  const char* name = "Caf\xC3\xA9 \xE2\x98\x95";
  ASSERT_TRUE(Begin());
  ASSERT_TRUE(adapter.InsertProfile(Profile(name, kHomeKey, kWpa2), 0));
  EXPECT_EQ(test::Utf8(adapter.GetProfileAt(0).ssid), name);
  EXPECT_EQ(StoredPassword(name), kHomeKey);
  // Finds a password filed under a name cut off at its first byte outside ASCII.
  EXPECT_EQ(StoredPassword("Caf"), "");
  ASSERT_TRUE(adapter.DeleteProfilesWithSsid(String::FromUtf8(name)));
  EXPECT_EQ(StoredPassword(name), "");
  EXPECT_EQ(adapter.GetProfileCount(), 0);
}

#if TCS_WIFI_BACKEND == 105
// Tests written with TEST_P run only when instantiated. The single value merely puts the back
// end's class into the test names, which tells the results of the three builds apart.
INSTANTIATE_TEST_SUITE_P(MacOsX105Tools, WifiBackEnd, testing::Values("Mac10_5WifiProxy"),
                         test::ParamAsName());
#elif TCS_WIFI_BACKEND == 1
INSTANTIATE_TEST_SUITE_P(CoreWLan1, WifiBackEnd, testing::Values("MacCoreWLan1Proxy"),
                         test::ParamAsName());
#else
INSTANTIATE_TEST_SUITE_P(CoreWLan2, WifiBackEnd, testing::Values("MacCoreWLan2Proxy"),
                         test::ParamAsName());
#endif

}  // namespace
}  // namespace Ryx::Networking
