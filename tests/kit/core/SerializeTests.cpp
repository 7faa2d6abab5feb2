// The buffer and the writers, against golden texts written by hand
// from the writers' rules (never produced by the kit's own writer).
#include <gtest/gtest.h>

#include <string>

#include "kit/core/Alloc.h"
#include "kit/core/Serialize.h"
#include "tests/kit/core/KitTestSupport.h"
#include "tests/kit/core/TestSchema.h"

using namespace kit_test;

namespace {

// Walks one buffer through its growth steps. The capacity needed is the current length plus the
// new bytes plus one for the terminator.
TEST(Buffer, GrowthRuleAndTermination) {
  VASK_Buffer b;
  VASK_Buffer_Init(&b, 16);
  // Init only records the starting capacity; memory is first allocated by a write.
  EXPECT_EQ(b.data, nullptr);
  size_t n = 0;
  ASSERT_TRUE(VASK_Buffer_Write(&n, &b, "abc", 3));
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(b.capacity, 16u);  // the initial capacity is larger than needed
  // 3 + 12 + 1 is 16, which equals the capacity. Growth happens when the need reaches the capacity
  // and not only when it exceeds it, so the buffer doubles to 32.
  ASSERT_TRUE(VASK_Buffer_Write(&n, &b, "0123456789ab", 12));  // needed 16: not less than 16, grows
  EXPECT_EQ(b.capacity, 32u);
  EXPECT_STREQ(b.data, "abc0123456789ab");
  EXPECT_EQ(b.length, 15u);
  // 15 + 100 + 1 is 116, more than the doubled 64, so the exact need becomes the capacity.
  ASSERT_TRUE(VASK_Buffer_Write(&n, &b, std::string(100, 'x').c_str(), 100));
  EXPECT_EQ(b.capacity, 116u);  // needed beats the doubled capacity
  // Makes the next allocation fail. The write needs 115 + 200 + 1 = 316 bytes, so it has to grow
  // and cannot succeed within the existing block.
  VASK_Test_FailAllocationsAfter(0);
  EXPECT_FALSE(VASK_Buffer_Write(&n, &b, std::string(200, 'y').c_str(), 200));
  // Allocation must be restored before the buffer is used again, or the writes further down would
  // fail too.
  VASK_Test_FailAllocationsAfter(-1);
  // A failed write leaves the earlier text, its length and its terminator as they were.
  EXPECT_EQ(b.length, 115u);
  EXPECT_EQ(b.data[115], '\0');
  VASK_Buffer_Destroy(&b);
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.capacity, 0u);
  VASK_Buffer_Init(&b, 0);
  // Even an empty write on a zero-capacity buffer allocates one byte, so data becomes a valid
  // empty string instead of staying null.
  ASSERT_TRUE(VASK_Buffer_Write(&n, &b, "", 0));
  EXPECT_STREQ(b.data, "");
  EXPECT_EQ(b.capacity, 1u);
  VASK_Buffer_Destroy(&b);
}

// Builds a response tree and turns it into text through a growing buffer, so that tests can
// compare whole strings.
class Writers : public ::testing::Test {
 protected:
  void SetUp() override {
    VASK_XML_Struct_Init(&root);
    root.element = E_GetThingsResponse;
  }
  void TearDown() override { VASK_XML_Struct_Clear(&root); }

  // The tree used by the goldens; members are set out of schema order on purpose.
  void buildResponse() {
    VASK_XML_Struct* out = VASK_XML_Append_Struct(&root, E_output);
    VASK_XML_Struct* nested = VASK_XML_Append_Struct(out, E_nested);
    // note is an attribute in the schema while extra is a child element from the other namespace;
    // the two writers treat them differently.
    VASK_XML_Append_String(nested, E_extra, "e");
    VASK_XML_Append_String(nested, E_note, "n&");
    VASK_XML_Struct* items = VASK_XML_Append_Struct(out, E_items);
    VASK_XML_Struct* item = VASK_XML_Append_Struct(items, E_item);
    VASK_XML_Append_Int(item, E_count, 1);
    VASK_XML_Append_String(item, E_label, "x");
    // A second, empty item shows how a struct without members is written inside a list.
    VASK_XML_Append_Struct(items, E_item);
    VASK_XML_Append_Enum(out, E_kind, T_Kind, 1);
    // Quote and angle brackets separate the two escaping rules: JSON escapes only the quote, XML
    // all three.
    VASK_XML_Append_String(out, E_label, "a\"b<c>");
    VASK_XML_Append_IPAddress(out, E_addr, VASK_XML_IPAddress{{10, 0, 0, 1}});
    VASK_XML_Append_Bool(out, E_flag, 1);
    VASK_XML_Append_Int(out, E_count, 5);
    VASK_XML_Struct* effects = VASK_XML_Append_Struct(&root, E_sideEffects);
    VASK_XML_Append_String(effects, E_string, "s1");
    VASK_XML_Append_String(effects, E_string, "s2");
    VASK_XML_Append_String(&root, E_error, "none");
    VASK_XML_Append_Enum(&root, E_result, T_Result, RES_OK);
  }

  // Without a node the whole root is written from row 0. A test that passes a node must also pass
  // the row describing it, because the writer takes names and child order from that row.
  std::string write(uint32_t flags, int32_t row = 0, const VASK_XML_Member* node = nullptr,
                    const VASK_XML_Schema* schema = &kResponseSchema) {
    VASK_Buffer b;
    VASK_Buffer_Init(&b, 0);
    size_t n = 0;
    // A failed check here does not stop the function, so the buffer is still destroyed below.
    EXPECT_TRUE(VASK_XML_Serialize(&n, VASK_Buffer_Write, &b, schema, node ? node : &root, flags, row));
    // data stays null if nothing was written, and a string must not be built from a null pointer.
    std::string text = b.data ? std::string(b.data, b.length) : std::string();
    // The reported count has to match the bytes that reached the buffer.
    EXPECT_EQ(n, text.size());
    VASK_Buffer_Destroy(&b);
    return text;
  }

  VASK_XML_Struct root;
  LogCapture log;
};

// Members appear in schema order, not in the order they were appended. Pretty output breaks lines
// but does not indent. The note attribute has no place in JSON and is left out, while sideEffects
// and items become arrays without the names of their entries.
const char kPrettyJson[] =
    "{\n"
    "\"result\": \"OK\",\n"
    "\"error\": \"none\",\n"
    "\"sideEffects\": [\n"
    "\"s1\",\n"
    "\"s2\"\n"
    "],\n"
    "\"output\": {\n"
    "\"count\": 5,\n"
    "\"flag\": true,\n"
    "\"addr\": \"10.0.0.1\",\n"
    "\"label\": \"a\\\"b<c>\",\n"
    "\"kind\": \"large\",\n"
    "\"items\": [\n"
    "{\n"
    "\"label\": \"x\",\n"
    "\"count\": 1\n"
    "},\n"
    "{}\n"
    "],\n"
    "\"nested\": {\n"
    "\"extra\": \"e\"\n"
    "}\n"
    "}\n"
    "}";

// The same content as the pretty text without line breaks and without the space after each colon.
const char kCompactJson[] =
    "{\"result\":\"OK\",\"error\":\"none\",\"sideEffects\":[\"s1\",\"s2\"],\"output\":{\"count\":5,\"flag\":true,"
    "\"addr\":\"10.0.0.1\",\"label\":\"a\\\"b<c>\",\"kind\":\"large\",\"items\":[{\"label\":\"x\",\"count\":1},{}],"
    "\"nested\":{\"extra\":\"e\"}}}";

// The namespace is declared on the root and again only on extra, which belongs to a different one.
// note becomes an attribute of nested, the empty item still gets a start and an end tag on
// separate lines, and no newline follows the last tag.
const char kPrettyXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<GetThingsResponse xmlns=\"urn:test:core/\">\n"
    "<result>OK</result>\n"
    "<error>none</error>\n"
    "<sideEffects>\n"
    "<string>s1</string>\n"
    "<string>s2</string>\n"
    "</sideEffects>\n"
    "<output>\n"
    "<count>5</count>\n"
    "<flag>true</flag>\n"
    "<addr>10.0.0.1</addr>\n"
    "<label>a&quot;b&lt;c&gt;</label>\n"
    "<kind>large</kind>\n"
    "<items>\n"
    "<item>\n"
    "<label>x</label>\n"
    "<count>1</count>\n"
    "</item>\n"
    "<item>\n"
    "</item>\n"
    "</items>\n"
    "<nested note=\"n&amp;\">\n"
    "<extra xmlns=\"urn:test:other/\">e</extra>\n"
    "</nested>\n"
    "</output>\n"
    "</GetThingsResponse>";

// Only the line breaks differ from the pretty text; the declaration, namespaces and escapes are
// the same.
const char kCompactXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<GetThingsResponse xmlns=\"urn:test:core/\"><result>OK</result><error>none</error><sideEffects>"
    "<string>s1</string><string>s2</string></sideEffects><output><count>5</count><flag>true</flag>"
    "<addr>10.0.0.1</addr><label>a&quot;b&lt;c&gt;</label><kind>large</kind><items><item><label>x</label>"
    "<count>1</count></item><item></item></items><nested note=\"n&amp;\"><extra xmlns=\"urn:test:other/\">e</extra>"
    "</nested></output></GetThingsResponse>";

TEST_F(Writers, GoldenJsonPrettyAndCompact) {
  buildResponse();
  EXPECT_EQ(write(VASK_XML_SERIALIZE_JSON), kPrettyJson);
  EXPECT_EQ(write(VASK_XML_SERIALIZE_JSON | VASK_XML_SERIALIZE_COMPACT), kCompactJson);
}

TEST_F(Writers, GoldenXmlPrettyAndCompact) {
  buildResponse();
  // With no flags set, the result is pretty XML with the declaration.
  EXPECT_EQ(write(0), kPrettyXml);
  EXPECT_EQ(write(VASK_XML_SERIALIZE_COMPACT), kCompactXml);
}

// sideEffects and output are both filled in, yet neither is written: error mode skips their rows
// whatever they hold. Both formats must agree on this.
TEST_F(Writers, ErrorModeWritesOnlyRowsKeptInErrorMode) {
  buildResponse();
  EXPECT_EQ(write(VASK_XML_SERIALIZE_JSON | VASK_XML_SERIALIZE_COMPACT | VASK_XML_SERIALIZE_ERROR_MODE),
            "{\"result\":\"OK\",\"error\":\"none\"}");
  EXPECT_EQ(write(VASK_XML_SERIALIZE_COMPACT | VASK_XML_SERIALIZE_ERROR_MODE),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><GetThingsResponse xmlns=\"urn:test:core/\">"
            "<result>OK</result><error>none</error></GetThingsResponse>");
}

TEST_F(Writers, EveryValueTypeInCompactJson) {
  VASK_XML_Struct* out = VASK_XML_Append_Struct(&root, E_output);
  // This is -2^40, which would be damaged if the value passed through 32 bits.
  VASK_XML_Append_Long(out, E_big, -1099511627776LL);
  VASK_XML_Append_MACAddress(out, E_mac, VASK_XML_MACAddress{{0, 0x1b, 0x2c, 0x3d, 0x4e, 0xff}});
  VASK_XML_IPv6Address v6 = {};
  v6.bytes[0] = 0xfe;
  v6.bytes[1] = 0x80;
  v6.bytes[15] = 1;
  VASK_XML_Append_IPv6Address(out, E_v6, v6);
  VASK_XML_Append_DateTime(out, E_when, 1338552000);
  VASK_XML_Append_Blob(out, E_blob, reinterpret_cast<const uint8_t*>("ABC"), 3);
  VASK_XML_UUID id = {{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0, 1, 2, 3, 4, 5, 6, 7}};
  VASK_XML_Append_UUID(out, E_id, id);
  // A blank member and an enum value of -1, which has no name, both come out as empty text rather
  // than being skipped.
  VASK_XML_Append_Blank(out, E_label);
  VASK_XML_Append_Enum(out, E_kind, T_Kind, -1);
  VASK_XML_Append_Bool(out, E_flag, 0);
  VASK_XML_Append_Struct(out, E_items);
  // MAC digits are upper case and UUID digits lower case, IPv6 is written as eight full groups
  // without "::", time is UTC and the blob is Base64 ("ABC" gives "QUJD"). An items struct without
  // entries is "[]" and not "{}", since its row describes a list.
  EXPECT_EQ(write(VASK_XML_SERIALIZE_JSON | VASK_XML_SERIALIZE_COMPACT, RR_output, out),
            "{\"big\":-1099511627776,\"flag\":false,\"mac\":\"00:1B:2C:3D:4E:FF\","
            "\"v6\":\"fe80:0000:0000:0000:0000:0000:0000:0001\",\"label\":\"\",\"kind\":\"\","
            "\"when\":\"2012-06-01T12:00:00Z\",\"blob\":\"QUJD\",\"id\":\"01234567-89ab-cdef-0001-020304050607\","
            "\"items\":[]}");
  // The bare flag drops the XML declaration only; the outer tag and its namespace stay.
  EXPECT_EQ(write(VASK_XML_SERIALIZE_COMPACT | VASK_XML_SERIALIZE_BARE, RR_output, out),
            "<output xmlns=\"urn:test:core/\"><big>-1099511627776</big><flag>false</flag><mac>00:1B:2C:3D:4E:FF</mac>"
            "<v6>fe80:0000:0000:0000:0000:0000:0000:0001</v6><label></label><kind></kind>"
            "<when>2012-06-01T12:00:00Z</when><blob>QUJD</blob><id>01234567-89ab-cdef-0001-020304050607</id>"
            "<items></items></output>");
}

// Pretty JSON keeps an empty struct on one line, whereas pretty XML still breaks the line between
// its two tags.
TEST_F(Writers, EmptyStructs) {
  VASK_XML_Struct* out = VASK_XML_Append_Struct(&root, E_output);
  EXPECT_EQ(write(VASK_XML_SERIALIZE_JSON, RR_output, out), "{}");
  EXPECT_EQ(write(VASK_XML_SERIALIZE_BARE, RR_output, out), "<output xmlns=\"urn:test:core/\">\n</output>");
}

TEST_F(Writers, ControlCharactersAndTypeMismatch) {
  VASK_XML_Struct* out = VASK_XML_Append_Struct(&root, E_output);
  // The quotes around 7 in the JSON come from the member's String type, not from the row.
  VASK_XML_Append_String(out, E_count, "7");  // element matches a row, type differs: written with its own text
  VASK_XML_Append_String(out, E_label, "tab\there\x01\\");
  EXPECT_EQ(write(VASK_XML_SERIALIZE_JSON | VASK_XML_SERIALIZE_COMPACT, RR_output, out),
            "{\"count\":\"7\",\"label\":\"tab\\u0009here\\u0001\\\\\"}");
  EXPECT_EQ(write(VASK_XML_SERIALIZE_BARE | VASK_XML_SERIALIZE_COMPACT, RR_output, out),
            "<output xmlns=\"urn:test:core/\"><count>7</count><label>tab\there\xEF\xBF\xBD\\</label></output>");
}

// A bare value at the top level is written as plain text, with no tag, quotes or escaping, and the
// result is the same in both formats.
TEST_F(Writers, BareTopLevelValues) {
  VASK_XML_Member* count = VASK_XML_Append_Int(&root, E_count, 42);
  EXPECT_EQ(write(VASK_XML_SERIALIZE_BARE | VASK_XML_SERIALIZE_JSON, RR_count, count), "42");
  EXPECT_EQ(write(VASK_XML_SERIALIZE_BARE, RR_count, count), "42");
  VASK_XML_Member* label = VASK_XML_Append_String(&root, E_label, "<&>");
  EXPECT_EQ(write(VASK_XML_SERIALIZE_BARE, RR_label, label), "<&>");  // no escaping
  EXPECT_EQ(write(VASK_XML_SERIALIZE_BARE | VASK_XML_SERIALIZE_JSON, RR_label, label), "<&>");
  EXPECT_EQ(write(VASK_XML_SERIALIZE_JSON, RR_label, label), "<&>");  // the enclosing struct writes quotes
  // Without the bare flag the same value gets the declaration, its own tag with the namespace, and
  // escaping.
  EXPECT_EQ(write(VASK_XML_SERIALIZE_COMPACT, RR_label, label),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><label xmlns=\"urn:test:core/\">&lt;&amp;&gt;</label>");
}

TEST_F(Writers, RequestWithAttributeAndForeignNamespace) {
  // The fixture sets the response element; the request schema's row 0 describes GetThings, so the
  // root has to be renamed before writing.
  root.element = E_GetThings;
  VASK_XML_Struct* nested = VASK_XML_Append_Struct(&root, E_nested);
  // The quote inside the value must become &quot;, since a raw one would end the attribute early.
  // JSON leaves note out here as well.
  VASK_XML_Append_String(nested, E_note, "q\"");
  VASK_XML_Append_String(nested, E_extra, "x");
  VASK_XML_Append_String(&root, E_label, "L");
  EXPECT_EQ(write(0, 0, nullptr, &kRequestSchema),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<GetThings xmlns=\"urn:test:core/\">\n"
            "<label>L</label>\n"
            "<nested note=\"q&quot;\">\n"
            "<extra xmlns=\"urn:test:other/\">x</extra>\n"
            "</nested>\n"
            "</GetThings>");
  EXPECT_EQ(write(VASK_XML_SERIALIZE_JSON, 0, nullptr, &kRequestSchema),
            "{\n\"label\": \"L\",\n\"nested\": {\n\"extra\": \"x\"\n}\n}");
}

// Repeats the write with a sink that stops accepting at each possible size, so that a refusal at
// any point in the output has to be passed back as failure.
TEST_F(Writers, EveryRefusedWriteFails) {
  buildResponse();
  for (uint32_t flags : {0u, 8u}) {
    const std::string whole = write(flags);
    // The budget stops one short of the full length, because a sink that can take the whole text
    // would rightly succeed.
    for (size_t budget = 0; budget < whole.size(); ++budget) {
      LimitedSink sink{"", budget};
      size_t n = 0;
      EXPECT_FALSE(VASK_XML_Serialize(&n, LimitedWrite, &sink, &kResponseSchema, &root, flags, 0)) << budget;
      // What did get through must be an exact beginning of the full text, with nothing skipped or
      // reordered before the refusal.
      EXPECT_EQ(whole.compare(0, sink.text.size(), sink.text), 0);
    }
  }
}

}  // namespace
