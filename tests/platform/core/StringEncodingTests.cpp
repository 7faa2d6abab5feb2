/*
 * Table-driven tests of String's encoding, decoding, character classes, digit values, whole-string
 * checks and text transforms. Text builds most inputs from raw UTF-16 units, and UnitsOf or
 * BytesOf turns results back into standard containers, so comparisons cover length and content.
 * Encode and Decode share one set of integer codes, which a round trip over codes 2 to 6 ties
 * together. The tests share no state and need no order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/ByteArray.h"
#include "platform/core/String.h"

namespace Ryx {
namespace {

using Bytes = std::vector<uint8_t>;

// The explicit length keeps a zero unit inside the text, where a pointer-only constructor would
// stop at it.
std::u16string UnitsOf(const String& s) { return std::u16string(s.Units(), s.Length()); }

String Text(const std::u16string& units) {
  return String::FromUtf16(units.data(), static_cast<int>(units.size()));
}

// Code points print as numbers.
uint32_t Code(char32_t c) { return c; }

// An empty array returns before any pointer arithmetic, so nothing here depends on what ConstData
// gives when there are no bytes.
Bytes BytesOf(const ByteArray& b) {
  if (b.IsEmpty()) return {};
  return Bytes(b.ConstData(), b.ConstData() + b.Length());
}

// ---- Encoding

TEST(StringEncode, ByCodeAndFlags) {
  struct Case {
    std::u16string text;
    // 1 is ASCII, 2 UTF-8, 3 and 4 UTF-16 little and big endian, 5 and 6 UTF-32 little and big
    // endian. The cases with 0, 7 and -1 give no bytes.
    int code;
    // Bit 1 writes the byte order mark first and bit 2 leaves out the terminator. "A" with code 3
    // and flags 1 is FF FE, then 41 00, then a 00 00 terminator; flags 3 would stop after 41 00.
    unsigned flags;
    // Empty when there is nothing to write and also when encoding fails. The terminator is one
    // unit wide: two bytes for codes 3 and 4, four for 5 and 6. A surrogate pair is joined before
    // UTF-32 is written: D83D DE00 is 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
    Bytes bytes;
  } cases[] = {
      {u"A", 3, 1, {0xFF, 0xFE, 0x41, 0x00, 0x00, 0x00}},
      {u"A", 4, 3, {0xFE, 0xFF, 0x00, 0x41}},
      {u"A", 6, 2, {0x00, 0x00, 0x00, 0x41}},
      {{0xD83D, 0xDE00}, 5, 0, {0x00, 0xF6, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {{0xD83D, 0xDE00}, 6, 2, {0x00, 0x01, 0xF6, 0x00}},
      {{0xD83D, 0xDE00}, 3, 2, {0x3D, 0xD8, 0x00, 0xDE}},
      {{0xD83D, 0xDE00}, 4, 2, {0xD8, 0x3D, 0xDE, 0x00}},
      {u"A\u00E9", 4, 0, {0x00, 0x41, 0x00, 0xE9, 0x00, 0x00}},
      {u"A", 5, 1, {0xFF, 0xFE, 0x00, 0x00, 0x41, 0, 0, 0, 0, 0, 0, 0}},
      {u"A", 6, 3, {0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x41}},
      {u"A", 2, 3, {0xEF, 0xBB, 0xBF, 0x41}},
      {u"A", 1, 1, {0x41, 0x00}},  // no mark for ASCII
      {u"\u00E9", 1, 2, {}},       // not ASCII
      {u"", 3, 0, {0x00, 0x00}},
      {u"", 5, 0, {0x00, 0x00, 0x00, 0x00}},
      {u"", 6, 3, {0x00, 0x00, 0xFE, 0xFF}},
      {u"", 4, 2, {}},
      {u"A", 7, 0, {}},
      {u"A", 0, 0, {}},
      {u"A", -1, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " flags " << c.flags);
    EXPECT_EQ(BytesOf(Text(c.text).Encode(c.code, c.flags)), c.bytes);
  }
}

// The size of a std::string takes part in the comparison: "abc" must come back with size 3, so a
// trailing zero byte or a leading EF BB BF would fail.
TEST(StringEncode, Utf8StringHasTheBytesWithoutTerminatorOrMark) {
  EXPECT_EQ(String().ToUtf8String(), std::string());
  EXPECT_EQ(String("abc").ToUtf8String(), std::string("abc"));
  EXPECT_EQ(String::FromUtf8("Caf\xC3\xA9 \xF0\x9F\x98\x80").ToUtf8String(), std::string("Caf\xC3\xA9 \xF0\x9F\x98\x80"));
}

TEST(StringEncode, NamedEncodersMatchTheirCodes) {
  const String s = Text(u"a\u00E9\U0001F600");
  EXPECT_EQ(BytesOf(s.ToUtf16LE(1)), BytesOf(s.Encode(3, 1)));
  EXPECT_EQ(BytesOf(s.ToUtf16BE(1)), BytesOf(s.Encode(4, 1)));
  EXPECT_EQ(BytesOf(s.ToUtf32LE(1)), BytesOf(s.Encode(5, 1)));
  EXPECT_EQ(BytesOf(s.ToUtf32BE(1)), BytesOf(s.Encode(6, 1)));
  // Flag 2 leaves only content, so 3 * 4 = 12 bytes. Writing each surrogate separately would give
  // 16.
  EXPECT_EQ(s.ToUtf32BE(2).Length(), 12);  // three code points
}

// ---- Decoding

TEST(StringDecode, ByByteOrderMarkOnly) {
  // The leading mark alone selects the encoding, and the byte count must be a whole number of its
  // units. FF FE 00 00 is taken as the UTF-32 mark although it begins with the UTF-16 one:
  // followed by just 41 00 it is refused, not read as the UTF-16 units 0000 0041.
  struct Case {
    Bytes bytes;
    // Malformed content becomes U+FFFD: C0 AF gives one for each byte, an unpaired D800 gives one
    // and leaves the 41 after it intact, and 0x110000 gives one because it lies past the last code
    // point.
    std::u16string units;
    // Zero means no encoding was recognised. The empty text can't tell that apart from a mark with
    // nothing after it, which still reports its code.
    int code;
  } cases[] = {
      {{0xEF, 0xBB, 0xBF, 0x41}, u"A", 2},
      {{0xFF, 0xFE, 0x41, 0x00}, u"A", 3},
      {{0xFE, 0xFF, 0x00, 0x41}, u"A", 4},
      {{0xFF, 0xFE, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00}, u"A", 5},
      {{0xFF, 0xFE, 0x00, 0x00, 0x41, 0x00}, u"", 0},
      {{0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x41}, u"A", 6},
      {{0x41, 0x42}, u"", 0},
      {{0xFF, 0xFE}, u"", 3},
      {{0xFE, 0xFF}, u"", 4},
      {{0xEF, 0xBB, 0xBF}, u"", 2},
      {{0xFF, 0xFE, 0x00, 0x00}, u"", 5},
      {{0x00, 0x00, 0xFE, 0xFF}, u"", 6},
      // Invalid content is replaced, never rejected.
      {{0xEF, 0xBB, 0xBF, 0xC0, 0xAF}, {0xFFFD, 0xFFFD}, 2},
      {{0xFF, 0xFE, 0x00, 0xD8, 0x41, 0x00}, {0xFFFD, 0x41}, 3},
      {{0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00}, {0xD83D, 0xDE00}, 4},
      {{0xFF, 0xFE, 0x00, 0x00, 0x00, 0xD8, 0x00, 0x00}, {0xFFFD}, 5},
      {{0x00, 0x00, 0xFE, 0xFF, 0x00, 0x11, 0x00, 0x00}, {0xFFFD}, 6},
      {{0x00, 0x00, 0xFE, 0xFF, 0x00, 0x01, 0xF6, 0x00}, {0xD83D, 0xDE00}, 6},
      // Odd sizes, short input and unknown marks.
      {{0xFF, 0xFE, 0x41}, u"", 0},
      {{0xFE, 0xFF, 0x00}, u"", 0},
      {{0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00}, u"", 0},
      {{0x00, 0x00, 0x00, 0x41}, u"", 0},
      {{0x00, 0x41}, u"", 0},  // a leading zero byte is not UTF-16
      {{0xEF, 0xBB}, u"", 0},
      {{0xFF}, u"", 0},
      {{0xFE, 0xFE, 0x41, 0x00}, u"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    // No case expects this value, so Decode has to write the code even when it finds nothing.
    int code = 99;
    const String s = String::Decode(c.bytes.data(), static_cast<int>(c.bytes.size()), code);
    EXPECT_EQ(UnitsOf(s), c.units);
    EXPECT_EQ(code, c.code);
  }
}

TEST(StringDecode, AbsentInputGivesNothing) {
  const uint8_t bytes[] = {0xEF, 0xBB, 0xBF, 0x41};
  int code = 99;
  EXPECT_TRUE(String::Decode(nullptr, 4, code).IsEmpty());
  EXPECT_EQ(code, 0);
  // Set again before each call; the 0 left by the previous one would otherwise pass even if
  // nothing were written.
  code = 99;
  EXPECT_TRUE(String::Decode(bytes, 0, code).IsEmpty());
  EXPECT_EQ(code, 0);
  code = 99;
  EXPECT_TRUE(String::Decode(bytes, -1, code).IsEmpty());
  EXPECT_EQ(code, 0);
  EXPECT_EQ(UnitsOf(String::Decode(bytes, 4)), u"A");
}

// Every code with its mark, read back from an odd address (UBSan reports a misaligned read).
TEST(StringDecode, ReadsBackEveryEncoderFromAnyAddress) {
  // One character for each UTF-8 length from one to four bytes, then z to show that reading
  // resumes after the pair. With the mark this is 14 bytes for codes 2 to 4 and 24 for codes 5 and
  // 6.
  const String text = Text(u"a\u00E9\u20AC\U0001F600z");
  // Code 1 is left out because ASCII gets no mark, and Decode needs one.
  for (int code = 2; code <= 6; ++code) {
    SCOPED_TRACE(testing::Message() << "code " << code);
    const Bytes encoded = BytesOf(text.Encode(code, 3));
    // Four consecutive offsets reach each alignment of a two-byte or four-byte unit, wherever the
    // buffer itself starts.
    for (size_t offset = 0; offset < 4; ++offset) {
      std::vector<uint8_t> buffer(encoded.size() + offset + 4);
      std::memcpy(buffer.data() + offset, encoded.data(), encoded.size());
      int found = 0;
      const String s =
          String::Decode(buffer.data() + offset, static_cast<int>(encoded.size()), found);
      EXPECT_EQ(found, code);
      EXPECT_EQ(s, text);
    }
  }
}

// ---- Character classes

TEST(StringClasses, WhiteSpaceSet) {
  // U+2000 to U+200A is one run, sampled at its ends and in the middle. U+180E counts here,
  // although current Unicode no longer gives it the white space property.
  const char32_t members[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,
                              0x85,   0xA0,   0x1680, 0x180E, 0x2000, 0x2005,
                              0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t c : members) EXPECT_TRUE(String::IsWhiteSpace(c)) << std::hex << Code(c);
  // Neighbours of the members pin the ends of the ranges. 0x10020 has 0x20 in its low 16 bits and
  // would pass if the code point were cut to one unit; the last two checks of UrlSets guard
  // against the same cut.
  const char32_t outside[] = {0x00,   0x08,   0x0E,   0x1F,   0x21,   0x84,   0x86,
                              0x9F,   0xA1,   0x167F, 0x1681, 0x180D, 0x180F, 0x1FFF,
                              0x200B, 0x2027, 0x202A, 0x202E, 0x2030, 0x205E, 0x2060,
                              0x2FFF, 0x3001, 0xFEFF, 0x10020};
  for (char32_t c : outside) EXPECT_FALSE(String::IsWhiteSpace(c)) << std::hex << Code(c);
}

TEST(StringClasses, UrlSets) {
  const std::u32string unreserved =
      U"-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~";
  const std::u32string reserved = U"!#$%&'()*+,/:;=?@[]";
  // Both sets are checked over the whole range, so an extra member fails as surely as a missing
  // one. Zero belongs to neither, since the terminators of the literals are not part of the
  // strings. The percent sign counts as reserved.
  for (char32_t c = 0; c < 0x100; ++c) {
    EXPECT_EQ(String::IsUrlUnreserved(c), unreserved.find(c) != std::u32string::npos)
        << std::hex << Code(c);
    EXPECT_EQ(String::IsUrlReserved(c), reserved.find(c) != std::u32string::npos)
        << std::hex << Code(c);
  }
  EXPECT_FALSE(String::IsUrlUnreserved(0x10041));
  EXPECT_FALSE(String::IsUrlReserved(0x10021));
}

TEST(StringClasses, FileNameCharacters) {
  // Besides '/' and ':', the refused values are zero, a surrogate, two noncharacters and a value
  // past 0x10FFFF.
  struct Case {
    char32_t c;
    bool valid;
  } cases[] = {{'a', true}, {'.', true},     {0x1F600, true}, {'/', false},    {':', false},
               {0, false},  {0xD800, false}, {0xFFFE, false}, {0xFDD0, false}, {0x110000, false}};
  for (const auto& c : cases)
    EXPECT_EQ(String::IsValidFileNameChar(c.c), c.valid) << std::hex << Code(c.c);
}

// ---- Digits

TEST(StringDigits, UnicodeDigitValues) {
  struct Case {
    char32_t c;
    // -1 marks a character that is not a digit. U+19DA is a lone digit one right behind the run
    // 19D0 to 19D9, so it gives 1. From 1D7CE on, five runs of ten touch each other: 1D7D7 is 9,
    // 1D7D8 is 0 again, and 1D7FF lies 49 places in, so 49 % 10 = 9.
    int value;
  } cases[] = {
      {0x0669, 9},  {0x19DA, 1},   {0xFF15, 5},  {0x0041, -1},  {0x0030, 0},  {0x0039, 9},
      {0x002F, -1}, {0x003A, -1},  {0x19D9, 9},  {0x19DB, -1},  {0x0E59, 9},  {0x0E5A, -1},
      {0xA629, 9},  {0xA62A, -1},  {0x104A9, 9}, {0x104AA, -1}, {0x1D7D7, 9}, {0x1D7D8, 0},
      {0x1D7FF, 9}, {0x1D800, -1}, {0, -1},      {0xFFFD, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(String::UnicodeDigitValue(c.c), c.value) << std::hex << Code(c.c);
}

TEST(StringDigits, EveryDigitZeroOfTheTable) {
  const char32_t zeros[] = {
      0x0030, 0x0660, 0x06F0,  0x07C0,  0x0966,  0x09E6,  0x0A66,  0x0AE6, 0x0B66, 0x0BE6, 0x0C66,
      0x0CE6, 0x0D66, 0x0E50,  0x0ED0,  0x0F20,  0x1040,  0x1090,  0x17E0, 0x1810, 0x1946, 0x19D0,
      0x1A80, 0x1A90, 0x1B50,  0x1BB0,  0x1C40,  0x1C50,  0xA620,  0xA8D0, 0xA900, 0xA9D0, 0xAA50,
      0xABF0, 0xFF10, 0x104A0, 0x1D7CE, 0x1D7D8, 0x1D7E2, 0x1D7EC, 0x1D7F6};
  // The loop would pass just as well with a shorter table, so a lost entry has to be caught here.
  ASSERT_EQ(sizeof zeros / sizeof zeros[0], 41u);
  for (char32_t zero : zeros) {
    EXPECT_EQ(String::UnicodeDigitValue(zero), 0) << std::hex << Code(zero);
    EXPECT_EQ(String::UnicodeDigitValue(zero + 9), 9) << std::hex << Code(zero);
  }
}

TEST(StringDigits, AsciiDigitValues) {
  struct Case {
    char32_t c;
    // These lookups take ASCII only, so U+0660 and U+FF10 give -1 although UnicodeDigitValue
    // accepts both. '/', ':', '@', '`', 'g' and 'G' sit directly beside accepted ranges.
    int decimal, hex, base2;
  } cases[] = {
      {'0', 0, 0, 0},    {'1', 1, 1, 1},    {'2', 2, 2, -1},      {'9', 9, 9, -1},
      {'a', -1, 10, -1}, {'f', -1, 15, -1}, {'A', -1, 10, -1},    {'F', -1, 15, -1},
      {'g', -1, -1, -1}, {'G', -1, -1, -1}, {'/', -1, -1, -1},    {':', -1, -1, -1},
      {'@', -1, -1, -1}, {'`', -1, -1, -1}, {0x0660, -1, -1, -1}, {0xFF10, -1, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << Code(c.c));
    EXPECT_EQ(String::DecimalDigitValue(c.c), c.decimal);
    EXPECT_EQ(String::HexDigitValue(c.c), c.hex);
    EXPECT_EQ(String::Base2DigitValue(c.c), c.base2);
  }
  // The first character is the high half: 'a' and '0' give 10 * 16 + 0 = 160, and '0' and '9' give
  // 9, where the reverse order would give 144. One bad character in either place makes the pair
  // -1.
  EXPECT_EQ(String::HexPairValue('F', 'f'), 255);
  EXPECT_EQ(String::HexPairValue('0', '9'), 9);
  EXPECT_EQ(String::HexPairValue('a', '0'), 160);
  EXPECT_EQ(String::HexPairValue('g', '0'), -1);
  EXPECT_EQ(String::HexPairValue('0', 'G'), -1);
}

TEST(StringDigits, DigitCharacters) {
  struct Case {
    int value;
    // Hex digits come out in upper case. A value without a digit in the base gives the zero unit,
    // which is distinct from u'0' (0x30).
    char16_t decimal, hex, base2;
  } cases[] = {
      {0, u'0', u'0', u'0'}, {1, u'1', u'1', u'1'}, {2, u'2', u'2', 0}, {9, u'9', u'9', 0},
      {10, 0, u'A', 0},      {15, 0, u'F', 0},      {16, 0, 0, 0},      {-1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value);
    EXPECT_EQ(String::DecimalDigitChar(c.value), c.decimal);
    EXPECT_EQ(String::HexDigitChar(c.value), c.hex);
    EXPECT_EQ(String::Base2DigitChar(c.value), c.base2);
  }
  struct ByteCase {
    uint8_t byte;
    char16_t high, low;
  } bytes[] = {{0x00, u'0', u'0'}, {0x0F, u'0', u'F'}, {0xF0, u'F', u'0'},
               {0xAB, u'A', u'B'}, {0xFF, u'F', u'F'}, {0x5A, u'5', u'A'}};
  for (const auto& c : bytes) {
    // Zero is no hex digit, so a half that ByteToHex leaves unwritten fails. 0x0F and 0xF0 in the
    // table catch swapped halves.
    char16_t high = 0, low = 0;
    String::ByteToHex(c.byte, high, low);
    EXPECT_EQ(high, c.high) << int(c.byte);
    EXPECT_EQ(low, c.low) << int(c.byte);
  }
}

// ---- Whole-string tests

using StringTest = bool (String::*)() const;

TEST(StringWholeTests, EmptyStringPassesEveryClassTest) {
  // With no unit to refuse, each of these passes. IsValidFileName is not among them because it
  // refuses an empty string.
  const StringTest tests[] = {
      &String::IsAscii,           &String::IsPrintableAscii, &String::IsHex,
      &String::IsDigits,          &String::IsBase2Digits,    &String::IsUnicodeDigits,
      &String::IsLettersOrDigits, &String::IsUpperAscii,     &String::IsLowerAscii,
      &String::IsAsciiLetters};
  const String empty;
  for (StringTest test : tests) EXPECT_TRUE((empty.*test)());
}

TEST(StringWholeTests, EveryUnitMustPass) {
  struct Case {
    const char* name;
    // IsPrintableAscii includes space and '~' but not tab or 7F. IsDigits refuses U+0660, which
    // IsUnicodeDigits takes. IsLettersOrDigits takes the full-width digit U+FF15 but not the
    // letter U+00E9.
    StringTest test;
    std::u16string text;
    bool expected;
  } cases[] = {
      {"IsAscii", &String::IsAscii, u"abc\x7F\x01", true},
      {"IsAscii", &String::IsAscii, u"ab\u00E9", false},
      {"IsPrintableAscii", &String::IsPrintableAscii, u" a~", true},
      {"IsPrintableAscii", &String::IsPrintableAscii, u"a\tb", false},
      {"IsPrintableAscii", &String::IsPrintableAscii, u"a\x7F", false},
      {"IsHex", &String::IsHex, u"0aF", true},
      {"IsHex", &String::IsHex, u"g", false},
      {"IsHex", &String::IsHex, u"0123456789abcdefABCDEF", true},
      {"IsDigits", &String::IsDigits, u"0123456789", true},
      {"IsDigits", &String::IsDigits, u"12a", false},
      {"IsDigits", &String::IsDigits, u"\u0660", false},
      {"IsBase2Digits", &String::IsBase2Digits, u"0110", true},
      {"IsBase2Digits", &String::IsBase2Digits, u"012", false},
      {"IsUnicodeDigits", &String::IsUnicodeDigits, u"5\u0660\u19DA\uFF19", true},
      {"IsUnicodeDigits", &String::IsUnicodeDigits, u"5a", false},
      {"IsLettersOrDigits", &String::IsLettersOrDigits, u"aZ09\uFF15", true},
      {"IsLettersOrDigits", &String::IsLettersOrDigits, u"a-b", false},
      {"IsLettersOrDigits", &String::IsLettersOrDigits, u"\u00E9", false},
      {"IsUpperAscii", &String::IsUpperAscii, u"ABZ", true},
      {"IsUpperAscii", &String::IsUpperAscii, u"AbC", false},
      {"IsLowerAscii", &String::IsLowerAscii, u"abz", true},
      {"IsLowerAscii", &String::IsLowerAscii, u"abC", false},
      {"IsAsciiLetters", &String::IsAsciiLetters, u"abYZ", true},
      {"IsAsciiLetters", &String::IsAsciiLetters, u"ab1", false},
  };
  for (const auto& c : cases) {
    const String s = Text(c.text);
    EXPECT_EQ((s.*c.test)(), c.expected) << c.name << " case " << (&c - cases);
  }
}

TEST(StringWholeTests, ValidUtf16) {
  struct Case {
    std::u16string units;
    // Correct pairing is not enough: a zero unit inside the length and noncharacters are refused
    // too, even when a pair encodes them.
    bool valid;
  } cases[] = {
      {u"A", true},
      {{0xD83D, 0xDE00}, true},
      {{0xD800, 0xDC00}, true},
      {{0xDBFF, 0xDFFD}, true},  // U+10FFFD
      {{0xD800}, false},
      {{0xD800, 0x41}, false},
      {{0xDC00}, false},
      {{0xDE00, 0xD83D}, false},  // reversed pair
      {{0xFFFE}, false},
      {{0xFDD0}, false},
      {{0xD83F, 0xDFFE}, false},  // U+1FFFE
      {{0xDBFF, 0xDFFF}, false},  // U+10FFFF
      {{0x41, 0x00, 0x42}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(String::IsValidUtf16(c.units.data(), static_cast<int>(c.units.size())), c.valid)
        << "case " << (&c - cases);
  }
  // A null pointer passes whatever the length says, and below it a length of zero passes although
  // the unit there is a lone surrogate.
  EXPECT_TRUE(String::IsValidUtf16(nullptr, 5));
  EXPECT_TRUE(String::IsValidUtf16(u"\xD800", 0));
  // A length of -1 means up to the terminating zero, which ends the text and is not itself
  // refused. The array below needs its closing 0 for that reason.
  EXPECT_TRUE(String::IsValidUtf16(u"ab", -1));
  const char16_t lone[] = {0x41, 0xD800, 0};
  EXPECT_FALSE(String::IsValidUtf16(lone, -1));
}

TEST(StringWholeTests, ValidFileName) {
  EXPECT_TRUE(Text(u"a").IsValidFileName());
  EXPECT_TRUE(Text(u".hidden \u00E9").IsValidFileName());
  // The limit is 255 units; one more fails.
  EXPECT_TRUE(Text(std::u16string(255, u'a')).IsValidFileName());
  EXPECT_FALSE(Text(std::u16string(256, u'a')).IsValidFileName());
  EXPECT_FALSE(Text(u"a:b").IsValidFileName());
  EXPECT_FALSE(Text(u"a/b").IsValidFileName());
  EXPECT_FALSE(String().IsValidFileName());
}

// ---- Transforms

struct TransformCase {
  std::u16string in;
  std::u16string out;
};

TEST(StringEscapeXml, ReplacesTheEightCharacters) {
  // Line feed, carriage return and no-break space become decimal references, the other five named
  // entities. Inserted ampersands are not escaped again, so && grows to two entities and no
  // further.
  const TransformCase cases[] = {
      {u"a<b", u"a&lt;b"},
      {u"\n\r\"&'<>\u00A0", u"&#10;&#13;&quot;&amp;&apos;&lt;&gt;&#160;"},
      {u"x>y&z\U0001F600", u"x&gt;y&amp;z\U0001F600"},
      {u"&&", u"&amp;&amp;"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnitsOf(Text(c.in).EscapeXml()), c.out);
}

TEST(StringEscapeXml, UnchangedTextIsReturnedShared) {
  for (const char16_t* text : {u"ab", u"\t", u"\u00E9\U0001F600"}) {
    const String s = Text(text);
    // Equal unit pointers show that the same storage came back, not an equal copy. Tab is an input
    // because, unlike line feed, it is left alone.
    EXPECT_EQ(s.EscapeXml().Units(), s.Units());
  }
  EXPECT_TRUE(String().EscapeXml().IsEmpty());
}

TEST(StringEscapeUrl, PercentEncodesUtf8Bytes) {
  // The escapes are UTF-8 bytes in upper-case hex: U+0101 splits into the bits 00100 and 000001,
  // giving C4 and 81. Reserved characters are escaped too, so passing a whole URL would turn its
  // '/' separators into %2F.
  const TransformCase cases[] = {
      {u"a b", u"a%20b"},
      {u"\u0101", u"%C4%81"},
      {u"/", u"%2F"},
      {u"!*", u"%21%2A"},
      {u"\x7F", u"%7F"},
      {u"\u00FF", u"%C3%BF"},
      {u"\u20AC", u"%E2%82%AC"},
      {u"x\U0001F600y", u"x%F0%9F%98%80y"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnitsOf(Text(c.in).EscapeUrl()), c.out);
}

TEST(StringEscapeUrl, UnreservedTextIsReturnedShared) {
  for (const char16_t* text : {u"~-._", u"AZaz09"}) {
    const String s = Text(text);
    EXPECT_EQ(s.EscapeUrl().Units(), s.Units());
  }
  EXPECT_TRUE(String().EscapeUrl().IsEmpty());
}

TEST(StringWildcard, FolderListingRules) {
  struct Case {
    std::u16string text;
    // '?' needs exactly one character and '*' takes a run that may be empty. The pattern has to
    // cover the whole text, so a*b fails on abc. On xaybyz, x*y*z matches with "a" and "by" as the
    // runs; x*y*yz fails on xaybz, which has just one y.
    std::u16string pattern;
    bool ignoreCase;
    bool matches;
  } cases[] = {
      {u"a.txt", u"*.txt", false, true},  {u"a.txt", u"a?txt", false, false},
      {u"abc", u"a*", false, true},       {u"abc", u"*", false, true},
      {u"", u"*", false, true},           {u"", u"", false, true},
      {u"a", u"", false, false},          {u"", u"a", false, false},
      {u"", u"?", false, false},          {u"", u"**", false, true},
      {u"ABC", u"abc", false, false},     {u"ABC", u"abc", true, true},
      {u"ABC", u"a?c", true, true},       {u"\u00C9", u"\u00E9", true, false},  // only A..Z fold
      {u"abc", u"a?c", false, true},      {u"abc", u"a*c", false, true},
      {u"abc", u"a**c", false, true},     {u"abc", u"a*b", false, false},
      {u"abc", u"abcd", false, false},    {u"abcd", u"abc", false, false},
      {u"ab", u"a*?", false, true},       {u"a", u"a*?", false, false},
      {u"a.b.c", u"*.c", false, true},  // the run may cover the excluded dot
      {u"xaybyz", u"x*y*z", false, true}, {u"xaybz", u"x*y*yz", false, false},
      {u"abd", u"*c*", false, false},     {u"aXbXc", u"*X*X*", false, true},
  };
  // The single-character wildcard refuses the characters listed here, so a?txt does not match
  // a.txt.
  const String excluded = Text(u".");
  for (const auto& c : cases) {
    EXPECT_EQ(
        String::MatchesWildcard(Text(c.text), Text(c.pattern), '?', '*', excluded, c.ignoreCase),
        c.matches)
        << "case " << (&c - cases);
  }
}

TEST(StringWildcard, OtherWildcardsMakeTheUsualOnesLiteral) {
  // With nothing excluded, the single-character wildcard matches a dot as well.
  const String none;
  EXPECT_TRUE(String::MatchesWildcard(Text(u"abc"), Text(u"a_c"), '_', '%', none, false));
  EXPECT_TRUE(String::MatchesWildcard(Text(u"a.c"), Text(u"a_c"), '_', '%', none, false));
  EXPECT_TRUE(String::MatchesWildcard(Text(u"a*c"), Text(u"a*c"), '_', '%', none, false));
  EXPECT_FALSE(String::MatchesWildcard(Text(u"abc"), Text(u"a*c"), '_', '%', none, false));
  EXPECT_TRUE(String::MatchesWildcard(Text(u"abcde"), Text(u"a%e"), '_', '%', none, false));
}

TEST(StringPseudoLocalize, MarksVowelsByPositionAndPads) {
  const TransformCase cases[] = {
      {u"Hello", u"[H\u00E9ll\u00F6##]"},
      {u"123", u"[123]"},
      {u"abcdefghijkl", u"[\u00E0b\u00E7d\u00E8fgh\u00ECjkl####]"},
      {u"AAAAAAAA", u"[\u00C0\u00C1\u00C2\u00C2\u00C3\u00C4\u00C5\u00C0##]"},
      {u"aaaaaaaa", u"[\u00E0\u00E1\u00E2\u00E2\u00E3\u00E4\u00E5\u00E0##]"},
      {u"EEEEE", u"[\u00C8\u00C9\u00CA\u00CB\u00C8##]"},
      {u"eeeee", u"[\u00E8\u00E9\u00EA\u00EB\u00E8##]"},
      {u"IIIII", u"[\u00CC\u00CD\u00CE\u00CF\u00CC##]"},
      {u"iiiii", u"[\u00EC\u00ED\u00EE\u00EF\u00EC##]"},
      {u"OOOOOOO", u"[\u00D2\u00D3\u00D4\u00D5\u00D6\u00D8\u00D2##]"},
      {u"ooooooo", u"[\u00F2\u00F3\u00F4\u00F5\u00F6\u00F8\u00F2##]"},
      {u"UUUUU", u"[\u00D9\u00DA\u00DB\u00DC\u00D9##]"},
      {u"uuuuu", u"[\u00F9\u00FA\u00FB\u00FC\u00F9##]"},
      {u"CNcn", u"[\u00C7\u00D1\u00E7\u00F1##]"},
      {u" e", u"[ \u00E9##]"},            // position counts every unit
      {u"bbbbbbbbb", u"[bbbbbbbbb###]"},  // nine letters: 9 / 3
      {u"\u00E9\U0001F600", u"[\u00E9\U0001F600]"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnitsOf(Text(c.in).PseudoLocalize()), c.out);
  EXPECT_TRUE(String().PseudoLocalize().IsEmpty());
}

}  // namespace
}  // namespace Ryx
