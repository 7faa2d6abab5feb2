// The Wi-Fi helper layer over the simulated interface: the scan and its
// trace, the five-attempt join, the current network, the stored
// configuration both ways, and the preferred-network entries. The
// interface tests run over a CoreWLAN 2 and a CoreWLAN 1 world. Every world
// is Mac OS X 10.8.5 (the OS version is read once per process).
#include "platform/networking/WifiInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Guid.h"
#include "platform/networking/ScanLog.h"
#include "platform/networking/WifiNativeValues.h"
#include "platform/networking/WifiProxy.h"
#include "port/cf/CFBoolean.h"
#include "port/cf/CFNumber.h"
#include "sim/world/PlistValues.h"
#include "tests/platform/networking/NetworkingTestSupport.h"
#include "tests/platform/networking/WifiTestSupport.h"
#include "tests/support/CaseNames.h"

namespace Ryx::Networking {
namespace {

using Strings = std::vector<std::string>;
using List = std::vector<WLanSecurity>;
using test::Mac;

constexpr int u = WLanUnknown;
// Home and HomeToo are two access points of the same network name, so a join by name has two
// candidates and may leave one error line for each.
constexpr const char* kHome = "02:7f:14:01:00:01";
constexpr const char* kHomeToo = "02:7f:14:01:00:02";
constexpr const char* kCafe = "02:7f:14:01:00:03";

// Each trace line starts with its level digit and a space, so the prefix "3 " drops the scan log
// and leaves the errors. Searching backwards from position 0 can only match at the very start of a
// line.
Strings Without(const Strings& lines, const std::string& prefix) {
  Strings kept;
  for (const std::string& line : lines)
    if (line.rfind(prefix, 0) != 0) kept.push_back(line);
  return kept;
}

// The index is padded to the digits of the announced count, not of the beacons logged: 120 gives
// [001], 2 gives [1]. A beacon is marked only if it fits every filter given, so the second "Home"
// with another BSSID is not marked, and without a filter nothing is.
TEST(ScanLogTest, HeadFiltersAndPaddedIndexes) {
  test::TraceCapture trace;
  AddTraceCallback(&trace);
  {
    // An empty name and an empty address mean no filter, and then the filter line is left out of
    // the head.
    ScanLog log("S1", 120, String(), MacAddress());
    log.LogBeacon("One", Mac(kHome));
    log.LogBeacon("Two", Mac(kHomeToo));
    log.LogBeacon("", MacAddress());
  }
  {
    ScanLog log("S1", 2, "Home", Mac(kHome));
    log.LogBeacon("Home", Mac(kHome));
    log.LogBeacon("Home", Mac(kHomeToo));
  }
  {
    // No beacon is logged here, yet the expected lines hold its head, so the constructor writes
    // it. Both logs are alive at once, and the lines follow the order of construction.
    ScanLog ssidOnly("S1", 0, "Home", MacAddress());
    ScanLog bssidOnly("S1", 9, String(), Mac(kCafe));
    bssidOnly.LogBeacon("Cafe", Mac(kCafe));
  }
  // The capture was registered by address and lives on this stack frame, so it has to be
  // unregistered before the test returns.
  RemoveAllTraceCallbacks();
  const std::string rule(47, '-');
  EXPECT_EQ(trace.Utf8Lines(),
            (Strings{"3 Adapter S1 beacon count: 120", "3 " + rule,
                     "3 [001] - BSSID: 02:7F:14:01:00:01 SSID: One ", "3 [002] - BSSID: 02:7F:14:01:00:02 SSID: Two ",
                     "3 [003] - BSSID: 00:00:00:00:00:00 SSID:  ",
                     "3 Adapter S1 beacon count: 2", "3 Filtering on SSID 'Home' and BSSID '02:7F:14:01:00:01'",
                     "3 " + rule, "3 [1] - BSSID: 02:7F:14:01:00:01 SSID: Home [MATCH]",
                     "3 [2] - BSSID: 02:7F:14:01:00:02 SSID: Home ",
                     "3 Adapter S1 beacon count: 0", "3 Filtering on SSID 'Home'", "3 " + rule,
                     "3 Adapter S1 beacon count: 9", "3 Filtering on BSSID '02:7F:14:01:00:03'", "3 " + rule,
                     "3 [1] - BSSID: 02:7F:14:01:00:03 SSID: Cafe [MATCH]"}));
}

// ---- The interface, over both CoreWLAN versions

class WifiInterfaceTest : public test::NetworkingTest, public testing::WithParamInterface<double> {
 protected:
  // This only describes the world; nothing runs until Begin. A test that needs other channels,
  // faults, keychain items or profiles must therefore change the builder or the service before it
  // calls Begin.
  void SetUp() override {
    NetworkingTest::SetUp();
    builder.CoreWlan(GetParam());
    wifi = &builder.Wifi("en1");
    // As on a Mac, the Wi-Fi service keeps an interface configuration.
    builder.AirPortValue(*wifi, "RememberRecentNetworks", cf::kCFBooleanFalse);
    builder.Bss(kHome, "Home", "wpa2").key = "secret passphrase";
    builder.Bss(kHomeToo, "Home", "wpa2").key = "secret passphrase";
    builder.Bss(kCafe, "Cafe", "open");
  }
  void TearDown() override {
    // The framework is unloaded before the base class tears down, the reverse of Begin, which
    // starts the world first and loads the framework second.
    loader.Unload();
    NetworkingTest::TearDown();
  }

  // Start has to succeed before the framework is loaded. The messages of both steps are then
  // cleared, so a test can compare the whole of Traces() with what its own calls produced. The
  // role matters for the commits: an ordinary user cannot store a configuration.
  bool Begin(sim::Role role = sim::Role::Root) {
    if (!Start(role) || !loader.Load()) return false;
    Clear();
    return true;
  }
  String Id() const { return String::FromUtf8(wifi->id.c_str()); }
  // Each call makes a new object, so whatever one call leaves for the next, such as scan results,
  // power or the joined network, is shown to live outside WifiInterface. The object is given the
  // address of the fixture's loader.
  WifiInterface Interface() { return WifiInterface(Id(), &loader); }
  // Counts the scans the simulated host really ran, which tells a fresh scan from a read of the
  // cached results.
  int64_t Scans() const { return simHost->Counter("Scans"); }
  std::string JoinedSsid() { return test::Utf8(Interface().GetCurrentNetwork().GetSsid()); }

  // Refers to the service inside the builder, which owns it; it is null until SetUp has run.
  sim::WorldService* wifi = nullptr;
  WifiApiLoader loader;
};

// The BSSID filter is applied to the results after the scan: the trace counts and lists all three
// networks, while only the one asked for is returned.
TEST_P(WifiInterfaceTest, ScanTracesEveryResultAndKeepsTheBssidAsked) {
  ASSERT_TRUE(Begin());
  Array<WLanBeacon> found;
  ASSERT_TRUE(Interface().Scan(String(), Mac(kHomeToo), false, found));
  ASSERT_EQ(found.Size(), 1);
  EXPECT_EQ(found[0].GetBssid(), Mac(kHomeToo));
  const std::string id = wifi->id;
  EXPECT_EQ(Traces(), (Strings{"3 Adapter " + id + " beacon count: 3", "3 Filtering on BSSID '02:7F:14:01:00:02'",
                               "3 " + std::string(47, '-'), "3 [1] - BSSID: 02:7F:14:01:00:01 SSID: Home ",
                               "3 [2] - BSSID: 02:7F:14:01:00:02 SSID: Home [MATCH]",
                               "3 [3] - BSSID: 02:7F:14:01:00:03 SSID: Cafe "}));
  // The first scan left a [MATCH] line, which would fail the loop below if it were still in the
  // trace.
  Clear();
  // No filter: everything, nothing marked.
  ASSERT_TRUE(Interface().Scan(String(), MacAddress(), false, found));
  EXPECT_EQ(test::Ssids(found), (Strings{"Home", "Home", "Cafe"}));
  for (const std::string& line : Traces()) EXPECT_EQ(line.find("[MATCH]"), std::string::npos) << line;
  // The system filters by the SSID.
  ASSERT_TRUE(Interface().Scan("Cafe", MacAddress(), false, found));
  // The array still held three beacons from the scan before, so this also shows that Scan replaces
  // its contents.
  EXPECT_EQ(test::Ssids(found), (Strings{"Cafe"}));
}

TEST_P(WifiInterfaceTest, ACachedScanGivesTheLatestResultsOnly) {
  ASSERT_TRUE(Begin());
  Array<WLanBeacon> found;
  // Nothing scanned yet: an empty cache, though networks are in range.
  ASSERT_TRUE(Interface().Scan("Home", MacAddress(), true, found));
  // An empty cache is a success with no beacons, not a failure, and it does not start a scan by
  // itself.
  EXPECT_TRUE(found.IsEmpty());
  EXPECT_EQ(Scans(), 0);
  ASSERT_TRUE(Interface().Scan(String(), MacAddress(), false, found));
  EXPECT_EQ(Scans(), 1);
  // The cache was filled by a scan without a filter, so the name has to be applied while reading
  // it: two of the three networks remain.
  ASSERT_TRUE(Interface().Scan("Home", MacAddress(), true, found));
  EXPECT_EQ(test::Ssids(found), (Strings{"Home", "Home"}));
  ASSERT_TRUE(Interface().Scan(String(), MacAddress(), true, found));
  EXPECT_EQ(found.Size(), 3);
  // Neither cached read added to the one real scan.
  EXPECT_EQ(Scans(), 1);
}

TEST_P(WifiInterfaceTest, APowerChangeIsMadeOnlyWhenNeeded) {
  ASSERT_TRUE(Begin());
  EXPECT_TRUE(Interface().IsPoweredOn());
  Interface().SetPower(false);
  EXPECT_FALSE(Interface().IsPoweredOn());
  // The radio is off already, so this call has nothing to change. The trace comparison at the end
  // would show an error from it, since only the line of the failed scan is allowed there.
  Interface().SetPower(false);
  Array<WLanBeacon> found;
  // A scan the system refuses still returns true, with an empty list, so callers cannot take the
  // return value as a sign that the radio works.
  EXPECT_TRUE(Interface().Scan(String(), MacAddress(), false, found));  // the radio cannot scan now
  EXPECT_TRUE(found.IsEmpty());
  Interface().SetPower(true);
  EXPECT_TRUE(Interface().IsPoweredOn());
  // Only CoreWLAN 2 is asked for the error object of the scan.
  if (GetParam() >= 200)
    EXPECT_EQ(Without(Traces(), "3 "),
              (Strings{"1 Error occurred while performing wireless scan! NSError == The Wi-Fi radio is off (CoreWLAN error -3902)"}));
  else
    EXPECT_TRUE(Without(Traces(), "3 ").empty());
}

TEST_P(WifiInterfaceTest, BandsComeFromTheSupportedChannels) {
  // All three channels lie in the 2.4 GHz band, so the 5000 query must fail. The channels are set
  // before Begin, as part of the world's description.
  wifi->wifi.channels = {1, 6, 11};
  ASSERT_TRUE(Begin());
  EXPECT_TRUE(Interface().SupportsBand(2400));
  EXPECT_FALSE(Interface().SupportsBand(5000));
  EXPECT_EQ(cf::CFArrayGetCount(Interface().GetSupportedChannels().Get()), 3);
}

TEST_P(WifiInterfaceTest, AJoinWithoutKnownSecurityScansNothing) {
  ASSERT_TRUE(Begin());
  // An unknown auth mode is enough to refuse the join, even with both ciphers given.
  EXPECT_FALSE(Interface().Connect(WLanConnectionProfile::Make("Home", "secret passphrase", u, 3, 3)));
  // Here the auth mode is known and only the group cipher is not, which is refused as well. Both
  // refusals come before any scan and leave no trace.
  EXPECT_FALSE(Interface().Connect(WLanConnectionProfile::Make("Home", "secret passphrase", 5, 3, u)));
  EXPECT_EQ(Scans(), 0);
  EXPECT_EQ(simHost->Counter("Joins"), 0);
  EXPECT_TRUE(Traces().empty());
}

TEST_P(WifiInterfaceTest, ANetworkThatNeverAppearsIsLookedForFiveTimes) {
  ASSERT_TRUE(Begin());
  // The five attempts stop for good after the last one, and the error is traced once at the end,
  // not once per attempt.
  EXPECT_FALSE(Interface().Connect(WLanConnectionProfile::Make("Nowhere", String(), 0, 0, 0)));
  // The first look is at the latest results, the four others scan.
  EXPECT_EQ(Scans(), 4);
  EXPECT_EQ(Without(Traces(), "3 "), (Strings{"0 Matching network 'Nowhere' was never found!"}));
}

TEST_P(WifiInterfaceTest, JoinsWithTheKeyAndChecksTheNetworkJoined) {
  ASSERT_TRUE(Begin());
  EXPECT_TRUE(Interface().Connect(WLanConnectionProfile::Make("Home", "secret passphrase", 5, 3, 3)));
  // Connect returning true is not taken as proof; the network is read back from the interface.
  EXPECT_EQ(JoinedSsid(), "Home");
  // Found on the first fresh scan; the cache was empty.
  EXPECT_EQ(Scans(), 1);
  EXPECT_TRUE(Without(Traces(), "3 ").empty());
  EXPECT_TRUE(Interface().Disassociate());
  // Without an association the current network is a null beacon, so callers have to test IsNull
  // before they use its fields.
  EXPECT_TRUE(Interface().GetCurrentNetwork().IsNull());
}

TEST_P(WifiInterfaceTest, AnEmptyKeyComesFromTheKeychain) {
  builder.LoginKeychain().items = {
      {"Home", "AirPort network password", "AirPort", "com.apple.network.wlan.ssid.Home", "secret passphrase"}};
  ASSERT_TRUE(Begin());
  // The profile carries no key, and "Home" needs one, so the join can only succeed with the
  // passphrase of the keychain item. The next test makes the same call without that item and
  // fails.
  EXPECT_TRUE(Interface().Connect(WLanConnectionProfile::Make("Home", String(), 5, 3, 3)));
  EXPECT_EQ(JoinedSsid(), "Home");
}

// The key is compared with the security of each network found before any association is tried,
// which is why no join is counted. A mismatch also ends the search: finding the name was enough,
// so the remaining attempts do not scan again.
TEST_P(WifiInterfaceTest, WithoutAStoredKeyTheKeyDoesNotFitTheNetwork) {
  ASSERT_TRUE(Begin());
  EXPECT_FALSE(Interface().Connect(WLanConnectionProfile::Make("Home", String(), 5, 3, 3)));
  // Both networks of the name were tried, on the first scan that found them.
  EXPECT_EQ(Without(Traces(), "3 "), (Strings{"0 Key-Security mismatch when attempting to connect wirelessly to Home",
                                              "0 Key-Security mismatch when attempting to connect wirelessly to Home"}));
  EXPECT_EQ(Scans(), 1);
  EXPECT_EQ(simHost->Counter("Joins"), 0);
}

// This key is long enough for WPA2, so it passes the check that stops an empty one and fails only
// in the association itself. Each access point of the name is tried once.
TEST_P(WifiInterfaceTest, AWrongKeyFailsTheAssociationAndIsNeverTraced) {
  ASSERT_TRUE(Begin());
  EXPECT_FALSE(Interface().Connect(WLanConnectionProfile::Make("Home", "wrong passphrase", 5, 3, 3)));
  const Strings lines = Without(Traces(), "3 ");
  ASSERT_EQ(lines.size(), 2u);  // one per network of the name
  for (const std::string& line : lines) {
    // Only the start of the line is fixed here, as the text of the system's error follows it. The
    // next check searches that remainder too, so the key must not appear in the error text either.
    EXPECT_EQ(line.rfind("0 Could not associate to network 'Home'! NSError == ", 0), 0u) << line;
    EXPECT_EQ(line.find("wrong passphrase"), std::string::npos) << line;
  }
  EXPECT_TRUE(Interface().GetCurrentNetwork().IsNull());
}

// The association reports success but ends on another network. Connect notices because it compares
// the name of the current network with the one asked for, and it returns false although the
// interface is connected.
TEST_P(WifiInterfaceTest, AJoinThatLandsOnAnotherNetworkFails) {
  builder.Fault("JoinLandsElsewhere", 1);
  ASSERT_TRUE(Begin());
  EXPECT_FALSE(Interface().Connect(WLanConnectionProfile::Make("Cafe", String(), 0, 0, 0)));
  EXPECT_EQ(Without(Traces(), "3 "),
            (Strings{"0 Successful association to 'Cafe' has us connected to 'Home'!  That's not right!"}));
}

TEST_P(WifiInterfaceTest, TheCurrentNetworkHasTheModeInUseAndNoElements) {
  ASSERT_TRUE(Begin());
  ASSERT_TRUE(Interface().Connect(WLanConnectionProfile::Make("Home", "secret passphrase", 5, 3, 3)));
  const WLanBeacon current = Interface().GetCurrentNetwork();
  ASSERT_FALSE(current.IsNull());
  EXPECT_EQ(current.GetSsid(), String("Home"));
  EXPECT_EQ(current.GetBssid(), Mac(kHome));
  EXPECT_EQ(current.GetChannel(), 6);
  // -50 dBm is 45 above the lower end of the scale, and 45 * 255 / 60 = 191.25 is cut to 191.
  EXPECT_EQ(current.GetSignal(), 191);  // -50 dBm
  // A joined network reports the single mode in use, whereas a beacon from a scan reports the set
  // of modes it offers.
  EXPECT_EQ(current.GetPhyModes(), WLanPhyModeN);
  EXPECT_EQ(test::Plain(current.GetSecurities()), (List{{5, 3, 3}}));
  EXPECT_TRUE(current.GetElements().IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(CoreWLan, WifiInterfaceTest, testing::Values(200.18, 106.0),
                         [](const testing::TestParamInfo<double>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so 200.18 cannot be used as it is. The limit of 200 is the one
                           // the tests use to tell the two framework generations apart.
                           return info.param >= 200 ? std::string("Version2") : std::string("Version1");
                         });

// ---- CoreWLAN 1 without the framework's key constants

class MissingConstant : public WifiInterfaceTest {};

// A constant that is not exported does not stop the framework from loading; Begin succeeds and the
// gap shows only when a scan needs the key. ScanNative then gives null, while Scan turns that into
// success with an empty list. Each of the two calls traces the error once.
TEST_P(MissingConstant, AScanWithoutItsKeysGivesNothing) {
  builder.Base().coreWlan.missingSymbols = {"kCWScanKeyMerge"};
  ASSERT_TRUE(Begin());
  EXPECT_FALSE(Interface().ScanNative(String(), false));
  Array<WLanBeacon> found;
  EXPECT_TRUE(Interface().Scan(String(), MacAddress(), false, found));
  EXPECT_TRUE(found.IsEmpty());
  const std::string line =
      "0 The CoreWLAN framework does not export kCWScanKeyMerge; cannot scan on wireless adapter " + wifi->id + "!";
  EXPECT_EQ(Without(Traces(), "3 "), (Strings{line, line}));
  EXPECT_EQ(Scans(), 0);
}

TEST_P(MissingConstant, OnlyTheKeysAScanNeedsAreAskedFor) {
  builder.Base().coreWlan.missingSymbols = {"kCWScanKeySSID", "kCWScanKeyScanType"};
  ASSERT_TRUE(Begin());
  // Neither a name nor cached results are asked for, so the two absent keys are not needed and all
  // three networks are found.
  EXPECT_EQ(cf::CFArrayGetCount(Interface().ScanNative(String(), false).Get()), 3);
  EXPECT_FALSE(Interface().ScanNative("Home", false));
  // The second argument asks for the latest results, and that request is what needs the scan type
  // key; the name key is not involved, as no name is given.
  EXPECT_FALSE(Interface().ScanNative(String(), true));
  EXPECT_EQ(Without(Traces(), "3 "),
            (Strings{"0 The CoreWLAN framework does not export kCWScanKeySSID; cannot scan on wireless adapter " + wifi->id + "!",
                     "0 The CoreWLAN framework does not export kCWScanKeyScanType; cannot scan on wireless adapter " +
                         wifi->id + "!"}));
}

// The passphrase key is looked up only when there is a passphrase to hand over. "Home" fails
// before a join is counted, once for each of its two access points, and the open "Cafe" is joined
// with the same framework.
TEST_P(MissingConstant, AJoinWithAPassphraseNeedsItsKeyAndAnOpenOneDoesNot) {
  builder.Base().coreWlan.missingSymbols = {"kCWAssocKeyPassphrase"};
  ASSERT_TRUE(Begin());
  EXPECT_FALSE(Interface().Connect(WLanConnectionProfile::Make("Home", "secret passphrase", 5, 3, 3)));
  EXPECT_EQ(simHost->Counter("Joins"), 0);
  const std::string line =
      "0 The CoreWLAN framework does not export kCWAssocKeyPassphrase; cannot associate to network 'Home'!";
  EXPECT_EQ(Without(Traces(), "3 "), (Strings{line, line}));
  EXPECT_TRUE(Interface().Connect(WLanConnectionProfile::Make("Cafe", String(), 0, 0, 0)));
  EXPECT_EQ(JoinedSsid(), "Cafe");
}

// Only the tests declared on MissingConstant run here; the tests of its base class are not
// repeated. The constants play a part with CoreWLAN 1, hence the single value.
INSTANTIATE_TEST_SUITE_P(CoreWLan1, MissingConstant, testing::Values(106.0),
                         test::ParamAsName());

// ---- The stored configuration

class WifiConfigurationTest : public WifiInterfaceTest {
 protected:
  // Profiles of the configuration, as "SSID {a, u, g}".
  Strings Profiles(const WifiConfiguration& configuration, const String& filter = String()) {
    Array<WLanConnectionProfile> profiles;
    // An empty filter returns all profiles, any other only those with that name.
    configuration.GetProfiles(profiles, filter);
    Strings texts;
    // The suffix for a key makes each comparison below fail if a stored configuration ever gave a
    // key back.
    for (const WLanConnectionProfile& p : profiles)
      texts.push_back(test::Utf8(p.ssid) + " {" + std::to_string(p.authMode) + ", " + std::to_string(p.unicastCipher) +
                      ", " + std::to_string(p.groupCipher) + "}" + (p.key.IsEmpty() ? "" : " with a key"));
    return texts;
  }
};

TEST_P(WifiConfigurationTest, TheCoreWLan2ConfigurationIsTheInterfaces) {
  // The numbers are security codes, which the profiles return as securities: 4 reads as {5, 3, 3},
  // 0 as {0, 0, 0} and 9 as {6, u, u}, with u printed as 32767.
  wifi->wifi.profiles = {{"Home", 4}, {"Cafe", 0}, {"Office", 9}};
  wifi->wifi.rememberJoinedNetworks = true;
  ASSERT_TRUE(Begin());
  const WifiInterface interface = Interface();
  WifiConfiguration configuration(interface);
  EXPECT_EQ(Profiles(configuration), (Strings{"Home {5, 3, 3}", "Cafe {0, 0, 0}", "Office {6, 32767, 32767}"}));
  EXPECT_EQ(Profiles(configuration, "Cafe"), (Strings{"Cafe {0, 0, 0}"}));
  EXPECT_EQ(configuration.GetPreferredNetworkCount(), 3);
  EXPECT_TRUE(configuration.GetRememberRecentNetworks());
  EXPECT_TRUE(configuration.Commit());  // nothing to store
  EXPECT_EQ(simHost->Counter("WifiCommits"), 0);

  // This is a copy for the caller to edit. The change counts for the configuration once it is
  // handed back with SetPreferredNetworks, and reaches the system only with Commit.
  cf::Owned<cf::CFMutableArrayRef> list = configuration.CopyPreferredNetworks();
  cf::CFArrayRemoveValueAtIndex(list.Get(), 1);
  configuration.SetPreferredNetworks(list.Get());
  configuration.SetRememberRecentNetworks(false);
  // The new list is visible through the configuration at once, before anything has been stored.
  EXPECT_EQ(configuration.GetPreferredNetworkCount(), 2);
  ASSERT_TRUE(configuration.Commit());
  // The list and the flag were both changed, yet they are stored together in one commit.
  EXPECT_EQ(simHost->Counter("WifiCommits"), 1);
  const sim::Radio radio = simHost->RadioOf("en1");
  ASSERT_EQ(radio.profiles.size(), 2u);
  // Index 1 was "Cafe", so "Office" has moved up to its place.
  EXPECT_EQ(radio.profiles[1].ssid, "Office");
  EXPECT_FALSE(radio.rememberJoined);
  // Null stores an empty list.
  WifiConfiguration again(interface);
  again.SetPreferredNetworks(nullptr);
  ASSERT_TRUE(again.Commit());
  EXPECT_TRUE(simHost->RadioOf("en1").profiles.empty());
}

// An ordinary user may change the configuration object, and only storing it needs administrator
// rights.
TEST_P(WifiConfigurationTest, ACoreWLan2CommitThatFailsIsTracedAndStaysPending) {
  ASSERT_TRUE(Begin(sim::Role::User));
  const WifiInterface interface = Interface();
  WifiConfiguration configuration(interface);
  configuration.SetRememberRecentNetworks(true);
  EXPECT_FALSE(configuration.Commit());
  // A commit with nothing to store would return true. Failing again with the same error shows that
  // the change was kept after the first failure, so the caller can retry.
  EXPECT_FALSE(configuration.Commit());
  const std::string line =
      "0 [CWInterface commitConfiguration:authorization:error:] returned an error!  NSError = Storing the Wi-Fi "
      "configuration needs administrator rights (CoreWLAN error -3930)";
  EXPECT_EQ(Traces(), (Strings{line, line}));
  EXPECT_FALSE(simHost->RadioOf("en1").rememberJoined);
}

TEST_P(WifiConfigurationTest, TheDictionaryWayIsTheServicesInterfaceConfiguration) {
  builder.PreferredNetwork(*wifi, "Home", "WPA2 Personal")
      .PreferredNetwork(*wifi, "Cafe", "Open")
      .PreferredNetwork(*wifi, "Odd", "WPA3");
  ASSERT_TRUE(Begin());
  // Without a loader: the dictionary way, whatever the framework.
  const WifiInterface interface(Id(), nullptr);
  EXPECT_EQ(interface.Get(), nullptr);
  WifiConfiguration configuration(interface);
  EXPECT_EQ(Profiles(configuration), (Strings{"Home {5, 3, 3}", "Cafe {0, 0, 0}", "Odd {32767, 32767, 32767}"}));
  EXPECT_FALSE(configuration.GetRememberRecentNetworks());
  configuration.SetRememberRecentNetworks(true);
  cf::Owned<cf::CFMutableArrayRef> list = configuration.CopyPreferredNetworks();
  cf::CFArrayRemoveValueAtIndex(list.Get(), 2);
  configuration.SetPreferredNetworks(list.Get());
  // Only the difference is compared, so commits made while the world was set up do not matter.
  const int64_t commits = simHost->Counter("Commits");
  ASSERT_TRUE(configuration.Commit());
  EXPECT_EQ(simHost->Counter("Commits"), commits + 1);
  // A second configuration object reads what was really stored, not the pending values of the
  // first one.
  WifiConfiguration stored(interface);
  EXPECT_TRUE(stored.GetRememberRecentNetworks());
  EXPECT_EQ(Profiles(stored), (Strings{"Home {5, 3, 3}", "Cafe {0, 0, 0}"}));
  EXPECT_TRUE(Traces().empty());
}

// The setter gives no sign of trouble; the failure shows only in the result of Commit. A new
// configuration still reads false, the value SetUp stored.
TEST_P(WifiConfigurationTest, TheDictionaryWayNeedsThePreferencesLock) {
  ASSERT_TRUE(Begin(sim::Role::User));
  const WifiInterface interface(Id(), nullptr);
  WifiConfiguration configuration(interface);
  configuration.SetRememberRecentNetworks(true);
  EXPECT_FALSE(configuration.Commit());
  EXPECT_FALSE(WifiConfiguration(interface).GetRememberRecentNetworks());
}

// With an id that names no service, reads give zero or null and the setters are still accepted, so
// Commit is the one call that reports the problem. This holds with a loader and without one.
TEST_P(WifiConfigurationTest, AServiceThatIsNotThereHasNoConfiguration) {
  ASSERT_TRUE(Begin());
  const WifiInterface missing(String("00000000-0000-4000-8000-0000000000FF"), &loader);
  EXPECT_EQ(missing.Get(), nullptr);
  WifiConfiguration configuration(missing);
  EXPECT_EQ(configuration.GetPreferredNetworkCount(), 0);
  EXPECT_FALSE(configuration.CopyPreferredNetworks());
  configuration.SetRememberRecentNetworks(true);
  EXPECT_FALSE(configuration.Commit());
  const WifiInterface missingDictionary(String("00000000-0000-4000-8000-0000000000FF"), nullptr);
  WifiConfiguration dictionary(missingDictionary);
  dictionary.SetPreferredNetworks(nullptr);
  EXPECT_FALSE(dictionary.Commit());
}

INSTANTIATE_TEST_SUITE_P(CoreWLan2, WifiConfigurationTest, testing::Values(200.18),
                         test::ParamAsName());

// ---- Preferred-network entries

class PreferredEntries : public WifiInterfaceTest {};

TEST_P(PreferredEntries, CoreWLan2ProfilesReadByTheirSecurityCode) {
  ASSERT_TRUE(Begin());
  // A profile holds one security, while some codes stand for two generations. The newer one is
  // taken: 3 reads as {5, 3, 3}, where AddSecuritiesForCWSecurity lists {2, 2, 2} as well, and 8
  // reads as {6, u, u}.
  const std::pair<int, WLanSecurity> codes[] = {
      {0, {0, 0, 0}}, {1, {0, 1, 1}}, {2, {2, 2, 2}}, {3, {5, 3, 3}}, {4, {5, 3, 3}}, {5, {5, 3, 3}},
      {6, {u, u, u}}, {7, {3, u, u}}, {8, {6, u, u}}, {9, {6, u, u}}, {10, {6, u, u}}, {11, {u, u, u}},
  };
  for (const auto& [code, security] : codes) {
    const cf::Owned<cw::CWNetworkProfileRef> entry(new cw::CWNetworkProfile(200, "Caf\xC3\xA9", code));
    const WLanConnectionProfile profile = ProfileFromNative(entry.Get());
    EXPECT_EQ(profile.ssid, String::FromUtf8("Caf\xC3\xA9")) << code;
    EXPECT_EQ(profile.GetSecurity(), security) << code;
    EXPECT_TRUE(profile.key.IsEmpty());
  }
  // Something that is no entry.
  const cf::Owned<cf::CFNumberRef> number = Native::MakeNumber(7);
  EXPECT_TRUE(ProfileFromNative(number.Get()).ssid.IsEmpty());
  EXPECT_EQ(ProfileFromNative(number.Get()).GetSecurity(), WLanSecurityUnknown);
  EXPECT_EQ(Traces(), (Strings{"0 Unexpected profile native type! Profile = 7", "0 Unexpected profile native type! Profile = 7"}));
}

TEST_P(PreferredEntries, NewCoreWLan2EntriesCarryNameAndSecurityButNoKey) {
  ASSERT_TRUE(Begin());
  const cf::Owned<cf::CFTypeRef> entry =
      NativeFromProfile(WLanConnectionProfile::Make(String::FromUtf8("Caf\xC3\xA9"), "secret passphrase", 5, 3, 2), &loader);
  const auto* profile = dynamic_cast<const cw::CWMutableNetworkProfile*>(entry.Get());
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->SsidBytes(), "Caf\xC3\xA9");
  // The entry stores only a code, so the ciphers {3, 2} are lost: {5, 3, 2} is written as 4 and
  // reads back as {5, 3, 3}.
  EXPECT_EQ(profile->security(), 4);
  EXPECT_EQ(ProfileFromNative(entry.Get()).GetSecurity(), WLanSecurity(5, 3, 3));
}

TEST_P(PreferredEntries, DictionaryEntriesGetTheirNamesAndIdentifiers) {
  struct Case {
    WLanConnectionProfile profile;
    const char* type;
    // Expected whenever the profile has a key, whatever its security: {0, 1, 0} is written as
    // "Open" and still gets a password identifier, while WPA2 Personal with an empty key gets
    // none.
    bool passwordId;
  };
  const Case cases[] = {
      {WLanConnectionProfile::Make("A", String(), 0, 0, 0), "Open", false},
      {WLanConnectionProfile::Make("A", "0123456789", 0, 1, 1), "WEP", true},
      {WLanConnectionProfile::Make("A", "secret passphrase", 2, 2, 2), "WPA Personal", true},
      {WLanConnectionProfile::Make("A", "secret passphrase", 5, 3, 2), "WPA2 Personal", true},
      {WLanConnectionProfile::Make("A", String(), 5, 3, 3), "WPA2 Personal", false},
      {WLanConnectionProfile::Make("A", String(), 3, u, u), "WPA Enterprise", false},
      {WLanConnectionProfile::Make("A", "user secret", 6, u, u), "WPA2 Enterprise", true},
      {WLanConnectionProfile::Make("A", "0123456789", 0, 1, 0), "Open", true},
  };
  for (const Case& c : cases) {
    const cf::Owned<cf::CFTypeRef> entry = NativeFromProfile(c.profile, nullptr);
    const cf::CFDictionaryRef dictionary = Native::AsDictionary(entry.Get());
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(sim::StringOf(dictionary, "SSID_STR"), "A");
    EXPECT_EQ(sim::StringOf(dictionary, "SecurityType"), c.type);
    // An absent identifier becomes an empty string, so the length check below reports it; 36 is
    // the length of a GUID in text with its four hyphens.
    const std::string networkId = sim::StringOf(dictionary, "Unique Network ID").value_or("");
    EXPECT_EQ(networkId.size(), 36u);
    // Parsing the text and writing it again must change nothing, which proves both that it is a
    // valid GUID and that it already has the library's spelling.
    EXPECT_EQ(networkId, test::Utf8(Guid::Parse(String::FromUtf8(networkId.c_str())).ToString()));  // upper case
    EXPECT_EQ(sim::StringOf(dictionary, "Unique Password ID").has_value(), c.passwordId) << c.type;
    if (c.passwordId) {
      EXPECT_NE(sim::StringOf(dictionary, "Unique Password ID"), networkId);
    }
    // Read back, the key is gone.
    EXPECT_TRUE(ProfileFromNative(entry.Get()).key.IsEmpty());
  }
  // Each entry is a network of its own.
  const WLanConnectionProfile open = WLanConnectionProfile::Make("A", String(), 0, 0, 0);
  // The same profile is converted twice, and the identifiers must differ, so they are made new
  // each time and not derived from the name or the security.
  EXPECT_NE(sim::StringOf(Native::AsDictionary(NativeFromProfile(open, nullptr).Get()), "Unique Network ID"),
            sim::StringOf(Native::AsDictionary(NativeFromProfile(open, nullptr).Get()), "Unique Network ID"));
}

INSTANTIATE_TEST_SUITE_P(CoreWLan2, PreferredEntries, testing::Values(200.18),
                         test::ParamAsName());

}  // namespace
}  // namespace Ryx::Networking
