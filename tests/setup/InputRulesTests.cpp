// The input rules and the small utilities the steps share.

#include "setup/InputRules.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/system/PlistSettings.h"
#include "setup/SetupUtilities.h"
#include "tests/support/TempRoots.h"
#include "tests/support/TestApplication.h"

namespace {

using Predicate = bool (*)(const Ryx::String&);

// Checks the predicates for typed names and passwords, the Base64 helper and the lookup of service
// settings. One table drives all the predicates: each row's UTF-8 text becomes a Ryx::String, goes
// through the row's function pointer and is compared with the expected answer. The settings tests
// instead build an application bundle under a temporary root and publish it, since the functions
// they call take no arguments. They then rewrite property lists between calls and watch the
// answers change.
struct RuleCase {
  const char* rule;
  Predicate predicate;
  std::string text;  // UTF-8
  bool expected;
};

std::string Repeat(char c, size_t count) { return std::string(count, c); }

// Rows sit on both sides of each limit: 32 characters pass as an SSID and 33 fail, and a wireless
// password needs 8 to 63. The length-only variants accept text that the full rule refuses for its
// characters, such as "Caf\xC3\xA9" as an SSID. An SSID may hold the / < > that a wireless
// password may not. Empty text passes the two rules that only look for a forbidden character, and
// IsAlphanumeric refuses lower case.
TEST(InputRulesTest, LengthsCharactersAndHints) {
  const RuleCase cases[] = {
      {"IsValidSsid", IsValidSsid, "", false},
      {"IsValidSsid", IsValidSsid, "a", true},
      {"IsValidSsid", IsValidSsid, Repeat('s', 32), true},
      {"IsValidSsid", IsValidSsid, Repeat('s', 33), false},
      {"IsValidSsid", IsValidSsid, "Caf\xC3\xA9", false},
      {"IsValidSsid", IsValidSsid, "a/<>b", true},
      {"IsValidSsidLength", IsValidSsidLength, "Caf\xC3\xA9", true},
      {"IsValidWirelessPassword", IsValidWirelessPassword, "abcdefgh", true},
      {"IsValidWirelessPassword", IsValidWirelessPassword, "abcd/fgh", false},
      {"IsValidWirelessPassword", IsValidWirelessPassword, "abcd<fgh", false},
      {"IsValidWirelessPassword", IsValidWirelessPassword, "abcd>fgh", false},
      {"IsValidWirelessPassword", IsValidWirelessPassword, "abcdefg", false},
      {"IsValidWirelessPassword", IsValidWirelessPassword, Repeat('p', 63), true},
      {"IsValidWirelessPassword", IsValidWirelessPassword, Repeat('p', 64), false},
      {"IsValidWirelessPassword", IsValidWirelessPassword, "abcdefg\xC3\xA9", false},
      {"IsValidWirelessPasswordLength", IsValidWirelessPasswordLength, "abcd/fgh", true},
      {"HasOnlyAllowedPasswordCharacters", HasOnlyAllowedPasswordCharacters, "", true},
      {"HasOnlyAllowedPasswordCharacters", HasOnlyAllowedPasswordCharacters, "a b~", true},
      {"IsValidRouterPassword", IsValidRouterPassword, "", false},
      {"IsValidRouterPassword", IsValidRouterPassword, "/", true},
      {"IsValidRouterPassword", IsValidRouterPassword, Repeat('r', 63), true},
      {"IsValidRouterPassword", IsValidRouterPassword, Repeat('r', 64), false},
      {"IsValidRouterPassword", IsValidRouterPassword, "\xC3\xA9", false},
      {"IsValidRouterPasswordLength", IsValidRouterPasswordLength, "\xC3\xA9", true},
      {"IsValidPppoeUsername", IsValidPppoeUsername, " ", true},
      {"IsValidPppoeUsername", IsValidPppoeUsername, "", false},
      {"IsValidPppoeUsername", IsValidPppoeUsername, "J\xC3\xBCrgen", true},
      {"IsValidPppoeUsername", IsValidPppoeUsername, Repeat('u', 64), false},
      {"IsValidPppoePassword", IsValidPppoePassword, " ", true},
      {"IsValidPppoePassword", IsValidPppoePassword, Repeat('u', 63), true},
      {"ContainsLetter", ContainsLetter, "123z", true},
      {"ContainsLetter", ContainsLetter, "123\xC3\xA9", false},
      {"ContainsDigit", ContainsDigit, "abc7", true},
      {"ContainsDigit", ContainsDigit, "abc", false},
      {"IsAlphanumeric", IsAlphanumeric, "A1B2C", true},
      {"IsAlphanumeric", IsAlphanumeric, "a1b2c", false},
      {"IsAlphanumeric", IsAlphanumeric, "", true},
  };
  // All rows fail at the same source line, so the message adds the rule's name and the text.
  for (const RuleCase& c : cases)
    EXPECT_EQ(c.predicate(Ryx::String::FromUtf8(c.text.c_str())), c.expected) << c.rule << " \"" << c.text << "\"";
}

// Padding follows the byte count, not the character count. The last case is one character but two
// bytes, C3 A9, which split into the six-bit values 48, 58 and 36: "w6k" and one "=".
TEST(Base64TextTest, TheUtf8BytesInGroupsOfThree) {
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"", ""}, {"\xC3\xA9", "w6k="}};
  for (const auto& [text, encoded] : cases)
    EXPECT_EQ(test::Utf8(Base64Text(Ryx::String::FromUtf8(text))), encoded) << text;
}

// Member order matters here: app's path is built from roots, and published is given app's address.
// Destruction runs the other way, so the instance is withdrawn before the application goes, and
// the temporary directory goes last.
class ServiceSettingsTest : public ::testing::Test {
 protected:
  ServiceSettingsTest() : app(roots.Root() + "/dist"), published(&app) {
    app.MakeBundle();
    app.PrepareWithoutRun();
  }
  ~ServiceSettingsTest() override { app.ShutdownLogging(); }
  // The path lies in this test's own bundle, so a test may overwrite the file without touching the
  // shipped defaults.
  Ryx::String Defaults() const { return Ryx::String::FromUtf8((app.ResourcesPath() + "/defaults.plist").c_str()); }

  test::TempRoots roots;
  test::TestApplication app;
  ApplicationBase::ScopedInstance published;
};

TEST_F(ServiceSettingsTest, TheRedirectHostIsTheDebugOverrideElseTheBundledSetting) {
  ASSERT_TRUE(Ryx::PlistFile::SetString(Defaults(), "RedirectServiceHost", "redirect.example.test"));
  EXPECT_EQ(test::Utf8(GetRedirectDomain()), "redirect.example.test");
  // An empty override is none.
  ASSERT_TRUE(Ryx::PlistFile::SetString(ApplicationBase::GetDebugFile(), "RedirDomainOverride", ""));
  // The same answer as before the empty override was written shows that the lookup falls through
  // to the bundled setting.
  EXPECT_EQ(test::Utf8(GetRedirectDomain()), "redirect.example.test");
  ASSERT_TRUE(Ryx::PlistFile::SetString(ApplicationBase::GetDebugFile(), "RedirDomainOverride", "127.0.0.1:8080"));
  // The override wins although the bundled host is still set. The new answer also shows that the
  // files are read again on each call, not remembered from the first one.
  EXPECT_EQ(test::Utf8(GetRedirectDomain()), "127.0.0.1:8080");
}

TEST_F(ServiceSettingsTest, TheSchemeIsHttpsUnlessTheBundleSaysOtherwise) {
  // Checked before the test writes any scheme, so this is the fallback.
  EXPECT_EQ(test::Utf8(GetRedirectScheme()), "https");
  ASSERT_TRUE(Ryx::PlistFile::SetString(Defaults(), "RedirectServiceScheme", "http"));
  EXPECT_EQ(test::Utf8(GetRedirectScheme()), "http");
}

TEST_F(ServiceSettingsTest, TheShippedDefaultsNameEveryService) {
  // The shipped file replaces the bundle's own, so the checks below read real settings. The
  // redirect service must come out as https, while the Internet check address has to be plain
  // http.
  ASSERT_TRUE(test::WriteFileAt(app.ResourcesPath() + "/defaults.plist", test::ReadTestFile(TCS_DEFAULTS_PLIST)));
  EXPECT_EQ(test::Utf8(GetRedirectScheme()), "https");
  EXPECT_FALSE(GetRedirectDomain().IsEmpty());
  EXPECT_TRUE(GetInternetCheckUrl().StartsWith("http://"));
}

}  // namespace
