/*
 * Checks how Wi-Fi items are written, replaced and read when the world runs 10.6.8. The fixture
 * puts the version into the builder on the way to Start; the tests then save through Keychain and
 * compare the simulation's items, or look at the item class directly.
 */
#include "platform/system/Keychain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/system/KeychainTestSupport.h"

// The operating system of these worlds is 10.6 (release 6): Wi-Fi items are
// known by the SSID as account and the preferred network's password id as
// service. Every test starts its world before the release is first read
// (it is read once per process).
namespace Ryx {
namespace {

using MacOsX::Authorization::KeychainWirelessPassword;
using sim::KeychainKind;
using sim::Role;
using test::Utf8;

class KeychainRelease6Test : public test::KeychainTest {
 protected:
  // Tests that call Start get this one, so none of them can start a world before its version is
  // set.
  bool Start(Role role) {
    builder.Base().osVersion = "10.6.8";
    return test::KeychainTest::Start(role);
  }
};

TEST_F(KeychainRelease6Test, SavingStoresThePasswordIdAsTheService) {
  ASSERT_TRUE(Start(Role::Root));
  ASSERT_TRUE(Keychain::SaveWirelessPassword("Home", "P", "pw"));
  for (KeychainKind kind : {KeychainKind::System, KeychainKind::Login}) {
    SCOPED_TRACE(kind == KeychainKind::System ? "system" : "login");
    auto items = Items(kind);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].label, "Home");
    EXPECT_EQ(items[0].description, "AirPort network password");
    EXPECT_EQ(items[0].account, "Home");
    EXPECT_EQ(items[0].service, "P");
    EXPECT_EQ(items[0].password, "pw");
    ASSERT_FALSE(items[0].trustedApplications.empty());
    EXPECT_EQ(items[0].trustedApplications.front(), "/System/Library/CoreServices/Apple80211Agent.app");
  }
  String id, password;
  // Execute fills the two strings passed to it; the id that comes back is the service stored by
  // the save.
  ASSERT_TRUE(KeychainOperation(KeychainOperation::kGetPassword, true, "Home", id, password).Execute());
  EXPECT_EQ(Utf8(id), "P");
  EXPECT_EQ(Utf8(password), "pw");
}

TEST_F(KeychainRelease6Test, ASecondSaveWithANewIdReplacesTheItem) {
  // The old item differs from the new one in its service. A save that matched on the id as well
  // would miss P-old and leave two items.
  WifiItem(builder.LoginKeychain(), "Home", "Home", "P-old", "old");
  ASSERT_TRUE(Start(Role::Root));
  ASSERT_TRUE(Keychain::SaveWirelessPassword("Home", "P-new", "new"));
  auto items = Items(KeychainKind::Login);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].service, "P-new");
  EXPECT_EQ(items[0].password, "new");
}

TEST_F(KeychainRelease6Test, WirelessItemsCarryTheSsidAsAccount) {
  ASSERT_TRUE(Start(Role::User));
  const KeychainWirelessPassword empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(Utf8(empty.GetDescription()), "AirPort network password");
  EXPECT_EQ(Utf8(empty.GetAccount()), "");
  KeychainWirelessPassword item("Home");
  EXPECT_EQ(Utf8(item.GetAccount()), "Home");
  EXPECT_EQ(Utf8(item.GetService()), "");
  item.SetPasswordId("Q");
  EXPECT_EQ(Utf8(item.GetService()), "Q");
  // This world holds no Wi-Fi item, so the search gives an empty item.
  EXPECT_TRUE(Keychain::User().FindWirelessPassword("Home").IsEmpty());
}

}  // namespace
}  // namespace Ryx
