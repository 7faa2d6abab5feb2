// Handler traces fed whole, byte by byte and split at every point;
// error codes and positions; numbers; encodings; memory suite; re-entrancy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kit/core/JsonParser.h"
#include "kit/core/ParseContext.h"
#include "tests/kit/core/KitTestSupport.h"
#include "tests/kit/core/JsonTrace.h"

using namespace kit_test;

namespace {

// Every way of feeding the input gives the same outcome.
JsonOutcome parseEveryWay(const std::string& input, VASK_JSON_Encoding encoding = 0) {
  // The baseline is the input as one piece followed by a separate empty final call. The other
  // feedings are compared with it as whole outcomes, so trace, error code and position must all
  // agree.
  JsonOutcome whole = ParseJsonPieces({input}, false, encoding);
  EXPECT_EQ(ParseJsonPieces({input}, true, encoding), whole) << "whole with final: " << input;
  std::vector<std::string> bytes;
  // One-character strings built from a count and a character keep NUL bytes. An empty input yields
  // no pieces, so only the final call is made.
  for (char c : input) bytes.emplace_back(1, c);
  EXPECT_EQ(ParseJsonPieces(bytes, false, encoding), whole) << "byte by byte: " << input;
  // The bound is inclusive, so the first and last cuts feed an empty piece before or after the
  // whole input. For "{}" the cuts are 0, 1 and 2; longer inputs are also split inside escapes,
  // numbers, words and multi-byte characters.
  for (size_t cut = 0; cut <= input.size(); ++cut)
    EXPECT_EQ(ParseJsonPieces({input.substr(0, cut), input.substr(cut)}, false, encoding), whole)
        << "cut at " << cut << ": " << input;
  return whole;
}

// Both fields are std::string rather than char pointers because a row may hold a NUL byte.
struct TraceCase {
  std::string input;
  std::string trace;
};

TEST(JsonParser, HandlerTraces) {
  // The traces use JsonTrace's notation: k for a member name, s for a string, n for a number, i
  // before each array item. A suffix such as /4 is the flags value, left out when zero. In these
  // rows 2 goes with control characters, 4 with non-ASCII text and 12 with a character above
  // U+FFFF, while an embedded NUL gives 3. The trace shows only a number's integer, so -0 appears
  // as n0.
  const TraceCase cases[] = {
      {"{}", "{ }"},
      {"[]", "[ ]"},
      {" \t\r\n{ \"a\" : 1 , \"b\":[true,false,null] }\n", "{ k\"a\" n1 k\"b\" [ i true i false i null ] }"},
      {"[[],[{}],\"x\"]", "[ i [ ] i [ i { } ] i s\"x\" ]"},
      {"\"top\"", "s\"top\""},
      {"-12", "n-12"},
      {"true", "true"},
      {"null ", "null"},
      {"{\"result\":\"OK\",\"sideEffects\":[\"a\",\"b\"]}", "{ k\"result\" s\"OK\" k\"sideEffects\" [ i s\"a\" i s\"b\" ] }"},
      {"\"esc \\\" \\\\ \\/ \\b \\f \\n \\r \\t\"", "s\"esc \" \\ / \b \f \n \r \t\"/2"},
      {"\"\\u0041\\u00e9\\u20AC\"", "s\"A\xC3\xA9\xE2\x82\xAC\"/4"},
      {"\"\\ud83d\\ude00\"", "s\"\xF0\x9F\x98\x80\"/12"},
      {"\"\xF0\x9F\x98\x80\"", "s\"\xF0\x9F\x98\x80\"/12"},
      {"\"a\\u0000b\"", std::string("s\"a\0b\"/3", 8)},
      {"{\"\xC3\xA9\":0}", "{ k\"\xC3\xA9\"/4 n0 }"},
      {"[1.5e1,-0,0.0]", "[ i n15 i n0 i n0 ]"},
  };
  for (const auto& c : cases) {
    JsonOutcome o = parseEveryWay(c.input);
    EXPECT_EQ(o.trace, c.trace) << c.input;
    EXPECT_EQ(o.error, 0) << c.input;
  }
}

// The position is a byte offset into the input, counted from 0.
struct ErrorCase {
  std::string input;
  int error;
  size_t position;
};

TEST(JsonParser, ErrorCodesAndPositions) {
  const ErrorCase cases[] = {
      {"", 4, 0},
      {"   ", 4, 3},
      {"{", 4, 1},
      {"[1,", 4, 3},
      {"\"abc", 4, 4},
      {"\"a\\", 4, 3},
      {"\"\\u12", 4, 5},
      {"-", 4, 1},
      {"1.", 4, 2},
      {"1e", 4, 2},
      {"1e+", 4, 3},
      {"{} x", 5, 3},
      {"{}{}", 5, 2},
      {"1x", 5, 1},
      {"\"a\"\"b\"", 5, 3},
      {"[1,]", 6, 3},
      {"{\"a\":1,}", 6, 7},
      {"{\"a\" 1}", 6, 5},
      {"{1:2}", 6, 1},
      {"[1 2]", 6, 3},
      {"]", 6, 0},
      {":", 6, 0},
      {"\xEF\xBB\xBF{}", 7, 0},  // a UTF-8 byte-order mark is not white space
      {"#", 7, 0},
      {std::string("\0", 1), 7, 0},
      {"[x]", 8, 1},
      {"_", 8, 0},
      {"nul", 8, 0},
      {"nullx", 8, 0},
      {"[tru]", 8, 1},
      {"fals", 8, 0},
      {"true1", 8, 0},
      {"01", 9, 0},
      {"-a", 9, 0},
      {"[-]", 9, 1},
      {"1. ", 9, 0},
      {"[1.e5]", 9, 1},
      {"1e+x", 9, 0},
      {"\"\\x\"", 10, 1},
      {"[\"ab\\u12G4\"]", 10, 4},
      {"\"a\tb\"", 11, 2},
      {"\"\x01\"", 11, 1},
      {"\"\\ud83dx\"", 12, 1},
      {"\"\\ud83d\\n\"", 12, 1},
      {"\"\\ud83d\\u0041\"", 12, 7},
      {"\"ab\\ude00\"", 13, 3},
      {"\x80", 14, 0},
      {"\"\xF8\"", 14, 1},
      {"\"\xC3(\"", 15, 1},
      {"\"\xE2\x82\"", 15, 1},
      {"\"\xC0\x80\"", 16, 1},
      {"\"\xE0\x80\xAF\"", 16, 1},
      {"\"\xF0\x80\x80\xAF\"", 16, 1},
      {"\"\xED\xA0\x80\"", 17, 1},
      {"\"\xF4\x90\x80\x80\"", 18, 1},
      {"\"\xE2\x82", 4, 3},
  };
  for (const auto& c : cases) {
    JsonOutcome o = parseEveryWay(c.input);
    EXPECT_EQ(o.error, c.error) << kit_test::JsonTrace::quoted(c.input.data(), c.input.size(), 0);
    EXPECT_EQ(o.position, c.position) << kit_test::JsonTrace::quoted(c.input.data(), c.input.size(), 0);
  }
}

// The integer is the value cut toward zero and clamped to the int64_t range. In the table, flags 1
// means a fraction was dropped and 3 means the value did not fit.
struct NumberCase {
  const char* input;
  int64_t integer;
  uint32_t flags;
  double value;
};

// flags starts at 99, which no row expects, so a handler that never ran cannot pass for a result
// of zero.
struct NumberSink {
  int64_t integer = 0;
  uint32_t flags = 99;
  double value = 0;
};

TEST(JsonParser, Numbers) {
  // The rows sit in pairs around each limit. 1200e-2 is exactly 12 and has no flag, while 12e-1 is
  // 1.2 and gives 1 with flag 1. -9223372036854775808 still fits, and one less is clamped to
  // INT64_MIN with flags 3. 0e999999999999 is an exact zero, but 1e-999999999999 rounds to zero
  // and keeps flag 1, because its true value is not an integer.
  const NumberCase cases[] = {
      {"0", 0, 0, 0.0},
      {"-0", 0, 0, -0.0},
      {"10.0", 10, 0, 10.0},
      {"1.0", 1, 0, 1.0},
      {"1.5", 1, 1, 1.5},
      {"-1.5", -1, 1, -1.5},
      {"0.05", 0, 1, 0.05},
      {"1e3", 1000, 0, 1000.0},
      {"1E+3", 1000, 0, 1000.0},
      {"12e-1", 1, 1, 1.2},
      {"1200e-2", 12, 0, 12.0},
      {"1e18", 1000000000000000000, 0, 1e18},
      {"1e19", INT64_MAX, 3, 1e19},
      {"1e20", INT64_MAX, 3, 1e20},
      {"-1e20", INT64_MIN, 3, -1e20},
      {"9223372036854775807", INT64_MAX, 0, 9223372036854775807.0},
      {"9223372036854775808", INT64_MAX, 3, 9223372036854775808.0},
      {"-9223372036854775808", INT64_MIN, 0, -9223372036854775808.0},
      {"-9223372036854775809", INT64_MIN, 3, -9223372036854775809.0},
      {"9999999999999999999", INT64_MAX, 3, 9999999999999999999.0},  // 19 nines fit the mantissa
      {"99999999999999999999", INT64_MAX, 3, 1e20},
      {"12345678901234567890", INT64_MAX, 3, 12345678901234567890.0},
      {"1234567890123456789.5", 1234567890123456789, 1, 1234567890123456789.0},
      {"1234567890123456789.0", 1234567890123456789, 0, 1234567890123456789.0},
      {"0.000", 0, 0, 0.0},
      {"0e999999999999", 0, 0, 0.0},
      {"1e-999999999999", 0, 1, 0.0},
      {"1e999999999999", INT64_MAX, 3, HUGE_VAL},
      {"123e-5", 0, 1, 0.00123},
      {"5e-1", 0, 1, 0.5},
      {"2147483648", 2147483648LL, 0, 2147483648.0},
  };
  for (const auto& c : cases) {
    NumberSink sink;
    // This is a copy of the shared table with only the number slot replaced. The other handlers
    // would cast the user data to JsonTrace, but here it is a NumberSink, so the inputs must be
    // bare numbers.
    VASK_JSON_Handlers h = JsonTrace::handlers();
    // A lambda without captures converts to the plain function pointer the table needs, so the
    // sink has to arrive through the user data. Returning 1 lets the parse go on.
    h.number = [](void* u, double v, int64_t i, uint32_t f) {
      auto* s = static_cast<NumberSink*>(u);
      s->value = v;
      s->integer = i;
      s->flags = f;
      return 1;
    };
    VASK_JSON_Parser* p = VASK_JSON_Parser_Create(&h, nullptr);
    VASK_JSON_Parser_SetUserData(p, &sink);
    // A bare number can always have more digits to come, so the call is marked final to make the
    // handler run before Parse returns.
    ASSERT_TRUE(VASK_JSON_Parser_Parse(p, c.input, std::strlen(c.input), true)) << c.input;
    EXPECT_EQ(sink.integer, c.integer) << c.input;
    EXPECT_EQ(sink.flags, c.flags) << c.input;
    if (std::isinf(c.value)) {
      EXPECT_TRUE(std::isinf(sink.value)) << c.input;
    } else {
      EXPECT_DOUBLE_EQ(sink.value, c.value) << c.input;
    }
    // -0.0 and 0.0 compare equal, so only the sign bit tells whether "-0" kept its sign. The same
    // check separates the two infinities.
    EXPECT_EQ(std::signbit(sink.value), std::signbit(c.value)) << c.input;
    VASK_JSON_Parser_Free(p);
  }
}

// Works for ASCII only, since each byte becomes the low byte of one code unit and the rest are
// zero. The letter a (0x61) becomes 61 00 in UTF-16 LE and 00 00 00 61 in UTF-32 BE. An encoding
// without a case leaves the bytes as they are.
std::string widen(const std::string& ascii, VASK_JSON_Encoding encoding) {
  std::string out;
  for (unsigned char c : ascii) {
    switch (encoding) {
      case VASK_JSON_ENCODING_UTF16LE: out += char(c); out += '\0'; break;
      case VASK_JSON_ENCODING_UTF16BE: out += '\0'; out += char(c); break;
      case VASK_JSON_ENCODING_UTF32LE: out += char(c); out.append(3, '\0'); break;
      case VASK_JSON_ENCODING_UTF32BE: out.append(3, '\0'); out += char(c); break;
      default: out += char(c);
    }
  }
  return out;
}

TEST(JsonParser, EncodingsAreDetectedAndDecoded) {
  const std::string doc = "{\"a\":[1,\"x\"]}";
  for (VASK_JSON_Encoding e : {1, 2, 3, 4, 5}) {
    std::string input = widen(doc, e);
    // The first round passes encoding 0 and leaves the choice to detection; the second names the
    // encoding. Both must give the same trace.
    EXPECT_EQ(parseEveryWay(input), (JsonOutcome{"{ k\"a\" [ i n1 i s\"x\" ] }", 0, 0})) << e;
    EXPECT_EQ(parseEveryWay(input, e), (JsonOutcome{"{ k\"a\" [ i n1 i s\"x\" ] }", 0, 0})) << e;
    VASK_JSON_Parser* p = VASK_JSON_Parser_Create(&JsonTrace::handlers(), nullptr);
    JsonTrace trace;
    VASK_JSON_Parser_SetUserData(p, &trace);
    // Three bytes are enough to settle the encoding, even where a unit has four. For this document
    // UTF-16 LE starts 7B 00 22 and UTF-32 LE starts 7B 00 00, while the big-endian forms start 00
    // 7B 00 and 00 00 00.
    ASSERT_TRUE(VASK_JSON_Parser_Parse(p, input.data(), 3, false));
    EXPECT_EQ(VASK_JSON_Parser_GetEncoding(p), e);
    EXPECT_FALSE(VASK_JSON_Parser_SetEncoding(p, 1));  // only before the first Parse
    VASK_JSON_Parser_Free(p);
  }
  // Short inputs: one byte is UTF-8; two bytes (non-zero, zero) are UTF-16 LE.
  EXPECT_EQ(parseEveryWay("7"), (JsonOutcome{"n7", 0, 0}));
  // The explicit length of 2 keeps the trailing zero, which a plain C string would lose.
  EXPECT_EQ(parseEveryWay(std::string("7\0", 2)), (JsonOutcome{"n7", 0, 0}));
  // UTF-16 surrogates and UTF-32 ranges, positions in code-unit bytes.
  EXPECT_EQ(parseEveryWay(std::string("\"\0\x3D\xD8\x00\xDE\"\0", 8)), (JsonOutcome{"s\"\xF0\x9F\x98\x80\"/12", 0, 0}));
  // The quote takes bytes 0 and 1 and the high surrogate D83D bytes 2 and 3. The x after it is no
  // low surrogate, and the error points back at the surrogate, not at the x.
  JsonOutcome o = parseEveryWay(std::string("\"\0\x3D\xD8x\0\"\0", 8));
  EXPECT_EQ(o.error, 12);
  EXPECT_EQ(o.position, 2u);
  // A low surrogate with nothing before it to pair with is reported at its own unit, after the
  // quote and the a, which take two bytes each.
  o = parseEveryWay(std::string("\"\0a\0\x00\xDE\"\0", 8));
  EXPECT_EQ(o.error, 13);
  EXPECT_EQ(o.position, 4u);
  // In UTF-32 the second unit is D800. Surrogates have no place in that encoding, so this is code
  // 17 rather than an unpaired surrogate.
  o = parseEveryWay(std::string("\"\0\0\0\x00\xD8\0\0", 8));
  EXPECT_EQ(o.error, 17);
  EXPECT_EQ(o.position, 4u);
  // The second unit reads 0x110000, one past the last code point U+10FFFF.
  o = parseEveryWay(std::string("\"\0\0\0\0\0\x11\0", 8));
  EXPECT_EQ(o.error, 18);
  EXPECT_EQ(o.position, 4u);
  o = parseEveryWay(std::string("1\0\0", 3));  // a partly received UTF-32 unit
  EXPECT_EQ(o.error, 4);
  o = parseEveryWay(std::string("\xFF\xFE{\0}\0", 6));  // a UTF-16 byte-order mark reads as UTF-8
  EXPECT_EQ(o.error, 14);
  EXPECT_EQ(o.position, 0u);
}

TEST(JsonParser, AbortFinishAndReset) {
  // The document makes nine callbacks: { k [ i 1 i 2 ] }. Stopping at calls 0 to 5 therefore
  // covers an object start, a name, an array start, an item and a number, and the parse is cut
  // short in every round.
  for (int abortAt = 0; abortAt < 6; ++abortAt) {
    JsonTrace trace;
    trace.abortAt = abortAt;
    VASK_JSON_Parser* p = VASK_JSON_Parser_Create(&JsonTrace::handlers(), nullptr);
    VASK_JSON_Parser_SetUserData(p, &trace);
    const char doc[] = "{\"k\":[1,2]}";
    EXPECT_FALSE(VASK_JSON_Parser_Parse(p, doc, sizeof doc - 1, false));
    EXPECT_EQ(VASK_JSON_Parser_GetError(p), 3);
    EXPECT_TRUE(VASK_JSON_Parser_Finished(p));
    // The aborting call is counted too, so abortAt + 1 shows that no handler ran after it.
    EXPECT_EQ(trace.calls, abortAt + 1);
    // An aborted parser counts as finished. More input is refused with code 2 and position 0,
    // which replaces the earlier error 3.
    EXPECT_FALSE(VASK_JSON_Parser_Parse(p, "1", 1, true));
    EXPECT_EQ(VASK_JSON_Parser_GetError(p), 2);
    EXPECT_EQ(VASK_JSON_Parser_GetErrorPosition(p), 0u);
    // Reset also drops the user data. It must be set again before the next Parse, because the
    // handlers cast it to JsonTrace and write through it.
    VASK_JSON_Parser_Reset(p);
    EXPECT_FALSE(VASK_JSON_Parser_Started(p));
    EXPECT_FALSE(VASK_JSON_Parser_Finished(p));
    EXPECT_EQ(VASK_JSON_Parser_GetUserData(p), nullptr);
    EXPECT_EQ(VASK_JSON_Parser_GetError(p), 0);
    // The call counter keeps running from the first parse. -1 can never match it, so the second
    // parse is not aborted.
    trace.abortAt = -1;
    VASK_JSON_Parser_SetUserData(p, &trace);
    EXPECT_TRUE(VASK_JSON_Parser_Parse(p, "[1]", 3, true));
    EXPECT_TRUE(VASK_JSON_Parser_Finished(p));
    EXPECT_FALSE(VASK_JSON_Parser_Parse(p, "", 0, true));  // after a final call
    EXPECT_EQ(VASK_JSON_Parser_GetError(p), 2);
    VASK_JSON_Parser_Free(p);
  }
  // A null parser is accepted by each of these calls: GetError answers 1, Parse fails, and Free
  // and Reset simply return.
  EXPECT_EQ(VASK_JSON_Parser_GetError(nullptr), 1);
  EXPECT_FALSE(VASK_JSON_Parser_Parse(nullptr, "1", 1, true));
  VASK_JSON_Parser_Free(nullptr);
  VASK_JSON_Parser_Reset(nullptr);
}

TEST(JsonParser, ErrorTexts) {
  EXPECT_STREQ(VASK_JSON_ErrorString(0), "no error");
  EXPECT_STREQ(VASK_JSON_ErrorString(2),
               "no more input can be parsed because parsing finished during a previous call");
  EXPECT_STREQ(VASK_JSON_ErrorString(11),
               "the string value contains an unescaped control character (U+0000 - U+001F)");
  EXPECT_STREQ(VASK_JSON_ErrorString(18),
               "the input contains a codepoint outside the Unicode range (U+0000 - U+10FFFF)");
  // Codes outside the table, here one past the last and one below zero, give an empty string and
  // not a null pointer, so the result can be printed without a check.
  EXPECT_STREQ(VASK_JSON_ErrorString(19), "");
  EXPECT_STREQ(VASK_JSON_ErrorString(-1), "");
}

TEST(JsonParser, CreateRefusesIncompleteTables) {
  VASK_JSON_Handlers h = JsonTrace::handlers();
  // One missing handler is enough for Create to refuse the table, and the same holds below for a
  // suite without its reallocate function.
  h.arrayItem = nullptr;
  EXPECT_EQ(VASK_JSON_Parser_Create(&h, nullptr), nullptr);
  VASK_JSON_MemorySuite suite = {[](VASK_JSON_Parser*, size_t s) { return std::malloc(s); }, nullptr,
                                 [](VASK_JSON_Parser*, void* b) { std::free(b); }};
  EXPECT_EQ(VASK_JSON_Parser_Create(&JsonTrace::handlers(), &suite), nullptr);
  EXPECT_EQ(VASK_JSON_Parser_Create(nullptr, nullptr), nullptr);
}

// A memory suite that counts calls, records whether the parser was passed, and can fail.
struct CountingSuite {
  // The counters are static because the memory functions receive only the parser and no context of
  // their own. All parsers share them, so each test calls reset before it creates one.
  static inline int allocations = 0, frees = 0, nullParserFrees = 0;
  // Negative means never fail. Otherwise it is the number of requests that succeed: with 1 the
  // parser itself is created and the next request fails.
  static inline int failAfter = -1;
  static void* allocate(VASK_JSON_Parser*, size_t size) {
    if (failAfter >= 0 && allocations >= failAfter) return nullptr;
    ++allocations;
    return std::malloc(size);
  }
  static void* reallocate(VASK_JSON_Parser*, void* block, size_t size) {
    // On failure the old block is neither moved nor freed, as with realloc, so the parser still
    // owns it and has to release it later.
    if (failAfter >= 0 && allocations >= failAfter) return nullptr;
    // A successful reallocation counts as an allocation, so growth in place also shows up in the
    // counter.
    ++allocations;
    return std::realloc(block, size);
  }
  static void release(VASK_JSON_Parser* p, void* block) {
    ++frees;
    if (!p) ++nullParserFrees;
    std::free(block);
  }
  static constexpr VASK_JSON_MemorySuite suite = {allocate, reallocate, release};
  static void reset(int fail = -1) {
    allocations = frees = nullParserFrees = 0;
    failAfter = fail;
  }
};

TEST(JsonParser, SmallDocumentsAllocateNothing) {
  CountingSuite::reset();
  VASK_JSON_Parser* p = VASK_JSON_Parser_Create(&JsonTrace::handlers(), &CountingSuite::suite);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(CountingSuite::allocations, 1);  // the parser itself
  JsonTrace trace;
  VASK_JSON_Parser_SetUserData(p, &trace);
  // The 62-character text stays below the 64-byte string area and the four nested arrays stay well
  // within the symbol stack, so nothing has to grow.
  std::string doc = "{\"result\":\"OK\",\"list\":[[[[1]]]],\"text\":\"" + std::string(62, 'x') + "\"}";
  ASSERT_TRUE(VASK_JSON_Parser_Parse(p, doc.data(), doc.size(), true));
  EXPECT_EQ(CountingSuite::allocations, 1);
  VASK_JSON_Parser_Free(p);
  EXPECT_EQ(CountingSuite::frees, 1);
  EXPECT_EQ(CountingSuite::nullParserFrees, 1);  // the parser frees itself with null
}

// The inside areas hold strings shorter than 64 bytes and 32 stack symbols;
// each nested array takes two symbols ("]" and ITEMS).
TEST(JsonParser, InsideAreaBoundaries) {
  struct Case {
    std::string doc;
    int allocations;  // beyond the parser itself
  };
  // The rows come in pairs on either side of a limit. 63 characters fit and 64 do not, for values
  // and member names alike. 16 arrays take 32 symbols and fill the stack exactly, while 17 would
  // need 34.
  const Case cases[] = {
      {"\"" + std::string(63, 's') + "\"", 0},
      {"\"" + std::string(64, 's') + "\"", 1},
      {"{\"" + std::string(63, 'k') + "\":1}", 0},
      {"{\"" + std::string(64, 'k') + "\":1}", 1},
      {std::string(16, '[') + std::string(16, ']'), 0},
      {std::string(17, '[') + std::string(17, ']'), 1},
  };
  for (const auto& c : cases) {
    CountingSuite::reset();
    VASK_JSON_Parser* p = VASK_JSON_Parser_Create(&JsonTrace::handlers(), &CountingSuite::suite);
    JsonTrace trace;
    VASK_JSON_Parser_SetUserData(p, &trace);
    ASSERT_TRUE(VASK_JSON_Parser_Parse(p, c.doc.data(), c.doc.size(), true)) << c.doc;
    EXPECT_EQ(CountingSuite::allocations - 1, c.allocations) << c.doc;
    VASK_JSON_Parser_Free(p);
  }
}

TEST(JsonParser, GrowthAndOutOfMemory) {
  // 100 nested arrays need 200 symbols, far beyond the 32 inside. The 300-character string
  // outgrows the 128 and 256 byte buffers and ends in the one of 512.
  std::string deep = std::string(100, '[') + std::string(100, ']');
  std::string longString = "\"" + std::string(300, 'y') + "\"";
  // The stack grows in place; the string buffer moves to a fresh block each
  // time (64 inside, then 128, 256 and 512 bytes), giving the old one back.
  const struct {
    std::string doc;
    int frees;  // when the parse has finished
  } cases[] = {{deep, 1}, {longString, 3}};
  for (const auto& c : cases) {
    const std::string& doc = c.doc;
    CountingSuite::reset();
    VASK_JSON_Parser* p = VASK_JSON_Parser_Create(&JsonTrace::handlers(), &CountingSuite::suite);
    JsonTrace trace;
    VASK_JSON_Parser_SetUserData(p, &trace);
    ASSERT_TRUE(VASK_JSON_Parser_Parse(p, doc.data(), doc.size(), true));
    EXPECT_GT(CountingSuite::allocations, 1);
    EXPECT_EQ(CountingSuite::frees, c.frees);  // every grown buffer was freed when the parse finished
    VASK_JSON_Parser_Free(p);
    // The one further free is the parser's own block.
    EXPECT_EQ(CountingSuite::frees, c.frees + 1);
    // Create uses up the single permitted request, so the first attempt to grow fails. Parse must
    // report that as error 1, and Free must still work afterwards.
    CountingSuite::reset(1);
    p = VASK_JSON_Parser_Create(&JsonTrace::handlers(), &CountingSuite::suite);
    VASK_JSON_Parser_SetUserData(p, &trace);
    EXPECT_FALSE(VASK_JSON_Parser_Parse(p, doc.data(), doc.size(), true));
    EXPECT_EQ(VASK_JSON_Parser_GetError(p), 1);
    VASK_JSON_Parser_Free(p);
  }
  JsonOutcome o = ParseJsonPieces({deep});
  EXPECT_EQ(o.error, 0);
  o = ParseJsonPieces({longString});
  EXPECT_EQ(o.trace, "s\"" + std::string(300, 'y') + "\"");
}

// Strings may be passwords: no block the parser gives back (a grown string
// buffer, the parser with its inside area) holds one, whether the parse
// ends, fails, or the parser is reset or freed in the middle of a string.
TEST(JsonParser, StringBufferIsWipedBeforeItsMemoryGoesBack) {
  // Because the secret is this short text repeated, any seven bytes in a row contain it whole. A
  // buffer that was only partly wiped is therefore found as well.
  const std::string marker = "pw#7";
  std::string secret;
  for (int i = 0; i < 80; ++i) secret += marker;  // 320 bytes: the buffer grows three times
  struct Case {
    std::string doc;
    bool final;
    bool reset;  // reset before the free
  };
  const Case cases[] = {
      {"{\"a\":\"" + secret + "\",\"b\":\"" + marker + "\"}", true, false},
      {"[\"" + marker + "\"]", true, false},                     // the inside area only
      {"[\"" + secret + "\", tru]", true, false},                // fails after the string
      {"[\"" + secret, false, false},                             // freed in the middle
      {"[\"" + secret, false, true},                              // reset in the middle
      {"{\"" + secret + "\":1}", true, false},                   // a member name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc.substr(0, 20));
    // Created before the parser and alive until after the free, so each block given back in this
    // round is seen.
    SecretWatch watch({marker});
    // The watch hooks vask_free and vask_realloc, so the kit's own suite is used here.
    // CountingSuite calls std::free directly and would pass it by.
    VASK_JSON_Parser* p = VASK_JSON_Parser_Create(&JsonTrace::handlers(), &vask_json_memory_suite);
    ASSERT_NE(p, nullptr);
    JsonTrace trace;
    VASK_JSON_Parser_SetUserData(p, &trace);
    // The result is ignored on purpose: some rows succeed, one fails and two stop inside a string.
    VASK_JSON_Parser_Parse(p, c.doc.data(), c.doc.size(), c.final);
    if (c.reset) VASK_JSON_Parser_Reset(p);
    VASK_JSON_Parser_Free(p);
    EXPECT_GE(watch.blocks, 1);  // the parser at least
    EXPECT_EQ(watch.leaks, 0);
  }
}

// The number handler finds this through the static pointer, because the user data already belongs
// to the JsonTrace that the other handlers write to.
struct Reentry {
  VASK_JSON_Parser* parser;
  bool refused = false;
  size_t tokenPosition = 0;
  static inline Reentry* current = nullptr;
};

TEST(JsonParser, ReentryIsRefusedInsideHandlers) {
  VASK_JSON_Handlers h = JsonTrace::handlers();
  h.number = [](void*, double, int64_t, uint32_t) {
    Reentry* r = Reentry::current;
    r->refused = !VASK_JSON_Parser_Parse(r->parser, "1", 1, false);
    VASK_JSON_Parser_Reset(r->parser);  // ignored
    VASK_JSON_Parser_Free(r->parser);   // ignored
    // Read after the ignored Reset and Free, so a sensible position also shows that the parser
    // kept its state. The second number overwrites the first: in "[ 1, 22 ]" the 22 starts at byte
    // 5.
    r->tokenPosition = VASK_JSON_Parser_GetTokenPosition(r->parser);
    return 1;
  };
  Reentry r{VASK_JSON_Parser_Create(&h, nullptr)};
  Reentry::current = &r;
  JsonTrace trace;
  VASK_JSON_Parser_SetUserData(r.parser, &trace);
  ASSERT_TRUE(VASK_JSON_Parser_Parse(r.parser, "[ 1, 22 ]", 9, true));
  EXPECT_TRUE(r.refused);
  EXPECT_EQ(r.tokenPosition, 5u);
  // The token position means something only while a handler runs; outside one it reads 0.
  EXPECT_EQ(VASK_JSON_Parser_GetTokenPosition(r.parser), 0u);
  EXPECT_TRUE(VASK_JSON_Parser_Finished(r.parser));
  VASK_JSON_Parser_Free(r.parser);
}

TEST(JsonParser, TokenPositionsDuringHandlers) {
  JsonTrace trace;
  VASK_JSON_Parser* p = VASK_JSON_Parser_Create(&JsonTrace::handlers(), nullptr);
  // Setting the parser makes the trace record a token position with each callback.
  trace.parser = p;
  VASK_JSON_Parser_SetUserData(p, &trace);
  const char doc[] = "{ \"a\" : [ true ] }";
  ASSERT_TRUE(VASK_JSON_Parser_Parse(p, doc, sizeof doc - 1, true));
  EXPECT_EQ(trace.text, "{ k\"a\" [ i true ] }");
  // The item callback and the value it announces share position 10, since both are made for the
  // token true.
  EXPECT_EQ(trace.tokenPositions, (std::vector<size_t>{0, 2, 8, 10, 10, 15, 17}));
  VASK_JSON_Parser_Free(p);
}

}  // namespace
