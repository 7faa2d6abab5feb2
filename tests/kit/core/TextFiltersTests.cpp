// Escaping sinks and base64, fed whole and split at every point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/core/TextFilters.h"
#include "tests/kit/core/KitTestSupport.h"

using kit_test::StringWrite;

namespace {

// UTF-8 bytes of U+FFFD, the replacement character expected where input is malformed.
const std::string kFFFD = "\xEF\xBF\xBD";

enum class Kind { Xml, Json };

// Feeds the pieces through one sink, then finishes it; returns the output.
std::string escape(Kind kind, const std::vector<std::string>& pieces, size_t* total = nullptr) {
  std::string out;
  // A new sink for each call, so no partly read character leaks from one case into the next.
  VASK_EscapeSink sink = {StringWrite, &out, 0, 0, 0};
  size_t sum = 0;
  for (const auto& piece : pieces) {
    size_t n = 0;
    bool ok = kind == Kind::Xml ? VASK_XML_EscapeWrite(&n, &sink, piece.data(), piece.size())
                                : VASK_JSON_EscapeWrite(&n, &sink, piece.data(), piece.size());
    EXPECT_TRUE(ok);
    // Each write reports its own output through n. The sum over the writes and the finish has to
    // equal the bytes that reached out.
    sum += n;
  }
  // Finishing can still produce output: "a\xE2\x82" ends inside a character, and its replacement
  // is due here at the latest.
  size_t n = 0;
  EXPECT_TRUE(kind == Kind::Xml ? VASK_XML_EscapeFinish(&n, &sink) : VASK_JSON_EscapeFinish(&n, &sink));
  sum += n;
  EXPECT_EQ(sum, out.size());
  if (total) *total = sum;
  return out;
}

// The output of the whole text, checked against every split into two and into single bytes.
std::string escapeEverySplit(Kind kind, const std::string& text) {
  std::string whole = escape(kind, {text});
  // Cuts at 0 and at text.size() make one piece empty, so zero-length writes are covered too.
  for (size_t cut = 0; cut <= text.size(); ++cut)
    EXPECT_EQ(escape(kind, {text.substr(0, cut), text.substr(cut)}), whole) << "cut at " << cut;
  std::vector<std::string> bytes;
  // Builds a one-character string from a count and a char, which keeps a NUL byte that a C string
  // would lose.
  for (char c : text) bytes.emplace_back(1, c);
  EXPECT_EQ(escape(kind, bytes), whole) << "byte by byte";
  return whole;
}

struct EscapeCase {
  // A std::string, so that the input may contain NUL; such cases are built with an explicit
  // length.
  std::string input;
  std::string xml;
  std::string json;
};

TEST(EscapeSinks, Table) {
  const EscapeCase cases[] = {
      {"plain text", "plain text", "plain text"},
      {"\xE2\x82\xAC", "\xE2\x82\xAC", "\xE2\x82\xAC"},                 // three-byte character kept
      {"\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!"},  // four-byte character kept
      {"\xC3\x28", kFFFD + "(", kFFFD + "("},
      {"\x80", kFFFD, kFFFD},
      {"a\xE2\x82", "a" + kFFFD, "a" + kFFFD},  // open sequence at finish
      {std::string("\x01", 1), kFFFD, "\\u0001"},
      {"\n\t\r", "\n\t\r", "\\u000A\\u0009\\u000D"},
      {std::string("\0", 1), kFFFD, "\\u0000"},
      {"\"&'<>\\", "&quot;&amp;&apos;&lt;&gt;\\", "\\\"&'<>\\\\"},
      // overlong forms and encoded surrogates are replaced in JSON too.
      {"\xC0\xAF", kFFFD, kFFFD},
      {"\xC0\xA2", kFFFD, kFFFD},
      {"\xE0\x80\xAF", kFFFD, kFFFD},
      {"\xED\xA0\x80", kFFFD, kFFFD},
      {"\xF0\x80\x80\xAF", kFFFD, kFFFD},
      {"\xF4\x90\x80\x80", kFFFD, kFFFD},
      {"\xEF\xBF\xBE", kFFFD, "\xEF\xBF\xBE"},  // U+FFFE: not XML, valid JSON text
      {"\xF8\xFF", kFFFD + kFFFD, kFFFD + kFFFD},
      {"\xE2\x82<", kFFFD + "&lt;", kFFFD + "<"},  // interrupting byte handled afresh
      {"\xC2\xA0\xC2", "\xC2\xA0" + kFFFD, "\xC2\xA0" + kFFFD},
  };
  for (const auto& c : cases) {
    // Inputs hold control and broken bytes, so the failure message shows them in hex.
    EXPECT_EQ(escapeEverySplit(Kind::Xml, c.input), c.xml) << kit_test::Hex(c.input);
    EXPECT_EQ(escapeEverySplit(Kind::Json, c.input), c.json) << kit_test::Hex(c.input);
  }
}

TEST(EscapeSinks, SplitThreeByteCharacterComesOutAsTheSameBytes) {
  EXPECT_EQ(escape(Kind::Xml, {"x\xE2", "\x82\xACy"}), "x\xE2\x82\xACy");
  EXPECT_EQ(escape(Kind::Json, {"x\xE2\x82", "\xAC"}), "x\xE2\x82\xAC");
}

TEST(EscapeSinks, DownstreamFailureClosesTheOpenSequence) {
  // The two limits place the failure differently: with 1 it comes during the write, with 0 only at
  // the finish.
  kit_test::LimitedSink limited{"", 1};
  VASK_EscapeSink sink = {kit_test::LimitedWrite, &limited, 0, 0, 0};
  size_t n = 0;
  EXPECT_FALSE(VASK_XML_EscapeWrite(&n, &sink, "ab\xE2", 3));
  // A failed write must leave no pending bytes, although the input ended with the lead byte \xE2.
  EXPECT_EQ(sink.length, 0);
  kit_test::LimitedSink none{"", 0};
  VASK_EscapeSink sink2 = {kit_test::LimitedWrite, &none, 0, 0, 0};
  // A lone lead byte yields no output yet, so this succeeds even with a sink that takes nothing.
  // The finish then has to write the replacement and fails.
  EXPECT_TRUE(VASK_JSON_EscapeWrite(&n, &sink2, "\xE2", 1));
  EXPECT_FALSE(VASK_JSON_EscapeFinish(&n, &sink2));
  EXPECT_EQ(sink2.length, 0);
}

// The cut must not exceed bytes.size(), or the second length would wrap. Cutting "ABC" at 1 makes
// the encoder carry one byte into the second call to complete "QUJD".
std::string encode(const std::string& bytes, size_t cut) {
  std::string out;
  VASK_Base64Encoder e = {StringWrite, &out, 0, 0};
  size_t a = 0, b = 0, c = 0;
  EXPECT_TRUE(VASK_Base64_Encode(&a, &e, bytes.data(), cut));
  EXPECT_TRUE(VASK_Base64_Encode(&b, &e, bytes.data() + cut, bytes.size() - cut));
  EXPECT_TRUE(VASK_Base64_EncodeFinish(&c, &e));
  EXPECT_EQ(a + b + c, out.size());
  return out;
}

TEST(Base64, EncodeTableAtEverySplit) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"A", "QQ=="}, {"AB", "QUI="}, {"ABC", "QUJD"}, {"user:", "dXNlcjo="},
      {"admin:pass word", "YWRtaW46cGFzcyB3b3Jk"}, {std::string("\xFF\x00\xFE", 3), "/wD+"},
  };
  for (const auto& c : cases)
    for (size_t cut = 0; cut <= c.first.size(); ++cut) EXPECT_EQ(encode(c.first, cut), c.second) << c.second;
}

// Decodes the text in two pieces; returns false when any call fails or the end is incomplete.
bool decode(const std::string& text, size_t cut, std::string* out) {
  VASK_Base64Decoder d = {StringWrite, out, 0, 0};
  size_t a = 0, b = 0;
  // The && chain stops at the first failure, and completeness is asked only after both pieces. On
  // failure, out may already hold decoded bytes.
  return VASK_Base64_Decode(&a, &d, text.data(), cut) &&
         VASK_Base64_Decode(&b, &d, text.data() + cut, text.size() - cut) && VASK_Base64_DecodeComplete(&d);
}

TEST(Base64, DecodeTableAtEverySplit) {
  // A null second member marks text that must be refused. Padding is required ("QQ" fails) and
  // nothing but white space may follow it ("QQ==QQ==" fails), while white space inside a group or
  // between pads is skipped.
  const std::pair<std::string, const char*> cases[] = {
      {"QUJD", "ABC"}, {"QU JD", "ABC"}, {"QQ==", "A"}, {"QUI=", "AB"}, {"QQ= =\r\n", "A"}, {"", ""},
      {"Q===", nullptr}, {"QQ", nullptr}, {"QQ=", nullptr}, {"=QQQ", nullptr}, {"QQ==QQ==", nullptr},
      {"QUI=A", nullptr}, {"QU!D", nullptr}, {"QQ=A", nullptr},
  };
  for (const auto& c : cases) {
    for (size_t cut = 0; cut <= c.first.size(); ++cut) {
      std::string out;
      bool ok = decode(c.first, cut, &out);
      EXPECT_EQ(ok, c.second != nullptr) << c.first << " cut " << cut;
      // Output is compared only after success; this also keeps the null marker out of the string
      // comparison.
      if (c.second && ok) { EXPECT_EQ(out, c.second); }
    }
  }
}

}  // namespace
