// Lookups, validation in both modes and the error formatter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kit/core/Schema.h"
#include "tests/kit/core/KitTestSupport.h"
#include "tests/kit/core/TestSchema.h"

using namespace kit_test;

namespace {

// Names are passed as begin and end pointers, where a null end means the text runs to its
// terminator. A successful lookup overwrites the index, so the odd starting value 9 cannot pass
// for a result.
TEST(SchemaLookup, NamespacesAndElements) {
  uint32_t ns = 9;
  EXPECT_TRUE(VASK_XML_Find_Namespace(&ns, &kResponseSchema, "urn:test:other/", nullptr));
  EXPECT_EQ(ns, 1u);
  const char text[] = "urn:test:core/xyz";
  // "urn:test:core/" is 14 characters, so text + 14 ends just after the slash and matches. One
  // character less drops the slash, and a null end takes in "xyz"; both must fail, because the
  // match is on the whole name and not on a prefix.
  EXPECT_TRUE(VASK_XML_Find_Namespace(&ns, &kResponseSchema, text, text + 14));
  EXPECT_EQ(ns, 0u);
  EXPECT_FALSE(VASK_XML_Find_Namespace(&ns, &kResponseSchema, text, text + 13));
  EXPECT_FALSE(VASK_XML_Find_Namespace(&ns, &kResponseSchema, text, nullptr));
  int32_t e = -5;
  // Looks up each table entry by its own namespace and name and expects its own index back. This
  // also fails if two entries share the same pair, since one of them would come back under the
  // other's index.
  for (int32_t i = 0; i < int32_t(kResponseSchema.elementCount); ++i) {
    const auto& info = kResponseSchema.elements[i];
    ASSERT_TRUE(VASK_XML_Find_Element(&e, &kResponseSchema, kResponseSchema.namespaces[info.namespaceIndex], nullptr,
                                      info.name, nullptr));
    EXPECT_EQ(e, i);
  }
  // The name alone is not enough: "label" belongs to the core namespace and must not be found
  // under the other one.
  EXPECT_FALSE(VASK_XML_Find_Element(&e, &kResponseSchema, "urn:test:other/", nullptr, "label", nullptr));
  const char name[] = "itemsX";
  // name + 4 cuts "itemsX" to "item". The table also has an "items" element, so a lookup that read
  // past the end pointer would miss or pick the wrong entry.
  EXPECT_TRUE(VASK_XML_Find_Element(&e, &kResponseSchema, "urn:test:core/", nullptr, name, name + 4));
  EXPECT_EQ(e, E_item);
  EXPECT_FALSE(VASK_XML_Find_Element(&e, &kResponseSchema, "urn:test:core/", nullptr, "Item", nullptr));
}

// A path is the namespace text followed directly by the element name, and the lookup has to find
// where one stops and the other starts.
TEST(SchemaLookup, ElementByPath) {
  int32_t e = -1;
  EXPECT_TRUE(VASK_XML_Find_ElementByPath(&e, &kRequestSchema, "urn:test:core/GetThings", nullptr));
  EXPECT_EQ(e, E_GetThings);
  // A table whose namespace lacks the trailing "/".
  const char* const bare[] = {"urn:test:core"};
  // Borrows the request schema's elements and replaces only the namespace table, so the same path
  // must resolve whether the slash is stored in the namespace or only present in the path.
  const VASK_XML_Schema noSlash = {1, bare, kRequestSchema.elementCount, kRequestSchema.elements, 0, nullptr, nullptr};
  // Reset so that the next check cannot pass on the index left by the previous lookup.
  e = -1;
  EXPECT_TRUE(VASK_XML_Find_ElementByPath(&e, &noSlash, "urn:test:core/GetThings", nullptr));
  EXPECT_EQ(e, E_GetThings);
  EXPECT_FALSE(VASK_XML_Find_ElementByPath(&e, &kRequestSchema, "GetThings", nullptr));
  const char text[] = "urn:test:core/labelXX";
  // The namespace takes 14 characters and "label" 5, so text + 19 stops before the "XX".
  EXPECT_TRUE(VASK_XML_Find_ElementByPath(&e, &kRequestSchema, text, text + 19));
  EXPECT_EQ(e, E_label);
}

// Child rows come back as a half-open range: first is the first child and end is one past the
// last. For the root that is rows 1 to 4, and the deeper rows stay outside the range.
TEST(SchemaLookup, ChildRows) {
  int32_t first = -1, end = -1;
  const VASK_XML_SchemaNode* n = VASK_XML_Find_ChildNodes(&first, &end, &kResponseSchema, RR_root);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(first, 1);  // row 0 never belongs to its own children
  EXPECT_EQ(end, 5);
  EXPECT_EQ(n, &kResponseSchema.nodes[1]);
  EXPECT_TRUE(VASK_XML_Find_ChildNodes(&first, &end, &kResponseSchema, RR_output));
  EXPECT_EQ(first, RR_count);
  EXPECT_EQ(end, RR_items + 2);
  // A row without children gives a null pointer rather than an empty range, so callers have to
  // test the pointer before using first and end.
  EXPECT_EQ(VASK_XML_Find_ChildNodes(&first, &end, &kResponseSchema, RR_count), nullptr);
  EXPECT_EQ(VASK_XML_Find_ChildNodes(&first, &end, &kResponseSchema, RR_itemCount), nullptr);
  int32_t row = -1;
  // E_count has a row under output and another under item. The search is limited to the given
  // parent, so it must return RR_itemCount and not RR_count.
  EXPECT_NE(VASK_XML_Find_ChildNode(&row, &kResponseSchema, RR_item, E_count), nullptr);
  EXPECT_EQ(row, RR_itemCount);
  EXPECT_EQ(VASK_XML_Find_ChildNode(&row, &kResponseSchema, RR_item, E_big), nullptr);
  EXPECT_NE(VASK_XML_Find_ChildNodeByName(&row, &kResponseSchema, RR_nested, "note"), nullptr);
  EXPECT_EQ(row, RR_note);
  // The row output is optional; a caller who only needs the node may pass null.
  EXPECT_EQ(VASK_XML_Find_ChildNodeByName(nullptr, &kResponseSchema, RR_nested, "label"), nullptr);
  int32_t f = -1, g = -1;
  // Smallest range: row 0 has the single child row 1, so end is 2.
  EXPECT_TRUE(VASK_XML_Find_ChildNodes(&f, &g, &kChainSchema, 0));
  EXPECT_EQ(f, 1);
  EXPECT_EQ(g, 2);
}

// Holds a response tree that each test fills with just the members it needs, plus a capture of the
// log lines the validator writes.
class Validation : public ::testing::Test {
 protected:
  void SetUp() override {
    VASK_XML_Struct_Init(&root);
    root.element = E_GetThingsResponse;
  }
  void TearDown() override { VASK_XML_Struct_Clear(&root); }
  bool validate(bool errorMode, std::string* message = nullptr, size_t size = 256) {
    // The junk text makes an empty message meaningful: it can only come from the validator
    // clearing the buffer. A size passed by a test must not exceed these 256 bytes.
    char buffer[256] = "junk";
    bool ok = VASK_XML_ValidateEx(&kResponseSchema, &root, errorMode, 0, buffer, size);
    if (message) *message = buffer;
    return ok;
  }
  VASK_XML_Struct root;
  LogCapture log;
};

// The same tree passes in error mode and fails in normal mode, so the mode alone decides whether
// output is required.
TEST_F(Validation, ResultAndErrorPassBothModesWithoutOutputOnlyInErrorMode) {
  VASK_XML_Append_Enum(&root, E_result, T_Result, RES_Error);
  VASK_XML_Append_String(&root, E_error, "boom");
  std::string message;
  EXPECT_TRUE(validate(true, &message));
  EXPECT_EQ(message, "");
  EXPECT_FALSE(validate(false, &message));  // output (no 0x01) is required outside error mode
  EXPECT_EQ(message, "Validation of element \"GetThingsResponse\" failed due to unexpected count (0) of child element "
                     "\"output\"");
  // Two validations have run but only the failing one logged. The log line is the caller's message
  // plus a newline, which the buffer itself does not get.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].first, 0);
  EXPECT_EQ(log.lines[0].second, message + "\n");
  // An empty output struct is enough, because what was missing was the member and not its content.
  VASK_XML_Append_Struct(&root, E_output);
  EXPECT_TRUE(validate(false));
}

// result is required whatever the mode. In error mode the missing result is still what gets
// reported, even though output is present.
TEST_F(Validation, MissingResultFailsInBothModes) {
  VASK_XML_Append_Struct(&root, E_output);
  EXPECT_FALSE(validate(false));
  std::string message;
  EXPECT_FALSE(validate(true, &message));
  EXPECT_EQ(message, "Validation of element \"GetThingsResponse\" failed due to unexpected count (0) of child element "
                     "\"result\"");
}

// One tree goes through several defects in turn. Each bad member is removed before the next is
// added, because a leftover would be reported in place of the one under test.
TEST_F(Validation, CountDisallowedChildlessAndType) {
  VASK_XML_Append_Enum(&root, E_result, T_Result, RES_OK);
  VASK_XML_Struct* out = VASK_XML_Append_Struct(&root, E_output);
  VASK_XML_Append_Int(out, E_count, 1);
  VASK_XML_Append_Int(out, E_count, 2);
  std::string message;
  EXPECT_FALSE(validate(false, &message));
  EXPECT_EQ(message, "Validation of element \"output\" failed due to unexpected count (2) of child element \"count\"");
  VASK_XML_Remove_Member(out, out->value.list.tail);
  // result is a known element, but it has a row under the root and none under output, so being in
  // the element table does not make it allowed here.
  VASK_XML_Append_Int(out, E_result, 2);
  EXPECT_FALSE(validate(false, &message));
  EXPECT_EQ(message, "Validation of element \"output\" failed due to disallowed child element \"result\"");
  VASK_XML_Remove_Member(out, out->value.list.tail);
  // A member of the right element but another type: the warning, then disallowed.
  log.clear();
  // The value is text where the schema row has another type. The log was cleared first so that the
  // warning is at index 0, ahead of the failure line.
  VASK_XML_Append_String(out, E_big, "7");
  EXPECT_FALSE(validate(false, &message));
  EXPECT_EQ(log.lines[0].first, 1);
  EXPECT_EQ(log.lines[0].second, "Encountered child element \"big\" of element \"output\" with unexpected type 6\n");
  EXPECT_EQ(message, "Validation of element \"output\" failed due to disallowed child element \"big\"");
  VASK_XML_Remove_Member(out, out->value.list.tail);
  // A child in a row without children.
  VASK_XML_Struct* items = VASK_XML_Append_Struct(out, E_items);
  VASK_XML_Struct* item = VASK_XML_Append_Struct(items, E_item);
  VASK_XML_Struct* labelAsStruct = VASK_XML_Append_Struct(item, E_label);
  EXPECT_FALSE(validate(false, &message));
  EXPECT_EQ(message, "Validation of element \"item\" failed due to disallowed child element \"label\"");
  VASK_XML_Remove_Member(item, labelAsStruct);
  // After the bad label is removed, both item structs are empty. The tree then passes, so item may
  // repeat and its own children are optional.
  VASK_XML_Append_Struct(items, E_item);  // repeated: fine
  EXPECT_TRUE(validate(false));
}

TEST_F(Validation, ChildlessRowAndBlankAndNodeMismatch) {
  // A schema of one row that reuses the response's element tables, so output is a struct with no
  // child rows at all.
  const VASK_XML_SchemaNode rows[] = {{0, E_output, VASK_XML_TYPE_STRUCT, 0}};
  const VASK_XML_Schema leaf = {2, kResponseSchema.namespaces, kResponseSchema.elementCount, kResponseSchema.elements,
                                1, rows, nullptr};
  VASK_XML_Struct s;
  VASK_XML_Struct_Init(&s);
  s.element = E_output;
  EXPECT_TRUE(VASK_XML_Validate(&leaf, &s, false));
  // count is allowed under output in the full response schema; here it fails only because this
  // schema gives output no children.
  VASK_XML_Append_Int(&s, E_count, 1);
  char message[128];
  EXPECT_FALSE(VASK_XML_ValidateEx(&leaf, &s, false, 0, message, sizeof message));
  EXPECT_STREQ(message, "Validation failed due to child element in child-less element \"output\"");
  VASK_XML_Struct_Clear(&s);
  // A node that does not match its row fails without a message.
  log.clear();
  // The buffer still holds the previous failure's text, so the empty string checked below shows
  // that it is cleared even when no message is produced.
  s.element = E_label;
  EXPECT_FALSE(VASK_XML_ValidateEx(&leaf, &s, false, 0, message, sizeof message));
  EXPECT_STREQ(message, "");
  EXPECT_TRUE(log.lines.empty());
  // A Blank member satisfies a required Int row.
  VASK_XML_Struct item;
  VASK_XML_Struct_Init(&item);
  item.element = E_GetThings;
  VASK_XML_Append_Blank(&item, E_label);
  EXPECT_TRUE(VASK_XML_Validate(&kRequestSchema, &item, false));
  // Checks the single member against its own row directly, without going through the parent
  // struct.
  EXPECT_TRUE(VASK_XML_ValidateRow(&kRequestSchema, item.value.list.head, false, QR_label));
  VASK_XML_Struct_Clear(&item);
}

// Truncation must not leave half a UTF-8 sequence in the buffer, so the cut moves back to the last
// complete character.
TEST(FormatError, CutsAtCharacterBoundaries) {
  LogCapture log;
  char small[6];
  VASK_XML_FormatError(small, sizeof small, "ab%s", "\xE2\x82\xAC\xE2\x82\xAC");  // ab + two euro signs
  // Six bytes hold five of text and the terminator: "ab" and one three-byte euro sign fit exactly,
  // and the second sign is dropped whole. With size 5 only four bytes are free, so even the first
  // sign goes.
  EXPECT_STREQ(small, "ab\xE2\x82\xAC");
  VASK_XML_FormatError(small, 5, "ab%s", "\xE2\x82\xAC");
  EXPECT_STREQ(small, "ab");
  ASSERT_EQ(log.lines.size(), 2u);
  // The log line keeps the euro sign that the five-byte buffer had to drop, so the caller's size
  // does not shorten the log.
  EXPECT_EQ(log.lines[1].second, "ab\xE2\x82\xAC\n");
  std::string longText(3000, 'x');
  // The sign occupies bytes 2046 to 2048, and the text stays 3000 bytes long. The 4096-byte buffer
  // has room for all of it, so the cut to 2046 comes from the formatter's own limit.
  longText.replace(2046, 3, "\xE2\x82\xAC");  // a sequence across the 2048-byte boundary
  char big[4096];
  VASK_XML_FormatError(big, sizeof big, "%s", longText.c_str());
  EXPECT_EQ(std::strlen(big), 2046u);
  // A null buffer of size zero is accepted; the check is simply that the call returns.
  VASK_XML_FormatError(nullptr, 0, "%d", 1);
}

}  // namespace
