#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "port/cf/CFBase.h"
#include "port/cf/CFData.h"
#include "port/cf/CFString.h"
#include "port/cf/CFUUID.h"

namespace cf {
namespace {

// Reports its own destruction, to see which release frees it.
class Probe final : public Object {
 public:
  // Keeps a reference to the caller's flag, so the flag must outlive the probe; it can then be
  // read after the object is gone.
  explicit Probe(bool& destroyed) : m_destroyed(destroyed) {}
  ~Probe() override { m_destroyed = true; }

 private:
  bool& m_destroyed;
};

TEST(CFBaseTest, RetainAndReleaseCountAndTheLastReleaseFrees) {
  bool destroyed = false;
  CFTypeRef probe = new Probe(destroyed);
  // A new object starts with one reference, which its creator owns, so the retain below needs a
  // release of its own before the last one frees the probe.
  EXPECT_EQ(CFGetRetainCount(probe), 1);
  EXPECT_EQ(CFRetain(probe), probe);
  EXPECT_EQ(CFGetRetainCount(probe), 2);
  CFRelease(probe);
  EXPECT_EQ(CFGetRetainCount(probe), 1);
  EXPECT_FALSE(destroyed);
  CFRelease(probe);
  EXPECT_TRUE(destroyed);
}

TEST(CFBaseTest, NullIsAcceptedEverywhere) {
  EXPECT_EQ(CFRetain(nullptr), nullptr);
  CFRelease(nullptr);
  EXPECT_EQ(CFGetRetainCount(nullptr), 0);
  EXPECT_EQ(CFStringGetLength(nullptr), 0);
  EXPECT_EQ(CFDataGetLength(nullptr), 0);
  EXPECT_EQ(CFDataGetBytePtr(nullptr), nullptr);
}

TEST(CFStringTest, HoldsACopyOfTheUnits) {
  // Four units but three characters: 0xD83D and 0xDE00 are the surrogate pair for U+1F600, and
  // lengths and ranges count units.
  UniChar units[] = {u'a', 0xD83D, 0xDE00, u'z'};
  CFStringRef string = CFStringCreateWithCharacters(kCFAllocatorDefault, units, 4);
  ASSERT_NE(string, nullptr);
  units[0] = u'b';
  EXPECT_EQ(CFStringGetLength(string), 4);
  EXPECT_EQ(CFGetRetainCount(string), 1);

  UniChar middle[2] = {};
  CFStringGetCharacters(string, CFRangeMake(1, 2), middle);
  EXPECT_EQ(middle[0], 0xD83D);
  EXPECT_EQ(middle[1], 0xDE00);
  UniChar all[4] = {};
  CFStringGetCharacters(string, CFRangeMake(0, 4), all);
  EXPECT_EQ(std::u16string(all, 4), (std::u16string{u'a', 0xD83D, 0xDE00, u'z'}));
  CFRelease(string);
}

// A count of 0 gives an empty string whatever the pointer, even null; a negative count, or a null
// pointer with a positive one, gives null.
TEST(CFStringTest, CountsDecideBetweenEmptyAndNull) {
  const UniChar unit = u'x';
  CFStringRef empty = CFStringCreateWithCharacters(kCFAllocatorDefault, &unit, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(CFStringGetLength(empty), 0);
  CFRelease(empty);
  CFStringRef fromNull = CFStringCreateWithCharacters(kCFAllocatorDefault, nullptr, 0);
  ASSERT_NE(fromNull, nullptr);
  EXPECT_EQ(CFStringGetLength(fromNull), 0);
  CFRelease(fromNull);
  EXPECT_EQ(CFStringCreateWithCharacters(kCFAllocatorDefault, &unit, -1), nullptr);
  EXPECT_EQ(CFStringCreateWithCharacters(kCFAllocatorDefault, nullptr, 2), nullptr);
}

TEST(CFStringTest, UTF8StringEncodesPairsAndReplacesLoneSurrogates) {
  // 0xDC00 follows a pair that is already complete and 0xD800 is the last unit, so neither has a
  // partner and each becomes U+FFFD, the bytes EF BF BD.
  const std::u16string units{u'a', 0x00E9, 0x20AC, 0xD83D, 0xDE00, 0xDC00, u'z', 0xD800};
  CFStringRef string =
      CFStringCreateWithCharacters(kCFAllocatorDefault, units.data(), static_cast<CFIndex>(units.size()));
  EXPECT_EQ(CFStringGetUTF8String(string),
            "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBDz\xEF\xBF\xBD");
  CFRelease(string);
  EXPECT_EQ(CFStringGetUTF8String(nullptr), "");
}

TEST(CFStringTest, CreateWithCStringTakesValidUtf8AndAscii) {
  struct Case {
    const char* text;
    CFStringEncoding encoding;
    std::u16string units;  // expected; unused when refused
    bool refused;
  };
  // The bytes C3 A9 pass as UTF-8 and fail as ASCII. Read loosely, C0 AF would give 0x2F, ED A0 80
  // would give 0xD800 and F4 90 80 80 would give 0x110000, all of which strict UTF-8 forbids.
  const Case cases[] = {
      {"", kCFStringEncodingUTF8, u"", false},
      {"en0", kCFStringEncodingASCII, u"en0", false},
      {"caf\xC3\xA9 \xE2\x82\xAC", kCFStringEncodingUTF8, u"caf\u00E9 \u20AC", false},
      {"\xF0\x9F\x98\x80", kCFStringEncodingUTF8, std::u16string{0xD83D, 0xDE00}, false},
      {"caf\xC3\xA9", kCFStringEncodingASCII, u"", true},       // not ASCII
      {"\xC3", kCFStringEncodingUTF8, u"", true},                // cut short by the NUL
      {"\xC0\xAF", kCFStringEncodingUTF8, u"", true},           // overlong '/'
      {"\xED\xA0\x80", kCFStringEncodingUTF8, u"", true},       // a surrogate
      {"\xF4\x90\x80\x80", kCFStringEncodingUTF8, u"", true},   // above U+10FFFF
      {"\x80", kCFStringEncodingUTF8, u"", true},                // a lone continuation byte
      {"abc", 0x0100, u"", true},                               // an encoding we do not read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, c.text, c.encoding);
    if (c.refused) {
      EXPECT_EQ(string, nullptr);
    } else {
      ASSERT_NE(string, nullptr);
      EXPECT_EQ(string->Units(), c.units);
    }
    CFRelease(string);
  }
  EXPECT_EQ(CFStringCreateWithCString(kCFAllocatorDefault, nullptr, kCFStringEncodingUTF8), nullptr);
}

TEST(CFStringTest, CreateWithBytesReadsExactlyTheCountGiven) {
  const uint8_t nul[] = {'a', 0, 'b'};
  CFStringRef withNul = CFStringCreateWithBytes(nullptr, nul, 3, kCFStringEncodingUTF8, false);
  ASSERT_NE(withNul, nullptr);
  // The count 3 is needed: without it the expected string would end at the NUL.
  EXPECT_EQ(withNul->Units(), std::u16string(u"a\0b", 3));
  CFRelease(withNul);
  // A sequence cut by the count is refused though its next byte would complete it.
  const uint8_t euro[] = {0xE2, 0x82, 0xAC};
  // The third byte is there in the array, so only a reader that keeps to the count of 2 refuses
  // this.
  EXPECT_EQ(CFStringCreateWithBytes(nullptr, euro, 2, kCFStringEncodingUTF8, false), nullptr);
  CFStringRef whole = CFStringCreateWithBytes(nullptr, euro, 3, kCFStringEncodingUTF8, false);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->Units(), u"\u20AC");
  CFRelease(whole);
  EXPECT_EQ(CFStringCreateWithBytes(nullptr, nullptr, 1, kCFStringEncodingUTF8, false), nullptr);
  EXPECT_EQ(CFStringCreateWithBytes(nullptr, euro, -1, kCFStringEncodingUTF8, false), nullptr);
}

TEST(CFDataTest, HoldsACopyOfTheBytes) {
  uint8_t bytes[] = {0x00, 0xFF, 0x10};
  CFDataRef data = CFDataCreate(kCFAllocatorDefault, bytes, 3);
  ASSERT_NE(data, nullptr);
  bytes[0] = 0x55;
  EXPECT_EQ(CFDataGetLength(data), 3);
  ASSERT_NE(CFDataGetBytePtr(data), nullptr);
  EXPECT_EQ(std::vector<uint8_t>(CFDataGetBytePtr(data), CFDataGetBytePtr(data) + 3),
            (std::vector<uint8_t>{0x00, 0xFF, 0x10}));
  CFRelease(data);

  CFDataRef empty = CFDataCreate(kCFAllocatorDefault, nullptr, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(CFDataGetLength(empty), 0);
  // Null here does not mean failure: empty data gives no pointer, so whether creation worked shows
  // in the object itself.
  EXPECT_EQ(CFDataGetBytePtr(empty), nullptr);
  CFRelease(empty);
  EXPECT_EQ(CFDataCreate(kCFAllocatorDefault, bytes, -1), nullptr);
  EXPECT_EQ(CFDataCreate(kCFAllocatorDefault, nullptr, 1), nullptr);
}

// Copies the struct's memory, so byte0 to byte15 must lie in order without padding. The vector can
// be compared and kept in a set.
std::vector<uint8_t> BytesOf(const CFUUIDBytes& bytes) {
  std::vector<uint8_t> raw(16);
  std::memcpy(raw.data(), &bytes, 16);
  return raw;
}

TEST(CFUUIDTest, NewUuidsAreVersionFourWithTheRfcVariant) {
  std::set<std::vector<uint8_t>> seen;
  for (int i = 0; i < 200; ++i) {
    CFUUIDRef uuid = CFUUIDCreate(kCFAllocatorDefault);
    ASSERT_NE(uuid, nullptr);
    const std::vector<uint8_t> raw = BytesOf(CFUUIDGetUUIDBytes(uuid));
    CFRelease(uuid);
    EXPECT_EQ(raw[6] >> 4, 4) << i;        // version 4
    // The top two bits must be 10, so 0x80 to 0xBF pass: 0xB7 & 0xC0 is 0x80.
    EXPECT_EQ(raw[8] & 0xC0, 0x80) << i;   // variant 10xx
    seen.insert(raw);
  }
  // The set drops duplicates, so a repeat among the 200 would leave fewer.
  EXPECT_EQ(seen.size(), 200u);
}

TEST(CFUUIDTest, FromBytesKeepsThemInOrder) {
  CFUUIDBytes bytes;
  uint8_t raw[16];
  // All sixteen values differ, so a swapped byte shows. 0xF6 at index 6 and 0xF8 at index 8 do not
  // fit a version 4 UUID, so the given bytes must be kept without version or variant bits being
  // set.
  for (int i = 0; i < 16; ++i) raw[i] = static_cast<uint8_t>(0xF0 + i);
  std::memcpy(&bytes, raw, 16);
  CFUUIDRef uuid = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, bytes);
  ASSERT_NE(uuid, nullptr);
  EXPECT_EQ(CFGetRetainCount(uuid), 1);
  EXPECT_EQ(BytesOf(CFUUIDGetUUIDBytes(uuid)), std::vector<uint8_t>(raw, raw + 16));
  EXPECT_EQ(CFUUIDGetUUIDBytes(uuid).byte0, 0xF0);
  EXPECT_EQ(CFUUIDGetUUIDBytes(uuid).byte15, 0xFF);
  CFRelease(uuid);
  EXPECT_EQ(BytesOf(CFUUIDGetUUIDBytes(nullptr)), std::vector<uint8_t>(16, 0));
}

}  // namespace
}  // namespace cf
