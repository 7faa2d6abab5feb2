/*
 * Checks two byte containers: ByteArray, whose length is fixed once it is made, and ByteBuilder,
 * which grows as bytes are inserted. Copies of either are handles to one counted record, so the
 * tests write through one handle and read through another, while Clone, Mid, Append and
 * ToByteArray must hand out bytes of their own. Most tests run a table of cases and compare the
 * bytes as spaced hexadecimal text; a builder is first turned into a ByteArray for this. Ranges
 * out of bounds are clamped, and text that can't be decoded gives the empty array.
 */
#include "platform/core/ByteArray.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/ByteBuilder.h"
#include "platform/core/String.h"
#include "port/cf/CFData.h"

namespace Ryx {
namespace {

// The length is passed along, so a zero unit inside the text would not cut it short.
std::u16string UnitsOf(const String& s) { return std::u16string(s.Units(), s.Length()); }

String Text(const std::u16string& units) {
  return String::FromUtf16(units.data(), static_cast<int>(units.size()));
}

// "4D 61" style, for readable expectations and failures.
std::string HexOf(const uint8_t* bytes, int length) {
  std::string text;
  // Room for a space, two digits and the closing zero.
  char digits[4];
  for (int i = 0; i < length; ++i) {
    // The space goes before every byte but the first, so an empty array gives "" and the tables
    // can use that for no bytes.
    std::snprintf(digits, sizeof digits, i ? " %02X" : "%02X", bytes[i]);
    text += digits;
  }
  return text;
}

// ConstData is needed here, because Data returns null for a read-only array.
std::string HexOf(const ByteArray& bytes) { return HexOf(bytes.ConstData(), bytes.Length()); }

// The size comes from the string object, so zero bytes are kept if the string was built with an
// explicit length. A plain literal would end at its first zero.
ByteArray BytesFrom(const std::string& text) {
  return ByteArray(text.data(), static_cast<int>(text.size()));
}

std::string Repeat(const std::string& part, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

// ---- Construction, sharing and the read-only flag

TEST(ByteArrayConstruction, NothingToHoldGivesTheEmptyArray) {
  const uint8_t one = 1;
  // Zero and negative lengths and a null pointer with a positive length all end in the same state.
  // The null source is not read, and it does not give four zero bytes either.
  for (const ByteArray& empty :
       {ByteArray(), ByteArray(0), ByteArray(-3), ByteArray(nullptr, 4), ByteArray(&one, 0),
        ByteArray(&one, -1)}) {
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.Length(), 0);
    EXPECT_EQ(empty.ConstData(), nullptr);
    // There is no byte to write, so the empty array counts as read-only, and it counts as filled
    // with whatever value is asked for.
    EXPECT_TRUE(empty.IsReadOnly());
    EXPECT_TRUE(empty.IsFilledWith(0x55));
  }
  ByteArray empty;
  EXPECT_EQ(empty.Data(), nullptr);
  empty.SetReadOnly();  // nothing to mark
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(ByteArrayConstruction, ByLengthIsZeroFilledAndWritable) {
  ByteArray bytes(3);
  EXPECT_EQ(HexOf(bytes), "00 00 00");
  EXPECT_FALSE(bytes.IsReadOnly());
  ASSERT_NE(bytes.Data(), nullptr);
  bytes.Data()[2] = 0x7F;
  EXPECT_EQ(bytes.At(2), 0x7F);
}

TEST(ByteArrayConstruction, ByPointerCopiesTheBytes) {
  uint8_t source[] = {1, 2, 3};
  const ByteArray bytes(source, 3);
  // Changing the source afterwards shows that the array does not point into it.
  source[0] = 9;
  EXPECT_EQ(HexOf(bytes), "01 02 03");
}

TEST(ByteArrayConstruction, FromCFDataCopiesItsBytes) {
  const uint8_t source[] = {0xDE, 0xAD};
  cf::CFDataRef data = cf::CFDataCreate(cf::kCFAllocatorDefault, source, 2);
  const ByteArray bytes = ByteArray::FromCFData(data);
  // The test owns the reference from the create call and gives it up before reading the array, so
  // the array can't depend on the CFData staying alive.
  cf::CFRelease(data);
  EXPECT_EQ(HexOf(bytes), "DE AD");

  // A CFData without bytes and a null reference are separate inputs with the same result.
  cf::CFDataRef none = cf::CFDataCreate(cf::kCFAllocatorDefault, nullptr, 0);
  EXPECT_TRUE(ByteArray::FromCFData(none).IsEmpty());
  cf::CFRelease(none);
  EXPECT_TRUE(ByteArray::FromCFData(nullptr).IsEmpty());
}

TEST(ByteArraySharing, CopiesSeeWritesThroughData) {
  ByteArray original(2);
  const ByteArray copy = original;
  ByteArray assigned;
  assigned = original;
  // Data does not detach the array from its copies: a write through one handle shows in all of
  // them. Code that needs its own bytes must call Clone.
  original.Data()[0] = 0xAA;
  EXPECT_EQ(copy.At(0), 0xAA);
  EXPECT_EQ(assigned.At(0), 0xAA);
  EXPECT_EQ(copy.ConstData(), original.ConstData());
}

TEST(ByteArraySharing, ReadOnlyHoldsForEveryCopyAndCloneIsWritable) {
  ByteArray original(BytesFrom("ab"));
  ByteArray copy = original;
  // The flag belongs to the shared record, so setting it through one handle also closes the copy
  // made before.
  original.SetReadOnly();
  EXPECT_TRUE(copy.IsReadOnly());
  EXPECT_EQ(copy.Data(), nullptr);

  // Clone makes a new record without the flag, which is the way to get from a read-only array to a
  // writable one.
  ByteArray clone = copy.Clone();
  EXPECT_FALSE(clone.IsReadOnly());
  ASSERT_NE(clone.Data(), nullptr);
  EXPECT_NE(clone.ConstData(), copy.ConstData());
  clone.Data()[0] = 'z';
  EXPECT_EQ(copy.At(0), 'a');
  EXPECT_TRUE(ByteArray().Clone().IsEmpty());
}

TEST(ByteArraySharing, AssignmentReleasesTheOldRecordAndMoveEmptiesTheSource) {
  ByteArray a(BytesFrom("a"));
  ByteArray b(BytesFrom("b"));
  a = b;  // a's old record is freed here (LeakSanitizer checks)
  EXPECT_EQ(a.ConstData(), b.ConstData());
  // Self-assignment must not free the one record that both sides hold.
  a = a;
  EXPECT_EQ(HexOf(a), "62");

  ByteArray moved = std::move(a);
  EXPECT_TRUE(a.IsEmpty());  // NOLINT: a moved-from array is empty by contract
  // The move replaces b's handle while the moved one still refers to the same record, so the bytes
  // must survive the release of b's old reference.
  b = std::move(moved);
  EXPECT_EQ(HexOf(b), "62");
}

TEST(ByteArraySharing, CopiesMayBeMadeAndReleasedOnManyThreads) {
  const ByteArray shared(BytesFrom("shared"));
  std::vector<std::thread> threads;
  // Each round makes two more handles to the one record and drops them, with eight threads at
  // once. A count that lost an update would free the record too early or leak it. The lambdas
  // capture by reference, so the array has to outlive the joins.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&shared] {
      for (int i = 0; i < 10000; ++i) {
        ByteArray copy = shared;
        ByteArray another;
        another = copy;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(HexOf(shared), "73 68 61 72 65 64");
}

TEST(ByteArrayEquality, ComparesLengthsAndBytes) {
  EXPECT_TRUE(ByteArray() == ByteArray());
  // An array of one zero byte is not equal to the empty array: length counts, not only content.
  EXPECT_TRUE(ByteArray() != ByteArray(1));
  EXPECT_TRUE(ByteArray(1) != ByteArray());
  // The two sides are separate records, so equality has to come from the bytes and not from the
  // pointers.
  EXPECT_TRUE(BytesFrom("abc") == BytesFrom("abc"));
  EXPECT_TRUE(BytesFrom("abc") != BytesFrom("abd"));
  EXPECT_TRUE(BytesFrom("ab") != BytesFrom("abc"));
  const ByteArray same = BytesFrom("x");
  EXPECT_TRUE(same == same);
}

TEST(ByteArrayContent, IsFilledWith) {
  EXPECT_TRUE(ByteArray(4).IsFilledWith(0));
  EXPECT_FALSE(ByteArray(4).IsFilledWith(1));
  // The length is given because the text contains zeros. Only the last byte differs, so the check
  // has to read to the end.
  EXPECT_FALSE(BytesFrom(std::string("\0\0\1", 3)).IsFilledWith(0));
  EXPECT_TRUE(BytesFrom("zz").IsFilledWith('z'));
}

// ---- New arrays made from one

TEST(ByteArrayMid, ClampsTheRange) {
  struct Case {
    int start;
    int length;
    const char* expected;
  };
  const ByteArray five(BytesFrom("\x01\x02\x03\x04\x05"));
  // A negative start becomes 0 before the length is applied, so (-2, 1) gives "01" and not
  // nothing. A negative length means up to the end. With start 2 and the largest int, start +
  // length would overflow, so the length has to be limited by the 3 bytes that remain.
  for (const Case& c : {Case{3, 10, "04 05"}, Case{5, 1, ""}, Case{9, -1, ""}, Case{-2, 1, "01"},
                        Case{1, -1, "02 03 04 05"}, Case{1, 2, "02 03"}, Case{0, 0, ""},
                        Case{0, -7, "01 02 03 04 05"}, Case{2, 2147483647, "03 04 05"}}) {
    const ByteArray part = five.Mid(c.start, c.length);
    EXPECT_EQ(HexOf(part), c.expected) << c.start << ", " << c.length;
    // A part has bytes of its own and never points into the source, even when it covers the whole
    // of it.
    if (!part.IsEmpty()) {
      EXPECT_NE(part.ConstData(), five.ConstData() + (c.start < 0 ? 0 : c.start));
    }
  }
  EXPECT_TRUE(ByteArray().Mid(0).IsEmpty());
}

TEST(ByteArrayAppend, MakesANewArray) {
  const ByteArray base(BytesFrom("ab"));
  const ByteArray joined = base.Append("cd", 2);
  EXPECT_EQ(HexOf(joined), "61 62 63 64");
  EXPECT_EQ(HexOf(base), "61 62");

  EXPECT_EQ(HexOf(ByteArray().Append("xy", 2)), "78 79");
  // A null pointer with a positive count gives the empty array and not a copy of the base.
  EXPECT_TRUE(base.Append(nullptr, 3).IsEmpty());

  // A count <= 0 is a clone: equal bytes, a record of its own, writable.
  ByteArray readOnly = base;
  // This handle shares its record with base, so base is read-only from here on too. The clones
  // below must still be writable.
  readOnly.SetReadOnly();
  for (const int count : {0, -1}) {
    ByteArray clone = readOnly.Append(nullptr, count);
    EXPECT_EQ(HexOf(clone), "61 62");
    EXPECT_NE(clone.ConstData(), base.ConstData());
    EXPECT_NE(clone.Data(), nullptr);
  }
}

TEST(ByteArrayReversed, ReversesTheOrder) {
  EXPECT_EQ(HexOf(BytesFrom("\x01\x02\x03").Reversed()), "03 02 01");
  EXPECT_EQ(HexOf(BytesFrom("\x07").Reversed()), "07");
  EXPECT_TRUE(ByteArray().Reversed().IsEmpty());
}

// ---- Hexadecimal text

TEST(ByteArrayHex, ToHexWritesUpperCaseWithSeparators) {
  struct Case {
    std::string bytes;
    char32_t separator;
    int groupSize;
    std::u16string expected;
  };
  // Groups are counted from the first byte and the separator stands only between them, so three
  // bytes in pairs give 0102:03. Separator 0 writes none. A group size of zero or less, or one
  // larger than the array, makes one group. A separator above U+FFFF takes two UTF-16 units, and
  // an unusable one makes the whole result empty.
  for (const Case& c : {
           Case{"\x01\xAB", 0, 0, u"01AB"},
           Case{"\x01\xAB", U' ', 1, u"01 AB"},
           Case{"\x01\x02\x03", U':', 2, u"0102:03"},
           Case{"\x01\x02\x03\x04", U':', 2, u"0102:0304"},
           Case{"\x01\x02\x03", U':', 0, u"010203"},   // one group
           Case{"\x01\x02\x03", U':', -4, u"010203"},
           Case{"\x01\x02\x03", U':', 5, u"010203"},
           Case{"\xAB\xCD\xEF\x09", 0, 3, u"ABCDEF09"},
           Case{"\x01\xFF", U'\U0001F600', 1, u"01\U0001F600FF"},
           Case{"\x01\xAB", 0xD800, 1, u""},           // not a valid code point
           Case{"\x01\xAB", 0xFFFE, 1, u""},
           Case{"\x01\xAB", 0x110000, 1, u""},
           Case{"", U' ', 1, u""},
       }) {
    const ByteArray bytes = BytesFrom(c.bytes);
    EXPECT_EQ(UnitsOf(bytes.ToHex(c.separator, c.groupSize)), c.expected)
        << HexOf(bytes) << " / " << static_cast<uint32_t>(c.separator) << " / " << c.groupSize;
  }
  EXPECT_EQ(UnitsOf(BytesFrom("\x01\xAB").ToHex()), u"01AB");
  // With a separator alone the group size is 1.
  EXPECT_EQ(UnitsOf(BytesFrom("\x01\xAB\x5c").ToHex(U'-')), u"01-AB-5C");
}

TEST(ByteArrayHex, FromHexTakesPairsOfEitherCase) {
  struct Case {
    std::u16string text;
    const char* expected;
  };
  // Pairs are taken from the left, and a digit left over at the end is a byte by itself: "abc"
  // gives AB and 0C, not 0A and BC. One character that is not a hex digit, even a space or the x
  // of a prefix, rejects the whole text.
  for (const Case& c : {Case{u"abc", "AB 0C"}, Case{u"ABC", "AB 0C"}, Case{u"00ff", "00 FF"},
                        Case{u"F", "0F"}, Case{u"7f80", "7F 80"}, Case{u"0x10", ""},
                        Case{u"", ""}, Case{u"12 34", ""}, Case{u"g0", ""},
                        Case{u"\uFF11\uFF12", ""}}) {  // full-width digits are not hex
    EXPECT_EQ(HexOf(ByteArray::FromHex(Text(c.text))), c.expected);
  }
}

TEST(ByteArrayHex, RoundTripsEveryByteValue) {
  ByteArray all(256);
  for (int i = 0; i < 256; ++i) all.Data()[i] = static_cast<uint8_t>(i);
  EXPECT_TRUE(ByteArray::FromHex(all.ToHex()) == all);
}

// ---- Base64

TEST(ByteArrayBase64, EncodesGroupsAndFill) {
  struct Case {
    std::string bytes;
    std::u16string expected;
  };
  // M is 0x4D, bits 01001101. The first six give 19, which is T, and the last two with four zeros
  // added give 16, which is Q; two fill signs complete the group. FB FF reaches values 62 and 63,
  // the signs + and /.
  for (const Case& c : {Case{"M", u"TQ=="}, Case{"Ma", u"TWE="}, Case{"Man", u"TWFu"},
                        Case{"f", u"Zg=="}, Case{"fo", u"Zm8="}, Case{"foo", u"Zm9v"},
                        Case{"foob", u"Zm9vYg=="}, Case{"fooba", u"Zm9vYmE="},
                        Case{"foobar", u"Zm9vYmFy"}, Case{"\xFB\xFF", u"+/8="},
                        Case{"\xF8", u"+A=="}, Case{"", u""}}) {
    EXPECT_EQ(UnitsOf(BytesFrom(c.bytes).ToBase64()), c.expected) << c.bytes;
  }
  EXPECT_TRUE(ByteArray().ToBase64(1).IsEmpty());
  EXPECT_TRUE(ByteArray().ToBase64(2).IsEmpty());
}

TEST(ByteArrayBase64, BreaksLinesWithCrLfAndNeverAfterTheLast) {
  struct Case {
    int byteCount;  // of "Man" repeated, then cut
    int lineMode;
    std::string expected;
  };
  const std::string quad = "TWFu";  // "Man"
  // Mode 1 breaks after 64 characters, which hold 48 bytes, and mode 2 after 76, which hold 57.
  // Mode 0 never breaks. Exactly 48 bytes fill one line with no break after it, and the 49th
  // starts a second. In mode 2, 120 bytes split into 57, 57 and 6, or 19, 19 and 2 groups.
  for (const Case& c : {
           Case{48, 1, Repeat(quad, 16)},
           Case{49, 1, Repeat(quad, 16) + "\r\nTQ=="},
           Case{96, 1, Repeat(quad, 16) + "\r\n" + Repeat(quad, 16)},
           Case{47, 1, Repeat(quad, 15) + "TWE="},
           Case{57, 2, Repeat(quad, 19)},
           Case{58, 2, Repeat(quad, 19) + "\r\nTQ=="},
           Case{58, -1, Repeat(quad, 19) + "\r\nTQ=="},  // any other mode is 76 wide
           Case{58, 7, Repeat(quad, 19) + "\r\nTQ=="},
           Case{120, 2, Repeat(quad, 19) + "\r\n" + Repeat(quad, 19) + "\r\n" + Repeat(quad, 2)},
           Case{120, 0, Repeat(quad, 40)},
       }) {
    // Forty repeats make 120 bytes, enough for the longest case. A cut that is not a multiple of 3
    // leaves M or Ma at the end.
    const ByteArray bytes = BytesFrom(Repeat("Man", 40).substr(0, c.byteCount));
    const String text = bytes.ToBase64(c.lineMode);
    EXPECT_EQ(UnitsOf(text), std::u16string(c.expected.begin(), c.expected.end()))
        << c.byteCount << " bytes, mode " << c.lineMode;
  }
}

TEST(ByteArrayBase64, DecodesStrictlyOrLeniently) {
  struct Case {
    std::u16string text;
    const char* strict;   // expected bytes, "" for the empty array
    const char* lenient;
  };
  // Strict decoding passes over CR, LF and the fill sign, and any other foreign character empties
  // the result. Lenient decoding skips such characters. As fill signs are skipped too, TQ==TQ== is
  // read as TQTQ, 24 bits that give 4D 04 D0. A single T carries only 6 bits, too few for a byte.
  for (const Case& c : {
           Case{u"TWFu", "4D 61 6E", "4D 61 6E"},
           Case{u"TW\r\nFu", "4D 61 6E", "4D 61 6E"},
           Case{u"TW Fu", "", "4D 61 6E"},
           Case{u"TQ==", "4D", "4D"},
           Case{u"TQ", "4D", "4D"},
           Case{u"TWE", "4D 61", "4D 61"},
           Case{u"TQ==TQ==", "4D 04 D0", "4D 04 D0"},  // '=' ends nothing
           Case{u"T", "", ""},
           Case{u"====", "", ""},
           Case{u"", "", ""},
           Case{u"Zm9v\r\nYmFy", "66 6F 6F 62 61 72", "66 6F 6F 62 61 72"},
           Case{u"+/8=", "FB FF", "FB FF"},
           Case{u"T-Q==", "", "4D"},
           Case{u"TQ==\t", "", "4D"},
           Case{u"T\u00C9Q", "", "4D"},
       }) {
    const String text = Text(c.text);
    // Leaving the flag out means strict.
    EXPECT_EQ(HexOf(ByteArray::FromBase64(text)), c.strict) << "strict";
    EXPECT_EQ(HexOf(ByteArray::FromBase64(text, false)), c.strict) << "strict";
    EXPECT_EQ(HexOf(ByteArray::FromBase64(text, true)), c.lenient) << "lenient";
  }
}

TEST(ByteArrayBase64, RoundTripsEveryByteValueInEveryLineMode) {
  ByteArray all(256);
  for (int i = 0; i < 256; ++i) all.Data()[i] = static_cast<uint8_t>(255 - i);
  for (const int mode : {0, 1, 2}) {
    // Lengths 1 to 3 cover each kind of fill, 47 to 49 lie around the line end of mode 1, and 256
    // covers every value over several lines.
    for (const int length : {1, 2, 3, 47, 48, 49, 256}) {
      const ByteArray part = all.Mid(0, length);
      // Decoding is strict here, so the line breaks that the encoder writes must be acceptable to
      // it.
      EXPECT_TRUE(ByteArray::FromBase64(part.ToBase64(mode)) == part) << mode << "/" << length;
    }
  }
}

// ---- ByteBuilder

std::string HexOf(const ByteBuilder& builder) {
  // The copy holds only the bytes up to the length, so spare capacity never shows in the text.
  return HexOf(builder.ToByteArray());
}

TEST(ByteBuilderConstruction, CapacityIsAtLeast64) {
  struct Case {
    int capacity;
    int expected;
  };
  // A positive capacity is raised to 64 at least, while zero and negative ones create no record at
  // all and leave the capacity at 0.
  for (const Case& c : {Case{10, 64}, Case{64, 64}, Case{100, 100}, Case{0, 0}, Case{-5, 0}}) {
    const ByteBuilder builder(c.capacity);
    EXPECT_EQ(builder.Capacity(), c.expected) << c.capacity;
    EXPECT_EQ(builder.Length(), 0);
    EXPECT_TRUE(builder.IsEmpty());
  }
  ByteBuilder none;
  EXPECT_EQ(none.Capacity(), 0);
  EXPECT_EQ(none.Data(), nullptr);
  EXPECT_TRUE(none.ToByteArray().IsEmpty());
  // Reserved space is not content: the array made from it has no bytes.
  EXPECT_EQ(ByteBuilder(16).ToByteArray().Length(), 0);
}

TEST(ByteBuilderConstruction, FromByteArrayCopiesTheBytes) {
  ByteArray source(BytesFrom("abc"));
  const ByteBuilder small(source);
  EXPECT_EQ(small.Capacity(), 64);
  EXPECT_EQ(HexOf(small), "61 62 63");
  source.Data()[0] = 'z';
  EXPECT_EQ(small.At(0), 'a');

  // Above the minimum of 64 the capacity is exactly the source's length.
  const ByteBuilder large(ByteArray(100));
  EXPECT_EQ(large.Capacity(), 100);
  EXPECT_EQ(large.Length(), 100);
  EXPECT_EQ(ByteBuilder(ByteArray()).Capacity(), 0);
}

TEST(ByteBuilderInsert, ClampsThePositionAndMovesTheRestUp) {
  ByteBuilder builder;
  // Position 10 in an empty builder is clamped to the end, which is 0, and this first insert
  // creates the record.
  builder.Insert("abc", 3, 10);
  EXPECT_EQ(HexOf(builder), "61 62 63");
  EXPECT_EQ(builder.Capacity(), 64);
  builder.Insert("XY", 2, 1);
  EXPECT_EQ(HexOf(builder), "61 58 59 62 63");
  // The typed zero picks the overload for a single byte, and the negative position is clamped to
  // the front.
  builder.Insert(uint8_t{0}, -4);
  EXPECT_EQ(HexOf(builder), "00 61 58 59 62 63");
  builder.Insert(BytesFrom("!"), builder.Length());
  builder.Append(uint8_t{0xFF});
  builder.Append(BytesFrom("\x01\x02"));
  EXPECT_EQ(HexOf(builder), "00 61 58 59 62 63 21 FF 01 02");
}

TEST(ByteBuilderInsert, NothingToInsertCreatesNoRecord) {
  ByteBuilder builder;
  // Null bytes, a count of zero or less and an empty array all have to return before a buffer is
  // made, which the capacity of 0 proves.
  builder.Insert(nullptr, 3, 0);
  builder.Insert("a", 0, 0);
  builder.Insert("a", -2, 0);
  builder.Insert(ByteArray(), 0);
  EXPECT_EQ(builder.Capacity(), 0);
  EXPECT_EQ(builder.Length(), 0);
}

TEST(ByteBuilderGrowth, TakesTheLargestOfNeedDoubleAnd64) {
  ByteBuilder builder;
  builder.EnsureCapacity(1);
  EXPECT_EQ(builder.Capacity(), 64);
  // Filling the buffer exactly does not make it grow; only the next byte does.
  builder.Append(ByteArray(64));
  EXPECT_EQ(builder.Capacity(), 64);
  builder.Append(uint8_t{7});
  EXPECT_EQ(builder.Capacity(), 128);  // twice the old
  // The need is 65 + 300 = 365, more than twice the old 128, so it is taken as it is.
  builder.Append(ByteArray(300));
  EXPECT_EQ(builder.Capacity(), 365);  // the need
  EXPECT_EQ(builder.At(64), 7);
  // A request below the current capacity never shrinks the buffer.
  builder.EnsureCapacity(10);
  EXPECT_EQ(builder.Capacity(), 365);

  ByteBuilder sized;
  sized.EnsureCapacity(500);
  EXPECT_EQ(sized.Capacity(), 500);
}

TEST(ByteBuilderGrowth, TheUnwrittenRestIsZero) {
  ByteBuilder builder;
  builder.Append(BytesFrom(std::string(64, '\xEE')));
  builder.Remove(10);
  builder.Append(ByteArray(55));  // fills up to 65: grows
  builder.Remove(10);
  ASSERT_EQ(builder.Capacity(), 128);
  // At reaches beyond the length up to the capacity here. Positions 10 to 64 held the appended
  // zeros, and 65 to 127 are new space that the growth had to clear.
  for (int i = 10; i < builder.Capacity(); ++i) ASSERT_EQ(builder.At(i), 0) << i;
}

TEST(ByteBuilderGrowth, AppendingItsOwnBytesSurvivesTheGrowth) {
  ByteBuilder builder(ByteArray(BytesFrom(std::string(40, 'q'))));
  // The source pointer leads into the buffer that is being replaced, so its bytes must be copied
  // before the old buffer is freed.
  builder.Insert(builder.Data(), builder.Length(), 0);  // 80 > 64: the buffer moves
  EXPECT_EQ(builder.Length(), 80);
  EXPECT_TRUE(builder.ToByteArray().IsFilledWith('q'));
  builder.Clear();
  // The capacity is large enough by now, so the next insert runs without growth and tests the move
  // within one buffer. Something must be appended first, as Data is null for an empty builder.
  builder.Append("abcd", 4);
  // Here abcd becomes a, then the inserted bc, then bcd. The source bytes are part of the tail
  // that moves up.
  builder.Insert(builder.Data() + 1, 2, 1);  // overlapping the moved bytes
  EXPECT_EQ(HexOf(builder), "61 62 63 62 63 64");
}

TEST(ByteBuilderRemove, ClampsStartAndCount) {
  struct Case {
    int start;
    int count;
    const char* expected;
  };
  // As with Mid, a negative start becomes 0 and leaves the count alone, so (-3, 2) removes the
  // first two bytes. A negative count removes all up to the end, and a start at or beyond the
  // length removes nothing.
  for (const Case& c : {Case{0, -1, ""}, Case{-1, -1, ""}, Case{-3, 2, "32 33 34 35"},
                        Case{2, 100, "30 31"}, Case{1, 2, "30 33 34 35"},
                        Case{6, 1, "30 31 32 33 34 35"}, Case{2, 0, "30 31 32 33 34 35"},
                        Case{5, -1, "30 31 32 33 34"}, Case{0, 6, ""}}) {
    ByteBuilder builder(BytesFrom("012345"));
    builder.Remove(c.start, c.count);
    EXPECT_EQ(HexOf(builder), c.expected) << c.start << ", " << c.count;
    EXPECT_EQ(builder.Capacity(), 64);
  }
  ByteBuilder none;
  none.Remove(0);
  EXPECT_EQ(none.Capacity(), 0);
}

TEST(ByteBuilderRemove, ClearKeepsTheBuffer) {
  ByteBuilder builder(BytesFrom("abc"));
  builder.Clear();
  EXPECT_EQ(builder.Length(), 0);
  EXPECT_EQ(builder.Capacity(), 64);
  // Data is null whenever the length is 0, even though the buffer is still there. The capacity is
  // what tells whether one exists.
  EXPECT_EQ(builder.Data(), nullptr);
  EXPECT_TRUE(builder.ToByteArray().IsEmpty());
}

TEST(ByteBuilderSharing, CopiesShareOneBufferAndToByteArrayIsACopy) {
  ByteBuilder first(BytesFrom("a"));
  ByteBuilder second = first;
  ByteBuilder third;
  third = first;
  second.Append("b", 1);
  // Length and buffer both belong to the record, so the two appends add up to 1 + 1 + 100 = 102
  // for every handle, and a buffer replaced through one is replaced for all.
  third.Append(ByteArray(100));  // grows the shared record
  EXPECT_EQ(first.Length(), 102);
  EXPECT_EQ(first.Data(), third.Data());

  // The array is cut loose from the builder, so clearing the builder must leave it whole.
  const ByteArray snapshot = first.ToByteArray();
  first.Clear();
  EXPECT_EQ(snapshot.Length(), 102);
  EXPECT_EQ(snapshot.At(1), 'b');
  EXPECT_FALSE(snapshot.IsReadOnly());

  ByteBuilder moved = std::move(second);
  EXPECT_EQ(second.Capacity(), 0);  // NOLINT: moved-from builders hold no record
  EXPECT_EQ(moved.Capacity(), first.Capacity());
}

TEST(ByteBuilderSharing, CopiesMayBeMadeAndDroppedOnManyThreads) {
  std::vector<std::thread> threads;
  {
    // This handle dies at the end of the block, possibly while the threads still run. That works
    // because each lambda captures a handle of its own by value.
    const ByteBuilder shared(BytesFrom("shared"));
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([held = shared] {
        for (int i = 0; i < 10000; ++i) {
          ByteBuilder copy = held;
          ByteBuilder another;
          another = copy;
          if (another.Length() != 6) ADD_FAILURE() << "a copy lost the shared bytes";
        }
      });
  }
  // The threads hold the last handles now: whichever ends last frees the record.
  for (auto& thread : threads) thread.join();
}

}  // namespace
}  // namespace Ryx
