// Parse and format tables per type.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "kit/core/Members.h"
#include "kit/core/Messages.h"
#include "tests/kit/core/KitTestSupport.h"

using kit_test::LogCapture;
using kit_test::StringWrite;

namespace {

struct IntCase {
  const char* text;
  bool ok;
  // Wide enough for the limits of both the 32-bit and the 64-bit table.
  long long value;
};

TEST(ValueTexts, IntTable) {
  // 4294967297 is 2^32 + 1, which would turn into 1 if cut to 32 bits, so it catches a parser that
  // wraps instead of failing.
  const IntCase cases[] = {
      {"0", true, 0},           {"  42  ", true, 42},         {"+7", true, 7},
      {"-2147483648", true, INT_MIN}, {"2147483647", true, INT_MAX},
      {"2147483648", false, 0},  // out of range fails instead of wrapping
      {"4294967297", false, 0},  {"-2147483649", false, 0},   {"", false, 0},
      {"-", false, 0},          {"1 2", false, 0},            {"0x10", false, 0},
      {"\t\n12\r\v\f", true, 12}, {"12a", false, 0},
  };
  for (const auto& c : cases) {
    // A capture per case, so the line counts below belong to this text alone.
    LogCapture log;
    // 99 is not an expected result in the table, so finding it afterwards shows that the parser
    // left the target untouched.
    int32_t v = 99;
    EXPECT_EQ(VASK_XML_Parse_Int(&v, c.text), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
      EXPECT_TRUE(log.lines.empty());
    } else {
      EXPECT_EQ(v, 99) << "unchanged on failure: " << c.text;
      // ASSERT rather than EXPECT, because the next lines read lines[0].
      ASSERT_EQ(log.lines.size(), 1u) << c.text;
      EXPECT_EQ(log.lines[0].first, 0);
      EXPECT_EQ(log.lines[0].second, std::string("Failed to deserialize Int value:\n") + c.text + "\n");
    }
  }
}

TEST(ValueTexts, LongTable) {
  // 18446744073709551617 is 2^64 + 1, the 64-bit counterpart of the wrapping case in IntTable.
  const IntCase cases[] = {
      {"-9223372036854775808", true, LLONG_MIN}, {"9223372036854775807", true, LLONG_MAX},
      {"9223372036854775808", false, 0},         {"-9223372036854775809", false, 0},
      {"18446744073709551617", false, 0},        {" -5 ", true, -5},
  };
  for (const auto& c : cases) {
    LogCapture log;
    int64_t v = 99;
    EXPECT_EQ(VASK_XML_Parse_Long(&v, c.text), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 99) << c.text;
    if (!c.ok) { EXPECT_EQ(log.count(std::string("Failed to deserialize Long value:\n") + c.text + "\n"), 1u); }
  }
}

TEST(ValueTexts, Bool) {
  LogCapture log;
  int32_t v = 5;
  EXPECT_TRUE(VASK_XML_Parse_Bool(&v, "true"));
  EXPECT_EQ(v, 1);
  EXPECT_TRUE(VASK_XML_Parse_Bool(&v, "false"));
  EXPECT_EQ(v, 0);
  // Bool matching is exact: upper case, surrounding space and digits fail, whereas the number
  // parsers accept surrounding white space.
  EXPECT_FALSE(VASK_XML_Parse_Bool(&v, "TRUE"));
  EXPECT_FALSE(VASK_XML_Parse_Bool(&v, " true"));
  EXPECT_FALSE(VASK_XML_Parse_Bool(&v, "1"));
  EXPECT_EQ(log.count("Failed to deserialize Bool value:\nTRUE\n"), 1u);
  std::string out;
  size_t n = 0;
  // Any non-zero value, here 7, must print as "true".
  EXPECT_TRUE(VASK_XML_Format_Bool(&n, StringWrite, &out, 7, false));
  EXPECT_TRUE(VASK_XML_Format_Bool(&n, StringWrite, &out, 0, true));
  // The explicit length of 10 keeps the final NUL in the comparison: 4 + 5 characters plus the
  // terminator requested by the last argument of the second call.
  EXPECT_EQ(out, std::string("truefalse\0", 10));
  // The count is set by each call, not added up: "false" and its NUL make 6.
  EXPECT_EQ(n, 6u);
}

TEST(ValueTexts, IPAddress) {
  LogCapture log;
  VASK_XML_IPAddress v = {{9, 9, 9, 9}};
  EXPECT_TRUE(VASK_XML_Parse_IPAddress(&v, "  1.2.3.4 "));
  EXPECT_EQ(VASK_XML_IPAddress_ToInt(v), 0x01020304u);
  for (const char* bad : {"1.2.3.256", "1.2.3", "1.2.3.4.5", "1..2.3", "1.2.3.0004", "a.b.c.d"}) {
    VASK_XML_IPAddress w = {{7, 7, 7, 7}};
    EXPECT_FALSE(VASK_XML_Parse_IPAddress(&w, bad)) << bad;
    EXPECT_EQ(VASK_XML_IPAddress_ToInt(w), 0x07070707u);
  }
  for (const char* zero : {"", "   "}) {
    VASK_XML_IPAddress w = {{7, 7, 7, 7}};
    EXPECT_TRUE(VASK_XML_Parse_IPAddress(&w, zero));
    EXPECT_EQ(VASK_XML_IPAddress_ToInt(w), 0u);
  }
  std::string out;
  // The byte count is optional; a null pointer is passed when it isn't wanted.
  EXPECT_TRUE(VASK_XML_Format_IPAddress(nullptr, StringWrite, &out, VASK_XML_IPAddress_FromInt(0xC0A80101), false));
  EXPECT_EQ(out, "192.168.1.1");
  VASK_XML_IPAddress a = VASK_XML_IPAddress_FromInt(0x0A000001), b = {{10, 0, 0, 1}};
  EXPECT_TRUE(VASK_XML_Equal_IPAddress(&a, &b));
}

TEST(ValueTexts, MACAddress) {
  LogCapture log;
  VASK_XML_MACAddress v;
  ASSERT_TRUE(VASK_XML_Parse_MACAddress(&v, "0a:1B:2c:3D:4e:5F"));
  const uint8_t expected[6] = {0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f};
  EXPECT_EQ(std::memcmp(v.bytes, expected, 6), 0);
  std::string out;
  EXPECT_TRUE(VASK_XML_Format_MACAddress(nullptr, StringWrite, &out, v, false));
  // Digits are read in either case but written in upper case.
  EXPECT_EQ(out, "0A:1B:2C:3D:4E:5F");
  // Exactly six groups of two digits joined by colons are required: one group short, one too many,
  // a one-digit group and dashes all fail.
  for (const char* bad : {"0a:1b:2c:3d:4e", "0a:1b:2c:3d:4e:5f:60", "a:1b:2c:3d:4e:5f", "0a-1b-2c-3d-4e-5f"})
    EXPECT_FALSE(VASK_XML_Parse_MACAddress(&v, bad)) << bad;
  // Blank text gives the all-zero address, as for IPAddress.
  ASSERT_TRUE(VASK_XML_Parse_MACAddress(&v, " "));
  const uint8_t zero[6] = {};
  EXPECT_EQ(std::memcmp(v.bytes, zero, 6), 0);
}

TEST(ValueTexts, UUID) {
  LogCapture log;
  VASK_XML_UUID v;
  ASSERT_TRUE(VASK_XML_Parse_UUID(&v, " 0123ABCD-4567-89ab-CDEF-0123456789ab\n"));
  std::string out;
  EXPECT_TRUE(VASK_XML_Format_UUID(nullptr, StringWrite, &out, v, false));
  EXPECT_EQ(out, "0123abcd-4567-89ab-cdef-0123456789ab");
  // Bytes follow the text order: the first pair "01" is byte 0 and the last pair "ab" byte 15,
  // with no swapping inside the first groups.
  EXPECT_EQ(v.bytes[0], 0x01);
  EXPECT_EQ(v.bytes[15], 0xab);
  // Empty text is refused here, unlike the address types. The others lack the dashes or are one
  // digit short or long.
  for (const char* bad : {"", "0123abcd456789abcdef0123456789ab", "0123abcd-4567-89ab-cdef-0123456789a",
                          "0123abcd-4567-89ab-cdef-0123456789abc"})
    EXPECT_FALSE(VASK_XML_Parse_UUID(&v, bad)) << bad;
}

std::string ipv6Hex(const VASK_XML_IPv6Address& v) {
  return kit_test::Hex(std::string(reinterpret_cast<const char*>(v.bytes), 16));
}

TEST(ValueTexts, IPv6Address) {
  LogCapture log;
  VASK_XML_IPv6Address v;
  ASSERT_TRUE(VASK_XML_Parse_IPv6Address(&v, "fe80::1"));
  // Two groups are written out, so "::" stands for six zero groups, or 12 bytes.
  EXPECT_EQ(ipv6Hex(v), "fe 80 00 00 00 00 00 00 00 00 00 00 00 00 00 01");
  std::string out;
  EXPECT_TRUE(VASK_XML_Format_IPv6Address(nullptr, StringWrite, &out, v, false));
  // Formatting doesn't shorten: each group has four lower-case digits and zero runs are written in
  // full.
  EXPECT_EQ(out, "fe80:0000:0000:0000:0000:0000:0000:0001");
  ASSERT_TRUE(VASK_XML_Parse_IPv6Address(&v, "::ffff:10.0.0.1"));
  EXPECT_EQ(ipv6Hex(v), "00 00 00 00 00 00 00 00 00 00 ff ff 0a 00 00 01");
  ASSERT_TRUE(VASK_XML_Parse_IPv6Address(&v, " 1:2:3:4:5:6:7:8 "));
  EXPECT_EQ(ipv6Hex(v), "00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08");
  ASSERT_TRUE(VASK_XML_Parse_IPv6Address(&v, "1::"));
  EXPECT_EQ(ipv6Hex(v), "00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  ASSERT_TRUE(VASK_XML_Parse_IPv6Address(&v, "::2"));
  EXPECT_EQ(v.bytes[15], 2);
  // Six groups fill 12 bytes and the dotted part the last 4. With seven groups before it the total
  // would be 18, which is why that form is in the list of refused texts.
  ASSERT_TRUE(VASK_XML_Parse_IPv6Address(&v, "1:2:3:4:5:6:1.2.3.4"));
  EXPECT_EQ(ipv6Hex(v), "00 01 00 02 00 03 00 04 00 05 00 06 01 02 03 04");
  ASSERT_TRUE(VASK_XML_Parse_IPv6Address(&v, ""));
  EXPECT_EQ(ipv6Hex(v), "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  for (const char* bad : {"::", "1:2:3:4:5:6:7", "1:2:3:4:5:6:7:8:9", "12345::1", "1::2::3", ":1::2", "1:2:",
                          "1::2:", "g::1", "1:2:3:4:5:6:7:1.2.3.4", "::1.2.3", "1::2 x"})
    EXPECT_FALSE(VASK_XML_Parse_IPv6Address(&v, bad)) << bad;
  EXPECT_EQ(log.count("Failed to deserialize IPv6Address value:\n::\n"), 1u);
}

TEST(ValueTexts, DateTime) {
  LogCapture log;
  int32_t a = 0, b = 0, c = 0;
  ASSERT_TRUE(VASK_XML_Parse_DateTime(&a, "2012-06-01T12:00:00Z"));
  ASSERT_TRUE(VASK_XML_Parse_DateTime(&b, "2012-06-01T12:00:00.250Z"));
  // An offset is subtracted to reach UTC: 14:00 at +02:00 is 12:00Z, and 10:30 at -01:30 further
  // down is also 12:00Z.
  ASSERT_TRUE(VASK_XML_Parse_DateTime(&c, "2012-06-01T14:00:00+02:00"));
  EXPECT_EQ(a, 1338552000);
  // The fraction .250 is dropped, since the result counts whole seconds.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  ASSERT_TRUE(VASK_XML_Parse_DateTime(&c, " 2012-06-01T10:30:00-01:30 "));
  EXPECT_EQ(c, a);
  std::string out;
  EXPECT_TRUE(VASK_XML_Format_DateTime(nullptr, StringWrite, &out, a, false));
  EXPECT_EQ(out, "2012-06-01T12:00:00Z");
  // values beyond the signed 32-bit range fail; fields are range-checked.
  for (const char* bad : {"2038-01-19T03:14:08Z", "1901-12-13T20:45:51Z", "2012-13-01T00:00:00Z",
                          "2012-00-01T00:00:00Z", "2012-06-32T00:00:00Z", "2012-04-31T00:00:00Z",
                          "2012-06-01T24:00:00Z", "2012-06-01T12:60:00Z", "2012-06-01t12:00:00Z",
                          "2012-6-01T12:00:00Z", "2012-06-01T12:00:00+2:00", "2012-06-01T12:00:00Zx"}) {
    int32_t v = 77;
    EXPECT_FALSE(VASK_XML_Parse_DateTime(&v, bad)) << bad;
    EXPECT_EQ(v, 77);
  }
  // The largest value that still fits, one second before the first refused text above.
  // 1901-12-13T20:45:51Z lies one second below INT32_MIN in the same way.
  int32_t edge = 0;
  EXPECT_TRUE(VASK_XML_Parse_DateTime(&edge, "2038-01-19T03:14:07Z"));
  EXPECT_EQ(edge, INT32_MAX);
  EXPECT_EQ(VASK_XML_MakeDateTime(2012, 6, 1, 12, 0, 0, true), 1338552000);
  // February has 29 days in 2012, so the 30th isn't a date and yields -1 rather than rolling into
  // March.
  EXPECT_EQ(VASK_XML_MakeDateTime(2012, 2, 30, 0, 0, 0, true), -1);
  struct tm t;
  ASSERT_TRUE(VASK_XML_UTCTime(1338552000, &t));
  EXPECT_EQ(t.tm_hour, 12);
  int32_t local = 0;
  ASSERT_TRUE(VASK_XML_Parse_DateTime(&local, "2012-06-01T12:00:00"));  // local time of the computer
  // Converting back with the same local rules makes the hour check independent of the time zone
  // the test runs in.
  ASSERT_TRUE(VASK_XML_LocalTime(local, &t));
  EXPECT_EQ(t.tm_hour, 12);
  EXPECT_EQ(t.tm_mday, 1);
}

TEST(ValueTexts, Blob) {
  LogCapture log;
  uint8_t buffer[8] = {};
  // size goes in as the buffer's capacity and comes out as the decoded length, so it must be set
  // again before each call.
  size_t size = sizeof buffer;
  EXPECT_TRUE(VASK_XML_Parse_Blob(buffer, &size, "QQ=="));
  EXPECT_EQ(size, 1u);
  EXPECT_EQ(buffer[0], 0x41);
  size = sizeof buffer;
  EXPECT_TRUE(VASK_XML_Parse_Blob(buffer, &size, "QU\nJD"));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size), "ABC");
  for (const char* bad : {"QQ", "QQ=", "Q===", "QQ==Q", "QQ=A", "Q$=="}) {
    size = sizeof buffer;
    EXPECT_FALSE(VASK_XML_Parse_Blob(buffer, &size, bad)) << bad;
  }
  EXPECT_EQ(log.count("Failed to deserialize blob value:\nQQ\n"), 1u);
  // A null buffer with size 0 only measures. "QUJD" gives 3 bytes and "QUI=" 2, so 5 is reported
  // and the call succeeds.
  size = 0;
  EXPECT_TRUE(VASK_XML_Parse_Blob(nullptr, &size, " QUJD QUI= "));
  EXPECT_EQ(size, 5u);
  size = 2;
  EXPECT_FALSE(VASK_XML_Parse_Blob(buffer, &size, "QUJD"));  // too small: size still reported
  EXPECT_EQ(size, 3u);
  size = 4;
  EXPECT_TRUE(VASK_XML_Parse_Blob(buffer, &size, ""));
  EXPECT_EQ(size, 0u);
  std::string out;
  size_t n = 0;
  const uint8_t abc[] = {'A', 'B', 'C', 'D'};
  EXPECT_TRUE(VASK_XML_Format_Blob(&n, StringWrite, &out, abc, 4, true));
  EXPECT_EQ(out, std::string("QUJDRA==\0", 9));
  // Four bytes encode to 8 characters with padding, and the terminator makes 9.
  EXPECT_EQ(n, 9u);
}

TEST(ValueTexts, StringAndIntFormat) {
  std::string out;
  size_t n = 0;
  EXPECT_TRUE(VASK_XML_Format_String(&n, StringWrite, &out, "a\"b", true));
  // The quote comes out unchanged: formatting doesn't escape.
  EXPECT_EQ(out, std::string("a\"b\0", 4));
  EXPECT_EQ(n, 4u);
  out.clear();
  EXPECT_TRUE(VASK_XML_Format_Int(&n, StringWrite, &out, INT_MIN, false));
  EXPECT_TRUE(VASK_XML_Format_Long(&n, StringWrite, &out, LLONG_MAX, false));
  // The two numbers run together because the second call appends to the same string.
  EXPECT_EQ(out, "-21474836489223372036854775807");
}

TEST(ValueTexts, BoundedSinkFormatsIntoFixedBuffer) {
  char buffer[16];
  VASK_BoundedSink sink = {buffer, sizeof buffer, 0};
  size_t n = 0;
  EXPECT_TRUE(VASK_XML_Format_IPAddress(&n, VASK_Bounded_Write, &sink, VASK_XML_IPAddress_FromInt(0xFFFFFFFF), true));
  // The longest dotted address has 15 characters, so with its NUL it fills the 16 bytes exactly.
  EXPECT_STREQ(buffer, "255.255.255.255");
  EXPECT_EQ(n, 16u);
  VASK_BoundedSink small = {buffer, 4, 0};
  EXPECT_FALSE(VASK_XML_Format_IPAddress(&n, VASK_Bounded_Write, &small, VASK_XML_IPAddress_FromInt(0), true));
  VASK_BoundedSink tiny = {buffer, 3, 0};
  EXPECT_FALSE(VASK_XML_Format_Int(&n, VASK_Bounded_Write, &tiny, 12345, false));
  // After the failed write of "12345" the position stands at the capacity of 3 and not beyond it.
  EXPECT_EQ(tiny.position, 3u);
}

}  // namespace
