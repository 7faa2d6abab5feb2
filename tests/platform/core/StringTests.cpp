/*
 * Checks how String is built from bytes, UTF-8, UTF-16 and UTF-32, how copies share storage, and
 * how text converts to OS strings, encoded bytes, numbers and hashes. Bad input is repaired to
 * U+FFFD on construction, so the later tests start from well-formed text and compare units or
 * bytes through UnitsOf() and BytesOf(). The sharing and bridge tests compare pointers and start
 * threads, which they join before reading results. One test changes the process-wide numeric
 * locale and puts it back before it ends.
 */
#include "platform/core/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/ByteArray.h"
#include "tests/support/CaseNames.h"

namespace Ryx {
namespace {

std::u16string UnitsOf(const String& s) { return std::u16string(s.Units(), s.Length()); }

// Copies Length() bytes, so a terminator that the conversion counts as part of its output shows up
// in the comparison.
std::vector<uint8_t> BytesOf(const ByteArray& b) {
  return std::vector<uint8_t>(b.ConstData(), b.ConstData() + b.Length());
}

// The constructor maps each byte by itself: ASCII is kept, and a zero or a byte above 0x7F becomes
// U+FFFD. The three bytes E2 82 AC thus give three replacements, where FromUtf8 joins them into
// U+20AC. Length -1 reads up to the terminator.
TEST(StringConstruction, CTextIsOneUnitPerByteWithoutDecoding) {
  const char bytes[] = "\x43\xE2\x82\xAC";
  EXPECT_EQ(UnitsOf(String(bytes, -1)), (std::u16string{0x43, 0xFFFD, 0xFFFD, 0xFFFD}));
  EXPECT_EQ(UnitsOf(String::FromUtf8(bytes, -1)), (std::u16string{0x43, 0x20AC}));
  EXPECT_TRUE(String(nullptr, 5).IsEmpty());
  EXPECT_TRUE(String("abc", 0).IsEmpty());
  // With an explicit length the zero byte is content, not an end, and is replaced like other
  // unusable bytes.
  EXPECT_EQ(UnitsOf(String("a\0b", 3)), (std::u16string{'a', 0xFFFD, 'b'}));
}

struct Utf8Case {
  // A std::string rather than a C string, so that a case can contain a zero byte.
  std::string bytes;
  std::u16string units;
};

class StrictUtf8 : public testing::TestWithParam<Utf8Case> {};

// After a rejected byte, decoding resumes at the very next one. ED A0 80 gives three replacements
// because A0 and 80 cannot begin a sequence either, while in F5 41 the 41 survives as a letter.
TEST_P(StrictUtf8, DecodesOneReplacementPerBadLeadByte) {
  const auto& c = GetParam();
  const String s = String::FromUtf8(c.bytes.data(), static_cast<int>(c.bytes.size()));
  EXPECT_EQ(UnitsOf(s), c.units);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrictUtf8,
    testing::Values(Utf8Case{"\xC0\xAF", {0xFFFD, 0xFFFD}},           // overlong slash
                    Utf8Case{"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // surrogate
                    Utf8Case{"\xEF\xBF\xBE", {0xFFFD, 0xFFFD, 0xFFFD}},  // U+FFFE
                    Utf8Case{"\xEF\xB7\x90", {0xFFFD, 0xFFFD, 0xFFFD}},  // U+FDD0
                    Utf8Case{"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
                    Utf8Case{"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // > U+10FFFF
                    Utf8Case{"\xF0\x9F\xBF\xBE", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // U+1FFFE
                    Utf8Case{"\x80", {0xFFFD}},
                    Utf8Case{"\xF5\x41", {0xFFFD, 0x41}},
                    Utf8Case{"\xE2\x82", {0xFFFD, 0xFFFD}},  // truncated
                    Utf8Case{"\xC3\xA9\xE2\x82\xAC", {0xE9, 0x20AC}},
                    Utf8Case{std::string("A\0B", 3), {0x41, 0xFFFD, 0x42}},
                    Utf8Case{"", {}}),
                         [](const testing::TestParamInfo<Utf8Case>& info) {
      // Names each case by its bytes in hex, such as C0AF, because test names must be unique and
      // may hold only letters, digits and underscores.
      std::string hex;
      // The unsigned type matters: where char is signed, 0xC0 would be -64 and the shift below
      // would give a negative index.
      for (const unsigned char byte : info.param.bytes) {
        hex += "0123456789ABCDEF"[byte >> 4];
        hex += "0123456789ABCDEF"[byte & 15];
      }
      // A test name may not be empty, so the case without bytes gets a word instead.
      return hex.empty() ? std::string("Empty") : hex;
    });

// Repair is unit for unit, so the length does not change: a lone surrogate becomes one U+FFFD, and
// a well-formed pair that encodes a noncharacter becomes two.
TEST(StringConstruction, Utf16IsRepaired) {
  struct Case {
    std::u16string in;
    std::u16string out;
  } cases[] = {
      {{0xD800, 0x41}, {0xFFFD, 0x41}},
      {{0xDC00}, {0xFFFD}},
      {{0xFFFE}, {0xFFFD}},
      {{0xD83D, 0xDE00}, {0xD83D, 0xDE00}},
      {{0x0000}, {0xFFFD}},
      {{0xD83F, 0xDFFE}, {0xFFFD, 0xFFFD}},  // pair forming U+1FFFE
      {{0xFDEF, 0x41}, {0xFFFD, 0x41}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UnitsOf(String::FromUtf16(c.in.data(), static_cast<int>(c.in.size()))), c.out);
  }
  // Length -1 stops at the zero, so the x is not read; with an explicit length the same zero would
  // turn into U+FFFD.
  const char16_t terminated[] = {'h', 'i', 0, 'x'};
  EXPECT_EQ(UnitsOf(String::FromUtf16(terminated, -1)), u"hi");
  // These are byte-swapped values as a little-endian machine holds them: 0x3DD8 swaps to 0xD83D
  // and 0x00DE to 0xDE00.
  const char16_t bigEndian[] = {0x4100, 0x3DD8, 0x00DE};
  EXPECT_EQ(UnitsOf(String::FromUtf16BE(bigEndian, 3)), (std::u16string{0x41, 0xD83D, 0xDE00}));
  EXPECT_EQ(UnitsOf(String::FromUtf16LE(u"ok", -1)), u"ok");
}

TEST(StringConstruction, Utf32AndSingleCodePoints) {
  const char32_t values[] = {0x41, 0x110000, 0xD800, 0x1F600};
  EXPECT_EQ(UnitsOf(String::FromUtf32(values, 4)),
            (std::u16string{0x41, 0xFFFD, 0xFFFD, 0xD83D, 0xDE00}));
  // Reversing the four bytes of 0x00F60100 gives 0x0001F600.
  const char32_t bigEndian[] = {0x41000000, 0x00F60100};
  EXPECT_EQ(UnitsOf(String::FromUtf32BE(bigEndian, 2)), (std::u16string{0x41, 0xD83D, 0xDE00}));
  const char32_t terminated[] = {0x61, 0, 0x62};
  EXPECT_EQ(UnitsOf(String::FromUtf32LE(terminated, -1)), u"a");
  EXPECT_TRUE(String::FromUtf32(values, 0).IsEmpty());

  EXPECT_EQ(UnitsOf(String::FromChar(0x1F600)), (std::u16string{0xD83D, 0xDE00}));
  EXPECT_EQ(UnitsOf(String::FromChar('x')), u"x");
  // A single invalid code point yields empty text, whereas the same value inside a UTF-32 array is
  // replaced by U+FFFD.
  EXPECT_TRUE(String::FromChar(0xDC00).IsEmpty());
  EXPECT_TRUE(String::FromChar(0).IsEmpty());
}

TEST(StringSharing, CopiesShareOneRecordAndEqualTextsCompareEqual) {
  const String a = String::FromUtf8("shared");
  String b = a;
  EXPECT_EQ(a.Units(), b.Units());
  b = a;  // same record: nothing happens
  EXPECT_EQ(a.Units(), b.Units());
  // A separate construction of the same text gets its own storage, so the equality below must come
  // from comparing content.
  const String c("shared");
  EXPECT_NE(a.Units(), c.Units());
  EXPECT_TRUE(a == c);
  EXPECT_FALSE(a != c);
  EXPECT_FALSE(a == String());
  EXPECT_TRUE(String() == String(""));
  EXPECT_EQ(String().Units()[0], 0);  // always readable as zero-terminated text
}

// Each iteration adds and drops a reference to one record from eight threads at once. A reference
// count that lost updates could free the record early or leak it, so counting must be atomic.
TEST(StringSharing, CopiesMayBeMadeAndDroppedOnManyThreads) {
  const String text("concurrent");
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        String copy = text;
        String moved = std::move(copy);
        (void)moved;
      }
    });
  }
  // The threads capture text by reference, so they have to finish before it is read again or
  // destroyed.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(UnitsOf(text), u"concurrent");
}

TEST(StringBridge, OsStringIsCachedPerRecord) {
  // The temporary is gone after this line, yet the pointer is used below, so the OS string for
  // empty text must outlive any one String.
  const cf::CFStringRef empty = String().ToCFString();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(cf::CFStringGetLength(empty), 0);
  EXPECT_EQ(String().ToCFString(), empty);

  const String s("abc");
  const cf::CFStringRef first = s.ToCFString();
  EXPECT_EQ(s.ToCFString(), first);
  // A copy shares the record, and the OS string belongs to the record, so the copy returns the
  // same object instead of creating one.
  EXPECT_EQ(String(s).ToCFString(), first);
  EXPECT_EQ(cf::CFStringGetLength(first), 3);
}

TEST(StringBridge, RacingThreadsGetOneOsString) {
  // Only the first ToCFString on a record can race to create the object, so each round needs a new
  // String.
  for (int round = 0; round < 50; ++round) {
    const String s("race");
    std::vector<cf::CFStringRef> seen(4);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while threads run. Each thread
    // writes its own slot of a vector already at full size, so the slots need no lock.
    for (int t = 0; t < 4; ++t) threads.emplace_back([&, t] { seen[t] = s.ToCFString(); });
    for (auto& thread : threads) thread.join();
    for (auto ref : seen) EXPECT_EQ(ref, seen[0]);
  }
}

TEST(StringBridge, FromCFStringKeepsTheGivenObjectEvenWhenRepaired) {
  const char16_t units[] = {'a', 0xDC00};
  // The test owns this first reference and gives it up with CFRelease at the end.
  const cf::CFStringRef os = cf::CFStringCreateWithCharacters(cf::kCFAllocatorDefault, units, 2);
  {
    const String s = String::FromCFString(os);
    EXPECT_EQ(UnitsOf(s), (std::u16string{'a', 0xFFFD}));
    // The String's own units were repaired, but the bridge returns the object it was given, so the
    // two differ in their second unit.
    EXPECT_EQ(s.ToCFString(), os);
    // One reference is the test's and one the String's; leaving the block destroys the String and
    // brings the count back to 1.
    EXPECT_EQ(cf::CFGetRetainCount(os), 2);
  }
  EXPECT_EQ(cf::CFGetRetainCount(os), 1);
  cf::CFRelease(os);
  EXPECT_TRUE(String::FromCFString(nullptr).IsEmpty());
}

// Without flags a zero byte is appended and counted in the length, so even empty text gives one
// byte. Flag 2 leaves it out, and 3 also puts the byte order mark EF BB BF in front.
TEST(StringBytes, Utf8FlagsAndTerminator) {
  EXPECT_EQ(BytesOf(String("A").ToUtf8(0)), (std::vector<uint8_t>{0x41, 0x00}));
  EXPECT_EQ(BytesOf(String("A").ToUtf8(2)), (std::vector<uint8_t>{0x41}));
  EXPECT_EQ(BytesOf(String("A").ToUtf8(3)), (std::vector<uint8_t>{0xEF, 0xBB, 0xBF, 0x41}));
  EXPECT_EQ(BytesOf(String().ToUtf8(0)), (std::vector<uint8_t>{0x00}));
  EXPECT_TRUE(String().ToUtf8(2).IsEmpty());
  // The three code points take 2, 3 and 4 bytes; the surrogate pair is joined first and does not
  // become two 3-byte sequences.
  const char16_t mixed[] = {0xE9, 0x20AC, 0xD83D, 0xDE00};
  EXPECT_EQ(BytesOf(String::FromUtf16(mixed, 4).ToUtf8(2)),
            (std::vector<uint8_t>{0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}));
}

TEST(StringBytes, AsciiOnlyForAsciiText) {
  // One character outside ASCII makes the whole result empty rather than partial or substituted.
  EXPECT_TRUE(String::FromUtf8("\xC3\xA9").ToAscii(2).IsEmpty());
  EXPECT_EQ(BytesOf(String("ok").ToAscii(2)), (std::vector<uint8_t>{0x6F, 0x6B}));
  EXPECT_EQ(BytesOf(String("ok").ToAscii(0)), (std::vector<uint8_t>{0x6F, 0x6B, 0x00}));
}

TEST(StringAccess, CodePointsAndLengths) {
  const char16_t units[] = {'a', 0xD83D, 0xDE00};
  const String s = String::FromUtf16(units, 3);
  EXPECT_EQ(s.Length(), 3);
  EXPECT_EQ(s.At(0), 'a');
  EXPECT_EQ(s.CodePointAt(1), static_cast<char32_t>(0x1F600));
  // Index 2 is the low half of the pair, where no code point begins; 0 is free to signal this
  // because text cannot contain it.
  EXPECT_EQ(s.CodePointAt(2), static_cast<char32_t>(0));
  EXPECT_EQ(String::CStringLength(nullptr), 0);
  EXPECT_EQ(String::CStringLength("four"), 4);
  EXPECT_EQ(String::Utf16StringLength(u"abc"), 3);
  EXPECT_EQ(String::Utf32StringLength(U"ab"), 2);
}

// Order follows unit values, not code points: U+1F600 sorts before U+FFFD because its first unit
// 0xD83D is smaller. A text that is a prefix of another comes first.
TEST(StringOrder, OrdinalByUnsignedUnit) {
  const char16_t emoji[] = {0xD83D, 0xDE00};
  const char16_t replacement[] = {0xFFFD};
  struct Case {
    String lower;
    String higher;
  } cases[] = {
      {String(), String("a")},
      {String("a"), String("ab")},
      {String("B"), String("a")},
      {String::FromUtf16(emoji, 2), String::FromUtf16(replacement, 1)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.lower.Compare(c.higher), -1);
    EXPECT_EQ(c.higher.Compare(c.lower), 1);
  }
  EXPECT_EQ(String("x").Compare(String("x")), 0);
  EXPECT_EQ(String().Compare(String()), 0);
  EXPECT_EQ(String("B").CompareIgnoreCase(String("a")), 1);
  EXPECT_EQ(String("ABC").CompareIgnoreCase(String("abc")), 0);
  // Only ASCII case is ignored, so U+00C4 and U+00E4 stay different and order by value.
  EXPECT_EQ(String::FromUtf8("\xC3\x84").CompareIgnoreCase(String::FromUtf8("\xC3\xA4")), -1);
}

// Exact values are pinned, so any change to the mixing rule fails here even if hashes stay
// consistent within one run.
TEST(StringHash, KnownValues) {
  EXPECT_EQ(String().Hash(), 0x2D2816FEu);
  // Computed by hand from the mixing rule, covering the odd tail and the second word.
  EXPECT_EQ(String("a").Hash(), 0xCDCAB7BFu);
  EXPECT_EQ(String("abcde").Hash(), 0x17C4914Du);
  // Texts that compare equal must hash alike however they were built, or hash lookups would miss
  // them.
  EXPECT_EQ(String("abcde").Hash(), String::FromUtf8("abcde").Hash());
}

TEST(StringNumbers, ToIntAcceptsOnlyCanonicalDecimal) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"0", true, 0},
      {"007", false, 0},
      {"00", false, 0},
      {"-0", false, 0},
      {"-05", false, 0},
      {"-12", true, -12},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"-2147483648", true, -2147483647 - 1},
      {"-2147483649", false, 0},
      {"+1", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"-", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    // Starts at a value no row expects, which proves that a failed conversion also writes its
    // output, setting it to 0.
    int value = 99;
    EXPECT_EQ(String(c.text).ToInt(value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

// The arguments are the start index and the largest number of units to read, where -1 means no
// limit. From "x12345", start 1 and limit 2 read "12".
TEST(StringNumbers, ParseIntStopsAtTheLimitAndBeforeOverflow) {
  int value = 0;
  int consumed = 0;
  EXPECT_TRUE(String("x12345").ParseInt(1, 2, value, consumed));
  EXPECT_EQ(value, 12);
  EXPECT_EQ(consumed, 2);
  // Start -4 is treated as 0. After ten digits the value is 2147483647, and adding the final 9
  // would overflow, so parsing stops there and still succeeds.
  EXPECT_TRUE(String("21474836479").ParseInt(-4, -1, value, consumed));
  EXPECT_EQ(value, 2147483647);
  EXPECT_EQ(consumed, 10);
  // A leading zero is a complete number by itself, so the digits after it are left for the caller.
  EXPECT_TRUE(String("007").ParseInt(0, -1, value, consumed));
  EXPECT_EQ(value, 0);
  EXPECT_EQ(consumed, 1);
  EXPECT_FALSE(String("12").ParseInt(2, -1, value, consumed));
  EXPECT_EQ(consumed, 0);
  EXPECT_FALSE(String("12").ParseInt(0, 0, value, consumed));
  // The limit leaves only the sign, and a sign without a digit is no number.
  EXPECT_FALSE(String("-5").ParseInt(0, 1, value, consumed));
}

// The second argument is a minimum number of digits. The sign is not counted, so -5 with 3 gives
// "-005". Padding is capped at 10 decimal or 8 hex digits, longer numbers are not cut, and a
// minimum of 0 still prints one digit.
TEST(StringNumbers, IntegerTexts) {
  struct Case {
    String actual;
    const char* expected;
  } cases[] = {
      {String::FromInt(7, 3), "007"},
      {String::FromInt(-5, 3), "-005"},
      {String::FromInt(-2147483647 - 1, 1), "-2147483648"},
      {String::FromInt(42, 0), "42"},
      {String::FromInt(1, 20), "0000000001"},
      {String::FromIntHex(255, 0), "FF"},
      {String::FromIntHex(0, 4), "0000"},
      {String::FromIntHex(1, 20), "00000001"},
      {String::FromIntHex(0xDEADBEEF, 1), "DEADBEEF"},
      {String::FromIntBase2(5, 1), "101"},
      {String::FromIntBase2(0, 0), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnitsOf(c.actual), UnitsOf(String(c.expected))) << c.expected;
}

// Fifteen significant digits are written and trailing zeros dropped, so 0.1 stays short. That is
// too few to restore every double: the text for 1.0 / 3 reads back as a slightly different value.
// The sign is kept even for zero and NaN.
TEST(StringNumbers, DoubleTexts) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},          {-0.0, "-0"},           {1e20, "1e+20"},
      {HUGE_VAL, "inf"},     {-HUGE_VAL, "-inf"},    {std::nan(""), "nan"},
      {-std::nan(""), "-nan"}, {1.0 / 3, "0.333333333333333"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnitsOf(String::FromDouble(c.value)), UnitsOf(String(c.text)));
}

TEST(StringNumbers, ToDouble) {
  double value = 0;
  EXPECT_TRUE(String("-inf").ToDouble(value));
  EXPECT_EQ(value, -HUGE_VAL);
  EXPECT_TRUE(String("inf").ToDouble(value));
  EXPECT_EQ(value, HUGE_VAL);
  EXPECT_TRUE(String("nan").ToDouble(value));
  EXPECT_TRUE(std::isnan(value));
  EXPECT_TRUE(String("-nan").ToDouble(value));
  // A NaN compares unequal to everything, itself included, so its sign has to be read from the
  // sign bit.
  EXPECT_TRUE(std::isnan(value) && std::signbit(value));
  EXPECT_TRUE(String("1.5").ToDouble(value));
  EXPECT_EQ(value, 1.5);
  EXPECT_TRUE(String("abc").ToDouble(value));
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(String("NAN").ToDouble(value));  // a NaN from the conversion itself
  EXPECT_FALSE(String::FromUtf8("1\xC3\xA9").ToDouble(value));
  EXPECT_EQ(value, 0);
}

TEST(StringNumbers, DecimalPointIgnoresTheProcessLocale) {
  // A locale with a decimal comma (tools/install-deps generates it).
  const char* previous = setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string that the pointer
  // refers to.
  const std::string saved = previous ? previous : "C";
  // A failed call leaves the locale unchanged, so stopping here needs no restore. The checks after
  // it use EXPECT, which lets the test go on to the restoring call even when one fails.
  ASSERT_NE(setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "no German locale installed";
  double value = 0;
  EXPECT_TRUE(String("2.25").ToDouble(value));
  EXPECT_EQ(value, 2.25);
  EXPECT_EQ(UnitsOf(String::FromDouble(2.25)), u"2.25");
  setlocale(LC_NUMERIC, saved.c_str());
}

// The rows sit on both sides of each boundary: zero, the surrogates D800 to DFFF, the
// noncharacters FDD0 to FDEF, the last two values of a plane, and the upper limit 0x10FFFF.
TEST(StringCodePoints, Validity) {
  struct Case {
    char32_t c;
    bool valid;
  } cases[] = {
      {0, false},        {1, true},         {0xD7FF, true},    {0xD800, false},
      {0xDFFF, false},   {0xE000, true},    {0xFDCF, true},    {0xFDD0, false},
      {0xFDEF, false},   {0xFDF0, true},    {0xFFFD, true},    {0xFFFE, false},
      {0x1FFFF, false},  {0x10FFFD, true},  {0x10FFFE, false}, {0x110000, false},
  };
  for (const auto& c : cases) EXPECT_EQ(String::IsValidCodePoint(c.c), c.valid) << std::hex << static_cast<uint32_t>(c.c);
  EXPECT_TRUE(String::IsNonCharacter(0x10FFFF));
  // The value is 0x11FFFE. Its low 16 bits look like a noncharacter, but it lies above the Unicode
  // range, so the range must be checked too.
  EXPECT_FALSE(String::IsNonCharacter(0x110000 | 0xFFFE));
  char16_t high = 0;
  char16_t low = 0;
  String::SplitSurrogates(0x1F600, high, low);
  EXPECT_EQ(high, 0xD83D);
  EXPECT_EQ(low, 0xDE00);
  // The reverse of the split: 0x3D << 10 is 0xF400, plus 0x200 is 0xF600, plus 0x10000 is 0x1F600.
  EXPECT_EQ(String::CombineSurrogates(0xD83D, 0xDE00), static_cast<char32_t>(0x1F600));
  EXPECT_EQ(String::Utf8Length(0x7F), 1);
  EXPECT_EQ(String::Utf8Length(0x800), 3);
  EXPECT_EQ(String::Utf8Length(0x10000), 4);
  // Length 0 marks a code point that cannot be encoded, so a sum of lengths does not include it.
  EXPECT_EQ(String::Utf8Length(0xD800), 0);
  EXPECT_EQ(String::Utf16Length(0x10000), 2);
  EXPECT_EQ(String::Utf16Length(0xFFFE), 0);
}

TEST(StringRoundTrip, Utf8OfValidTextDecodesBack) {
  const char* samples[] = {"plain", "\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC 5", "\xF0\x9F\x98\x80!",
                           "\xE4\xB8\xAD\xE6\x96\x87"};
  for (const char* sample : samples) {
    const String s = String::FromUtf8(sample);
    // The terminator has to be left out: its zero byte would fall within the length passed below
    // and decode to an extra U+FFFD, making the texts unequal.
    const ByteArray bytes = s.ToUtf8(EncodingFlags::NoTerminator);
    EXPECT_TRUE(String::FromUtf8(reinterpret_cast<const char*>(bytes.ConstData()), bytes.Length()) ==
                s);
  }
}

}  // namespace
}  // namespace Ryx
