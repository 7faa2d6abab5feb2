// The wireless adapter's own logic: the null adapter, the security choice,
// the profile for a scanned network, the joined-network test and the vector
// forms. The back ends stand behind it in other test programs.
#include "platform/networking/WirelessIpAdapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/networking/WifiProxy.h"
#include "platform/system/Trace.h"
#include "tests/platform/networking/WifiTestSupport.h"
#include "tests/support/TraceCapture.h"

namespace Ryx::Networking {
namespace {

using test::Beacon;
using test::Mac;
using test::Plain;
using test::Securities;
using List = std::vector<WLanSecurity>;

// Short name that keeps the security triples below readable as a table.
constexpr int u = WLanUnknown;

// The fixture is itself the trace callback and is registered by pointer, so TearDown has to remove
// it before gtest destroys the object. Traces sent in between are collected in messages.
class Traced : public testing::Test, public test::TraceCapture {
 protected:
  void SetUp() override { AddTraceCallback(this); }
  void TearDown() override { RemoveAllTraceCallbacks(); }
};

// A default-constructed adapter must give every call a harmless answer: false, 0, -1 or something
// empty. Calls that would change settings are included and must report failure.
TEST_F(Traced, TheNullAdapterAnswersEverythingFromTheNullBackEndWithoutATrace) {
  WirelessIpAdapter adapter;
  ASSERT_TRUE(adapter.IsNull());
  const WLanConnectionProfile profile = WLanConnectionProfile::Make("Home", "secret-passphrase", 5, 3, 3);
  EXPECT_FALSE(adapter.IsAvailable());
  EXPECT_FALSE(adapter.IsPoweredOn());
  EXPECT_EQ(adapter.GetSupportedPhyModes(), 0);
  EXPECT_TRUE(adapter.GetSupportedSecurities().IsEmpty());
  EXPECT_TRUE(adapter.GetSupportedSecuritiesVector().empty());
  EXPECT_FALSE(adapter.Supports24GHzBand());
  EXPECT_FALSE(adapter.Supports5GHzBand());
  EXPECT_FALSE(adapter.GetRememberRecentNetworks());
  EXPECT_FALSE(adapter.SetRememberRecentNetworks(true));
  EXPECT_FALSE(adapter.ConnectAndSave(profile));
  EXPECT_FALSE(adapter.Connect(profile));
  EXPECT_FALSE(adapter.Disconnect());
  EXPECT_TRUE(adapter.Scan().IsEmpty());
  EXPECT_TRUE(adapter.Scan("Home", Mac("02:00:00:00:00:01"), true).IsEmpty());
  EXPECT_TRUE(adapter.ScanVector(String(), MacAddress(), false).empty());
  EXPECT_TRUE(adapter.GetCurrentNetwork().IsNull());
  EXPECT_EQ(adapter.GetProfileCount(), 0);
  EXPECT_TRUE(adapter.GetProfiles().IsEmpty());
  EXPECT_TRUE(adapter.GetProfilesVector().empty());
  EXPECT_TRUE(adapter.FindProfile("Home").IsEmpty());
  EXPECT_TRUE(adapter.GetProfileAt(0).IsEmpty());
  EXPECT_FALSE(adapter.DeleteProfile(profile));
  EXPECT_FALSE(adapter.DeleteProfileAt(0));
  EXPECT_FALSE(adapter.DeleteProfilesWithSsid("Home"));
  EXPECT_FALSE(adapter.InsertProfile(profile, 0));
  EXPECT_EQ(adapter.IndexOfProfile(profile), -1);
  EXPECT_FALSE(adapter.SetPower(true));
  EXPECT_FALSE(adapter.IsConnectedTo("Home"));
  // An open network is offered, yet the result is unknown: the null back end supports nothing, so
  // no offer can match.
  EXPECT_EQ(adapter.ChooseSecurity(Securities({{0, 0, 0}})), WLanSecurityUnknown);
  // Checked last so that it covers all the calls above.
  EXPECT_TRUE(messages.empty());
}

TEST(NullWifiProxy, IsOneInstanceForTheWholeProcess) {
  NullWifiProxy* first = NullWifiProxy::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(NullWifiProxy::Instance(), first);
  // The one instance serves many adapters, so it carries neither a service id nor a loader of its
  // own.
  EXPECT_TRUE(first->GetServiceId().IsEmpty());
  EXPECT_EQ(first->GetLoader(), nullptr);
}

// An adapter whose back end supports exactly the given combinations.
class Supporting : public WirelessIpAdapter {
 public:
  // The base is the null adapter, so the list given here is the sole source of support.
  // ChooseSecurity, CreateProfile and SupportsSecurity get to it through the virtual
  // GetSupportedSecurities.
  explicit Supporting(List supported) : m_supported(std::move(supported)) {}
  Array<WLanSecurity> GetSupportedSecurities() const override { return Securities(m_supported); }

 private:
  List m_supported;
};

// Triples are authentication mode, unicast cipher and group cipher. The mode decides first, 5 over
// 2 over 0, then the higher unicast cipher, then a group equal to the unicast cipher, and last the
// higher group. So {5, 2, 2} beats {2, 3, 3}, and {5, 3, 2} beats {5, 3, 1}.
TEST(ChooseSecurity, TakesTheStrongestCombinationOfferedAndSupported) {
  // Enterprise, {3, u, u}, is listed as supported on purpose: when it is still not chosen, the
  // reason must be that it is no candidate. The rows for {2, 1, 1} and {0, 1, 0} name their own
  // supported lists for the same reason.
  const List everything = {{0, 0, 0}, {0, 1, 1}, {2, 2, 2}, {2, 3, 3}, {2, 3, 2}, {2, 2, 3},
                           {5, 2, 2}, {5, 3, 3}, {5, 3, 2}, {5, 2, 3}, {5, 3, 1}, {3, u, u}};
  struct Case {
    const char* what;
    List offered;
    List supported;
    WLanSecurity chosen;
  };
  // Several pairs appear in both orders, because a scan that simply kept the first or the last
  // match would pass one of them by luck.
  const Case cases[] = {
      {"a group equal to the unicast cipher beats a mixed one", {{5, 3, 2}, {5, 3, 3}}, everything, {5, 3, 3}},
      {"the mixed one offered last does not replace it", {{5, 3, 3}, {5, 3, 2}}, everything, {5, 3, 3}},
      {"AES-CCMP beats TKIP", {{5, 3, 2}, {5, 2, 2}}, everything, {5, 3, 2}},
      {"between two mixed ones the higher group wins", {{5, 3, 1}, {5, 3, 2}}, everything, {5, 3, 2}},
      {"... in either order", {{5, 3, 2}, {5, 3, 1}}, everything, {5, 3, 2}},
      {"WPA2 beats WPA whatever the ciphers", {{2, 3, 3}, {5, 2, 2}}, everything, {5, 2, 2}},
      {"WPA beats WEP", {{0, 1, 1}, {2, 2, 2}}, everything, {2, 2, 2}},
      {"WEP beats open", {{0, 0, 0}, {0, 1, 1}}, everything, {0, 1, 1}},
      {"... in either order", {{0, 1, 1}, {0, 0, 0}}, everything, {0, 1, 1}},
      {"enterprise is never a candidate", {{3, u, u}}, everything, WLanSecurityUnknown},
      {"nor WEP ciphers under WPA", {{2, 1, 1}}, {{2, 1, 1}}, WLanSecurityUnknown},
      {"nor a WEP unicast with no group", {{0, 1, 0}}, {{0, 1, 0}}, WLanSecurityUnknown},
      {"an unsupported combination is never chosen", {{5, 3, 3}, {2, 2, 2}}, {{0, 0, 0}, {2, 2, 2}}, {2, 2, 2}},
      {"nothing supported", {{5, 3, 3}}, {}, WLanSecurityUnknown},
      {"nothing offered", {}, everything, WLanSecurityUnknown},
  };
  for (const Case& c : cases) {
    const Supporting adapter(c.supported);
    EXPECT_EQ(adapter.ChooseSecurity(Securities(c.offered)), c.chosen) << c.what;
  }
}

TEST(CreateProfile, JoinsAScannedNetworkWithTheChosenSecurityAndNoKey) {
  // WPA with TKIP is left out, so the first offer of the "Home" beacon below is passed over and
  // {5, 3, 3} is taken.
  const Supporting adapter({{0, 0, 0}, {5, 3, 3}});
  // A null beacon has no network to join and gives the empty profile, unlike a real beacon with no
  // usable security further down.
  EXPECT_TRUE(adapter.CreateProfile(WLanBeacon()).IsEmpty());

  const WLanConnectionProfile wpa2 = adapter.CreateProfile(Beacon("Home", "02:00:00:00:00:01", {{2, 2, 2}, {5, 3, 3}}));
  EXPECT_EQ(wpa2.ssid, String("Home"));
  EXPECT_TRUE(wpa2.key.IsEmpty());
  EXPECT_EQ(wpa2.GetSecurity(), WLanSecurity(5, 3, 3));
  EXPECT_EQ(wpa2.reserved, 0);

  // Nothing it supports: the SSID with unknown security, not the empty profile.
  const WLanConnectionProfile none = adapter.CreateProfile(Beacon("Office", "02:00:00:00:00:02", {{3, u, u}}));
  EXPECT_EQ(none.ssid, String("Office"));
  EXPECT_TRUE(none.key.IsEmpty());
  EXPECT_EQ(none.GetSecurity(), WLanSecurityUnknown);
  // Callers can therefore not use IsEmpty to detect an unsupported network; they have to look at
  // the security.
  EXPECT_FALSE(none.IsEmpty());
}

TEST(SupportsSecurity, NeedsAllThreeFieldsEqual) {
  const Supporting adapter({{5, 3, 3}, {0, 1, 1}});
  EXPECT_TRUE(adapter.SupportsSecurity({5, 3, 3}));
  EXPECT_TRUE(adapter.SupportsSecurity({0, 1, 1}));
  // This and {0, 1, 0} miss by the group cipher alone, and {2, 3, 3} by the authentication mode
  // alone.
  EXPECT_FALSE(adapter.SupportsSecurity({5, 3, 2}));
  EXPECT_FALSE(adapter.SupportsSecurity({0, 1, 0}));
  EXPECT_FALSE(adapter.SupportsSecurity({2, 3, 3}));
}

// An adapter joined to a fixed network (the null beacon: none).
class JoinedTo : public WirelessIpAdapter {
 public:
  // Replaces only the question of which network is joined; IsConnectedTo reads it through the
  // virtual call, so the base class's own comparison is what gets tested.
  explicit JoinedTo(WLanBeacon current) : m_current(std::move(current)) {}
  WLanBeacon GetCurrentNetwork() const override { return m_current; }

 private:
  WLanBeacon m_current;
};

// An all-zero BSSID and an empty SSID mean "not given". Whatever is given must match, and with
// nothing given the answer is false even when joined.
TEST(IsConnectedTo, ChecksWhatIsGivenOfTheJoinedNetwork) {
  const JoinedTo joined(Beacon("Home", "02:00:00:00:00:01", {{5, 3, 3}}));
  // The inner parentheses keep this from being read as a function declaration.
  const JoinedTo alone((WLanBeacon()));
  struct Case {
    const char* what;
    // A reference, so the two adapters above must outlive the table.
    const JoinedTo& adapter;
    const char* bssid;
    const char* ssid;
    bool connected;
  };
  const Case cases[] = {
      {"both left open, though joined", joined, "00:00:00:00:00:00", "", false},
      {"SSID and BSSID match", joined, "02:00:00:00:00:01", "Home", true},
      {"the SSID alone ignores the BSSID", joined, "00:00:00:00:00:00", "Home", true},
      {"the BSSID alone", joined, "02:00:00:00:00:01", "", true},
      {"another BSSID", joined, "02:00:00:00:00:09", "Home", false},
      {"another SSID", joined, "02:00:00:00:00:01", "Office", false},
      {"SSIDs compare with case", joined, "00:00:00:00:00:00", "home", false},
      {"joined to nothing", alone, "02:00:00:00:00:01", "Home", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.adapter.IsConnectedTo(Mac(c.bssid), c.ssid), c.connected) << c.what;
  EXPECT_TRUE(joined.IsConnectedTo("Home"));
  EXPECT_FALSE(joined.IsConnectedTo(""));
}

// Replaces the three array operations; the vector forms must copy these.
class Replacing : public WirelessIpAdapter {
 public:
  using WirelessIpAdapter::Scan;
  Array<WLanSecurity> GetSupportedSecurities() const override { return Securities({{0, 1, 1}, {5, 3, 3}}); }
  // Declaring this override would hide the other Scan overloads of the base, hence the using
  // declaration above. It returns both beacons whatever the filter, so a caller that filtered
  // again would be noticed.
  Array<WLanBeacon> Scan(const String& ssid, const MacAddress& bssid, bool cached) const override {
    // Assigned, not appended: seen holds the arguments of the latest call only.
    seen = {test::Utf8(ssid), test::Utf8(bssid.ToString()), cached ? "cached" : "fresh"};
    Array<WLanBeacon> beacons;
    beacons.Append(Beacon("One", "02:00:00:00:00:01", {{0, 0, 0}}));
    beacons.Append(Beacon("Two", "02:00:00:00:00:02", {{5, 3, 3}}));
    return beacons;
  }
  Array<WLanConnectionProfile> GetProfiles() const override {
    Array<WLanConnectionProfile> profiles;
    profiles.Append(WLanConnectionProfile::Make("Home", String(), 5, 3, 3));
    return profiles;
  }
  // Mutable because Scan is const and still has to record its arguments.
  mutable std::vector<std::string> seen;
};

TEST(VectorForms, CopyWhatTheObjectsOwnOperationsReturn) {
  Replacing adapter;
  EXPECT_EQ(adapter.GetSupportedSecuritiesVector(), (List{{0, 1, 1}, {5, 3, 3}}));
  // Asking for "Two" still yields both beacons in order, which shows the vector form copies the
  // result and passes the arguments on unchanged.
  const std::vector<WLanBeacon> beacons = adapter.ScanVector("Two", Mac("02:00:00:00:00:02"), true);
  ASSERT_EQ(beacons.size(), 2u);
  EXPECT_EQ(beacons[0].GetSsid(), String("One"));
  EXPECT_EQ(beacons[1].GetSsid(), String("Two"));
  EXPECT_EQ(adapter.seen, (std::vector<std::string>{"Two", "02:00:00:00:00:02", "cached"}));
  // The short form scans afresh with no filter, through the object's table too.
  EXPECT_EQ(adapter.Scan().Size(), 2);
  // The short form fills in an empty SSID, the zero address and no cache, replacing what the
  // previous call had recorded.
  EXPECT_EQ(adapter.seen, (std::vector<std::string>{"", "00:00:00:00:00:00", "fresh"}));
  const std::vector<WLanConnectionProfile> profiles = adapter.GetProfilesVector();
  // Stops the test here if the size is wrong, before the first element is read.
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0].ssid, String("Home"));
  // The choices read the replaced list as well.
  EXPECT_EQ(adapter.ChooseSecurity(Securities({{0, 1, 1}, {5, 3, 3}})), WLanSecurity(5, 3, 3));
}

}  // namespace
}  // namespace Ryx::Networking
