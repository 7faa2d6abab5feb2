/*
 * Checks which programs a saved Wi-Fi password trusts when the world runs 10.5.8. The test sets
 * the version on the builder before Start, saves as root through Keychain, and reads the item back
 * from the simulation rather than through the class under test.
 */
#include "platform/system/Keychain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/system/KeychainTestSupport.h"

// The operating system of this world is 10.5 (release 5), which trusts two
// more of its programs with a Wi-Fi password.
namespace Ryx {
namespace {

using sim::KeychainKind;
using sim::Role;

class KeychainRelease5Test : public test::KeychainTest {};

TEST_F(KeychainRelease5Test, TheSystemsConfigurationToolsAreTrustedFirst) {
  builder.Base().osVersion = "10.5.8";
  ASSERT_TRUE(Start(Role::Root));
  ASSERT_TRUE(Keychain::SaveWirelessPassword("Home", "P", "pw"));
  auto items = Items(KeychainKind::System);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].account, "Home");
  // The comparison covers order and length: AirPortCfgTool and configd come first, five more
  // system entries follow, and the path of the running test binary closes the list.
  EXPECT_EQ(items[0].trustedApplications,
            (std::vector<std::string>{
                "/System/Library/PrivateFrameworks/Apple80211.framework/Versions/Current/Resources/"
                "AirPortNetworkPrefs.bundle/Contents/Resources/AirPortCfgTool",
                "/usr/sbin/configd", "/System/Library/CoreServices/Apple80211Agent.app",
                "/Applications/System Preferences.app", "/System/Library/CoreServices/Menu Extras/AirPort.menu",
                "/System/Library/PrivateFrameworks/Apple80211.framework/Versions/Current/Resources/airport",
                "/usr/libexec/airportd", test::ThisProgram()}));
}

}  // namespace
}  // namespace Ryx
