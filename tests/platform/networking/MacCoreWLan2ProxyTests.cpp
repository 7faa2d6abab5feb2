// What the CoreWLAN 2 back end does beyond the rules every back end keeps:
// its fixed securities, the cached scan, save-then-join, the one-change
// delete by SSID and the commits that fail. Mac OS X 10.8.5 throughout.
#include "platform/networking/MacCoreWLan2Proxy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/networking/WirelessIpAdapter.h"
#include "platform/system/Keychain.h"
#include "tests/platform/networking/NetworkingTestSupport.h"
#include "tests/platform/networking/WifiTestSupport.h"

namespace Ryx::Networking {
namespace {

using Strings = std::vector<std::string>;
using List = std::vector<WLanSecurity>;

class CoreWLan2 : public test::NetworkingTest {
 protected:
  void SetUp() override {
    NetworkingTest::SetUp();
    builder.CoreWlan(200.18);
    wifi = &builder.Wifi("en1");
    builder.Bss("02:7f:14:01:00:01", "Home", "wpa2").key = "secret passphrase";
    builder.Bss("02:7f:14:01:00:02", "Cafe", "open");
  }

  bool Begin(sim::Role role = sim::Role::Root) {
    if (!Start(role)) return false;
    adapter = WirelessIpAdapter::FromServiceId(String::FromUtf8(wifi->id.c_str()));
    return true;
  }

  // The profiles are read from the radio itself, with the security as a number. The number does
  // not tell the ciphers apart: profiles made with 5, 3, 3 and with 5, 3, 2 both appear as 4.
  Strings Stored() {
    Strings texts;
    for (const sim::WorldProfile& profile : simHost->RadioOf("en1").profiles)
      texts.push_back(profile.ssid + " " + std::to_string(profile.security));
    return texts;
  }
  // Counting commits lets a test tell one combined change from several small ones that end in the
  // same list.
  int64_t Commits() const { return simHost->Counter("WifiCommits"); }
  // Gives the empty string when no password is stored, which is how the tests see that a delete
  // also cleared the keychain.
  std::string Password(const char* ssid) { return test::Utf8(Keychain::GetWirelessPassword(ssid)); }

  sim::WorldService* wifi = nullptr;
  WirelessIpAdapter adapter;
};

TEST_F(CoreWLan2, SupportsTenCombinationsWithoutAskingTheInterface) {
  // These settings would shorten the lists if the interface were asked. All ten combinations and
  // all four mode bits (1 + 2 + 4 + 8 = 15) must come back all the same.
  wifi->wifi.tkip = false;
  wifi->wifi.wep = false;
  wifi->wifi.phyModes = "bg";
  ASSERT_TRUE(Begin());
  EXPECT_EQ(test::Plain(adapter.GetSupportedSecurities()),
            (List{{0, 0, 0}, {0, 1, 1}, {2, 3, 3}, {2, 2, 2}, {5, 3, 3}, {5, 2, 2}, {2, 3, 2}, {2, 2, 3}, {5, 3, 2}, {5, 2, 3}}));
  EXPECT_EQ(adapter.GetSupportedPhyModes(), 15);
}

TEST_F(CoreWLan2, ACachedScanGivesTheLatestResultsOfTheSsid) {
  ASSERT_TRUE(Begin());
  EXPECT_TRUE(adapter.Scan("Home", MacAddress(), true).IsEmpty());  // nothing scanned yet
  EXPECT_EQ(test::Ssids(adapter.Scan()), (Strings{"Home", "Cafe"}));
  // The network goes down after the full scan. The cached lookup still reports it, since it does
  // not ask the radio, while the fresh scan that follows finds nothing.
  ASSERT_TRUE(simHost->SetBssUp("02:7f:14:01:00:01", false));
  EXPECT_EQ(test::Ssids(adapter.Scan("Home", MacAddress(), true)), (Strings{"Home"}));  // as last seen
  EXPECT_TRUE(adapter.Scan("Home", MacAddress(), false).IsEmpty());
}

TEST_F(CoreWLan2, StoresBeforeJoiningAndKeepsTheProfileWhenTheJoinFails) {
  builder.Fault("JoinFailures", -1);
  ASSERT_TRUE(Begin());
  // The profile and its password are written before the join is tried, and a failed join does not
  // take them back. A false result can therefore leave a new stored profile behind.
  EXPECT_FALSE(adapter.ConnectAndSave(WLanConnectionProfile::Make("Home", "secret passphrase", 5, 3, 3)));
  EXPECT_FALSE(adapter.IsConnectedTo("Home"));
  EXPECT_EQ(Stored(), (Strings{"Home 4"}));
  EXPECT_EQ(Password("Home"), "secret passphrase");
}

TEST_F(CoreWLan2, InsertReplacesEveryProfileOfTheSsidWhateverItsSecurity) {
  wifi->wifi.profiles = {{"Home", 0}, {"Cafe", 0}, {"Home", 2}, {"Office", 9}};
  ASSERT_TRUE(Begin());
  // Both Home profiles are removed first, and index 1 is then counted in what is left, Cafe and
  // Office, so Home lands between them. Counted in the old list it would have come before Cafe.
  ASSERT_TRUE(adapter.InsertProfile(WLanConnectionProfile::Make("Home", "secret passphrase", 5, 3, 2), 1));
  EXPECT_EQ(Stored(), (Strings{"Cafe 0", "Home 4", "Office 9"}));
  // Removing the old profiles and adding the new one share a single commit, so no state between
  // them is ever stored.
  EXPECT_EQ(Commits(), 1);
  // Once Cafe is taken out two profiles are left, so index 3 becomes 2 and Cafe goes to the end.
  ASSERT_TRUE(adapter.InsertProfile(WLanConnectionProfile::Make("Cafe", String(), 0, 0, 0), 3));  // past the end
  EXPECT_EQ(Stored(), (Strings{"Home 4", "Office 9", "Cafe 0"}));
}

TEST_F(CoreWLan2, DeletingBySsidIsOneChange) {
  wifi->wifi.profiles = {{"Home", 0}, {"Cafe", 0}, {"Home", 4}};
  builder.LoginKeychain().items = {
      {"Home", "AirPort network password", "AirPort", "com.apple.network.wlan.ssid.Home", "secret passphrase"},
      {"Lost", "AirPort network password", "AirPort", "com.apple.network.wlan.ssid.Lost", "lost passphrase"}};
  ASSERT_TRUE(Begin());
  // Nothing stored under the SSID: nothing to commit, the keychain left alone.
  EXPECT_TRUE(adapter.DeleteProfilesWithSsid("Lost"));
  EXPECT_EQ(Commits(), 0);
  EXPECT_EQ(Password("Lost"), "lost passphrase");
  EXPECT_TRUE(adapter.DeleteProfilesWithSsid("Home"));
  EXPECT_EQ(Commits(), 1);
  EXPECT_EQ(Stored(), (Strings{"Cafe 0"}));
  EXPECT_EQ(Password("Home"), "");
  EXPECT_TRUE(Traces().empty());
}

TEST_F(CoreWLan2, ACommitThatFailsChangesNeitherListNorKeychain) {
  wifi->wifi.profiles = {{"Home", 4}, {"Cafe", 0}};
  builder.LoginKeychain().items = {
      {"Home", "AirPort network password", "AirPort", "com.apple.network.wlan.ssid.Home", "secret passphrase"}};
  // A count of -1 does not run out, so all four operations below meet the failure.
  builder.Fault("WifiCommitFails", -1);
  ASSERT_TRUE(Begin());
  EXPECT_FALSE(adapter.DeleteProfileAt(0));
  EXPECT_FALSE(adapter.DeleteProfilesWithSsid("Home"));
  // The old passphrase must survive this call, so the keychain may be written only after the
  // commit has succeeded.
  EXPECT_FALSE(adapter.InsertProfile(WLanConnectionProfile::Make("Home", "new passphrase", 5, 3, 3), 0));
  EXPECT_FALSE(adapter.SetRememberRecentNetworks(true));
  EXPECT_EQ(Stored(), (Strings{"Home 4", "Cafe 0"}));
  EXPECT_EQ(Password("Home"), "secret passphrase");
  const std::string error =
      "0 [CWInterface commitConfiguration:authorization:error:] returned an error!  NSError = The Wi-Fi "
      "configuration could not be stored (CoreWLAN error -3908)";
  // Both deletes add a line of their own after the commit error; the insert and the remember
  // setting leave only the error itself, hence the two bare errors at the end.
  EXPECT_EQ(Traces(), (Strings{error, "0 Failed to save wireless configuration changes when trying to delete a profile!",
                               error,
                               "0 Failed to save wireless configuration changes when trying to delete profiles with SSID "
                               "= 'Home'!",
                               error, error}));
}

TEST_F(CoreWLan2, TheApplicationItselfCannotStoreTheConfiguration) {
  ASSERT_TRUE(Begin(sim::Role::User));
  EXPECT_FALSE(adapter.InsertProfile(WLanConnectionProfile::Make("Cafe", String(), 0, 0, 0), 0));
  EXPECT_FALSE(adapter.SetRememberRecentNetworks(true));
  EXPECT_TRUE(Stored().empty());
  // Joining needs no rights.
  EXPECT_TRUE(adapter.Connect(WLanConnectionProfile::Make("Cafe", String(), 0, 0, 0)));
}

}  // namespace
}  // namespace Ryx::Networking
