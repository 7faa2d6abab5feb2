// The RTF subset reader: a fixture document gives its text and run table
// (styles, sizes, colours, fonts, \'e9, \u8364 with \uc1, \tab, \par, \line,
// nesting, skipped destinations); other code pages; malformed inputs, each
// with its reason and offset; the runs turned into attributed text.

#include "port/graphics/RtfReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/CaseNames.h"
#include "tests/support/ProjectFonts.h"

namespace {

using cg::Color;
using cg::RtfDocument;
using cg::RtfError;
using cg::RtfReader;
using cg::RtfRun;
using cg::RtfStyle;
using cg::TextAlignment;

// A file that cannot be opened gives an empty string, which the reader rejects as "not an RTF
// document", so a missing fixture shows up as a failed read.
std::string ReadFixture(const char* name) {
  std::ifstream file(std::string(RTF_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// Passes the size explicitly, so NUL bytes inside the text reach the reader too.
bool Read(const std::string& text, RtfDocument& document, RtfError* error = nullptr) {
  return RtfReader::read(text.data(), text.size(), document, error);
}

RtfStyle Style(bool bold, bool italic, float size, const char* font, Color color, TextAlignment alignment) {
  RtfStyle style;
  style.bold = bold;
  style.italic = italic;
  style.pointSize = size;
  style.fontFamily = font;
  style.color = color;
  style.alignment = alignment;
  return style;
}

TEST(RtfReader, TheFixtureGivesItsTextAndRuns) {
  RtfDocument document;
  RtfError error;
  ASSERT_TRUE(Read(ReadFixture("sample.rtf"), document, &error)) << error.reason.ToUtf8String() << " at " << error.offset;
  EXPECT_EQ(document.text.ToUtf8String(),
            "Licence\nCaf\xC3\xA9 costs \xE2\x82\xAC" "5.\tDone\nnested red back\xE2\x80\xA8" "end\n");
  const Color black = Color::RGBA(0, 0, 0), red = Color::RGBA(1, 0, 0);
  // Ranges count UTF-16 units and leave no gaps: the second paragraph is 8 + 20 = 28, where
  // "nested " begins. The first paragraph's newline has a run of its own at 7, because it is still
  // centred but no longer bold. The last run is " back", U+2028 from \line, "end" and a newline: 5
  // + 1 + 3 + 1 = 10.
  const std::vector<RtfRun> expected = {
      {{0, 7}, Style(true, false, 14, "Helvetica", black, TextAlignment::Center)},
      {{7, 1}, Style(false, false, 14, "Helvetica", black, TextAlignment::Center)},
      {{8, 20}, Style(false, false, 12, "Helvetica", black, TextAlignment::Left)},
      {{28, 7}, Style(false, true, 12, "Helvetica", black, TextAlignment::Left)},
      {{35, 3}, Style(false, true, 12, "Helvetica", red, TextAlignment::Left)},
      {{38, 10}, Style(false, false, 12, "Helvetica", black, TextAlignment::Left)},
  };
  ASSERT_EQ(document.runs.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(document.runs[i].range, expected[i].range);
    EXPECT_TRUE(document.runs[i].style == expected[i].style);
  }
}

struct TextCase {
  const char* name;
  // Held as a std::string because one case has NUL bytes in the middle, which a plain pointer
  // would cut short.
  std::string rtf;
  const char* text;  // UTF-8
};

class RtfText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RtfText, ReadsAs) {
  RtfDocument document;
  RtfError error;
  ASSERT_TRUE(Read(GetParam().rtf, document, &error)) << error.reason.ToUtf8String() << " at " << error.offset;
  EXPECT_EQ(document.text.ToUtf8String(), GetParam().text);
}

const TextCase kTexts[] = {
    {"Escapes", "{\\rtf1 a\\{b\\}c\\\\d\\~e}", "a{b}c\\d\xC2\xA0" "e"},
    {"Cp1252High", "{\\rtf1\\ansi \\'93q\\'94 \\'80}", "\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC"},
    {"Cp1251ThroughIcu", "{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1}", "\xD0\x90\xD0\xB1"},
    {"NegativeUnicode", "{\\rtf1 \\u-4064?}", "\xEF\x80\xA0"},
    {"SkipTwoFallbackCharacters", "{\\rtf1\\uc2 \\u233\\'65\\'27x}", "\xC3\xA9x"},
    {"NoFallbackWithUc0", "{\\rtf1\\uc0 \\u233 e}", "\xC3\xA9" "e"},
    {"SkippedStarGroupAndPicture", "{\\rtf1 a{\\*\\anything b}{\\pict 0123}c}", "ac"},
    {"UnknownWordsIgnored", "{\\rtf1 \\abcdefghijklmnopqrstuvwxyzabcdef x\\zz7  y}", "x y"},
    {"SymbolWords", "{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}",
     "\xE2\x80\x94\xE2\x80\x93\xE2\x80\xA2\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D"},
    {"TrailingBytesAfterTheDocument", std::string("{\\rtf1 x}\0\0junk", 15), "x"},
    {"ParameterLimits", "{\\rtf1 \\fs32767 a\\fs-32768 b}", "ab"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RtfText, ::testing::ValuesIn(kTexts), test::NameBy(&TextCase::name));

struct FailureCase {
  const char* name;
  std::string rtf;
  const char* reason;
  // In bytes: the backslash that starts a bad control word or escape, or the input's size when it
  // ends too soon.
  size_t offset;
};

TEST(RtfReader, MalformedInputsFailWithAReasonAndOffset) {
  // The prefix "{\rtf1 " is 7 bytes, hence the many offsets of 7; \ansicpg follows without the
  // space, so it starts at 6. In "TooDeep" the outer group is level 1 and 63 more braces reach
  // level 64, so the brace at 7 + 63 = 70 is the first one too many.
  const FailureCase cases[] = {
      {"Empty", "", "not an RTF document", 0},
      {"NoHeader", "hello {\\rtf1}", "not an RTF document", 0},
      {"Unclosed", "{\\rtf1 abc", "unexpected end of the document", 10},
      {"EndsInABackslash", "{\\rtf1 abc\\", "unexpected end of the document", 11},
      {"TooDeep", "{\\rtf1 " + std::string(64, '{'), "groups nested deeper than 64", 7 + 63},
      {"LongWord", "{\\rtf1 \\" + std::string(33, 'a') + " x}", "control word longer than 32 letters", 7},
      {"ParameterTooLarge", "{\\rtf1 \\fs32768 x}", "parameter beyond 16 bits", 7},
      {"ParameterTooSmall", "{\\rtf1 \\fs-32769 x}", "parameter beyond 16 bits", 7},
      {"LongParameter", "{\\rtf1 \\fs99999999999999999999 x}", "parameter beyond 16 bits", 7},
      {"BareMinus", "{\\rtf1 \\fs- x}", "minus sign without a number", 7},
      {"BadHex", "{\\rtf1 \\'zz}", "\\' without two hexadecimal digits", 7},
      {"ShortHex", "{\\rtf1 \\'e", "\\' without two hexadecimal digits", 7},
      {"UnknownCodePage", "{\\rtf1\\ansicpg1 x}", "unsupported code page", 6},
      {"TooLarge", "{\\rtf1 " + std::string(RtfReader::kMaxBytes, 'x') + "}", "document larger than 4 MiB",
       RtfReader::kMaxBytes},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    RtfDocument document;
    // Filled beforehand, so a reader that writes to the document before it fails is caught.
    document.text = "kept";
    RtfError error;
    EXPECT_FALSE(Read(c.rtf, document, &error));
    EXPECT_EQ(error.reason.ToUtf8String(), c.reason);
    EXPECT_EQ(error.offset, c.offset);
    EXPECT_EQ(document.text.ToUtf8String(), "kept");  // untouched on failure
  }
  // Nesting to exactly the limit is fine.
  RtfDocument document;
  // One outer brace and 63 inner ones make 64 open groups, closed by 64 braces.
  EXPECT_TRUE(Read("{\\rtf1 " + std::string(63, '{') + "x" + std::string(64, '}'), document));
  EXPECT_EQ(document.text.ToUtf8String(), "x");
}

TEST(RtfReader, RunsBecomeAttributedText) {
  test::UseProjectFonts();
  RtfDocument document;
  // The colour table opens with an empty entry, so \cf1 picks the blue one after it. The inner
  // group adds to the style of the outer one, which splits the text into a run for "a" and a run
  // for "b".
  ASSERT_TRUE(Read("{\\rtf1{\\colortbl;\\red0\\green0\\blue255;}\\qr\\fs20 a{\\b\\ul\\cf1 b}}", document));
  const cg::AttributedString text = cg::attributedStringFromRtf(document);
  EXPECT_EQ(text.string(), Ryx::String("ab"));
  const cg::TextAttributes plain = text.attributesAtIndex(0);
  const cg::TextAttributes bold = text.attributesAtIndex(1);
  ASSERT_TRUE(plain.font && bold.font);
  // \fs counts half points, so 20 gives 10 points.
  EXPECT_EQ(plain.font->pointSize(), 10);
  EXPECT_LT(plain.font->weight(), bold.font->weight());
  EXPECT_EQ(bold.underlineStyle, std::optional<int>(cg::UnderlineStyleSingle));
  EXPECT_EQ(bold.foregroundColor, std::optional<Color>(Color::RGBA(0, 0, 1)));
  ASSERT_TRUE(plain.paragraphStyle);
  EXPECT_EQ(plain.paragraphStyle->alignment, TextAlignment::Right);
}

}  // namespace
