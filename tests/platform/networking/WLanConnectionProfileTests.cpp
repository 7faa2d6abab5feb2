/*
 * Checks which Wi-Fi profiles count as empty, which are valid to use, and how key texts are
 * classified. A profile joins an SSID, a key and a security triple of authentication mode, unicast
 * cipher and group cipher. The validity table changes these together, because the security decides
 * which keys are acceptable, and the last test then calls the key checks on their own. The cases
 * cluster around length limits and character ranges, where a changed comparison would show first.
 */
#include "platform/networking/WLanConnectionProfile.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempRoots.h"

using namespace Ryx;
using namespace Ryx::Networking;
using test::Utf8;

namespace {

// Passes the length explicitly, so the units need no terminator.
String U16(const std::u16string& units) {
  return String::FromUtf16(units.data(), static_cast<int>(units.size()));
}

// The count must not be negative: the cast to size_t would turn it into an enormous length.
String Repeat(char c, int count) { return String(std::string(static_cast<size_t>(count), c).c_str()); }

TEST(WLanConnectionProfileValue, EmptyProfile) {
  const WLanConnectionProfile none;
  EXPECT_TRUE(none.IsEmpty());
  // Unset is 0x7fff and not 0, because {0, 0, 0} already describes an open network.
  EXPECT_TRUE((none.GetSecurity() == WLanSecurity{0x7fff, 0x7fff, 0x7fff}));
  EXPECT_EQ(none.reserved, 0);
  EXPECT_FALSE(none.IsValid());

  // Reserved is not looked at; everything else is.
  EXPECT_TRUE(WLanConnectionProfile(String(), String(), 0x7fff, 0x7fff, 0x7fff, 9).IsEmpty());
  // Each of these lines sets a single field, so a field left out of IsEmpty is caught by its own
  // line.
  EXPECT_FALSE(WLanConnectionProfile(String("Home"), String(), 0x7fff, 0x7fff, 0x7fff).IsEmpty());
  EXPECT_FALSE(WLanConnectionProfile(String(), String("key"), 0x7fff, 0x7fff, 0x7fff).IsEmpty());
  EXPECT_FALSE(WLanConnectionProfile(String(), String(), 0, 0x7fff, 0x7fff).IsEmpty());
  EXPECT_FALSE(WLanConnectionProfile(String(), String(), 0x7fff, 0x7fff, 3).IsEmpty());

  // The numbers all differ, so two fields swapped by Make or by the copy would show.
  const WLanConnectionProfile made = WLanConnectionProfile::Make(String("Home"), String("secret12"),
                                                                 5, 3, 2, 7);
  const WLanConnectionProfile copy = made;
  EXPECT_EQ(Utf8(copy.ssid), "Home");
  EXPECT_EQ(Utf8(copy.key), "secret12");
  EXPECT_TRUE((copy.GetSecurity() == WLanSecurity{5, 3, 2}));
  EXPECT_EQ(copy.reserved, 7);
}

TEST(WLanConnectionProfileValue, ValidityTable) {
  const String home("Home");
  // 32 lower-case and 32 upper-case digits give the 64 of a raw key and show that both cases are
  // accepted.
  const String hex64 = Repeat('a', 32) + Repeat('F', 32);
  struct Case {
    const char* what;
    String ssid;
    String key;
    WLanSecurity security;
    bool valid;
  };
  // A WEP key has to be written in hex: 40 bits are 10 digits and 104 bits are 26, so the 5 and 13
  // character forms are refused. WPA and WPA2 take 8 to 63 printable ASCII characters or exactly
  // 64 hex digits. Their two ciphers may be 2 or 3 in either mix, while authentication modes 3 and
  // 6 are refused even with a good password.
  const Case cases[] = {
      {"open", home, String(), {0, 0, 0}, true},
      {"open with a key", home, String("x"), {0, 0, 0}, false},
      {"WEP 40", home, String("0123456789"), {0, 1, 1}, true},
      {"WEP 104", home, String("0123456789abcdefABCDEF0123"), {0, 1, 1}, true},
      {"WEP 13 characters", home, String("abcdefghijklm"), {0, 1, 1}, false},
      {"WEP 5 characters", home, String("abcde"), {0, 1, 1}, false},
      {"WEP 10 non-hex", home, String("ghijklmnop"), {0, 1, 1}, false},
      {"WEP without key", home, String(), {0, 1, 1}, false},
      {"WPA2 8 printable", home, String("pass wo!"), {5, 3, 3}, true},
      {"WPA2 7 printable", home, String("passwor"), {5, 3, 3}, false},
      {"WPA2 63 printable", home, Repeat('~', 63), {5, 3, 3}, true},
      {"WPA2 64 hex", home, hex64, {5, 3, 3}, true},
      {"WPA2 64 other", home, Repeat('z', 64), {5, 3, 3}, false},
      {"WPA2 65 hex", home, hex64 + U'0', {5, 3, 3}, false},
      {"WPA2 with a tab", home, String("pass\tword"), {5, 3, 3}, false},
      {"WPA2 non-ASCII", home, U16(u"p\u00E4ssword"), {5, 3, 3}, false},
      {"WPA2 without key", home, String(), {5, 3, 3}, false},
      {"WPA2 mixed ciphers", home, String("password"), {5, 3, 2}, true},
      {"WPA TKIP", home, String("password"), {2, 2, 2}, true},
      {"WPA mixed ciphers", home, String("password"), {2, 2, 3}, true},
      {"WPA2 WEP cipher", home, String("password"), {5, 1, 1}, false},
      {"WPA2 no cipher", home, String("password"), {5, 0, 0}, false},
      {"WPA2 unknown group", home, String("password"), {5, 3, 0x7fff}, false},
      {"WPA2 enterprise", home, String("password"), {6, 3, 3}, false},
      {"WPA enterprise", home, String("password"), {3, 2, 2}, false},
      {"open auth, WEP unicast only", home, String("0123456789"), {0, 1, 0}, false},
      {"unknown", home, String(), {0x7fff, 0x7fff, 0x7fff}, false},
      {"empty SSID", String(), String(), {0, 0, 0}, false},
      {"empty SSID with WPA2", String(), String("password"), {5, 3, 3}, false},
      {"32-unit SSID", Repeat('S', 32), String(), {0, 0, 0}, true},
      {"33-unit SSID", Repeat('S', 33), String(), {0, 0, 0}, false},
      {"non-ASCII SSID", U16(u"Caf\u00E9 \u00FCber"), String("password"), {5, 3, 3}, true},
  };
  for (const Case& c : cases) {
    const WLanConnectionProfile profile(c.ssid, c.key, c.security.authMode,
                                        c.security.unicastCipher, c.security.groupCipher);
    EXPECT_EQ(profile.IsValid(), c.valid) << c.what;
  }
}

// These checks see the key alone and do not overlap at 64 characters: 64 times a is a raw key and
// no longer a passphrase.
TEST(WLanConnectionProfileValue, KeyClasses) {
  EXPECT_TRUE(WLanConnectionProfile::IsPassphrase(String("        ")));  // eight blanks
  EXPECT_FALSE(WLanConnectionProfile::IsPassphrase(Repeat('a', 64)));
  // Seven letters and 0x7F make eight units, so the length is fine and the last unit alone causes
  // the refusal. It lies just above the tilde, the highest character allowed.
  EXPECT_FALSE(WLanConnectionProfile::IsPassphrase(U16(u"passwor\u007F")));
  EXPECT_TRUE(WLanConnectionProfile::IsWepKey(String("ABCDEF0123")));
  EXPECT_FALSE(WLanConnectionProfile::IsWepKey(Repeat('a', 11)));
  EXPECT_FALSE(WLanConnectionProfile::IsWepKey(String()));
  EXPECT_TRUE(WLanConnectionProfile::IsHexPsk(Repeat('0', 64)));
  EXPECT_FALSE(WLanConnectionProfile::IsHexPsk(Repeat('0', 63)));
  // The length is right and only the last character is wrong, so the whole key has to be looked
  // at.
  EXPECT_FALSE(WLanConnectionProfile::IsHexPsk(Repeat('0', 63) + U'g'));
}

}  // namespace
