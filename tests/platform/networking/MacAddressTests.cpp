/*
 * Checks how MacAddress reads and prints text, converts raw bytes, classifies special addresses
 * and orders two of them, and that ArpEntry equality depends on its IP and MAC together. No host
 * or fixture is involved, so each test stands alone and shares no state. The table tests push
 * literal text through the parser and then through the printer or the class predicates, so a fault
 * in either half shows in the same row. The later tests build their addresses through M and so
 * rely on the parsing checked first.
 */
#include "platform/networking/MacAddress.h"

#include <gtest/gtest.h>

#include "platform/networking/ArpEntry.h"
#include "platform/networking/Ip4Address.h"
#include "tests/support/TempRoots.h"

using namespace Ryx;
using namespace Ryx::Networking;
using test::Utf8;

namespace {

MacAddress M(const char* text) { return MacAddress::Parse(String(text)); }

TEST(MacAddressText, ParseTable) {
  struct Case {
    const char* text;
    const char* expected;  // as printed
    int bytesLength;       // of ParseBytes: 6, or 0 for the empty array
  };
  // Dashes do not separate groups, so the dashed form falls under the wrong counts, as does a
  // trailing colon. The empty text is the exception: it too lacks six groups, yet ParseBytes gives
  // the empty array for it.
  const Case cases[] = {
      {"00:1a:2b:3c:4d:5e", "00:1A:2B:3C:4D:5E", 6},
      {"A:B:C:D:E:F", "0A:0B:0C:0D:0E:0F", 6},
      {"0:1b:2C:3d:4E:5f", "00:1B:2C:3D:4E:5F", 6},
      {"ff:FF:fF:Ff:ff:ff", "FF:FF:FF:FF:FF:FF", 6},
      // Another number of groups: six zero bytes.
      {"00:1a:2b:3c:4d", "00:00:00:00:00:00", 6},
      {"00:1a:2b:3c:4d:5e:6f", "00:00:00:00:00:00", 6},
      {"00-1a-2b-3c-4d-5e", "00:00:00:00:00:00", 6},
      {"00:1a:2b:3c:4d:5e:", "00:00:00:00:00:00", 6},
      // A bad group: the empty array.
      {"00:1a:2b:3c:4d:5g", "00:00:00:00:00:00", 0},
      {"001a:2b:3c:4d:5e:6f", "00:00:00:00:00:00", 0},
      {"00::2b:3c:4d:5e", "00:00:00:00:00:00", 0},
      {" 0:1a:2b:3c:4d:5e", "00:00:00:00:00:00", 0},
      {"", "00:00:00:00:00:00", 0},
  };
  for (const Case& c : cases) {
    const String text(c.text);
    EXPECT_EQ(Utf8(MacAddress::Parse(text).ToString()), c.expected) << c.text;
    EXPECT_EQ(Utf8(MacAddress::FromString(text).ToString()), c.expected) << c.text;
    // The printed zeros are the same for both kinds of failure. Only the length of ParseBytes
    // tells them apart: 6 for "00:1a:2b:3c:4d", 0 for "00:1a:2b:3c:4d:5g".
    const ByteArray bytes = MacAddress::ParseBytes(text);
    EXPECT_EQ(bytes.Length(), c.bytesLength) << c.text;
  }
  EXPECT_EQ(Utf8(MacAddress::ParseBytes(String("0:1b:2C:3d:4E:5f")).ToHex()), "001B2C3D4E5F");
}

TEST(MacAddressText, PrintsSeventeenUpperCaseCharacters) {
  const uint8_t raw[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
  EXPECT_EQ(Utf8(MacAddress::FromRaw(raw).ToString()), "00:1A:2B:3C:4D:5E");
  EXPECT_EQ(Utf8(MacAddress().ToString()), "00:00:00:00:00:00");
  EXPECT_EQ(Utf8(MacAddress::Broadcast().ToString()), "FF:FF:FF:FF:FF:FF");
}

TEST(MacAddressBytes, OnlySixBytesMakeAnAddress) {
  const uint8_t raw[7] = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(Utf8(MacAddress::FromByteArray(ByteArray(raw, 6)).ToString()), "01:02:03:04:05:06");
  EXPECT_TRUE(MacAddress::FromByteArray(ByteArray(raw, 5)).IsEmpty());
  EXPECT_TRUE(MacAddress::FromByteArray(ByteArray(raw, 7)).IsEmpty());
  // FromRaw gets a bare pointer and no length, so it must stop after six bytes by itself; the 7 in
  // the array must not appear.
  EXPECT_EQ(MacAddress::FromRaw(raw).ToByteArray(), ByteArray(raw, 6));
}

TEST(MacAddressClasses, EmptyBroadcastAndMulticast) {
  struct Case {
    const char* text;
    bool empty, broadcast, ipv4Multicast, ipv6Multicast;
  };
  // The negative rows differ from a positive one by a single step in one deciding byte: 5F for 5E,
  // 34 for 33, FE for FF. Broadcast counts as neither kind of multicast.
  const Case cases[] = {
      {"00:00:00:00:00:00", true, false, false, false},
      {"00:00:00:00:00:01", false, false, false, false},
      {"FF:FF:FF:FF:FF:FF", false, true, false, false},
      {"FF:FF:FF:FF:FF:FE", false, false, false, false},
      {"01:00:5E:01:02:03", false, false, true, false},
      {"01:00:5F:01:02:03", false, false, false, false},
      {"33:33:00:00:00:01", false, false, false, true},
      {"33:34:00:00:00:01", false, false, false, false},
  };
  for (const Case& c : cases) {
    const MacAddress mac = M(c.text);
    EXPECT_EQ(mac.IsEmpty(), c.empty) << c.text;
    EXPECT_EQ(mac.IsBroadcast(), c.broadcast) << c.text;
    EXPECT_EQ(mac.IsIpv4Multicast(), c.ipv4Multicast) << c.text;
    EXPECT_EQ(mac.IsIpv6Multicast(), c.ipv6Multicast) << c.text;
  }
  const uint8_t group[4] = {0xFF, 0x02, 0x00, 0x01};
  const MacAddress multicast = MacAddress::FromIpv6MulticastGroup(group);
  EXPECT_EQ(Utf8(multicast.ToString()), "33:33:FF:02:00:01");
  EXPECT_TRUE(multicast.IsIpv6Multicast());
}

TEST(MacAddressCompare, OneMeansTheFirstIsLower) {
  EXPECT_EQ(MacAddress::Compare(M("00:00:00:00:00:01"), M("00:00:00:00:00:02")), 1);
  EXPECT_EQ(MacAddress::Compare(M("00:00:00:00:00:02"), M("00:00:00:00:00:01")), -1);
  // The first byte decides and must be compared unsigned: 0xA0 is 160 and above 0x0F, while as a
  // signed byte it would be -96 and turn the result round.
  EXPECT_EQ(MacAddress::Compare(M("A0:00:00:00:00:00"), M("0F:FF:FF:FF:FF:FF")), -1);
  EXPECT_EQ(MacAddress::Compare(M("0a:1b:2c:3d:4e:5f"), M("0A:1B:2C:3D:4E:5F")), 0);
}

TEST(ArpEntryEquality, BothAddressesMustMatch) {
  const ArpEntry entry(Ip4Address::Parse(String("127.20.1.1")), M("00:1A:2B:3C:4D:5E"));
  const ArpEntry copy = entry;
  EXPECT_TRUE(entry == entry);
  EXPECT_TRUE(entry == copy);
  EXPECT_FALSE(entry != copy);
  EXPECT_TRUE(entry != ArpEntry(Ip4Address::Parse(String("127.20.1.2")), entry.mac));
  EXPECT_TRUE(entry != ArpEntry(entry.ip, M("00:1A:2B:3C:4D:5F")));
}

}  // namespace
