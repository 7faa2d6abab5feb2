#include "platform/networking/Ip4Address.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempRoots.h"

using namespace Ryx;
using namespace Ryx::Networking;
using test::Utf8;

namespace {

// The unit count is passed along with the pointer, so the length comes from the string object and
// not from a search for a terminator.
String U16(const std::u16string& units) {
  return String::FromUtf16(units.data(), static_cast<int>(units.size()));
}

Ip4Address A(const char* text) { return Ip4Address::Parse(String(text)); }

// The input is UTF-16 so that a row can hold digits outside ASCII. The expected text is the
// canonical form, which differs from the input where leading zeros or other scripts' digits are
// normalised.
struct ParseCase {
  std::u16string text;
  const char* expected;  // "" = refused
};

TEST(Ip4AddressParse, DottedDecimalTable) {
  // A group is one to three digits with a value up to 255. So "010" is read as decimal 10, not as
  // octal 8, while "0010" is refused for its fourth digit although its value would fit. Signs,
  // spaces, hex prefixes and a prefix length after a slash are refused, not skipped.
  const ParseCase cases[] = {
      {u"192.168.1.1", "192.168.1.1"},
      {u"1.1.1.1", "1.1.1.1"},                  // shortest: 7 units
      {u"255.255.255.255", "255.255.255.255"},  // longest: 15 units
      {u"010.000.001.001", "10.0.1.1"},         // leading zeros are values
      {u"0.0.0.0", "0.0.0.0"},
      {u"\u0661\u0669\u0662.\u0661\u0666\u0668.\u0661.\u0661", "192.168.1.1"},  // Arabic-Indic
      {u"\u0967\u0966.\uFF10.\uFF10.\u0969", "10.0.0.3"},  // Devanagari and full-width
      {u"192.168.1", ""},
      {u"192.168.1.1.", ""},
      {u".192.168.1.1", ""},
      {u"192.168..1.1", ""},
      {u"1.2.3.4.5", ""},
      {u"256.1.1.1", ""},
      {u"1.1.1.256", ""},
      {u"1234.1.1.1", ""},
      {u"0010.0.0.1", ""},
      {u"1.1.1", ""},
      {u"11.22.33.", ""},
      {u"1.2.3.4 ", ""},
      {u" 1.2.3.4", ""},
      {u"+1.2.3.4", ""},
      {u"1.2.3.-4", ""},
      {u"1.2.3.a", ""},
      {u"0x1.2.3.4", ""},
      {u"", ""},
      {u"1.2.3.4/24", ""},
      {u"1.2.3.4.........", ""},  // 16 units
  };
  for (const ParseCase& c : cases) {
    const String text = U16(c.text);
    const std::string label = Utf8(text);
    const ByteArray bytes = Ip4Address::ParseBytes(text);
    // Tests the first character for the terminator, that is, whether the expected text is empty.
    if (*c.expected == 0) {
      EXPECT_EQ(Utf8(Ip4Address::Parse(text).ToString()), "0.0.0.0") << label;
      EXPECT_TRUE(bytes.IsEmpty()) << label;
    } else {
      EXPECT_EQ(Utf8(Ip4Address::Parse(text).ToString()), c.expected) << label;
      EXPECT_EQ(Utf8(Ip4Address::FromString(text).ToString()), c.expected) << label;
      // An ASSERT leaves the whole test, so after a wrong length the remaining rows are not run.
      ASSERT_EQ(bytes.Length(), 4) << label;
      EXPECT_EQ(Utf8(Ip4Address::FromByteArray(bytes).ToString()), c.expected) << label;
    }
  }
}

TEST(Ip4AddressConversion, IntegersBytesAndRawMemory) {
  // Octet k is bits 8k..8k+7: the in-memory order of a socket address.
  EXPECT_EQ(Utf8(Ip4Address::FromUInt32(0x0101A8C0u).ToString()), "192.168.1.1");
  // Read from the low end, 0x0101A8C0 is C0, A8, 01, 01, which is 192, 168, 1, 1. The first octet
  // is the least significant byte, so comparing these integers does not order addresses.
  EXPECT_EQ(A("192.168.1.1").ToUInt32(), 0x0101A8C0u);
  EXPECT_EQ(A("1.2.3.4").ToUInt32(), 0x04030201u);

  const uint8_t raw[4] = {10, 20, 30, 40};
  EXPECT_EQ(Utf8(Ip4Address::FromRaw(raw).ToString()), "10.20.30.40");
  EXPECT_EQ(Ip4Address::FromRaw(raw).ToByteArray(), ByteArray(raw, 4));

  // Anything but exactly four bytes is no address.
  EXPECT_TRUE(Ip4Address::FromByteArray(ByteArray(raw, 3)).IsEmpty());
  EXPECT_TRUE(Ip4Address::FromByteArray(ByteArray(5)).IsEmpty());
  EXPECT_TRUE(Ip4Address::FromByteArray(ByteArray()).IsEmpty());

  EXPECT_TRUE(Ip4Address().IsEmpty());
  EXPECT_EQ(Utf8(Ip4Address().ToString()), "0.0.0.0");
}

TEST(Ip4AddressCompare, OneMeansTheFirstIsLower) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // The sign is the reverse of strcmp: a lower first address gives 1. The row with 200 and 100
  // guards against signed bytes, where 200 would become -56 and sort below 100. The row with 9 and
  // 10 guards against comparing the integer forms, where 0xFFFFFF09 is greater than 0x0000000A.
  const Case cases[] = {
      {"10.0.0.1", "10.0.0.2", 1},
      {"10.0.0.2", "10.0.0.1", -1},
      {"10.0.0.1", "10.0.0.1", 0},
      {"9.255.255.255", "10.0.0.0", 1},      // first octet decides
      {"200.0.0.0", "100.255.255.255", -1},  // unsigned bytes
      {"0.0.0.0", "255.255.255.255", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Ip4Address::Compare(A(c.a), A(c.b)), c.expected) << c.a << " vs " << c.b;
}

TEST(Ip4AddressScope, ClassTable) {
  struct Case {
    const char* address;
    Ip4Scope scope;
  };
  const Case cases[] = {
      {"0.0.0.0", Ip4ScopeUnspecified},
      {"0.1.2.3", Ip4ScopePublic},
      {"127.0.0.1", Ip4ScopeLoopback},
      {"127.0.0.0", Ip4ScopeLoopback},
      {"127.0.0.255", Ip4ScopeLoopback},
      {"169.254.3.4", Ip4ScopeLinkLocal},
      {"169.254.0.0", Ip4ScopeLinkLocal},
      {"169.253.255.255", Ip4ScopePublic},
      {"169.255.0.1", Ip4ScopePublic},
      {"255.255.255.255", Ip4ScopeBroadcast},
      {"255.255.255.0", Ip4ScopePublic},
      {"10.0.0.1", Ip4ScopePrivate},
      {"10.255.255.255", Ip4ScopePrivate},
      {"11.0.0.1", Ip4ScopePublic},
      {"172.15.0.1", Ip4ScopePublic},
      {"172.16.0.0", Ip4ScopePrivate},
      {"172.31.255.255", Ip4ScopePrivate},
      {"172.32.0.1", Ip4ScopePublic},
      {"192.168.0.1", Ip4ScopePrivate},
      {"192.169.0.1", Ip4ScopePublic},
      {"8.8.8.8", Ip4ScopePublic},
  };
  for (const Case& c : cases) EXPECT_EQ(A(c.address).GetScope(), c.scope) << c.address;
}

// The simulated networks live in 127.A.B.0/24 with A or B not 0 and depend on
// those addresses counting as ordinary (public) unicast addresses. Only
// 127.0.0.x is loopback.
TEST(Ip4AddressScope, OnlyTheFirstLoopbackBlockIsLoopback) {
  // This row has a zero third octet and the next one a zero second octet, so a check that looks at
  // just one of the two would fail on one of the rows.
  EXPECT_EQ(A("127.1.0.1").GetScope(), Ip4ScopePublic);
  EXPECT_EQ(A("127.0.1.0").GetScope(), Ip4ScopePublic);
  EXPECT_EQ(A("127.20.1.1").GetScope(), Ip4ScopePublic);
  EXPECT_EQ(A("127.255.255.254").GetScope(), Ip4ScopePublic);
  // This configuration and the next have the same shape and the same mask; what differs is the
  // scope of their addresses, so the scope alone decides the result.
  EXPECT_TRUE(IsUsableIp4Configuration(A("127.20.1.10"), A("255.255.255.0"), A("127.20.1.1")));
  EXPECT_FALSE(IsUsableIp4Configuration(A("127.0.0.10"), A("255.255.255.0"), A("127.0.0.1")));
}

TEST(Ip4AddressMask, ValidityTable) {
  const char* const valid[] = {"255.255.255.0", "128.0.0.0", "255.255.255.254", "255.255.252.0",
                               "255.0.0.0", "255.255.255.128"};
  const char* const invalid[] = {"255.255.255.255", "0.0.0.0", "255.0.255.0", "0.255.255.255",
                                 "255.255.255.1", "127.0.0.0", "255.254.255.0"};
  // The function answers whether the mask is invalid, so the valid masks are the ones expected to
  // give false.
  for (const char* mask : valid) EXPECT_FALSE(Ip4Address::IsInvalidSubnetMask(A(mask))) << mask;
  for (const char* mask : invalid) EXPECT_TRUE(Ip4Address::IsInvalidSubnetMask(A(mask))) << mask;
}

TEST(Ip4AddressSubnet, UsableConfigurationTable) {
  struct Case {
    const char* address;
    const char* mask;
    const char* router;
    bool usable;
  };
  const Case cases[] = {
      {"192.168.1.10", "255.255.255.0", "192.168.1.1", true},
      {"192.168.1.10", "255.255.255.0", "192.168.2.1", false},  // router elsewhere
      {"192.168.1.10", "255.255.0.0", "192.168.2.1", true},
      {"8.8.8.8", "255.0.0.0", "8.1.1.1", true},                // public counts too
      {"192.168.1.10", "255.255.255.255", "192.168.1.1", false},  // invalid mask
      {"192.168.1.10", "255.0.255.0", "192.168.1.1", false},
      {"169.254.1.10", "255.255.0.0", "169.254.1.1", false},  // link-local
      {"192.168.1.10", "255.255.255.0", "0.0.0.0", false},
      {"0.0.0.0", "255.255.255.0", "192.168.1.1", false},
      {"192.168.1.255", "255.255.255.0", "255.255.255.255", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsUsableIp4Configuration(A(c.address), A(c.mask), A(c.router)), c.usable)
        << c.address << "/" << c.mask << " via " << c.router;
}

TEST(Ip4AddressSubnet, DifferentSubnetsTable) {
  struct Case {
    const char* address1;
    const char* mask1;
    const char* address2;
    const char* mask2;
    // Chooses which of the two masks is applied to both addresses: the longer one when true, the
    // shorter one when false.
    bool useGreaterMask;
    bool different;
  };
  // The second pair of rows swaps the two sides of the first, which shows that the mask is picked
  // by its value and not by its position. One invalid mask or unusable address is enough for the
  // answer "different", so a true result does not prove that two networks are distinct.
  const Case cases[] = {
      // Compared under /24 with the greater mask, under /16 with the smaller.
      {"192.168.1.1", "255.255.255.0", "192.168.2.1", "255.255.0.0", true, true},
      {"192.168.1.1", "255.255.255.0", "192.168.2.1", "255.255.0.0", false, false},
      {"192.168.2.1", "255.255.0.0", "192.168.1.1", "255.255.255.0", true, true},
      {"192.168.2.1", "255.255.0.0", "192.168.1.1", "255.255.255.0", false, false},
      {"192.168.1.1", "255.255.255.0", "192.168.1.77", "255.255.255.0", true, false},
      // Nothing can be stated: counted as different.
      {"192.168.1.1", "255.255.255.255", "192.168.1.2", "255.255.255.0", true, true},
      {"192.168.1.1", "255.255.255.0", "192.168.1.2", "0.0.0.0", false, true},
      {"169.254.1.1", "255.255.0.0", "169.254.1.2", "255.255.0.0", true, true},
      {"192.168.1.1", "255.255.255.0", "0.0.0.0", "255.255.255.0", true, true},
      // Two simulated LANs, and one LAN seen twice.
      {"127.20.1.1", "255.255.255.0", "127.20.2.1", "255.255.255.0", true, true},
      {"127.20.1.1", "255.255.255.0", "127.20.1.9", "255.255.255.0", true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AreInDifferentSubnets(A(c.address1), A(c.mask1), A(c.address2), A(c.mask2),
                                    c.useGreaterMask),
              c.different)
        << c.address1 << "/" << c.mask1 << " vs " << c.address2 << "/" << c.mask2
        << (c.useGreaterMask ? " greater" : " smaller");
}

}  // namespace
