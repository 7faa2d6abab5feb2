// Parse-context tables of (input, flags) -> (result, message), for
// JSON and for XML; trees built whole and byte by byte; limits and lengths.
#include <expat.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/core/ParseContext.h"
#include "kit/core/Serialize.h"
#include "tests/kit/core/KitTestSupport.h"
#include "tests/kit/core/TestSchema.h"

using namespace kit_test;

namespace {

// Parses whose flags lack this bit read their input as XML, except in bare mode, where the text is
// the value itself.
constexpr uint32_t JSON = VASK_XML_PARSE_FLAG_JSON;

// The texts are copies, so an outcome stays valid after the parsed tree and the message buffer
// behind it are gone.
struct Outcome {
  uint32_t result;
  std::string message;
  std::string tree;  // the output struct, written as compact JSON under the starting row's parent
};

// The row has to be the one the parse started from, because the serializer finds the names and
// types of the members by walking the schema from there.
std::string compactJson(const VASK_XML_Schema* schema, const VASK_XML_Struct* node, int32_t row) {
  std::string out;
  VASK_XML_Serialize(nullptr, StringWrite, &out, schema, node, VASK_XML_SERIALIZE_JSON | VASK_XML_SERIALIZE_COMPACT,
                     row);
  return out;
}

// Runs the pull form of the parser over memory: the reader hands out the input piece by piece
// until it is used up. An allowance or content length of 0 leaves that check off, so a plain call
// tests nothing but syntax, schema and values.
Outcome parseWhole(const std::string& input, uint32_t flags, int32_t row = 0, size_t allowance = 0,
                   const VASK_XML_Schema* schema = &kResponseSchema, size_t contentLength = 0) {
  VASK_XML_Struct out;
  VASK_XML_Struct_Init(&out);
  VASK_MemoryReader reader = {input.data(), input.size(), 0};
  char message[512];
  Outcome o;
  o.result = VASK_XML_Parse(VASK_Memory_Read, &reader, schema, &out, contentLength, flags, row, allowance, message,
                            sizeof message);
  // This is read after a success as well, and the buffer starts uninitialised, so the parser has
  // to store an empty text when nothing went wrong.
  o.message = message;
  // The tree is written before it is cleared, and after a failure too, which lets a test see how
  // much was built before the parser stopped.
  o.tree = compactJson(schema, &out, row);
  VASK_XML_Struct_Clear(&out);
  return o;
}

// In these tables 2 stands for text that is malformed or ends too early, 3 for a name the schema
// does not accept at that place or a repeated member, and 4 for a value that does not fit its
// element.
struct Case {
  std::string input;
  uint32_t flags;
  uint32_t result;
  std::string message;
};

TEST(ParseContextJson, Table) {
  LogCapture log;
  // "count" takes 32-bit integers, so 2147483648 overflows it but fits "big", which in turn
  // refuses 9223372036854775808, one past the 64-bit maximum. 1.0 passes as an integer because its
  // fraction is zero. Byte positions count from 0: in the trailing garbage row the object fills
  // bytes 0 to 14, a space is byte 15 and the x is byte 16. For a misspelt keyword the position is
  // its first letter, not the place where it breaks off.
  const Case cases[] = {
      {"{\"result\":\"OK\"}", JSON, 0, ""},
      {"{\"result\":\"Nope\"}", JSON, 0, ""},  // an unknown enumeration text is index -1
      {"{\"result\":\"OK\",\"bogus\":1}", JSON, 3,
       "Encountered unexpected member \"bogus\" for element \"GetThingsResponse\""},
      {"{\"result\":\"OK\",\"result\":\"OK\"}", JSON, 3, "Encountered duplicate member element \"result\""},
      {"{\"\\u00e9\":1}", JSON, 3, "Invalid member name for element \"GetThingsResponse\""},
      {"{\"\\u0001\":1}", JSON, 3, "Invalid member name for element \"GetThingsResponse\""},
      {"{\"output\":{\"count\":2147483648}}", JSON, 4,
       "Invalid number value (integer overflow) for element \"count\""},
      {"{\"output\":{\"count\":-2147483649}}", JSON, 4,
       "Invalid number value (integer overflow) for element \"count\""},
      {"{\"output\":{\"count\":1e30}}", JSON, 4, "Invalid number value (integer overflow) for element \"count\""},
      {"{\"output\":{\"count\":1.5}}", JSON, 4,
       "Invalid number value (number contains a fractional component) for element \"count\""},
      {"{\"output\":{\"count\":1.0}}", JSON, 0, ""},
      {"{\"output\":{\"big\":2147483648}}", JSON, 0, ""},
      {"{\"output\":{\"big\":9223372036854775808}}", JSON, 4,
       "Invalid number value (integer overflow) for element \"big\""},
      {"{\"output\":{\"flag\":1}}", JSON, 4, "Invalid number member value for element \"flag\""},
      {"{\"output\":{\"label\":2.5}}", JSON, 4,
       "Invalid number value (number contains a fractional component) for element \"label\""},
      {"{\"output\":{\"addr\":null,\"mac\":null,\"v6\":null}}", JSON, 0, ""},
      {"{\"output\":{\"label\":null}}", JSON, 4, "Invalid null member value for element \"label\""},
      {"{\"output\":{\"flag\":false}}", JSON, 0, ""},
      {"{\"output\":{\"label\":true}}", JSON, 4, "Invalid boolean member value for element \"label\""},
      {"{\"output\":{\"count\":\"1\"}}", JSON, 4, "Invalid string member value for element \"count\""},
      {"{\"output\":\"x\"}", JSON, 4, "Invalid string member value for element \"output\""},
      {"{\"output\":{\"label\":\"a\\u0000b\"}}", JSON, 4,
       "Invalid string value (string contains embedded null character) for element \"label\""},
      {"{\"output\":{\"count\":{}}}", JSON, 4, "Invalid object member value for element \"count\""},
      {"{\"output\":{\"count\":[]}}", JSON, 4, "Invalid array member value for element \"count\""},
      {"{\"output\":[1]}", JSON, 4, "Encountered unexpected array item for element \"output\""},
      {"{\"output\":{\"when\":\"soon\"}}", JSON, 4, "Failed to deserialize value soon into element \"when\""},
      {"{\"output\":{\"addr\":\"1.2.3\"}}", JSON, 4, "Failed to deserialize value 1.2.3 into element \"addr\""},
      {"\"OK\"", JSON, 4, "Invalid string member value for element \"GetThingsResponse\""},
      {"{\"result\":\"OK\"", JSON, 2, "Input is incomplete"},
      {"", JSON, 2, "Input is incomplete"},
      {"{\"result\":\"OK\"} x", JSON, 2, "Invalid JSON at byte 16: the input has trailing garbage"},
      {"{\"result\" \"OK\"}", JSON, 2, "Invalid JSON at byte 10: the input contains a syntax error"},
      {"{\"result\":tru}", JSON, 2, "Invalid JSON at byte 10: the input contains an unknown keyword"},
  };
  for (const auto& c : cases) {
    // Without this the count below would include lines from earlier rows, several of which expect
    // the same message.
    log.clear();
    Outcome o = parseWhole(c.input, c.flags);
    EXPECT_EQ(o.result, c.result) << c.input;
    EXPECT_EQ(o.message, c.message) << c.input;
    // A failure has to be logged exactly once: neither swallowed nor repeated while the parser
    // unwinds.
    if (c.result) { EXPECT_EQ(log.count(c.message + "\n"), 1u) << c.input << "\n" << log.all(); }
  }
}

const char kResponseJson[] =
    "{\"result\":\"ErrorBusy\",\"error\":\"e\\u000A\\\"\",\"sideEffects\":[\"a\",\"b\"],\"output\":{\"count\":-5,"
    "\"big\":9007199254740993,\"flag\":true,\"addr\":\"10.0.0.1\",\"mac\":\"00:1B:2C:3D:4E:FF\","
    "\"v6\":\"fe80:0000:0000:0000:0000:0000:0000:0001\",\"label\":\"\xC3\xA9t\xC3\xA9\",\"kind\":\"large\","
    "\"when\":\"2012-06-01T12:00:00Z\",\"blob\":\"QUJD\",\"id\":\"01234567-89ab-cdef-0001-020304050607\","
    "\"items\":[{\"label\":\"x\",\"count\":1},{}],\"nested\":{\"extra\":\"e\"}}}";

TEST(ParseContextJson, WholeAndByteByByteBuildTheSameTree) {
  Outcome whole = parseWhole(kResponseJson, JSON);
  ASSERT_EQ(whole.result, 0u) << whole.message;
  EXPECT_EQ(whole.tree, kResponseJson);  // read back and written again, byte for byte
  const std::string input = kResponseJson;
  // Steps of 1 cut through each escape, number and two-byte character, and steps of 7 cut at
  // shifting places. 1023 is longer than the text, so that round is a single feed with its length
  // clamped.
  for (size_t step : {size_t(1), size_t(7), size_t(1023)}) {
    VASK_XML_Struct out;
    VASK_XML_Struct_Init(&out);
    VASK_XML_ParseContext* c = VASK_XML_ParseContext_Create(&kResponseSchema, &out, JSON, 0, 0);
    for (size_t i = 0; i < input.size(); i += step)
      ASSERT_EQ(VASK_XML_ParseContext_Feed(c, input.data() + i, std::min(step, input.size() - i)), 0u);
    // None of the feeds marked the end of the input, so it is this call that settles whether the
    // document was complete.
    EXPECT_EQ(VASK_XML_ParseContext_Destroy(c), 0u);
    // The tree belongs to the caller and has to stay usable after the context that built it is
    // destroyed.
    EXPECT_EQ(compactJson(&kResponseSchema, &out, 0), whole.tree) << step;
    EXPECT_TRUE(VASK_XML_Validate(&kResponseSchema, &out, false));
    VASK_XML_Struct_Clear(&out);
  }
}

TEST(ParseContextJson, OneResultMemberFedWholeOrByteByByte) {
  const std::string input = "{\"result\":\"OK\"}";
  for (size_t step : {input.size(), size_t(1)}) {
    VASK_XML_Struct out;
    VASK_XML_Struct_Init(&out);
    // A context that is destroyed unfed must leave the output struct fit for the next one. Its
    // result is not looked at, since empty input counts as incomplete.
    VASK_XML_ParseContext* c = VASK_XML_ParseContext_CreateDefault(&kResponseSchema, &out);
    VASK_XML_ParseContext_Destroy(c);
    c = VASK_XML_ParseContext_Create(&kResponseSchema, &out, JSON, 0, 0);
    // The length needs no clamping here: the step is either the whole input or a single byte, and
    // both divide it evenly.
    for (size_t i = 0; i < input.size(); i += step) VASK_XML_ParseContext_Feed(c, input.data() + i, step);
    EXPECT_EQ(VASK_XML_ParseContext_GetResult(c), 0u);
    EXPECT_EQ(VASK_XML_ParseContext_Destroy(c), 0u);
    EXPECT_EQ(out.element, E_GetThingsResponse);
    ASSERT_NE(out.value.list.head, nullptr);
    // Equal ends of the list mean exactly one member, so neither the split feeds nor the unfed
    // context added another.
    EXPECT_EQ(out.value.list.head, out.value.list.tail);
    // The fallback -9 differs from -1, the index of an unknown text, so a missing member cannot be
    // mistaken for an unrecognised one.
    EXPECT_EQ(VASK_XML_GetEx_Enum(&out, E_result, T_Result, -9), RES_OK);
    VASK_XML_Struct_Clear(&out);
  }
}

TEST(ParseContextJson, FinalFeedIsNotDeliveredTwice) {
  VASK_XML_Struct out;
  VASK_XML_Struct_Init(&out);
  VASK_XML_ParseContext* c = VASK_XML_ParseContext_Create(&kResponseSchema, &out, JSON, 0, 0);
  // The last argument marks the end of the input. Destroying the context afterwards must not
  // signal that end again, as a second one could turn a good result into an error.
  EXPECT_EQ(VASK_XML_ParseContext_FeedEx(c, "{}", 2, true), 0u);
  EXPECT_EQ(VASK_XML_ParseContext_Destroy(c), 0u);
  c = VASK_XML_ParseContext_Create(&kResponseSchema, &out, 0, 0, 0);
  const char xml[] = "<GetThingsResponse xmlns=\"urn:test:core/\"/>";
  // The array size includes the terminating zero, which expat would refuse as junk after the
  // document element.
  EXPECT_EQ(VASK_XML_ParseContext_FeedEx(c, xml, sizeof xml - 1, true), 0u);
  EXPECT_EQ(VASK_XML_ParseContext_Destroy(c), 0u);
  VASK_XML_Struct_Clear(&out);
}

TEST(ParseContextJson, AppendAndBareModes) {
  Outcome o = parseWhole("{\"result\":\"OK\"}", JSON | VASK_XML_PARSE_FLAG_APPEND);
  EXPECT_EQ(o.result, 0u);
  VASK_XML_Struct out;
  VASK_XML_Struct_Init(&out);
  VASK_MemoryReader reader = {"{\"label\":\"x\"}", 13, 0};
  // The start is row 0, a struct row, so the text is a whole object and lands in a child struct of
  // the output instead of in the output itself.
  ASSERT_EQ(VASK_XML_Parse_Stream(VASK_Memory_Read, &reader, &kRequestSchema, &out, 0, JSON | VASK_XML_PARSE_FLAG_BARE,
                                  0, 0),
            0u);
  VASK_XML_Struct* appended = VASK_XML_Get_Struct(&out, E_GetThings);  // flag 1 on a struct row acts as 2
  ASSERT_NE(appended, nullptr);
  EXPECT_STREQ(VASK_XML_Get_String(appended, E_label), "x");
  VASK_XML_Struct_Clear(&out);
  // For a scalar row the bare text is the value, with or without the JSON bit. The blanks around
  // 42 are dropped, and the value is stored as a member named by the row.
  for (uint32_t flags : {JSON | VASK_XML_PARSE_FLAG_BARE, uint32_t(VASK_XML_PARSE_FLAG_BARE)}) {
    VASK_MemoryReader digits = {" 42 ", 4, 0};
    ASSERT_EQ(VASK_XML_Parse_Stream(VASK_Memory_Read, &digits, &kResponseSchema, &out, 0, flags, RR_count, 0), 0u);
    EXPECT_EQ(VASK_XML_GetEx_Int(&out, E_count, 0), 42);
    VASK_XML_Struct_Clear(&out);
  }
  LogCapture log;
  // The whole text has to convert; a leading digit is not enough.
  Outcome bad = parseWhole("4x", VASK_XML_PARSE_FLAG_BARE, RR_count);
  EXPECT_EQ(bad.result, 4u);
  EXPECT_EQ(bad.message, "Failed to deserialize value 4x into element \"count\"");
  // The row is a text row, so 200 digits are a valid value and the allowance of 100 is what stops
  // them. Bare mode words this failure differently from the structured parsers.
  Outcome big = parseWhole(std::string(200, '7'), VASK_XML_PARSE_FLAG_BARE, RR_label, 100);
  EXPECT_EQ(big.result, 2u);
  EXPECT_EQ(big.message, "Exceeded maximum allocation allowance");
}

TEST(ParseContextJson, NestingAllowanceContentLengthAndReadFailure) {
  LogCapture log;
  // Builds one object inside another: 1 level gives {}, 2 levels give {"n":{}}.
  auto nested = [](int levels) {
    std::string s;
    for (int i = 0; i < levels; ++i) s += i ? "\"n\":{" : "{";
    return s + std::string(size_t(levels), '}');
  };
  // Sixteen open levels are the limit. The seventeenth is reported as lack of memory, although
  // none ran out.
  EXPECT_EQ(parseWhole(nested(16), JSON, 0, 0, &kChainSchema).result, 0u);
  Outcome deep = parseWhole(nested(17), JSON, 0, 0, &kChainSchema);
  EXPECT_EQ(deep.result, 1u);
  EXPECT_EQ(deep.message, "Out of memory");
  EXPECT_EQ(deep.tree, nested(16));  // the part built stays
  // The 200-byte value alone is over the allowance of 100; the same document with a one-byte value
  // stays under it.
  Outcome allowance = parseWhole("{\"output\":{\"label\":\"" + std::string(200, 'x') + "\"}}", JSON, 0, 100);
  EXPECT_EQ(allowance.result, 2u);
  EXPECT_EQ(allowance.message, "Maximum parsing allocation (100 bytes) exeeded");
  EXPECT_EQ(parseWhole("{\"output\":{\"label\":\"x\"}}", JSON, 0, 100).result, 0u);
  // The body is two braces and six blanks, 8 bytes in all. In the message 10 is the length
  // declared and 8 the length actually read.
  Outcome shortBody = parseWhole("{}      ", JSON, 0, 0, &kResponseSchema, 10);
  EXPECT_EQ(shortBody.result, 6u);
  EXPECT_EQ(shortBody.message, "Content length 10 differs from expected 8");
  EXPECT_EQ(parseWhole("{}      ", JSON, 0, 0, &kResponseSchema, 8).result, 0u);
  // Reading on past the declared 8 bytes would reach the two x and fail as trailing garbage.
  EXPECT_EQ(parseWhole("{}      xx", JSON, 0, 0, &kResponseSchema, 8).result, 0u);  // reads no more than declared
  VASK_XML_Struct out;
  VASK_XML_Struct_Init(&out);
  char message[64];
  // Refuses each read without touching the byte count, so the parser has to act on the returned
  // false alone.
  auto failing = [](size_t*, void*, void*, size_t) { return false; };
  // With no declared length the parser asks for 1024 bytes at a time, the number its message
  // shows.
  EXPECT_EQ(VASK_XML_Parse(failing, nullptr, &kResponseSchema, &out, 0, JSON, 0, 0, message, sizeof message), 5u);
  EXPECT_STREQ(message, "Failed to read 1024 bytes from input stream");
  // A buffer of 12 takes 11 characters and the terminator, so the message is cut after "Failed to
  // r" instead of running over.
  EXPECT_EQ(VASK_XML_Parse(failing, nullptr, &kResponseSchema, &out, 100, JSON, 0, 0, message, 12), 5u);
  EXPECT_STREQ(message, "Failed to r");
}

// Value texts may be passwords: once a response has been parsed, fed in
// pieces, and its tree freed, no block the kit gave back holds one; the value
// text grows past a secret, and a failure's message overwrites one.
TEST(ParseContextJson, SecretsAreWipedBeforeTheirMemoryGoesBack) {
  LogCapture log;
  // Forty repeats give 160 bytes in which any run of 7 holds the marker whole, so even a small
  // remnant of the secret is found.
  const std::string marker = "pw#7";
  std::string secret;
  for (int i = 0; i < 40; ++i) secret += marker;
  // Longer than the secret, so a buffer that held the secret has to grow, and the block it leaves
  // behind must have been wiped.
  const std::string longer(400, 'x');
  const std::string inputs[] = {
      "{\"result\":\"OK\",\"error\":\"" + secret + "\",\"output\":{\"label\":\"" + longer + "\"}}",
      "{\"result\":\"OK\",\"error\":\"" + marker + "\",\"output\":{\"label\":\"" + longer + "\"}}",
      "{\"error\":\"" + secret + "\",\"output\":{\"" + longer + "\":1}}",  // fails: an unknown member
  };
  for (const std::string& input : inputs) {
    // The watch starts before the context exists and is read after both the context and the tree
    // are freed, so the blocks of both fall under it.
    SecretWatch watch({marker});
    VASK_XML_Struct out;
    VASK_XML_Struct_Init(&out);
    VASK_XML_ParseContext* c = VASK_XML_ParseContext_Create(&kResponseSchema, &out, JSON, 0, 0);
    ASSERT_NE(c, nullptr);
    for (size_t i = 0; i < input.size(); i += 7) VASK_XML_ParseContext_Feed(c, input.data() + i, 7);
    VASK_XML_ParseContext_Destroy(c);
    VASK_XML_Struct_Clear(&out);
    // Guards the next check, which would also pass if the watch had seen no blocks.
    EXPECT_GE(watch.blocks, 4);
    EXPECT_EQ(watch.leaks, 0) << input.substr(0, 40);
  }
}

TEST(ParseContextJson, CreateLogsAndElementAfterTheEnd) {
  LogCapture log;
  VASK_XML_Struct out;
  VASK_XML_Struct_Init(&out);
  VASK_XML_ParseContext* c = VASK_XML_ParseContext_Create(&kResponseSchema, &out, JSON, 0, 0);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].first, 3);
  EXPECT_NE(log.lines[0].second.find("] Created JSON parser\n"), std::string::npos);
  // The line opens with a bracketed prefix whose content is not compared; the search above covers
  // just the text from its closing bracket on.
  EXPECT_EQ(log.lines[0].second[0], '[');
  EXPECT_EQ(VASK_XML_ParseContext_Feed(c, "{}", 2), 0u);
  // The handler is called directly because in the text an element after the closing brace would
  // fail as trailing garbage before reaching it.
  VASK_XML_Parse_StartElement(c, "urn:test:core/", "result", false);
  EXPECT_EQ(VASK_XML_ParseContext_GetResult(c), 2u);
  EXPECT_STREQ(VASK_XML_ParseContext_GetMessage(c),
               "Encountered element \"result\" after output struct already populated");
  EXPECT_EQ(VASK_XML_ParseContext_Feed(c, "x", 1), 2u);  // sticky
  EXPECT_EQ(VASK_XML_ParseContext_Destroy(c), 2u);
  EXPECT_NE(log.lines.back().second.find("] Destroying parser\n"), std::string::npos);
  VASK_XML_Struct_Clear(&out);
}

// ---- XML ----

const std::string kAborted = XML_ErrorString(XML_ERROR_ABORTED);

// The wording is taken from the linked expat at run time, so the tables do not depend on how a
// given release phrases its errors.
std::string xmlFailure(size_t byte, XML_Error code) {
  return "XML data parsing failed at byte " + std::to_string(byte) + ": " + XML_ErrorString(code);
}

// The default namespace set here is inherited by the child elements, which is why they can be
// written without a prefix.
const std::string kHead = "<GetThingsResponse xmlns=\"urn:test:core/\">";
const std::string kTail = "</GetThingsResponse>";

TEST(ParseContextXml, Table) {
  LogCapture log;
  const std::string unknown = kHead + "<output><zzz/></output>" + kTail;
  const std::string badValue = kHead + "<output><count>x</count></output>" + kTail;
  const std::string mismatch = kHead + "<result>OK</GetThingsResponse>";
  const std::string wrongTop = "<GetThings xmlns=\"urn:test:core/\"/>";
  const std::string wrongNamespace = "<GetThingsResponse xmlns=\"urn:test:other/\"/>";
  const std::string attributeAsElement = kHead + "<output><nested><note>x</note></nested></output>" + kTail;
  const std::string twoRoots = kHead + kTail + "<x/>";
  // Skipping has to count depth: it ends at the tag that closes "a", not at the first closing tag,
  // or the "nested" and "output" tags after it would be out of step.
  const std::string deep = kHead + "<output><nested><a><b><c>t</c></b></a></nested></output>" + kTail;
  // A refused start tag is reported at its end, hence 6 for the length of <zzz/>. A bad value is
  // noticed when its element closes, hence 8 for </count>. A wrong top element is a single tag, so
  // its end is the input's length. Errors expat finds itself point elsewhere: a mismatched closing
  // tag at its name, 2 bytes past the "</", and a second root at its start. Unknown elements are
  // refused inside "output" but skipped inside "nested".
  const Case cases[] = {
      {kHead + "<result>OK</result><output><count> 5 </count></output>" + kTail, 0, 0, ""},
      {"<s:GetThingsResponse xmlns:s=\"urn:test:core/\"><s:result>OK</s:result></s:GetThingsResponse>", 0, 0, ""},
      {kHead + "<output><nested foo=\"1\" note=\"n\"><skip a=\"b\"><x>1</x></skip>"
               "<extra xmlns=\"urn:test:other/\">e</extra></nested></output>" + kTail, 0, 0, ""},
      {deep, 0, 0, ""},
      // expat reports a stop at the end of the refused token (its text replaces the handler's message).
      {unknown, 0, 3, xmlFailure(unknown.find("<zzz/>") + 6, XML_ERROR_ABORTED)},
      {badValue, 0, 4, xmlFailure(badValue.find("</count>") + 8, XML_ERROR_ABORTED)},
      {wrongTop, 0, 3, xmlFailure(wrongTop.size(), XML_ERROR_ABORTED)},
      {wrongNamespace, 0, 3, xmlFailure(wrongNamespace.size(), XML_ERROR_ABORTED)},
      {attributeAsElement, 0, 0, ""},  // an element on an attribute row is unknown, and skipped under 0x04
      {mismatch, 0, 2, xmlFailure(mismatch.find("</GetThings") + 2, XML_ERROR_TAG_MISMATCH)},
      {twoRoots, 0, 2, xmlFailure(twoRoots.find("<x/>"), XML_ERROR_JUNK_AFTER_DOC_ELEMENT)},
      {"", 0, 2, "Input is incomplete"},
      {kHead, 0, 2, "Input is incomplete"},
  };
  for (const auto& c : cases) {
    log.clear();
    Outcome o = parseWhole(c.input, c.flags);
    EXPECT_EQ(o.result, c.result) << c.input;
    EXPECT_EQ(o.message, c.message) << c.input << "\n" << log.all();
  }
}

TEST(ParseContextXml, HandlerMessagesAreLoggedBeforeTheXmlText) {
  LogCapture log;
  const std::string input = kHead + "<output><zzz/></output>" + kTail;
  parseWhole(input, 0);
  // The log is the one place to see which element was refused, since the outcome carries expat's
  // text instead.
  EXPECT_EQ(log.count("Encountered unexpected element \"zzz\"\n"), 1u) << log.all();
  const std::string top = "<GetThings xmlns=\"urn:test:core/\"/>";
  parseWhole(top, 0);
  EXPECT_EQ(log.count("Encountered unexpected initial element \"GetThings\"\n"), 1u);
  // Names are cut to 63 characters in the message, so 7 of these 70 letters are missing from it.
  const std::string longName = kHead + "<output><" + std::string(70, 'q') + "/></output>" + kTail;
  parseWhole(longName, 0);
  EXPECT_EQ(log.count("Encountered unexpected element \"" + std::string(63, 'q') + "\"\n"), 1u);
}

TEST(ParseContextXml, TreeFromXmlMatchesJsonAndSplitsAnywhere) {
  // Several values are spelt differently from the JSON text and must come out the same: the short
  // address gains its zero groups, 14:00 at +02:00 becomes 12:00 UTC, the line break inside the
  // blob is ignored, and the label is joined from plain text and a CDATA section.
  const std::string input =
      "<?xml version=\"1.0\"?>\n" + kHead +
      "<result>ErrorBusy</result><error>e&#10;&quot;</error><sideEffects><string>a</string><string>b</string>"
      "</sideEffects><output><count>-5</count><big>9007199254740993</big><flag>true</flag><addr>10.0.0.1</addr>"
      "<mac>00:1B:2C:3D:4E:FF</mac><v6>fe80::1</v6><label>\xC3\xA9t<![CDATA[\xC3\xA9]]></label><kind>large</kind>"
      "<when>2012-06-01T14:00:00+02:00</when><blob>QU\nJD</blob><id>01234567-89ab-cdef-0001-020304050607</id>"
      "<items><item><label>x</label><count>1</count></item><item/></items><nested><extra "
      "xmlns=\"urn:test:other/\">e</extra></nested></output>" + kTail;
  Outcome whole = parseWhole(input, 0);
  ASSERT_EQ(whole.result, 0u) << whole.message;
  EXPECT_EQ(whole.tree, kResponseJson);
  // Each round splits the document in two at another place, inside tags, entities and multi-byte
  // characters. A cut of 0 makes the first feed empty, which must not be taken for the end of the
  // input.
  for (size_t cut = 0; cut <= input.size(); cut += 3) {
    VASK_XML_Struct out;
    VASK_XML_Struct_Init(&out);
    VASK_XML_ParseContext* c = VASK_XML_ParseContext_CreateDefault(&kResponseSchema, &out);
    VASK_XML_ParseContext_Feed(c, input.data(), cut);
    VASK_XML_ParseContext_Feed(c, input.data() + cut, input.size() - cut);
    // The results of the two feeds can go unchecked because a failure sticks to the context and
    // comes back here.
    EXPECT_EQ(VASK_XML_ParseContext_Destroy(c), 0u);
    EXPECT_EQ(compactJson(&kResponseSchema, &out, 0), whole.tree) << cut;
    VASK_XML_Struct_Clear(&out);
  }
}

TEST(ParseContextXml, NestingLimitAndAllowance) {
  auto nested = [](int levels) {
    std::string s;
    for (int i = 0; i < levels; ++i) s += "<n>";
    for (int i = 0; i < levels; ++i) s += "</n>";
    return s;
  };
  EXPECT_EQ(parseWhole(nested(16), 0, 0, 0, &kChainSchema).result, 0u);
  Outcome deep = parseWhole(nested(17), 0, 0, 0, &kChainSchema);
  EXPECT_EQ(deep.result, 1u);
  EXPECT_EQ(deep.message, "Out of memory");
  // The input is XML, so the expected tree of 16 levels is spelt out in JSON. The seventeenth
  // element leaves no trace in it.
  std::string json;
  for (int i = 0; i < 16; ++i) json += i ? "\"n\":{" : "{";
  EXPECT_EQ(deep.tree, json + std::string(16, '}'));
  LogCapture log;
  Outcome allowance = parseWhole(kHead + "<output><label>" + std::string(200, 'x') + "</label></output>" + kTail, 0,
                                 0, 100);
  EXPECT_EQ(allowance.result, 2u);
  // Checked in the log because the outcome's message is replaced by expat's text once the handler
  // has stopped the parse.
  EXPECT_EQ(log.count("Maximum parsing allocation (100 bytes) exeeded\n"), 1u);
}

TEST(ParseContextXml, ExcerptIsLoggedAndClampedToTheChunk) {
  LogCapture log;
  VASK_XML_Struct out;
  VASK_XML_Struct_Init(&out);
  VASK_XML_ParseContext* c = VASK_XML_ParseContext_CreateDefault(&kResponseSchema, &out);
  const std::string input = kHead + "\n<result>OK</resul>";
  EXPECT_EQ(VASK_XML_ParseContext_Feed(c, input.data(), input.size()), 2u);
  VASK_XML_ParseContext_Destroy(c);
  std::string excerptLine;
  for (const auto& line : log.lines)
    if (line.second.find("XML data parsing failed with parser error") != std::string::npos) excerptLine = line.second;
  ASSERT_FALSE(excerptLine.empty()) << log.all();
  // The caret line has 12 blanks, the caret and 5 more blanks, 18 characters in all, the same as
  // the excerpt above it.
  const std::string expected = std::string("('") + XML_ErrorString(XML_ERROR_TAG_MISMATCH) +
                               "') at line 2, column 12:\n<result>OK</resul>\n            ^     \n";
  EXPECT_NE(excerptLine.find(expected), std::string::npos) << excerptLine;
  // the error token began in the previous chunk.
  log.clear();
  c = VASK_XML_ParseContext_CreateDefault(&kResponseSchema, &out);
  // The chunk ends in the middle of a tag. Expat holds back an unfinished token, so the unknown
  // element is not noticed yet and the feed succeeds.
  const std::string first = kHead + "<output><zz";
  EXPECT_EQ(VASK_XML_ParseContext_Feed(c, first.data(), first.size()), 0u);
  // The tag is completed and refused here, but it starts in the earlier chunk, so the excerpt
  // cannot reach back to its first byte and has to begin within these 12 bytes.
  EXPECT_EQ(VASK_XML_ParseContext_Feed(c, "z/></output>", 12), 3u);
  EXPECT_EQ(VASK_XML_ParseContext_Destroy(c), 3u);
  bool logged = false;
  // Looks for the numeric error code to show that the excerpt line was still logged, without
  // fixing its position or text.
  for (const auto& line : log.lines)
    logged |= line.second.find("with parser error " + std::to_string(int(XML_ERROR_ABORTED))) != std::string::npos;
  EXPECT_TRUE(logged) << log.all();
  VASK_XML_Struct_Clear(&out);
}

}  // namespace
