/*
 * Checks how a network described in a few words becomes the bytes of a beacon, the codes reported
 * for it and the answer to a key. A security text is parsed into a SecuritySpec, from which the
 * element bytes, the capability field and the code lists are derived. The bytes are compared with
 * fixed arrays and also read back by the platform's WLanBeaconIE parser, which holds writer and
 * reader to the same format. The beacon and key tests start from a WorldBss, whose security field
 * holds the same kind of text.
 */
#include "sim/world/Air.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/networking/WLanBeaconIE.h"

namespace sim {
namespace {

using Ryx::Networking::WLanBeaconIE;
using Ryx::Networking::WLanSecurity;
using Bytes = std::vector<uint8_t>;

constexpr int U = 0x7fff;

// The combinations the network layer reads from the security elements.
std::vector<WLanSecurity> SecuritiesRead(const Bytes& bytes) {
  std::vector<WLanBeaconIE> elements;
  // The parser returns how many bytes it used, so a smaller count would mean that the tail could
  // not be read as elements.
  EXPECT_EQ(WLanBeaconIE::ParseElements(elements, bytes.data(), static_cast<unsigned>(bytes.size())), bytes.size());
  std::vector<WLanSecurity> securities;
  for (const WLanBeaconIE& element : elements) {
    EXPECT_TRUE(WLanBeaconIE::IsWellFormedSecurityElement(element)) << int(element.id);
    WLanBeaconIE::AddSecuritiesFromElement(element, securities);
  }
  return securities;
}

// Reduces a beacon to its element ids in the order sent, so a test can check presence and order
// without spelling out the contents.
std::vector<int> Ids(const Bytes& bytes) {
  std::vector<WLanBeaconIE> elements;
  WLanBeaconIE::ParseElements(elements, bytes.data(), static_cast<unsigned>(bytes.size()));
  std::vector<int> ids;
  for (const WLanBeaconIE& element : elements) ids.push_back(element.id);
  return ids;
}

const Bytes kWpaTkip = {0xDD, 0x16, 0x00, 0x50, 0xF2, 0x01, 0x01, 0x00, 0x00, 0x50, 0xF2, 0x02,
                        0x01, 0x00, 0x00, 0x50, 0xF2, 0x02, 0x01, 0x00, 0x00, 0x50, 0xF2, 0x02};
const Bytes kRsnCcmp = {0x30, 0x14, 0x01, 0x00, 0x00, 0x0F, 0xAC, 0x04, 0x01, 0x00, 0x00, 0x0F,
                        0xAC, 0x04, 0x01, 0x00, 0x00, 0x0F, 0xAC, 0x02, 0x00, 0x00};

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// One description and what each function must derive from it. An entry of read holds three
// numbers: in the wpa2-tkip+ccmp case one element gives {5, 2, 2} and {5, 3, 2}, one entry per
// cipher offered, with the first and last number shared. In the wpa+wpa2 case cwCodes lists 2, 3
// and 4, while cwCode is the single value 3.
struct SecurityCase {
  const char* text;
  Bytes elements;
  std::vector<WLanSecurity> read;
  // 0x0001 for the open network; the other cases add 0x0010, which 802.11 defines as the privacy
  // bit.
  uint16_t capabilities;
  std::vector<int> cwCodes;
  int cwCode, cw1Mode;
  std::vector<int> wpaSelectors, rsnSelectors;
  const char* linkAuth;
  const char* dot11Auth;
};

TEST(AirSecurity, EachDescriptionGivesItsElementsCodesAndWords) {
  const SecurityCase cases[] = {
      {"open", {}, {}, 0x0001, {0}, 0, 0, {}, {}, "unknown", "open"},
      {"wep", {}, {}, 0x0011, {1}, 1, 1, {}, {}, "unknown", "shared"},
      {"wpa", kWpaTkip, {{2, 2, 2}}, 0x0011, {2}, 2, 2, {2}, {}, "wpa-psk", "open"},
      {"wpa2", kRsnCcmp, {{5, 3, 3}}, 0x0011, {4}, 4, 3, {}, {2}, "wpa2-psk", "open"},
      {"wpa+wpa2",
       Join({{0x30, 0x14, 0x01, 0x00, 0x00, 0x0F, 0xAC, 0x02, 0x01, 0x00, 0x00, 0x0F,
              0xAC, 0x04, 0x01, 0x00, 0x00, 0x0F, 0xAC, 0x02, 0x00, 0x00},
             kWpaTkip}),
       {{5, 3, 2}, {2, 2, 2}},
       0x0011, {2, 3, 4}, 3, 3, {2}, {2}, "wpa2-psk", "open"},
      {"wpa2-enterprise",
       {0x30, 0x14, 0x01, 0x00, 0x00, 0x0F, 0xAC, 0x04, 0x01, 0x00, 0x00, 0x0F,
        0xAC, 0x04, 0x01, 0x00, 0x00, 0x0F, 0xAC, 0x01, 0x00, 0x00},
       {{6, 3, 3}}, 0x0011, {9}, 9, 6, {}, {1}, "wpa2", "open"},
      {"wpa-enterprise-ccmp",
       {0xDD, 0x16, 0x00, 0x50, 0xF2, 0x01, 0x01, 0x00, 0x00, 0x50, 0xF2, 0x04,
        0x01, 0x00, 0x00, 0x50, 0xF2, 0x04, 0x01, 0x00, 0x00, 0x50, 0xF2, 0x01},
       {{3, 3, 3}}, 0x0011, {7}, 7, 5, {1}, {}, "wpa", "open"},
      {"wpa2-tkip+ccmp",
       {0x30, 0x18, 0x01, 0x00, 0x00, 0x0F, 0xAC, 0x02, 0x02, 0x00, 0x00, 0x0F, 0xAC,
        0x02, 0x00, 0x0F, 0xAC, 0x04, 0x01, 0x00, 0x00, 0x0F, 0xAC, 0x02, 0x00, 0x00},
       {{5, 2, 2}, {5, 3, 2}}, 0x0011, {4}, 4, 3, {}, {2}, "wpa2-psk", "open"},
      {"wpa+wpa2-enterprise-ccmp",
       Join({{0x30, 0x14, 0x01, 0x00, 0x00, 0x0F, 0xAC, 0x04, 0x01, 0x00, 0x00, 0x0F,
              0xAC, 0x04, 0x01, 0x00, 0x00, 0x0F, 0xAC, 0x01, 0x00, 0x00},
             {0xDD, 0x16, 0x00, 0x50, 0xF2, 0x01, 0x01, 0x00, 0x00, 0x50, 0xF2, 0x04,
              0x01, 0x00, 0x00, 0x50, 0xF2, 0x04, 0x01, 0x00, 0x00, 0x50, 0xF2, 0x01}}),
       {{6, 3, 3}, {3, 3, 3}}, 0x0011, {7, 8, 9}, 8, 6, {1}, {1}, "wpa2", "open"},
  };
  for (const SecurityCase& c : cases) {
    SCOPED_TRACE(c.text);
    SecuritySpec spec;
    // The calls below need a filled spec, so a text that does not parse ends the test here.
    ASSERT_TRUE(ParseSecurity(c.text, spec));
    const Bytes elements = SecurityElements(spec);
    EXPECT_EQ(elements, c.elements);
    EXPECT_EQ(SecuritiesRead(elements), c.read);
    EXPECT_EQ(CapabilityField(spec), c.capabilities);
    EXPECT_EQ(CwSecurities(spec), c.cwCodes);
    EXPECT_EQ(CwSecurity(spec), c.cwCode);
    EXPECT_EQ(Cw1SecurityMode(spec), c.cw1Mode);
    EXPECT_EQ(WpaAuthSelectors(spec), c.wpaSelectors);
    EXPECT_EQ(RsnAuthSelectors(spec), c.rsnSelectors);
    EXPECT_EQ(LinkAuthWord(spec), c.linkAuth);
    EXPECT_EQ(Dot11AuthWord(spec), c.dot11Auth);
  }
}

// Texts are matched exactly: case counts, open and wep take no cipher, two ciphers are joined by +
// and not by -, and a repeated part, a trailing - or an unknown word is refused.
TEST(AirSecurity, DescriptionsOutsideTheRulesAreRefused) {
  for (const char* text : {"", "Open", "wpa3", "wep-tkip", "open-ccmp", "wpa2-aes", "wpa-ccmp-tkip",
                           "wpa2-tkip+tkip", "wpa2-enterprise-enterprise", "wpa2-", "wpa+wpa2+wpa", "wpa2-ccmp-x"}) {
    SecuritySpec spec;
    EXPECT_FALSE(ParseSecurity(text, spec)) << text;
  }
}

// The rates are split over two elements, eight under 0x01 and four under 0x32, and the security
// element stands before the one with id 0x2D. Channel 11 appears as 0x0B.
TEST(AirBeacon, A24GHzNetworkSendsRatesErpAndHtAroundItsSecurity) {
  WorldBss bss;
  bss.ssid = "IEEE";
  bss.channel = 11;
  bss.security = "wpa2";
  const Bytes expected = Join({
      {0x00, 0x04, 'I', 'E', 'E', 'E'},
      {0x01, 0x08, 0x82, 0x84, 0x8B, 0x96, 0x0C, 0x12, 0x18, 0x24},
      {0x03, 0x01, 0x0B},
      {0x2A, 0x01, 0x00},
      {0x32, 0x04, 0x30, 0x48, 0x60, 0x6C},
      kRsnCcmp,
      {0x2D, 0x1A, 0x2C, 0x01, 0x1B, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
  });
  EXPECT_EQ(BuildElements(bss, true), expected);
  EXPECT_EQ(BssPhyBits(bss), 2 | 4 | 8);
}

TEST(AirBeacon, PhyModesDecideTheRateAndCapabilityElements) {
  struct Case {
    int64_t channel;
    const char* phy;
    const char* security;
    // Elements 42 and 50 come with the value 4 in bits, and 45 comes with the value 8. In the
    // wpa+wpa2 case 48 stands before 45 and 221 after it, so BuildElements has to part the two
    // security elements that SecurityElements returns side by side.
    std::vector<int> ids;
    int bits;
  };
  const Case cases[] = {
      {1, "b", "open", {0, 1, 3}, 2},
      {6, "bg", "wep", {0, 1, 3, 42, 50}, 6},
      {6, "", "wpa+wpa2", {0, 1, 3, 42, 50, 48, 45, 221}, 14},
      {36, "", "wpa", {0, 1, 3, 45, 221}, 9},
      {149, "a", "wpa2", {0, 1, 3, 48}, 1},
  };
  for (const Case& c : cases) {
    WorldBss bss;
    bss.ssid = "Net";
    bss.channel = c.channel;
    bss.phyModes = c.phy;
    bss.security = c.security;
    EXPECT_EQ(Ids(BuildElements(bss, true)), c.ids) << c.channel << " " << c.phy;
    EXPECT_EQ(BssPhyBits(bss), c.bits) << c.channel << " " << c.phy;
  }
  WorldBss fiveGhz;
  fiveGhz.channel = 36;
  const Bytes elements = BuildElements(fiveGhz, true);
  // Ten bytes cover the empty name, the rate header and six of the eight rates; the last two rates
  // are not compared.
  EXPECT_EQ(Bytes(elements.begin(), elements.begin() + 10),
            (Bytes{0x00, 0x00, 0x01, 0x08, 0x8C, 0x12, 0x98, 0x24, 0xB0, 0x48}));
}

TEST(AirBeacon, AHiddenNetworkSendsAnEmptyName) {
  WorldBss bss;
  bss.ssid = "Secret";
  bss.hidden = true;
  bss.channel = 1;
  bss.phyModes = "b";
  // The second argument decides whether a hidden name is sent: false gives a name of length 0,
  // true gives all six letters, as checked below.
  EXPECT_EQ(BuildElements(bss, false),
            (Bytes{0x00, 0x00, 0x01, 0x04, 0x82, 0x84, 0x8B, 0x96, 0x03, 0x01, 0x01}));
  const Bytes named = BuildElements(bss, true);
  EXPECT_EQ(Bytes(named.begin(), named.begin() + 8), (Bytes{0x00, 0x06, 'S', 'e', 'c', 'r', 'e', 't'}));
}

// WEP digits match in either case but must be complete. A WPA key may be a passphrase or 64 hex
// digits; the digits are computed from passphrase and SSID together, which is why those for IEEE
// fail on IEEE2. An open network accepts a key it does not need, and an enterprise network refuses
// a password with an error code of its own.
TEST(AirKeys, KeysOpenTheirNetworksOnly) {
  struct Case {
    const char* security;
    const char* networkKey;
    const char* ssid;
    const char* key;
    bool fits;
    long error;
  };
  const Case cases[] = {
      {"open", "", "Free", "", true, 0},
      {"open", "", "Free", "anything", true, 0},
      {"wep", "0123456789", "W", "0123456789", true, 0},
      {"wep", "ABCDEF0123", "W", "abcdef0123", true, 0},
      {"wep", "0123456789abcdef0123456789", "W", "0123456789ABCDEF0123456789", true, 0},
      {"wep", "0123456789", "W", "012345678", false, kAirBadKey},
      {"wep", "0123456789", "W", "", false, kAirBadKey},
      {"wpa2", "password", "IEEE", "password", true, 0},
      {"wpa2", "password", "IEEE", "f4283b8e6940bc1d97d04814799eeff98ed1b904ac01079fbff2591de6862e91", true, 0},
      // The second published vector.
      {"wpa", "ThisIsAPassword", "ThisIsASSID",
       "0DC0D6EB90555ED6419756B9A15EC3E3209B63DF707DD508D14581F8982721AF", true, 0},
      // The network keeps its key as the 64 digits; the passphrase still opens it.
      {"wpa2", "f4283b8e6940bc1d97d04814799eeff98ed1b904ac01079fbff2591de6862e91", "IEEE", "password", true, 0},
      {"wpa2", "password", "IEEE2", "f4283b8e6940bc1d97d04814799eeff98ed1b904ac01079fbff2591de6862e91", false,
       kAirBadKey},
      {"wpa2", "password", "IEEE", "passwor", false, kAirBadKey},
      {"wpa2", "password", "IEEE", "", false, kAirBadKey},
      {"wpa2-enterprise", "", "Corp", "password", false, kAirNeeds8021X},
  };
  for (const Case& c : cases) {
    WorldBss bss;
    bss.ssid = c.ssid;
    bss.security = c.security;
    bss.key = c.networkKey;
    // Each case gets a new AirError, so the 0 expected after a fit is not disturbed by the failure
    // of an earlier case.
    AirError error;
    EXPECT_EQ(KeyFits(bss, c.key, error), c.fits) << c.security << " " << c.key;
    EXPECT_EQ(error.code, c.error) << c.security << " " << c.key;
  }
}

}  // namespace
}  // namespace sim
