// The conversions between the system's Wi-Fi codes and the library's values.
#include "platform/networking/WifiCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/cf/CFNumber.h"
#include "port/cf/CFOwned.h"
#include "port/cf/CFString.h"
#include "tests/platform/networking/WifiTestSupport.h"

namespace Ryx::Networking {
namespace {

using test::Plain;
using test::Securities;
using List = std::vector<WLanSecurity>;

constexpr int u = WLanUnknown;
// This is the code SecurityToCWSecurity and CW1SecurityModeToCWSecurity give for input they cannot
// map, and AddSecuritiesForCWSecurity turns it into the one entry {u, u, u}.
constexpr int kUnknown = 0x7fffffff;

// The expected byte is (rssi + 95) * 255 / 60 with the fraction dropped: -36 gives 59 * 255 / 60 =
// 250.75, so 250, and -65 gives 127.5, so 127. Values outside the range are clamped, so the
// smallest int must end as 0 without overflowing on the way. An rssi of exactly 0 gives 0,
// although 20 gives 255.
TEST(SignalFromRssi, ScalesMinus95ToMinus35OntoTheByte) {
  const std::pair<int, int> cases[] = {{0, 0},     {-20, 255}, {-35, 255}, {-36, 250}, {-65, 127},
                                       {-94, 4},   {-95, 0},   {-100, 0},  {20, 255},  {-2147483647 - 1, 0}};
  for (const auto& [rssi, signal] : cases) EXPECT_EQ(SignalFromRssi(rssi), signal) << rssi;
}

// Auth modes 2, 3, 5 and 6 decide the code alone, so {2, 3, 2} is 2 just like {2, 2, 2}. Auth mode
// 0 is the exception: its ciphers separate open {0, 0, 0} from WEP {0, 1, 1}, and a half-WEP pair
// such as {0, 1, 0} has no code.
TEST(SecurityToCWSecurity, MapsByAuthModeWhateverTheCiphers) {
  const std::pair<WLanSecurity, int> cases[] = {
      {{0, 0, 0}, 0}, {{0, 1, 1}, 1},  {{2, 2, 2}, 2}, {{2, 3, 2}, 2},  {{3, u, u}, 7},      {{5, 3, 3}, 4},
      {{5, 2, 3}, 4}, {{6, u, u}, 9},  {{0, 1, 0}, kUnknown},           {{0, 0, 1}, kUnknown}, {{1, 0, 0}, kUnknown},
      {{4, 3, 3}, kUnknown},           {{u, u, u}, kUnknown},
  };
  for (const auto& [security, code] : cases) EXPECT_EQ(SecurityToCWSecurity(security), code) << security;
}

TEST(AddSecuritiesForCWSecurity, ReplacesTheListAndNeverLeavesItEmpty) {
  const std::pair<int, List> cases[] = {
      {0, {{0, 0, 0}}},
      {1, {{0, 1, 1}}},
      {2, {{2, 2, 2}}},
      {3, {{2, 2, 2}, {5, 3, 3}}},
      {4, {{5, 3, 3}}},
      {5, {{2, 2, 2}, {5, 3, 3}}},
      {6, {{u, u, u}}},
      {7, {{3, u, u}}},
      {8, {{3, u, u}, {6, u, u}}},
      {9, {{6, u, u}}},
      {10, {{3, u, u}, {6, u, u}}},
      {-7, {{u, u, u}}},
      {kUnknown, {{u, u, u}}},
  };
  for (const auto& [code, expected] : cases) {
    // The list starts with two entries that no case expects together, so a conversion that
    // appended instead of replacing would fail in every row.
    Array<WLanSecurity> list = Securities({{0, 1, 1}, {5, 2, 2}});  // replaced
    AddSecuritiesForCWSecurity(list, code);
    EXPECT_EQ(Plain(list), expected) << code;
  }
}

TEST(SecurityTypeNames, ReadExactlyAndWriteByAuthMode) {
  const std::pair<const char*, WLanSecurity> reads[] = {
      {"Open", {0, 0, 0}},       {"WEP", {0, 1, 1}},         {"WPA Personal", {2, 2, 2}},
      {"WPA2 Personal", {5, 3, 3}}, {"WPA Enterprise", {3, u, u}}, {"WPA2 Enterprise", {6, u, u}},
      {"open", {u, u, u}},       {"WPA2 Personal ", {u, u, u}}, {"", {u, u, u}},
  };
  for (const auto& [name, security] : reads) {
    EXPECT_EQ(SecurityFromTypeName(String(name)), security) << name;
    const cf::Owned<cf::CFStringRef> text(cf::CFStringCreateWithCString(nullptr, name, cf::kCFStringEncodingUTF8));
    EXPECT_EQ(SecurityFromTypeName(static_cast<cf::CFTypeRef>(text.Get())), security) << name;
  }
  // No string at all.
  int five = 5;
  const cf::Owned<cf::CFNumberRef> number(cf::CFNumberCreate(nullptr, cf::kCFNumberIntType, &five));
  EXPECT_EQ(SecurityFromTypeName(static_cast<cf::CFTypeRef>(number.Get())), WLanSecurityUnknown);
  EXPECT_EQ(SecurityFromTypeName(static_cast<cf::CFTypeRef>(nullptr)), WLanSecurityUnknown);

  // Writing is not the inverse of reading. Ciphers are dropped, so {5, 2, 2} becomes "WPA2
  // Personal" and reads back as {5, 3, 3}, and a security without a name of its own, even the
  // unknown one, is written as "Open".
  const std::pair<WLanSecurity, const char*> writes[] = {
      {{0, 0, 0}, "Open"},          {{0, 1, 1}, "WEP"},           {{2, 3, 2}, "WPA Personal"},
      {{5, 2, 2}, "WPA2 Personal"}, {{3, u, u}, "WPA Enterprise"}, {{6, 3, 3}, "WPA2 Enterprise"},
      {{0, 1, 0}, "Open"},          {{u, u, u}, "Open"},
  };
  for (const auto& [security, name] : writes) EXPECT_EQ(test::Utf8(SecurityTypeName(security)), name) << security;
}

TEST(CoreWLan1Codes, MapOnlyForAFrameworkOfThe100Family) {
  const std::pair<int, int> securityModes[] = {{0, 0}, {1, 1}, {2, 2},  {3, 4},        {4, 6},
                                               {5, 7}, {6, 9}, {7, -7}, {8, kUnknown}, {-1, kUnknown}};
  for (const auto& [mode, code] : securityModes) {
    EXPECT_EQ(CW1SecurityModeToCWSecurity(mode, 108.0), code) << mode;
    EXPECT_EQ(CW1SecurityModeToCWSecurity(mode, 199.9), code) << mode;
    // From 200 on, and for version 0.0, the mode passes through untouched, so 3 stays 3 instead of
    // becoming 4.
    EXPECT_EQ(CW1SecurityModeToCWSecurity(mode, 200.18), mode) << mode;
    EXPECT_EQ(CW1SecurityModeToCWSecurity(mode, 0.0), mode) << mode;
  }
  const std::pair<int, int> phyModes[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {-1, 0}};
  for (const auto& [mode, code] : phyModes) {
    EXPECT_EQ(CW1PhyModeToCWPhyMode(mode, 150.0), code) << mode;
    EXPECT_EQ(CW1PhyModeToCWPhyMode(mode, 200.0), mode) << mode;
  }
  // Codes 1 to 4 become single bits, 1 << (code - 1), so 4 gives 8; codes outside that range give
  // no bit.
  const std::pair<int, int> bits[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 8}, {5, 0}, {-1, 0}};
  for (const auto& [code, bit] : bits) EXPECT_EQ(PhyModeBit(code), bit) << code;
}

TEST(CompleteSecurities, AddsTheMixedCiphersOfEachGenerationOnce) {
  // A generation is completed only when both {g, 2, 2} and {g, 3, 3} are listed; {5, 3, 3} alone
  // stays alone. New entries go to the end, {g, 3, 2} before {g, 2, 3}, and one already listed is
  // not repeated, which is why the third case gains only {5, 3, 2}.
  const std::pair<List, List> cases[] = {
      {{{0, 0, 0}, {2, 2, 2}, {2, 3, 3}}, {{0, 0, 0}, {2, 2, 2}, {2, 3, 3}, {2, 3, 2}, {2, 2, 3}}},
      {{{5, 3, 3}}, {{5, 3, 3}}},
      {{{5, 3, 3}, {5, 2, 2}, {5, 2, 3}}, {{5, 3, 3}, {5, 2, 2}, {5, 2, 3}, {5, 3, 2}}},
      {{{2, 2, 2}, {5, 3, 3}}, {{2, 2, 2}, {5, 3, 3}}},
      {{{0, 0, 0}, {0, 1, 1}, {2, 3, 3}, {2, 2, 2}, {5, 3, 3}, {5, 2, 2}},
       {{0, 0, 0}, {0, 1, 1}, {2, 3, 3}, {2, 2, 2}, {5, 3, 3}, {5, 2, 2}, {2, 3, 2}, {2, 2, 3}, {5, 3, 2}, {5, 2, 3}}},
  };
  for (const auto& [given, completed] : cases) {
    Array<WLanSecurity> list = Securities(given);
    CompleteSecurities(list);
    EXPECT_EQ(Plain(list), completed);
    CompleteSecurities(list);  // nothing more the second time
    EXPECT_EQ(Plain(list), completed);
  }
}

}  // namespace
}  // namespace Ryx::Networking
