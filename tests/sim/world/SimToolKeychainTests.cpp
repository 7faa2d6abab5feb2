// networksetup's preferred network with a password keeps the password in the
// system keychain, where the system's own Wi-Fi finds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/Task.h"
#include "port/sc/SystemConfiguration.h"
#include "sim/world/PlistValues.h"
#include "tests/support/SimHostFixture.h"

namespace sim {
namespace {

// Runs the tool through Task and gives back only its exit code; what was stored is checked through
// the host afterwards.
int Networksetup(const std::vector<std::string>& arguments) {
  Ryx::Array<Ryx::String> list;
  for (const std::string& argument : arguments) list.Append(Ryx::String::FromUtf8(argument.c_str()));
  Ryx::Io::Task task{Ryx::String(kNetworksetupTool), list};
  task.Run();
  return task.GetExitCode();
}

class NetworksetupPasswords : public test::SimHostTest {
 protected:
  // Only prepares the world. Each test still sets the system version, the keychain or the role
  // before Start.
  void SetUp() override { wifiId = builder.Wifi("en1").id; }

  // The "Unique Password ID" of the stored entries of the SSID.
  std::vector<std::string> PasswordIds(const std::string& ssid) {
    std::vector<std::string> ids;
    const Dictionary stored = simHost->StoredPreferences();
    // Descends from NetworkServices through the service ID and AirPort to PreferredNetworks. The
    // IDs come out in list order, and an entry without one gives an empty string, so it still
    // counts.
    cf::CFDictionaryRef services = DictionaryOf(stored.Get(), "NetworkServices");
    cf::CFArrayRef list = ArrayOf(DictionaryOf(DictionaryOf(services, wifiId), "AirPort"), "PreferredNetworks");
    for (cf::CFIndex i = 0; i < cf::CFArrayGetCount(list); ++i) {
      auto entry = static_cast<cf::CFDictionaryRef>(cf::CFArrayGetValueAtIndex(list, i));
      if (StringOf(entry, "SSID_STR") == ssid) ids.push_back(StringOf(entry, "Unique Password ID").value_or(""));
    }
    return ids;
  }

  std::vector<KeychainItemView> Items() { return simHost->KeychainItems(KeychainKind::System); }

  std::string wifiId;
};

TEST_F(NetworksetupPasswords, BeforeLionTheItemIsNamedByThePasswordId) {
  builder.Base().osVersion = "10.6.8";
  ASSERT_TRUE(Start(Role::Root));
  ASSERT_EQ(Networksetup({"-addpreferredwirelessnetworkatindex", "en1", "Home", "0", "WPA2", "first passphrase"}), 0);
  ASSERT_EQ(Networksetup({"-addpreferredwirelessnetworkatindex", "en1", "Home", "1", "WPA2", "second passphrase"}), 0);
  // Index 0 pushes both Home entries down, to 1 and 2, but keeps their order, so ids[0] is still
  // the first add. An open network has no password and adds no item.
  ASSERT_EQ(Networksetup({"-addpreferredwirelessnetworkatindex", "en1", "Cafe", "0", "Open"}), 0);
  const std::vector<std::string> ids = PasswordIds("Home");
  ASSERT_EQ(ids.size(), 2u);
  // One item for the network: the last one stored.
  const std::vector<KeychainItemView> items = Items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].label, "Home");
  EXPECT_EQ(items[0].description, "AirPort network password");
  EXPECT_EQ(items[0].account, "Home");
  // Both Home entries have an ID of their own, yet the item carries that of the second add,
  // matching the password it holds.
  EXPECT_EQ(items[0].service, ids[1]);
  EXPECT_EQ(items[0].password, "second passphrase");
  EXPECT_TRUE(simHost->KeychainItems(KeychainKind::Login).empty());
}

TEST_F(NetworksetupPasswords, FromLionOnTheItemIsNamedByTheSsid) {
  builder.Base().osVersion = "10.7.5";
  // An item already there with the same account, AirPort, must survive: the service tells items
  // apart here, so the new one comes second.
  builder.SystemKeychain().items = {{"Office", "AirPort network password", "AirPort", "x", "kept"}};
  ASSERT_TRUE(Start(Role::Root));
  ASSERT_EQ(Networksetup({"-addpreferredwirelessnetworkatindex", "en1", "Caf\xC3\xA9", "0", "WEP", "0123456789"}), 0);
  const std::vector<KeychainItemView> items = Items();
  ASSERT_EQ(items.size(), 2u);
  // The two escaped bytes are one accented letter in UTF-8. Label and service must carry them
  // unchanged from the argument.
  EXPECT_EQ(items[1].label, "Caf\xC3\xA9");
  EXPECT_EQ(items[1].account, "AirPort");
  EXPECT_EQ(items[1].service, "com.apple.network.wlan.ssid.Caf\xC3\xA9");
  EXPECT_EQ(items[1].password, "0123456789");
}

TEST_F(NetworksetupPasswords, NothingIsStoredForARefusedNetwork) {
  // The plain user role is what makes the tool refuse; the arguments themselves are valid. The
  // exit code is 1 and the keychain stays empty.
  ASSERT_TRUE(Start(Role::User));
  EXPECT_EQ(Networksetup({"-addpreferredwirelessnetworkatindex", "en1", "Home", "0", "WPA2", "secret passphrase"}), 1);
  EXPECT_TRUE(Items().empty());
}

}  // namespace
}  // namespace sim
