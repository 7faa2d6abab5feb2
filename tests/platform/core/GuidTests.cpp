/*
 * Checks how a Guid is parsed, printed, compared, copied, generated and built from raw bytes or a
 * CFUUID. Most tests turn on one sample, held as text in kSample and as hex in kSampleBytes, so
 * text and byte order are measured against the same sixteen bytes. UnitsOf, Text and HexOf turn
 * the library's strings and byte arrays into standard ones that gtest can compare and print. Bad
 * input is reported by value: the result is a Guid whose IsEmpty() is true.
 */
#include "platform/core/Guid.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/String.h"

namespace Ryx {
namespace {

// The explicit length carries over embedded zero units, which a terminator-based copy would cut
// off.
std::u16string UnitsOf(const String& s) { return std::u16string(s.Units(), s.Length()); }

String Text(const std::u16string& units) {
  return String::FromUtf16(units.data(), static_cast<int>(units.size()));
}

std::string HexOf(const ByteArray& bytes) {
  std::string text;
  // Two hex digits and the terminator.
  char digits[3];
  for (int i = 0; i < bytes.Length(); ++i) {
    // The zero padding keeps two characters per byte: 0x05 gives "05", as in the "1B05" of
    // kSampleBytes.
    std::snprintf(digits, sizeof digits, "%02X", bytes.At(i));
    text += digits;
  }
  return text;
}

const std::u16string kSample = u"720FB1FF-9101-4CFE-A7AE-E1421B05918A";
const char* const kSampleBytes = "720FB1FF91014CFEA7AEE1421B05918A";

TEST(GuidText, ParsesAndPrintsWithAndWithoutBraces) {
  const Guid guid = Guid::Parse(Text(kSample));
  EXPECT_FALSE(guid.IsEmpty());
  EXPECT_EQ(HexOf(guid.Bytes()), kSampleBytes);  // text order, nothing swapped
  EXPECT_EQ(UnitsOf(guid.ToString()), kSample);
  EXPECT_EQ(UnitsOf(guid.ToString(0)), kSample);
  EXPECT_EQ(UnitsOf(guid.ToString(GuidFlags::Braces)), u"{" + kSample + u"}");

  const Guid braced = Guid::Parse(Text(u"{" + kSample + u"}"));
  EXPECT_TRUE(braced == guid);
}

TEST(GuidText, LowerCaseParsesToTheSameGuidAndPrintsUpperCase) {
  const Guid lower = Guid::Parse(Text(u"720fb1ff-9101-4cfe-a7ae-e1421b05918a"));
  EXPECT_TRUE(lower == Guid::Parse(Text(kSample)));
  EXPECT_EQ(UnitsOf(lower.ToString()), kSample);
  // The literal 1 asks for braces just as GuidFlags::Braces does. Mixed case within one text is
  // accepted.
  EXPECT_EQ(UnitsOf(Guid::Parse(Text(u"{aBcDeF01-2345-6789-abcd-ef0123456789}")).ToString(1)),
            u"{ABCDEF01-2345-6789-ABCD-EF0123456789}");
}

TEST(GuidText, RejectedTextGivesTheEmptyGuid) {
  for (const char16_t* units : {
           u"{720FB1FF-9101-4CFE-A7AE-E1421B05918A",    // no closing brace, 37 units
           u"{720FB1FF-9101-4CFE-A7AE-E1421B05918A)",   // wrong closing brace
           u"(720FB1FF-9101-4CFE-A7AE-E1421B05918A}",   // wrong opening brace
           u"720FB1FF-9101-4CFE-A7AE-E1421B05918A}",    // 37 units
           u"720FB1FF-9101-4CFE-A7AE-E1421B05918AB",    // 37 units
           u"720FB1FF09101-4CFE-A7AE-E1421B05918A",     // missing hyphen
           u"720FB1FF-9101-4CFE-A7AEEE1421B05918A",
           u"720FB1F-F9101-4CFE-A7AE-E1421B05918A",     // hyphen moved
           u"720FB1FF-9101-4CFE-A7AE-E1421B05918G",     // 'g' as a digit
           u"720fb1ff-9101-4cfe-a7ae-e1421b05918g",
           u"720FB1FF-9101-4CFE-A7AE-E1421B05 18A",
           u"720FB1FF-9101-4CFE-A7AE-E1421B05918",      // 35 units
           u"720FB1FF91014CFEA7AEE1421B05918A",         // no hyphens
           u"+20FB1FF-9101-4CFE-A7AE-E1421B05918A",
           u"",
       }) {
    const std::u16string text = units;
    const Guid guid = Guid::Parse(Text(text));
    EXPECT_TRUE(guid.IsEmpty()) << std::string(text.begin(), text.end());
    // Also rules out a half-filled result from text that is valid up to its last digit.
    EXPECT_TRUE(guid == Guid());
  }
}

TEST(GuidEmpty, PrintsZerosAndEqualsTheZeroGuid) {
  const Guid empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(UnitsOf(empty.ToString()), u"00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(UnitsOf(empty.ToString(GuidFlags::Braces)),
            u"{00000000-0000-0000-0000-000000000000}");

  const Guid zeros = Guid::Parse(Text(u"00000000-0000-0000-0000-000000000000"));
  // A valid text of zeros counts as empty too, so IsEmpty() cannot tell it from rejected text.
  EXPECT_TRUE(zeros.IsEmpty());
  EXPECT_TRUE(zeros == empty);
  // Both operand orders are tried, because a default-built Guid and a parsed one must compare
  // equal from either side.
  EXPECT_TRUE(empty == zeros);
  EXPECT_EQ(zeros.Bytes().Length(), 16);

  const Guid sample = Guid::Parse(Text(kSample));
  EXPECT_TRUE(sample != empty);
  EXPECT_TRUE(empty != sample);
  // Only the last digit differs, 8A against 8B, so the comparison has to reach the sixteenth byte.
  EXPECT_TRUE(sample != Guid::Parse(Text(u"720FB1FF-9101-4CFE-A7AE-E1421B05918B")));
}

TEST(GuidBytes, AreReadOnlyAndShared) {
  const Guid guid = Guid::Parse(Text(kSample));
  const ByteArray bytes = guid.Bytes();
  EXPECT_TRUE(bytes.IsReadOnly());
  // Comparing addresses, not contents: repeated calls and copies of the Guid hand out the same
  // storage. That sharing depends on the array being read-only.
  EXPECT_EQ(bytes.ConstData(), guid.Bytes().ConstData());
  const Guid copy = guid;
  EXPECT_EQ(copy.Bytes().ConstData(), bytes.ConstData());
}

TEST(GuidBytes, OfTheEmptyGuidAreSixteenReadOnlyZeros) {
  const Guid empty;
  const ByteArray bytes = empty.Bytes();
  EXPECT_EQ(bytes.Length(), 16);
  EXPECT_TRUE(bytes.IsFilledWith(0));
  EXPECT_TRUE(bytes.IsReadOnly());
  // Asking for the bytes must not turn the empty Guid into a non-empty one.
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(empty == Guid());
}

TEST(GuidBytes, OfOneEmptyGuidMayBeAskedFromManyThreads) {
  const Guid empty;
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, and the slots are read after the joins, so no lock is
  // needed.
  std::vector<const uint8_t*> seen(8);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 1000; ++i) seen[t] = empty.Bytes().ConstData();
    });
  for (auto& thread : threads) thread.join();
  // One address for all eight threads means that simultaneous first requests still end up with a
  // single array.
  for (const uint8_t* bytes : seen) EXPECT_EQ(bytes, seen[0]);
}

TEST(GuidConstruction, FromBytesNeedsExactlySixteen) {
  // The sample's sixteen bytes and one more, so the lengths 15, 16 and 17 below all stay inside
  // the array.
  const uint8_t raw[17] = {0x72, 0x0F, 0xB1, 0xFF, 0x91, 0x01, 0x4C, 0xFE, 0xA7,
                           0xAE, 0xE1, 0x42, 0x1B, 0x05, 0x91, 0x8A, 0x33};
  EXPECT_EQ(UnitsOf(Guid::FromBytes(raw, 16).ToString()), kSample);
  // This constructor takes no length, so the caller must supply sixteen readable bytes.
  EXPECT_EQ(UnitsOf(Guid(raw).ToString()), kSample);
  EXPECT_TRUE(Guid::FromBytes(raw, 15).IsEmpty());
  EXPECT_TRUE(Guid::FromBytes(raw, 17).IsEmpty());
  EXPECT_TRUE(Guid::FromBytes(nullptr, 16).IsEmpty());
  EXPECT_TRUE(Guid(nullptr).IsEmpty());
  EXPECT_TRUE(Guid::FromBytes(raw, 16).Bytes().IsReadOnly());
}

TEST(GuidConstruction, FromCFUUIDKeepsTheByteOrder) {
  const cf::CFUUIDBytes bytes = {0x72, 0x0F, 0xB1, 0xFF, 0x91, 0x01, 0x4C, 0xFE,
                                 0xA7, 0xAE, 0xE1, 0x42, 0x1B, 0x05, 0x91, 0x8A};
  cf::CFUUIDRef uuid = cf::CFUUIDCreateFromUUIDBytes(cf::kCFAllocatorDefault, bytes);
  const Guid guid = Guid::FromCFUUID(uuid);
  // Released before the Guid is printed: the Guid must not depend on the caller's reference.
  cf::CFRelease(uuid);
  EXPECT_EQ(UnitsOf(guid.ToString()), kSample);
  EXPECT_TRUE(Guid::FromCFUUID(nullptr).IsEmpty());
}

TEST(GuidNew, IsRandomVersionFour) {
  const Guid first = Guid::NewGuid();
  const Guid second = Guid::NewGuid();
  EXPECT_FALSE(first.IsEmpty());
  EXPECT_FALSE(second.IsEmpty());
  EXPECT_TRUE(first != second);
  const std::u16string text = UnitsOf(first.ToString());
  ASSERT_EQ(text.size(), 36u);
  // Index 14 is the first digit of the third group: 8 digits, a hyphen, 4 digits and a hyphen come
  // before it. The fourth group starts at 14 + 4 + 1 = 19.
  EXPECT_EQ(text[14], u'4');  // version
  EXPECT_NE(std::u16string(u"89AB").find(text[19]), std::u16string::npos);  // variant
  EXPECT_TRUE(Guid::Parse(first.ToString()) == first);
}

}  // namespace
}  // namespace Ryx
