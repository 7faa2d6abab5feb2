/*
 * Checks the beacon value through creation, getters and sorting, on hand-made beacons without a
 * radio. Wpa2 and Make supply input that Create accepts, so a test spells out just the fields it
 * is about. The creation tests look at both the result of Create and the state of the handle it
 * writes to, even when the arguments come out of that same handle. The sorting tests send each
 * list through both Sort overloads and compare SSIDs, which serve as plain labels there.
 */
#include "platform/networking/WLanBeacon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempRoots.h"

using namespace Ryx;
using namespace Ryx::Networking;
using test::Utf8;

namespace {

MacAddress Mac(const char* text) { return MacAddress::Parse(String(text)); }

Array<WLanSecurity> Wpa2() {
  Array<WLanSecurity> securities;
  securities.Append({5, 3, 3});
  return securities;
}

// Physical modes are passed as 0, so Create derives them from the channel. A refused Create is
// reported without ending the test, because the fatal ASSERT macros cannot be used in a function
// that returns a value.
WLanBeacon Make(const char* ssid, const char* bssid, uint8_t signal, int channel = 6) {
  WLanBeacon beacon;
  EXPECT_TRUE(WLanBeacon::Create(beacon, String(ssid), Mac(bssid), 0, Wpa2(), channel, signal,
                                 Array<WLanBeaconIE>()));
  return beacon;
}

TEST(WLanBeaconCreate, RefusalsLeaveTheHandleNull) {
  const String longest = String("0123456789012345678901234567890X");  // 32 units
  const MacAddress bssid = Mac("00:1A:2B:3C:4D:5E");
  const Array<WLanBeaconIE> noElements;
  struct Case {
    const char* what;
    String ssid;
    MacAddress bssid;
    Array<WLanSecurity> securities;
    bool made;
  };
  // The two long names sit on either side of the 32-unit limit. An empty SSID is accepted because
  // a hidden network has one, while an empty BSSID or an empty security list is refused.
  const Case cases[] = {
      {"32-unit SSID", longest, bssid, Wpa2(), true},
      {"33-unit SSID", longest + U'Y', bssid, Wpa2(), false},
      {"hidden network", String(), bssid, Wpa2(), true},
      {"all-zero BSSID", String("Home"), MacAddress(), Wpa2(), false},
      {"no security", String("Home"), bssid, Array<WLanSecurity>(), false},
  };
  for (const Case& c : cases) {
    // Starting from a null beacon would prove nothing: the IsNull check below would then pass even
    // if a refused Create never touched the handle.
    WLanBeacon beacon = Make("Before", "02:00:00:00:00:01", 1);  // replaced either way
    EXPECT_EQ(WLanBeacon::Create(beacon, c.ssid, c.bssid, 0, c.securities, 6, 100, noElements),
              c.made)
        << c.what;
    EXPECT_EQ(beacon.IsNull(), !c.made) << c.what;
  }
}

TEST(WLanBeaconCreate, MissingPhyModesComeFromTheBand) {
  struct Case {
    int phyModes;
    int channel;
    int expected;
  };
  // A mode given by the caller is kept as it is: G and N on channel 6 stay 12, the two flags
  // combined, and B is not added. Only 0 is filled in, and it stays 0 when the channel belongs to
  // neither band.
  const Case cases[] = {
      {0, 6, WLanPhyModeB},  {0, 14, WLanPhyModeB}, {0, 36, WLanPhyModeA},
      {0, 184, WLanPhyModeA},                         // 4.9 GHz counts as the 5 GHz band
      {0, 0, 0},             {0, 200, 0},             // no channel, no frequency
      {WLanPhyModeN, 36, WLanPhyModeN}, {WLanPhyModeG | WLanPhyModeN, 6, 12},
  };
  for (const Case& c : cases) {
    WLanBeacon beacon;
    // Creation succeeds in every row, so a channel without a frequency, such as 0 or 200, is no
    // reason for a refusal.
    ASSERT_TRUE(WLanBeacon::Create(beacon, String("Home"), Mac("00:1A:2B:3C:4D:5E"), c.phyModes,
                                   Wpa2(), c.channel, 0, Array<WLanBeaconIE>()));
    EXPECT_EQ(beacon.GetPhyModes(), c.expected) << c.phyModes << " on channel " << c.channel;
  }
}

TEST(WLanBeaconValue, GettersOfACreatedAndOfANullBeacon) {
  Array<WLanBeaconIE> elements;
  const uint8_t ssidBytes[4] = {'H', 'o', 'm', 'e'};
  // Element ID 0 is the SSID element of 802.11. The bytes have no terminator, so their count has
  // to be passed along.
  elements.Append(WLanBeaconIE(0, ssidBytes, 4));
  WLanBeacon beacon;
  ASSERT_TRUE(WLanBeacon::Create(beacon, String("Home"), Mac("00:1A:2B:3C:4D:5E"), 0, Wpa2(), 149,
                                 231, elements));
  EXPECT_EQ(Utf8(beacon.GetSsid()), "Home");
  EXPECT_EQ(Utf8(beacon.GetBssid().ToString()), "00:1A:2B:3C:4D:5E");
  ASSERT_EQ(beacon.GetSecurities().Size(), 1);
  // The extra parentheses keep the commas inside the braces from being read as separators of macro
  // arguments.
  EXPECT_TRUE((beacon.GetSecurities()[0] == WLanSecurity{5, 3, 3}));
  EXPECT_EQ(beacon.GetChannel(), 149);
  // Channels of the 5 GHz band lie 5 MHz apart counted from 5000: 5000 + 5 * 149 = 5745.
  EXPECT_EQ(beacon.GetFrequency(), 5745u);
  EXPECT_TRUE(beacon.Is5GHz());
  EXPECT_FALSE(beacon.Is24GHz());
  EXPECT_EQ(beacon.GetSignal(), 231);
  EXPECT_EQ(beacon.GetPhyModes(), WLanPhyModeA);
  ASSERT_EQ(beacon.GetElements().Size(), 1);
  EXPECT_EQ(beacon.GetElements()[0], elements[0]);

  // Copies share the record.
  const WLanBeacon copy = beacon;
  // Equal addresses show that GetSecurities returns a reference and that both handles reach the
  // same array; a deep copy would have an array of its own.
  EXPECT_EQ(&copy.GetSecurities(), &beacon.GetSecurities());

  const WLanBeacon eleven = Make("Home", "00:1A:2B:3C:4D:5E", 0, 11);
  // In the 2.4 GHz band the count starts at 2407: 2407 + 5 * 11 = 2462.
  EXPECT_EQ(eleven.GetFrequency(), 2462u);
  EXPECT_TRUE(eleven.Is24GHz());
  EXPECT_FALSE(eleven.Is5GHz());

  // A null beacon answers every getter with an empty or zero value, so callers may read it without
  // asking IsNull first.
  const WLanBeacon none;
  EXPECT_TRUE(none.IsNull());
  EXPECT_TRUE(none.GetSsid().IsEmpty());
  EXPECT_TRUE(none.GetBssid().IsEmpty());
  EXPECT_TRUE(none.GetSecurities().IsEmpty());
  EXPECT_TRUE(none.GetElements().IsEmpty());
  EXPECT_EQ(none.GetChannel(), 0);
  EXPECT_EQ(none.GetFrequency(), 0u);
  EXPECT_FALSE(none.Is24GHz());
  EXPECT_FALSE(none.Is5GHz());
  EXPECT_EQ(none.GetSignal(), 0);
  EXPECT_EQ(none.GetPhyModes(), 0);
}

TEST(WLanBeaconCreate, ABeaconCanBeRemadeFromItsOwnArrays) {
  // The arrays are references into the record that `out` holds until then.
  WLanBeacon beacon = Make("Home", "00:1A:2B:3C:4D:5E", 40, 6);
  // Create has to take what it needs from its arguments before it lets go of the old record, or
  // these references would dangle. Channel and signal change here, so a record left as it was
  // would be noticed.
  ASSERT_TRUE(WLanBeacon::Create(beacon, beacon.GetSsid(), beacon.GetBssid(), 0,
                                 beacon.GetSecurities(), 36, 41, beacon.GetElements()));
  EXPECT_EQ(Utf8(beacon.GetSsid()), "Home");
  EXPECT_EQ(beacon.GetSecurities().Size(), 1);
  EXPECT_EQ(beacon.GetChannel(), 36);
  EXPECT_EQ(beacon.GetSignal(), 41);
}

// Beacons named by their SSID, so an order reads as a list of names.
class WLanBeaconSortTest : public ::testing::Test {
 protected:
  static std::vector<std::string> Names(const Array<WLanBeacon>& beacons) {
    std::vector<std::string> names;
    for (const WLanBeacon& beacon : beacons) names.push_back(Utf8(beacon.GetSsid()));
    return names;
  }
  static std::vector<std::string> Names(const std::vector<WLanBeacon>& beacons) {
    std::vector<std::string> names;
    for (const WLanBeacon& beacon : beacons) names.push_back(Utf8(beacon.GetSsid()));
    return names;
  }
  // Sorts two separate copies, one per container type, so the input can be used again with other
  // flags. Both overloads must agree on the order, even for an unstable sort.
  static std::vector<std::string> Sorted(const std::vector<WLanBeacon>& input, int flags) {
    Array<WLanBeacon> shared(input);
    WLanBeacon::Sort(shared, flags);
    std::vector<WLanBeacon> plain = input;
    WLanBeacon::Sort(plain, flags);
    EXPECT_EQ(Names(plain), Names(shared)) << "flags " << flags;
    return Names(shared);
  }
};

// Bit 0x8000 asks for a stable sort. Below it, 2 selects the signal in ascending order and 3 the
// same key in descending order.
TEST_F(WLanBeaconSortTest, BySignal) {
  const std::vector<WLanBeacon> scan{Make("ten", "00:00:00:00:00:01", 10),
                                     Make("first200", "00:00:00:00:00:02", 200),
                                     Make("second200", "00:00:00:00:00:03", 200),
                                     Make("fifty", "00:00:00:00:00:04", 50)};
  using V = std::vector<std::string>;
  // What the application uses: stable, strongest first.
  EXPECT_EQ(Sorted(scan, 0x8003), (V{"first200", "second200", "fifty", "ten"}));
  // Ascending order is not the descending one read backwards: the two beacons of 200 keep their
  // input order in both.
  EXPECT_EQ(Sorted(scan, 0x8002), (V{"ten", "fifty", "first200", "second200"}));
  // Unstable: the two of 200 may come in either order.
  const V unstable = Sorted(scan, 0x0003);
  // Only the places after the tie are certain, so the first two are not compared.
  EXPECT_EQ(unstable[2], "fifty");
  EXPECT_EQ(unstable[3], "ten");
}

// Without a known key the lowest bit alone decides: odd flags reverse the input and even flags
// leave it, with or without the stable bit. The signals are out of order on purpose; sorting by
// them would give a, c, b.
TEST_F(WLanBeaconSortTest, WithoutAKnownKey) {
  const std::vector<WLanBeacon> scan{Make("a", "00:00:00:00:00:01", 10),
                                     Make("b", "00:00:00:00:00:02", 200),
                                     Make("c", "00:00:00:00:00:03", 50)};
  using V = std::vector<std::string>;
  EXPECT_EQ(Sorted(scan, 1), (V{"c", "b", "a"}));
  EXPECT_EQ(Sorted(scan, 0x8001), (V{"c", "b", "a"}));
  EXPECT_EQ(Sorted(scan, 11), (V{"c", "b", "a"}));
  EXPECT_EQ(Sorted(scan, 0), (V{"a", "b", "c"}));
  EXPECT_EQ(Sorted(scan, 0x8000), (V{"a", "b", "c"}));
  EXPECT_EQ(Sorted(scan, 10), (V{"a", "b", "c"}));
}

TEST_F(WLanBeaconSortTest, BySsidBssidAndChannel) {
  using V = std::vector<std::string>;
  // Ordinal by UTF-16 unit: upper case before lower case, the empty name first.
  const std::vector<WLanBeacon> names{Make("b", "00:00:00:00:00:01", 0),
                                      Make("B", "00:00:00:00:00:02", 0),
                                      Make("", "00:00:00:00:00:03", 0),
                                      Make("a", "00:00:00:00:00:04", 0)};
  // As units, B is 0x42 and a is 0x61, so B comes first.
  EXPECT_EQ(Sorted(names, 0x8004), (V{"", "B", "a", "b"}));
  EXPECT_EQ(Sorted(names, 0x8005), (V{"b", "a", "B", ""}));

  const std::vector<WLanBeacon> bssids{Make("02", "00:00:00:00:00:02", 0),
                                       Make("FF", "FF:00:00:00:00:00", 0),
                                       Make("01", "00:00:00:00:00:01", 0),
                                       Make("0A", "0A:00:00:00:00:00", 0)};
  // The first octet weighs most, so 0A:00:00:00:00:00 follows 00:00:00:00:00:02. FF comes last,
  // which a comparison of signed bytes would get wrong.
  EXPECT_EQ(Sorted(bssids, 0x8006), (V{"01", "02", "0A", "FF"}));
  EXPECT_EQ(Sorted(bssids, 0x8007), (V{"FF", "0A", "02", "01"}));

  const std::vector<WLanBeacon> channels{Make("36", "00:00:00:00:00:01", 0, 36),
                                         Make("1", "00:00:00:00:00:02", 0, 1),
                                         Make("11", "00:00:00:00:00:03", 0, 11),
                                         Make("6", "00:00:00:00:00:04", 0, 6)};
  // Channels compare as numbers; as text, 11 would come before 6. No two are equal, so the order
  // is certain without the stable bit.
  EXPECT_EQ(Sorted(channels, 0x0008), (V{"1", "6", "11", "36"}));
  EXPECT_EQ(Sorted(channels, 0x0009), (V{"36", "11", "6", "1"}));
}

}  // namespace
