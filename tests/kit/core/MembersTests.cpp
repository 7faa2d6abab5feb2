// Struct operations, accessors, copies, enumerations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kit/core/Alloc.h"
#include "kit/core/Members.h"
#include "kit/core/Schema.h"
#include "tests/kit/core/KitTestSupport.h"

using kit_test::LogCapture;
using kit_test::StringWrite;

namespace {

// Compared with whole log lines, so the double space and the closing line break are part of the
// match.
const char kMismatch[] =
    "VASK_XML_Get_Member() found a member matching the requested element, but with a different type than "
    "requested.  Verify the type and element parameters are correct.\n";

// Element numbers used by these tests; no schema needed for plain trees.
enum { A = 1, B = 2, C = 3 };

// Gives each test an empty root struct and a fresh log capture. The root is a member of the
// fixture and not a heap block, so it is cleared and never passed to Struct_Free.
class Tree : public ::testing::Test {
 protected:
  void SetUp() override { VASK_XML_Struct_Init(&root); }
  void TearDown() override {
    VASK_XML_Struct_Clear(&root);
    // Lifts any allocation limit a test left behind when it stopped early, so that the next test
    // does not inherit it.
    VASK_Test_FailAllocationsAfter(-1);
  }
  VASK_XML_Struct root;
  LogCapture log;
};

TEST_F(Tree, InitGivesAnUnnamedEmptyStruct) {
  EXPECT_EQ(root.element, -1);
  EXPECT_EQ(root.type, VASK_XML_TYPE_STRUCT);
  EXPECT_EQ(root.next, nullptr);
  EXPECT_EQ(root.value.list.head, nullptr);
  EXPECT_EQ(VASK_XML_Get_Member(nullptr, A, VASK_XML_TYPE_INT), nullptr);
}

TEST_F(Tree, TypeMismatchWarnsPerMismatchingMemberAndSetAppends) {
  // Two members share element 5, and neither is a string. The lookup warns once for each of them,
  // not once per call.
  VASK_XML_Append_Int(&root, 5, 1);
  VASK_XML_Append_Long(&root, 5, 2);
  EXPECT_EQ(VASK_XML_Get_String(&root, 5), nullptr);
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0].first, 1);
  EXPECT_EQ(log.lines[0].second, kMismatch);
  log.clear();
  // The setter looks for an existing string first, which brings the same two warnings again.
  // Finding none, it appends at the tail and leaves the int and the long alone.
  VASK_XML_Member* s = VASK_XML_Set_String(&root, 5, "x");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(log.count(kMismatch), 2u);
  EXPECT_EQ(root.value.list.tail, s);
  EXPECT_STREQ(VASK_XML_Get_String(&root, 5), "x");
  EXPECT_EQ(*VASK_XML_Get_Int(&root, 5), 1);
}

TEST_F(Tree, SettersOverwriteTheFirstMemberOfElementAndType) {
  VASK_XML_Member* first = VASK_XML_Append_Int(&root, A, 1);
  VASK_XML_Append_Int(&root, A, 2);
  // Of two matching members the setter changes the first and returns that same node, and the
  // getter reads the first too.
  EXPECT_EQ(VASK_XML_Set_Int(&root, A, 9), first);
  EXPECT_EQ(*VASK_XML_Get_Int(&root, A), 9);
  // The last argument is the answer when the struct has no such member.
  EXPECT_EQ(VASK_XML_GetEx_Int(&root, B, -4), -4);
  EXPECT_EQ(VASK_XML_GetEx_String(&root, B, "dflt"), std::string("dflt"));
  VASK_XML_Set_String(&root, B, "one");
  VASK_XML_Member* s = VASK_XML_Set_String(&root, B, "two");
  EXPECT_STREQ(VASK_XML_Value_String(s), "two");
  const uint8_t bytes[] = {1, 2, 3};
  VASK_XML_Set_Blob(&root, C, bytes, 3);
  size_t size = 0;
  const uint8_t* data = VASK_XML_Get_Blob(&root, C, &size);
  ASSERT_EQ(size, 3u);
  EXPECT_EQ(data[2], 3);
  // A value getter asked for the wrong type returns null and does not touch the size, so callers
  // must check the pointer before they use the size.
  EXPECT_EQ(VASK_XML_Value_Blob(first, &size), nullptr);
  EXPECT_EQ(size, 3u);  // left alone for another type
}

TEST_F(Tree, SetStringKeepsTheOldTextWhenOutOfMemory) {
  VASK_XML_Set_String(&root, A, "old");
  // A limit of 0 makes the very next allocation fail. The setter therefore has to obtain memory
  // for the new text before it lets the old one go.
  VASK_Test_FailAllocationsAfter(0);
  EXPECT_EQ(VASK_XML_Set_String(&root, A, "new"), nullptr);
  EXPECT_EQ(VASK_XML_Append_Int(&root, B, 1), nullptr);
  EXPECT_EQ(VASK_XML_Append_Struct(&root, B), nullptr);
  VASK_Test_FailAllocationsAfter(-1);
  EXPECT_STREQ(VASK_XML_Get_String(&root, A), "old");
  // Head and tail are still the same single node, so the two failed appends linked nothing into
  // the list.
  EXPECT_EQ(root.value.list.head, root.value.list.tail);
}

TEST_F(Tree, RemoveAtHeadMiddleAndTail) {
  VASK_XML_Member* a = VASK_XML_Append_Int(&root, A, 1);
  VASK_XML_Member* b = VASK_XML_Append_Int(&root, B, 2);
  VASK_XML_Member* c = VASK_XML_Append_Int(&root, C, 3);
  VASK_XML_Struct other;
  VASK_XML_Struct_Init(&other);
  // The member belongs to root, so removing it from another struct finds nothing, returns false
  // and leaves it where it was.
  EXPECT_FALSE(VASK_XML_Remove_Member(&other, a));
  // Removing the last node must move the tail back to the one before it, or the next append would
  // hang on to freed memory.
  EXPECT_TRUE(VASK_XML_Remove_Member(&root, c));
  EXPECT_EQ(root.value.list.tail, b);
  EXPECT_TRUE(VASK_XML_Remove_Member(&root, a));
  EXPECT_EQ(root.value.list.head, b);
  EXPECT_TRUE(VASK_XML_Remove_Member(&root, b));
  EXPECT_EQ(root.value.list.head, nullptr);
  EXPECT_EQ(root.value.list.tail, nullptr);
  // After the list has been emptied, an append has to set the head again as well as the tail.
  VASK_XML_Member* d = VASK_XML_Append_Int(&root, A, 4);
  EXPECT_EQ(root.value.list.head, d);
}

TEST_F(Tree, DeepCopyIsIndependent) {
  VASK_XML_Struct* source = VASK_XML_Append_Struct(&root, A);
  VASK_XML_Struct* nested = VASK_XML_Append_Struct(source, B);
  VASK_XML_Append_String(nested, C, "deep");
  VASK_XML_Append_String(source, C, "one");
  VASK_XML_Append_String(source, C, "two");
  VASK_XML_Append_Enum(source, B, -2, 1);
  VASK_XML_Append_Blank(source, A);
  // The source lies in the same root that the copy is appended to, and it holds a nested struct,
  // repeated elements, an enumeration and a blank.
  VASK_XML_Struct* copy = VASK_XML_Append_Member(&root, C, source);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->element, C);
  // Removing the source frees its whole subtree. Everything read below must therefore belong to
  // the copy alone.
  EXPECT_TRUE(VASK_XML_Remove_Member(&root, source));
  VASK_XML_Member* m = copy->value.list.head;
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->type, VASK_XML_TYPE_STRUCT);
  EXPECT_STREQ(VASK_XML_Get_String(m, C), "deep");
  m = m->next;
  EXPECT_STREQ(VASK_XML_Value_String(m), "one");
  m = m->next;
  EXPECT_STREQ(VASK_XML_Value_String(m), "two");
  m = m->next;
  EXPECT_EQ(m->type, -2);
  EXPECT_EQ(m->value.i32, 1);
  m = m->next;
  EXPECT_EQ(m->type, VASK_XML_TYPE_BLANK);
  EXPECT_EQ(m->next, nullptr);
  // The copy needs its own tail pointer, set to its last node, for later appends to land in the
  // right place.
  EXPECT_EQ(copy->value.list.tail, m);
}

TEST_F(Tree, DeepCopyFailureFreesTheHalfMadeNode) {
  VASK_XML_Struct* source = VASK_XML_Append_Struct(&root, A);
  VASK_XML_Append_String(source, B, "x");
  VASK_XML_Append_String(source, B, "y");
  // Each budget lets the copy get one allocation further before it fails, which exercises the
  // clean-up of a node at different stages. A copy that does succeed is removed, so that the
  // checks on root hold either way.
  for (long budget = 0; budget < 5; ++budget) {
    VASK_Test_FailAllocationsAfter(budget);
    VASK_XML_Member* copy = VASK_XML_Append_Member(&root, C, source);
    VASK_Test_FailAllocationsAfter(-1);
    if (copy) { EXPECT_TRUE(VASK_XML_Remove_Member(&root, copy)); }
    EXPECT_EQ(root.value.list.head, source) << budget;
    EXPECT_EQ(root.value.list.tail, source) << budget;
  }
}

TEST_F(Tree, SetMemberOverwritesOrAppends) {
  // This value stays the test's own: it is parsed into twice and freed at the end, while root
  // keeps its own copies.
  VASK_XML_Member* value = VASK_XML_New_Value(VASK_XML_TYPE_STRING);
  ASSERT_TRUE(VASK_XML_Parse_Value(VASK_XML_TYPE_STRING, nullptr, value, "v1"));
  VASK_XML_Append_Int(&root, A, 1);
  VASK_XML_Member* first = VASK_XML_Set_Member(&root, B, value);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(VASK_XML_Parse_Value(VASK_XML_TYPE_STRING, nullptr, value, "v2"));
  VASK_XML_Member* second = VASK_XML_Set_Member(&root, B, value);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(VASK_XML_Get_String(&root, B), "v2");
  // The checks are that the returned node is the tail and that the lookup finds v2. Whether it is
  // the same node as first is left open.
  EXPECT_EQ(root.value.list.tail, second);
  VASK_Test_FailAllocationsAfter(0);
  EXPECT_EQ(VASK_XML_Set_Member(&root, B, value), nullptr);
  VASK_Test_FailAllocationsAfter(-1);
  EXPECT_STREQ(VASK_XML_Get_String(&root, B), "v2");  // untouched on failure
  VASK_XML_Free_Value(VASK_XML_TYPE_STRING, value);
}

TEST_F(Tree, SetStructEmptiesAndSetBlankAppendsOnce) {
  VASK_XML_Struct* s = VASK_XML_Set_Struct(&root, A);
  VASK_XML_Append_Int(s, B, 1);
  // Setting a struct that exists returns the same node with its members gone, so pointers to those
  // members are no longer valid.
  EXPECT_EQ(VASK_XML_Set_Struct(&root, A), s);
  EXPECT_EQ(s->value.list.head, nullptr);
  VASK_XML_Set_Blank(&root, B);
  VASK_XML_Set_Blank(&root, B);
  VASK_XML_Append_Blank(&root, B);
  int blanks = 0;
  for (VASK_XML_Member* m = root.value.list.head; m; m = m->next) blanks += m->type == VASK_XML_TYPE_BLANK;
  // The second Set_Blank finds the first one's member and adds nothing, while Append_Blank always
  // adds one. Three calls thus give two blanks.
  EXPECT_EQ(blanks, 2);
  EXPECT_EQ(VASK_XML_Member_AsStruct(s), s);
  EXPECT_EQ(VASK_XML_Member_AsStruct(root.value.list.tail), nullptr);
}

TEST_F(Tree, AppendNodeAndTypedValueGetters) {
  VASK_XML_Member* node = VASK_XML_New_Value(VASK_XML_TYPE_LONG);
  // Needs more than 32 bits, so a value cut to an int would show.
  node->value.i64 = 1LL << 40;
  node->next = node;  // cleared by Append_Node
  VASK_XML_Append_Node(&root, node, B, VASK_XML_TYPE_LONG);
  EXPECT_EQ(node->next, nullptr);
  EXPECT_EQ(*VASK_XML_Value_Long(node), 1LL << 40);
  EXPECT_EQ(VASK_XML_Value_Int(node), nullptr);
  EXPECT_EQ(VASK_XML_Get_Value(nullptr, VASK_XML_TYPE_LONG), nullptr);
  EXPECT_EQ(VASK_XML_New_Value(42), nullptr);
}

TEST_F(Tree, FreeStructFreesTheWholeSubtree) {
  VASK_XML_Struct* heap = VASK_XML_New_Value(VASK_XML_TYPE_STRUCT);
  VASK_XML_Struct* inner = VASK_XML_Append_Struct(heap, A);
  VASK_XML_Append_String(inner, B, "text");
  VASK_XML_Struct_Free(heap);  // the leak checker of the sanitizer build watches this
  VASK_XML_Struct_Free(nullptr);
}

// ---- enumerations ----

const char* const kColours[] = {"red", "green", "blue", nullptr};
const char* const kSizes[] = {"S", "M", nullptr};
// Enumeration types are negative numbers that select a list here: -1 is the first, the colours,
// and -2 the second, the sizes. Each list ends with a null pointer.
const VASK_XML_EnumValues kEnums[] = {kColours, kSizes};
const VASK_XML_Schema kEnumSchema = {0, nullptr, 0, nullptr, 0, nullptr, kEnums};

TEST_F(Tree, EnumerationsParseFormatAndUnknownText) {
  // Starts at 7, which is no valid index, so it is clear that the parse wrote the result.
  int32_t index = 7;
  EXPECT_TRUE(VASK_XML_Parse_Enum(&index, &kEnumSchema, -1, "blue"));
  EXPECT_EQ(index, 2);
  EXPECT_TRUE(VASK_XML_Parse_Enum(&index, &kEnumSchema, -2, "M"));
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(log.lines.empty());
  // Unknown text is not a failure. The call returns true, stores -1 and logs the text at level 0,
  // so callers must look at the index.
  EXPECT_TRUE(VASK_XML_Parse_Enum(&index, &kEnumSchema, -1, "Blue"));  // case-sensitive
  EXPECT_EQ(index, -1);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].first, 0);
  EXPECT_EQ(log.lines[0].second, "Failed to deserialize enum value:\nBlue\n");

  EXPECT_EQ(VASK_XML_GetEx_Enum(&root, A, -1, 5), 5);
  VASK_XML_Member* node = VASK_XML_New_Value(-1);
  ASSERT_NE(node, nullptr);
  node->type = -1;
  EXPECT_TRUE(VASK_XML_Parse_Value(-1, kEnums, node, "unknown"));
  VASK_XML_Append_Node(&root, node, A, -1);
  // The default of 5 is for a missing member only. This member exists with unknown text, so its
  // stored -1 comes back.
  EXPECT_EQ(VASK_XML_GetEx_Enum(&root, A, -1, 5), -1);

  std::string out;
  size_t n = 9;
  EXPECT_TRUE(VASK_XML_Format_Value(-1, kEnums, &n, StringWrite, &out, node));
  EXPECT_EQ(out, "");
  EXPECT_EQ(n, 0u);
  // The setter finds the node appended above and changes it in place, which is why formatting that
  // same node now writes "green", five bytes.
  VASK_XML_Set_Enum(&root, A, -1, 1);
  EXPECT_TRUE(VASK_XML_Format_Value(-1, kEnums, &n, StringWrite, &out, node));
  EXPECT_EQ(out, "green");
  EXPECT_EQ(n, 5u);
}

TEST_F(Tree, EnumerationIndexOutOfRangeWritesNothing) {
  // The sizes have the indexes 0 and 1, so 2 lands on the closing null. It and the negative index
  // below must write nothing and still count as success.
  VASK_XML_Member* node = VASK_XML_Append_Enum(&root, A, -2, 2);
  std::string out;
  size_t n = 9;
  EXPECT_TRUE(VASK_XML_Format_Value(-2, kEnums, &n, StringWrite, &out, node));
  EXPECT_EQ(out, "");
  EXPECT_EQ(n, 0u);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].first, 1);
  node->value.i32 = -7;
  EXPECT_TRUE(VASK_XML_Format_Value(-2, kEnums, &n, StringWrite, &out, node));
  EXPECT_EQ(out, "");
}

TEST_F(Tree, TypesWithoutHandlers) {
  // A blank takes any text and ignores it. Formatting a blank or a struct succeeds with no output
  // and sets the count to 0.
  VASK_XML_Member* blank = VASK_XML_New_Value(VASK_XML_TYPE_BLANK);
  EXPECT_TRUE(VASK_XML_Parse_Value(VASK_XML_TYPE_BLANK, nullptr, blank, "ignored"));
  std::string out;
  size_t n = 3;
  EXPECT_TRUE(VASK_XML_Format_Value(VASK_XML_TYPE_BLANK, nullptr, &n, StringWrite, &out, blank));
  EXPECT_TRUE(VASK_XML_Format_Value(VASK_XML_TYPE_STRUCT, nullptr, &n, StringWrite, &out, &root));
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(out, "");
  VASK_XML_Free_Value(VASK_XML_TYPE_BLANK, blank);
}

TEST_F(Tree, ParseValueLeavesNodeUnchangedOnFailure) {
  VASK_XML_Member* node = VASK_XML_Append_Int(&root, A, 12);
  EXPECT_FALSE(VASK_XML_Parse_Value(VASK_XML_TYPE_INT, nullptr, node, "x"));
  EXPECT_EQ(node->value.i32, 12);
  VASK_XML_Member* blob = VASK_XML_Append_Blob(&root, B, reinterpret_cast<const uint8_t*>("ab"), 2);
  // A single base64 character carries only 6 bits and cannot form a byte, so the parse fails and
  // the old two bytes stay. "QUJD" is a full group of four and gives the three bytes ABC.
  EXPECT_FALSE(VASK_XML_Parse_Value(VASK_XML_TYPE_BLOB, nullptr, blob, "Q"));
  EXPECT_EQ(blob->value.blob.size, 2u);
  EXPECT_TRUE(VASK_XML_Parse_Value(VASK_XML_TYPE_BLOB, nullptr, blob, "QUJD"));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(blob->value.blob.data), blob->value.blob.size), "ABC");
  EXPECT_EQ(log.lines.size(), 2u);
}

// String values may be passwords: whichever operation lets a text go, its
// bytes are wiped before the memory goes back.
TEST_F(Tree, StringTextsAreWipedBeforeTheirMemoryGoesBack) {
  // All the texts share this prefix, so one pattern covers them. The watch ends with the test
  // body, before TearDown, and for that reason root is cleared explicitly below.
  kit_test::SecretWatch watch({"secret-"});
  VASK_XML_Set_String(&root, A, "secret-1");
  VASK_XML_Set_String(&root, A, "secret-2");  // the first text goes
  VASK_XML_Append_String(&root, B, "secret-3");
  VASK_XML_Set_Member(&root, B, VASK_XML_Get_Member(&root, A, VASK_XML_TYPE_STRING));  // a copy replaces secret-3
  VASK_XML_Struct* nested = VASK_XML_Append_Struct(&root, C);
  VASK_XML_Append_String(nested, A, "secret-4");

  VASK_XML_Struct copy;
  VASK_XML_Struct_Init(&copy);
  VASK_XML_Append_String(&copy, A, "secret-5");
  // Copying over a struct that already has members releases them first, and the result is a
  // separate set of texts that must be wiped in its turn.
  ASSERT_TRUE(VASK_XML_Copy_Value(VASK_XML_TYPE_STRUCT, &copy, &root));  // secret-5 goes
  VASK_XML_Member* text = VASK_XML_Get_Member(&copy, A, VASK_XML_TYPE_STRING);
  ASSERT_TRUE(VASK_XML_Parse_Value(VASK_XML_TYPE_STRING, nullptr, text, "secret-6"));
  // The target already holds secret-6, so this covers a text replaced through a plain value copy.
  ASSERT_TRUE(VASK_XML_Copy_Value(VASK_XML_TYPE_STRING, text, VASK_XML_Get_Member(&root, B, VASK_XML_TYPE_STRING)));
  ASSERT_TRUE(VASK_XML_Remove_Member(&root, VASK_XML_Get_Member(&root, B, VASK_XML_TYPE_STRING)));
  VASK_XML_Struct_Clear(&copy);
  VASK_XML_Struct_Free(VASK_XML_New_Value(VASK_XML_TYPE_STRUCT));
  VASK_XML_Struct_Clear(&root);

  // A lower bound that shows the watch really saw the frees; without it, no leaks could simply
  // mean that nothing was checked.
  EXPECT_GE(watch.blocks, 12);
  EXPECT_EQ(watch.leaks, 0);
}

}  // namespace
