/*
 * Feeds hand-built 802.11 information elements to WLanBeaconIE and checks each stage of reading
 * them: splitting raw bytes into elements, comparing elements, judging whether a security element
 * is well formed, and turning it into combinations of auth mode, unicast cipher and group cipher.
 * Small helpers join named byte groups and fill in the id and length, so that the tables can
 * describe damage as a missing or extra group. Parsing and extraction are run on both Array and
 * std::vector, which must agree.
 */
#include "platform/networking/WLanBeaconIE.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace Ryx::Networking {
// Failure messages show {auth, unicast, group}.
void PrintTo(const WLanSecurity& s, std::ostream* os) {
  *os << "{" << s.authMode << ", " << s.unicastCipher << ", " << s.groupCipher << "}";
}
}  // namespace Ryx::Networking

using namespace Ryx;
using namespace Ryx::Networking;

namespace {

using Bytes = std::vector<uint8_t>;

// A whole element as it comes off the air: id, length, data.
WLanBeaconIE Element(const Bytes& bytes) {
  // These are EXPECT checks because ASSERT needs a function returning void. Execution goes on
  // after a failure, so callers must pass at least the id and length bytes.
  EXPECT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[1], bytes.size() - 2) << "length byte of the test element";
  return WLanBeaconIE(bytes[0], bytes.data() + 2, bytes[1]);
}

// Keeps the order of the parts and adds nothing between them, so the result is the exact body
// layout.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// An element with the length byte filled in.
Bytes With(uint8_t id, const Bytes& body) {
  // The length field is one byte, so a body may have at most 255 bytes. With 256 it would wrap to
  // 0, and the length check in Element would report the mismatch.
  Bytes element{id, static_cast<uint8_t>(body.size())};
  element.insert(element.end(), body.begin(), body.end());
  return element;
}

const Bytes kWpaHeader{0x00, 0x50, 0xF2, 0x01};
const Bytes kVersion{0x01, 0x00};
const Bytes kWpaTkip{0x00, 0x50, 0xF2, 0x02};
const Bytes kWpaCcmp{0x00, 0x50, 0xF2, 0x04};
// Same bytes as kWpaTkip, just as kRsnPsk equals kRsnTkip. A selector means a cipher or an auth
// method according to the list it stands in, so the separate names only keep the tables readable.
const Bytes kWpaPsk{0x00, 0x50, 0xF2, 0x02};
const Bytes kRsnGroupUse{0x00, 0x0F, 0xAC, 0x00};
const Bytes kRsnTkip{0x00, 0x0F, 0xAC, 0x02};
const Bytes kRsnCcmp{0x00, 0x0F, 0xAC, 0x04};
const Bytes kRsn8021X{0x00, 0x0F, 0xAC, 0x01};
const Bytes kRsnPsk{0x00, 0x0F, 0xAC, 0x02};
// Counts are 16 bits with the low byte first, so 01 00 is one and 02 00 is two. kVersion has the
// same bytes as kOne but stands at the start of the body.
const Bytes kOne{0x01, 0x00};
const Bytes kTwo{0x02, 0x00};
const Bytes kNone{0x00, 0x00};
const Bytes kCapabilities{0x00, 0x00};

// The RSN element of a WPA2-PSK network with CCMP, byte for byte.
const Bytes kRsnCcmpPsk{0x30, 0x14, 0x01, 0x00, 0x00, 0x0F, 0xAC, 0x04, 0x01, 0x00, 0x00, 0x0F,
                        0xAC, 0x04, 0x01, 0x00, 0x00, 0x0F, 0xAC, 0x02, 0x00, 0x00};

Bytes Rsn(std::initializer_list<Bytes> body) { return With(48, Join(body)); }
// Puts the vendor header in front, so cases list only what follows it. The header counts towards
// the length: Wpa({}) is an element of length 4.
Bytes Wpa(std::initializer_list<Bytes> body) {
  Bytes all = kWpaHeader;
  for (const Bytes& part : body) all.insert(all.end(), part.begin(), part.end());
  return With(221, all);
}

// The parentheses matter: braces would select the initializer-list constructor instead of count
// copies of value.
Bytes Filled(size_t count, uint8_t value) { return Bytes(count, value); }

TEST(WLanBeaconIEParse, CompleteElementsAreTakenInOrder) {
  // Three elements of 5, 4 and 2 bytes, which gives the 11 consumed bytes expected below. The last
  // has no data and still counts as an element.
  const Bytes air{0x00, 0x03, 'A', 'B', 'C', 0x01, 0x02, 0x82, 0x84, 0xDD, 0x00};
  Array<WLanBeaconIE> out;
  out.Append(WLanBeaconIE());  // appended to, not replaced
  EXPECT_EQ(WLanBeaconIE::ParseElements(out, air.data(), static_cast<unsigned>(air.size())), 11u);
  ASSERT_EQ(out.Size(), 4);
  EXPECT_EQ(out[1], Element({0x00, 0x03, 'A', 'B', 'C'}));
  EXPECT_EQ(out[2], Element({0x01, 0x02, 0x82, 0x84}));
  EXPECT_EQ(out[3].id, 0xDD);
  EXPECT_EQ(out[3].length, 0);

  std::vector<WLanBeaconIE> plain;
  EXPECT_EQ(WLanBeaconIE::ParseElements(plain, air.data(), static_cast<unsigned>(air.size())), 11u);
  ASSERT_EQ(plain.size(), 3u);
  // The indexes differ by one because out began with a default element and plain began empty.
  EXPECT_EQ(plain[1], out[2]);
}

TEST(WLanBeaconIEParse, TruncatedTailIsDropped) {
  struct Case {
    Bytes air;
    unsigned consumed;
    int elements;
  };
  // Only whole elements count as consumed. In the fourth row the first element takes 2 + 2 = 4
  // bytes; the second announces 5 data bytes but has 1, so the result is 4 and one element. The
  // longest element takes 2 + 255 = 257.
  const Case cases[] = {
      {{}, 0, 0},
      {{0x00}, 0, 0},                                   // no length byte
      {{0x00, 0x01}, 0, 0},                             // data missing
      {{0x00, 0x02, 'A', 'B', 0x30, 0x05, 0x01}, 4, 1},  // second one cut short
      {{0x00, 0x02, 'A', 'B', 0x30}, 4, 1},
      {With(0x07, Filled(255, 0x5A)), 257, 1},          // the longest element
  };
  for (const Case& c : cases) {
    Array<WLanBeaconIE> out;
    EXPECT_EQ(WLanBeaconIE::ParseElements(out, c.air.data(), static_cast<unsigned>(c.air.size())),
              c.consumed)
        << c.air.size() << " bytes";
    EXPECT_EQ(out.Size(), c.elements) << c.air.size() << " bytes";
  }
  Array<WLanBeaconIE> out;
  // A null pointer gives zero elements even when the size claims 10 bytes.
  EXPECT_EQ(WLanBeaconIE::ParseElements(out, nullptr, 10), 0u);
  EXPECT_TRUE(out.IsEmpty());
}

TEST(WLanBeaconIEValue, EqualityLooksAtTheUsedBytesOnly) {
  const WLanBeaconIE none;
  EXPECT_EQ(none.id, 255);
  EXPECT_EQ(none.length, 0);

  WLanBeaconIE a = Element({0x00, 0x02, 'A', 'B'});
  WLanBeaconIE b = a;
  // The buffer has room beyond the announced length, and what lies there must not affect equality.
  b.data[2] = 'Z';  // past the length
  EXPECT_EQ(a, b);
  b.data[1] = 'Z';
  EXPECT_NE(a, b);
  // The first two data bytes match, so it is the length that tells these apart.
  EXPECT_NE(a, Element({0x00, 0x03, 'A', 'B', 0x00}));
  EXPECT_NE(a, Element({0x01, 0x02, 'A', 'B'}));
}

// A well-formed RSN body has a 2-byte version, a 4-byte group suite, then a pairwise list and an
// AKM list, each a 2-byte count followed by 4 bytes per suite. It may stop there, or go on with 2
// bytes of capabilities and then a PMKID count with 16 bytes per entry. Nothing may be left over.
// A WPA element carries the vendor header before its version.
TEST(WLanBeaconIESecurity, WellFormednessTable) {
  struct Case {
    const char* what;
    Bytes element;
    bool wellFormed;
  };
  // Most rows change one thing in a valid element. Take the pairwise count past the end: 10 bytes
  // follow the count, and two suites use 8 of them, swallowing the AKM count. The remaining AC 02
  // then reads as 684 AKM suites with no bytes left. A count of 65535 would need 262140 bytes, far
  // beyond any element. Empty lists are valid, but their counts must be present, so the shortest
  // valid RSN body is 2 + 4 + 2 + 2 = 10 bytes.
  const Case cases[] = {
      {"RSN CCMP PSK", kRsnCcmpPsk, true},
      {"RSN without capabilities", Rsn({kVersion, kRsnCcmp, kOne, kRsnCcmp, kOne, kRsnPsk}), true},
      {"RSN with one trailing byte",
       Rsn({kVersion, kRsnCcmp, kOne, kRsnCcmp, kOne, kRsnPsk, {0x00}}), false},
      {"RSN with three trailing bytes",
       Rsn({kVersion, kRsnCcmp, kOne, kRsnCcmp, kOne, kRsnPsk, kCapabilities, {0x00}}), false},
      {"RSN with one PMKID",
       Rsn({kVersion, kRsnCcmp, kOne, kRsnCcmp, kOne, kRsnPsk, kCapabilities, kOne,
            Filled(16, 0xAA)}),
       true},
      {"RSN with an empty PMKID list",
       Rsn({kVersion, kRsnCcmp, kOne, kRsnCcmp, kOne, kRsnPsk, kCapabilities, kNone}), true},
      {"RSN with a PMKID short by one",
       Rsn({kVersion, kRsnCcmp, kOne, kRsnCcmp, kOne, kRsnPsk, kCapabilities, kOne,
            Filled(15, 0xAA)}),
       false},
      {"RSN with a byte after the PMKID",
       Rsn({kVersion, kRsnCcmp, kOne, kRsnCcmp, kOne, kRsnPsk, kCapabilities, kOne,
            Filled(17, 0xAA)}),
       false},
      {"RSN announcing two PMKIDs with one",
       Rsn({kVersion, kRsnCcmp, kOne, kRsnCcmp, kOne, kRsnPsk, kCapabilities, kTwo,
            Filled(16, 0xAA)}),
       false},
      {"pairwise count past the end", Rsn({kVersion, kRsnCcmp, kTwo, kRsnCcmp, kOne, kRsnPsk}),
       false},
      {"pairwise count 65535", Rsn({kVersion, kRsnCcmp, {0xFF, 0xFF}, kRsnCcmp, kOne, kRsnPsk}),
       false},
      {"AKM count past the end", Rsn({kVersion, kRsnCcmp, kOne, kRsnCcmp, kTwo, kRsnPsk}), false},
      {"no room for the AKM count", Rsn({kVersion, kRsnCcmp, kOne, kRsnCcmp}), false},
      {"half an AKM count", Rsn({kVersion, kRsnCcmp, kOne, kRsnCcmp, {0x00}}), false},
      {"empty lists", Rsn({kVersion, kRsnCcmp, kNone, kNone}), true},
      {"version and group only", Rsn({kVersion, kRsnCcmp}), false},
      {"empty RSN", With(48, {}), false},
      {"WPA TKIP PSK", Wpa({kVersion, kWpaTkip, kOne, kWpaTkip, kOne, kWpaPsk}), true},
      {"WPA header only", Wpa({}), false},
      {"WPA short header", With(221, {0x00, 0x50, 0xF2}), false},
      {"vendor element of another type",
       With(221, Join({{0x00, 0x50, 0xF2, 0x04}, kVersion, kWpaTkip, kOne, kWpaTkip, kOne,
                       kWpaPsk})),
       false},
      {"vendor element of another OUI",
       With(221, Join({{0x00, 0x50, 0xF3, 0x01}, kVersion, kWpaTkip, kOne, kWpaTkip, kOne,
                       kWpaPsk})),
       false},
      {"RSN body under another id",
       With(0x00, Join({kVersion, kRsnCcmp, kOne, kRsnCcmp, kOne, kRsnPsk})), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WLanBeaconIE::IsWellFormedSecurityElement(Element(c.element)), c.wellFormed)
        << c.what;
}

TEST(WLanBeaconIESecurity, CipherSuiteTable) {
  struct Case {
    Bytes selector;
    WLanCipher cipher;
  };
  // A selector is a 3-byte OUI and a type, and the type is not the cipher value: type 4 becomes 3,
  // and types 1 and 5 both become 1. Unrecognised selectors become 0x7fff, including type 4 under
  // a foreign OUI, so the OUI has to be compared too.
  const Case cases[] = {
      {{0x00, 0x0F, 0xAC, 0x00}, 0},      {{0x00, 0x0F, 0xAC, 0x01}, 1},
      {{0x00, 0x0F, 0xAC, 0x02}, 2},      {{0x00, 0x0F, 0xAC, 0x03}, 0x7fff},
      {{0x00, 0x0F, 0xAC, 0x04}, 3},      {{0x00, 0x0F, 0xAC, 0x05}, 1},
      {{0x00, 0x0F, 0xAC, 0x06}, 0x7fff}, {{0x00, 0x0F, 0xAC, 0xFF}, 0x7fff},
      {{0x00, 0x50, 0xF2, 0x02}, 2},      {{0x00, 0x50, 0xF2, 0x04}, 3},
      {{0x00, 0x50, 0xF2, 0x05}, 1},      {{0x00, 0x40, 0x96, 0x04}, 0x7fff},
  };
  // The message widens the bytes to int because uint8_t would print as a character.
  for (const Case& c : cases)
    EXPECT_EQ(WLanBeaconIE::CipherFromSuite(c.selector.data()), c.cipher)
        << int{c.selector[2]} << "/" << int{c.selector[3]};
}

// The result is each auth mode combined with each pairwise cipher, all sharing the element's one
// group cipher. A malformed or unrelated element adds nothing, not even the part that could be
// read before the damage.
TEST(WLanBeaconIESecurity, ExtractionTable) {
  struct Case {
    const char* what;
    Bytes element;
    std::vector<WLanSecurity> expected;
  };
  // Triples are {auth, unicast, group}. With AKMs 802.1X and PSK and pairwise CCMP and TKIP, auth
  // 6 is paired with 3 and 2 before auth 5 is. A "use group" pairwise suite takes the group's
  // value, so CCMP plus "use group" under group CCMP both give 3, and with PSK listed twice four
  // pairs shrink to {5, 3, 3}. An empty pairwise list also falls back to the group cipher, while
  // an empty AKM list gives auth 0x7fff.
  const Case cases[] = {
      {"RSN CCMP PSK", kRsnCcmpPsk, {{5, 3, 3}}},
      {"WPA TKIP and CCMP, group TKIP",
       Wpa({kVersion, kWpaTkip, kTwo, kWpaTkip, kWpaCcmp, kOne, kWpaPsk}),
       {{2, 2, 2}, {2, 3, 2}}},
      {"pairwise 'use group' with group TKIP",
       Rsn({kVersion, kRsnTkip, kOne, kRsnGroupUse, kOne, kRsnPsk}), {{5, 2, 2}}},
      {"AKM of another OUI",
       Rsn({kVersion, kRsnCcmp, kOne, kRsnCcmp, kOne, {0x00, 0x40, 0x96, 0x02}}),
       {{0x7fff, 3, 3}}},
      {"AKM type 3 of the RSN OUI",
       Rsn({kVersion, kRsnCcmp, kOne, kRsnCcmp, kOne, {0x00, 0x0F, 0xAC, 0x03}}),
       {{0x7fff, 3, 3}}},
      {"empty lists", Rsn({kVersion, kRsnCcmp, kNone, kNone}), {{0x7fff, 3, 3}}},
      {"auth modes outside, ciphers inside",
       Rsn({kVersion, kRsnTkip, kTwo, kRsnCcmp, kRsnTkip, kTwo, kRsn8021X, kRsnPsk,
            kCapabilities}),
       {{6, 3, 2}, {6, 2, 2}, {5, 3, 2}, {5, 2, 2}}},
      {"repeated suites count once",
       Rsn({kVersion, kRsnCcmp, kTwo, kRsnCcmp, kRsnGroupUse, kTwo, kRsnPsk, kRsnPsk}),
       {{5, 3, 3}}},
      {"the AKM OUI decides WPA2 inside a WPA element",
       Wpa({kVersion, kWpaTkip, kOne, kWpaTkip, kOne, kRsnPsk}), {{5, 2, 2}}},
      {"WPA enterprise", Wpa({kVersion, kWpaTkip, kOne, kWpaTkip, kOne, {0x00, 0x50, 0xF2, 0x01}}),
       {{3, 2, 2}}},
      {"unknown pairwise cipher",
       Rsn({kVersion, kRsnCcmp, kOne, {0x00, 0x0F, 0xAC, 0x03}, kOne, kRsnPsk}),
       {{5, 0x7fff, 3}}},
      {"pairwise count past the end", Rsn({kVersion, kRsnCcmp, kTwo, kRsnCcmp, kOne, kRsnPsk}),
       {}},
      {"one trailing byte", Rsn({kVersion, kRsnCcmp, kOne, kRsnCcmp, kOne, kRsnPsk, {0x00}}), {}},
      {"not a security element", {0x00, 0x04, 'T', 'e', 's', 't'}, {}},
  };
  for (const Case& c : cases) {
    std::vector<WLanSecurity> plain;
    WLanBeaconIE::AddSecuritiesFromElement(Element(c.element), plain);
    EXPECT_EQ(plain, c.expected) << c.what;

    Array<WLanSecurity> shared;
    WLanBeaconIE::AddSecuritiesFromElement(Element(c.element), shared);
    // Copied into a std::vector so that both containers are compared with the same expected list,
    // order included.
    EXPECT_EQ(std::vector<WLanSecurity>(shared.begin(), shared.end()), c.expected) << c.what;
  }
}

TEST(WLanBeaconIESecurity, CombinationsAlreadyPresentAreNotAddedAgain) {
  // A mixed WPA/WPA2 network announces both elements; the list grows by what
  // is new only.
  const WLanBeaconIE wpa = Element(Wpa({kVersion, kWpaTkip, kOne, kWpaTkip, kOne, kWpaPsk}));
  const WLanBeaconIE rsn =
      Element(Rsn({kVersion, kRsnTkip, kTwo, kRsnCcmp, kRsnTkip, kOne, kRsnPsk, kCapabilities}));
  // Entries stay in the order first seen. {2, 2, 2} and {5, 2, 2} differ only in auth mode and are
  // both kept, since a duplicate must match in all three values.
  const std::vector<WLanSecurity> expected{{2, 2, 2}, {5, 3, 2}, {5, 2, 2}};

  Array<WLanSecurity> shared;
  std::vector<WLanSecurity> plain;
  // Both lists carry over from one element to the next, so the duplicate check has to cover
  // entries left by earlier elements. The second round of wpa and rsn must add nothing.
  for (const WLanBeaconIE* element : {&wpa, &rsn, &wpa, &rsn}) {
    WLanBeaconIE::AddSecuritiesFromElement(*element, shared);
    WLanBeaconIE::AddSecuritiesFromElement(*element, plain);
  }
  EXPECT_EQ(std::vector<WLanSecurity>(shared.begin(), shared.end()), expected);
  EXPECT_EQ(plain, expected);
}

}  // namespace
