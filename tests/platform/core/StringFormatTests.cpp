/*
 * Tests how String builds text from parts and takes it apart again: placeholder formatting,
 * joining, splitting and trimming. Expected values are plain UTF-16 strings; Strings and Text
 * convert them into String inputs, and UnitsOf and TextsOf convert results back for comparison.
 * Beside the content, several tests check whether a result shares storage with its input: Format
 * and the trims do when nothing changes, while Join makes a new string even from a single part.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Array.h"
#include "platform/core/String.h"

namespace Ryx {
namespace {

using Texts = std::vector<std::u16string>;

std::u16string UnitsOf(const String& s) { return std::u16string(s.Units(), s.Length()); }

String Text(const std::u16string& units) {
  return String::FromUtf16(units.data(), static_cast<int>(units.size()));
}

// The vector keeps its strings contiguous, so data() and a count can be handed to FormatArgs and
// Join. It has to outlive that call.
std::vector<String> Strings(const Texts& texts) {
  std::vector<String> strings;
  for (const auto& t : texts) strings.push_back(Text(t));
  return strings;
}

Texts TextsOf(const Array<String>& parts) {
  Texts texts;
  for (const String& part : parts) texts.push_back(UnitsOf(part));
  return texts;
}

// Compares the unit pointers, not the text: true means shared storage, and an equal copy gives
// false.
bool SameRecord(const String& a, const String& b) { return a.Units() == b.Units(); }

// The same character in two forms: kPair as the units found in text, kSmile as the code point
// passed for a separator.
const std::u16string kPair = {0xD83D, 0xDE00};  // U+1F600
constexpr char32_t kSmile = 0x1F600;

// ---- Formatting

TEST(StringFormat, Placeholders) {
  struct Case {
    // A percent sign takes exactly one following character: a digit from 1 to 9 inserts that
    // argument and a second percent sign inserts one. So %1%% gives "50%" for "50", while %1% ends
    // in a lone sign and is malformed.
    std::u16string format;
    // A number beyond the count inserts nothing and is no error: "n=%3." with two arguments gives
    // "n=.".
    Texts arguments;
    std::u16string expected;  // empty: the empty string
  } cases[] = {
      {u"a%1b", {u"X"}, u"aXb"},
      {u"%2-%1", {u"A", u"B"}, u"B-A"},
      {u"%1%1", {u"x"}, u"xx"},
      {u"%3", {u"A", u"B"}, u""},
      {u"n=%3.", {u"A", u"B"}, u"n=."},
      {u"100%%", {u"A"}, u"100%"},
      {u"%%", {u"A"}, u"%"},
      {u" progress %1%%", {u"50"}, u" progress 50%"},
      {u"%10", {u"A"}, u"A0"},  // one digit only
      {u"%1", {u""}, u""},
      {u"[%1]", {u""}, u"[]"},
      {u"<%1>", {u"%1%2%"}, u"<%1%2%>"},  // arguments are never expanded
      {u"%1:" + kPair, {kPair}, kPair + u":" + kPair},
      {u"%9%8%1", {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"}, u"981"},
      // Malformed formats give the empty string, whatever came before.
      {u"100%", {u"A"}, u""},
      {u"%0", {u"A"}, u""},
      {u"a%x", {u"A"}, u""},
      {u"%1 % ", {u"A"}, u""},
      {u"%1%", {u"A"}, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    const std::vector<String> arguments = Strings(c.arguments);
    const String result =
        String::FormatArgs(Text(c.format), arguments.data(), static_cast<int>(arguments.size()));
    EXPECT_EQ(UnitsOf(result), c.expected);
    // The empty result means three things in this table: a malformed format, an absent argument or
    // an empty one.
    EXPECT_EQ(result.IsEmpty(), c.expected.empty());
  }
}

TEST(StringFormat, VariadicOverloads) {
  EXPECT_EQ(UnitsOf(String::Format("a%1b", "X")), u"aXb");
  EXPECT_EQ(UnitsOf(String::Format("%2%1", Text(u"a"), Text(u"b"))), u"ba");
  // Nine arguments, which is as far as a one-digit placeholder reaches.
  EXPECT_EQ(UnitsOf(String::Format("%9%1", "1", "2", "3", "4", "5", "6", "7", "8", "9")), u"91");
}

TEST(StringFormat, WithoutPlaceholdersSharesTheFormat) {
  const String plain = Text(u"plain");
  const String argument = Text(u"A");
  EXPECT_TRUE(SameRecord(String::Format(plain, argument), plain));
  EXPECT_TRUE(SameRecord(String::FormatArgs(plain, nullptr, 0), plain));
  // Arguments promised but missing: the format itself.
  const String placeholder = Text(u"%1");
  // A null array with a positive count leaves %1 in place unexpanded. With a count of 0, as the
  // next test shows, the same null array makes %1 vanish.
  EXPECT_TRUE(SameRecord(String::FormatArgs(placeholder, nullptr, 2), placeholder));
  EXPECT_TRUE(String::Format(String(), argument).IsEmpty());
}

TEST(StringFormat, PlaceholdersBeyondTheCountGiveNothing) {
  const String argument = Text(u"A");
  EXPECT_EQ(UnitsOf(String::FormatArgs(Text(u"x%1y"), nullptr, 0)), u"xy");
  // A negative count acts like zero, so the argument is not used although the pointer is valid.
  EXPECT_EQ(UnitsOf(String::FormatArgs(Text(u"x%1y"), &argument, -3)), u"xy");
  EXPECT_EQ(UnitsOf(String::FormatArgs(Text(u"%1%2"), &argument, 1)), u"A");
}

// ---- Joining

TEST(StringJoin, WithCodePointSeparator) {
  const std::vector<String> parts = Strings({u"a", u"", u"b"});
  // Empty parts keep their separators: three parts give two commas, whatever the parts hold.
  EXPECT_EQ(UnitsOf(String::Join(',', parts.data(), 3)), u"a,,b");
  // Zero as the separator means none, so no zero unit appears in the result.
  EXPECT_EQ(UnitsOf(String::Join(0, parts.data(), 3)), u"ab");
  EXPECT_EQ(UnitsOf(String::Join(kSmile, parts.data(), 3)), u"a" + kPair + kPair + u"b");
  // An invalid separator, be it a surrogate or a noncharacter, empties the whole result and does
  // not merely drop the separators.
  EXPECT_TRUE(String::Join(0xD800, parts.data(), 3).IsEmpty());
  EXPECT_TRUE(String::Join(0xFFFE, parts.data(), 3).IsEmpty());
  EXPECT_TRUE(String::Join(',', parts.data(), 0).IsEmpty());
  EXPECT_TRUE(String::Join(',', parts.data(), -1).IsEmpty());
  EXPECT_TRUE(String::Join(',', nullptr, 3).IsEmpty());

  const std::vector<String> empties = Strings({u"", u""});
  EXPECT_EQ(UnitsOf(String::Join(',', empties.data(), 2)), u",");
  EXPECT_TRUE(String::Join(0, empties.data(), 2).IsEmpty());
}

TEST(StringJoin, WithTextSeparator) {
  const std::vector<String> parts = Strings({u"a", u"", u"b"});
  EXPECT_EQ(UnitsOf(String::Join(Text(u"::"), parts.data(), 3)), u"a::::b");
  EXPECT_EQ(UnitsOf(String::Join(String(), parts.data(), 3)), u"ab");
  EXPECT_TRUE(String::Join(Text(u", "), parts.data(), 0).IsEmpty());
  EXPECT_EQ(UnitsOf(String::Join(Text(u", "), Text(u"x"), Text(u"y"), Text(u"z"))), u"x, y, z");
}

TEST(StringJoin, ArrayAndListOverloads) {
  Array<String> letters;
  // Twelve parts are more than the nine that the list overloads are tested with, so this size goes
  // through the Array overloads.
  for (char16_t c = u'a'; c <= u'l'; ++c) letters.Append(Text(std::u16string(1, c)));
  ASSERT_EQ(letters.Size(), 12);
  EXPECT_EQ(UnitsOf(String::Join(',', letters)), u"a,b,c,d,e,f,g,h,i,j,k,l");
  EXPECT_EQ(UnitsOf(String::Join(Text(u"-"), letters)), u"a-b-c-d-e-f-g-h-i-j-k-l");
  EXPECT_TRUE(String::Join(',', Array<String>()).IsEmpty());

  EXPECT_EQ(UnitsOf(String::Join(',', Text(u"a"), Text(u""), Text(u"b"))), u"a,,b");
  EXPECT_EQ(UnitsOf(String::Join('/', "1", "2", "3", "4", "5", "6", "7", "8", "9")),
            u"1/2/3/4/5/6/7/8/9");
}

TEST(StringJoin, ListOverloadsTakeFromOneToNineParts) {
  const String only = Text(u"a");
  const String joined = String::Join(',', only);
  EXPECT_EQ(UnitsOf(joined), u"a");
  // A single part needs no separator and no change, yet the result has storage of its own.
  EXPECT_FALSE(SameRecord(joined, only));
  EXPECT_EQ(UnitsOf(String::Join(Text(u"::"), only)), u"a");
  EXPECT_TRUE(String::Join(',', String()).IsEmpty());
  EXPECT_EQ(UnitsOf(String::Join(Text(u", "), "1", "2", "3", "4", "5", "6", "7", "8", "9")),
            u"1, 2, 3, 4, 5, 6, 7, 8, 9");
}

TEST(StringJoin, MakesANewString) {
  const String only = Text(u"a");
  // The pointer overload behaves the same way, even with no separator and a count of one.
  const String joined = String::Join(0, &only, 1);
  EXPECT_EQ(joined, only);
  EXPECT_FALSE(SameRecord(joined, only));
}

// ---- Splitting

struct SplitCase {
  std::u16string text;
  // Bit 1 trims each piece and bit 2 drops empty ones, in that order. " a , , b ," with flags 3
  // first trims the middle " " to nothing and then drops it along with the last piece, leaving a
  // and b; flags 1 alone keep both as empty pieces.
  unsigned flags;
  // Without bit 2 there is one piece more than there are separators, so empty text gives one empty
  // piece. With bit 2 it gives none.
  Texts expected;
};

TEST(StringSplit, AtCodePoint) {
  const SplitCase cases[] = {
      {u"a,b,", 0, {u"a", u"b", u""}},
      {u"a,b,", 2, {u"a", u"b"}},
      {u"", 0, {u""}},
      {u"", 2, {}},
      {u",,", 0, {u"", u"", u""}},
      {u" a , b ", 1, {u"a", u"b"}},
      {u" a , , b ,", 1, {u"a", u"", u"b", u""}},
      {u" a , , b ,", 3, {u"a", u"b"}},
      {u"abc", 0, {u"abc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    EXPECT_EQ(TextsOf(Text(c.text).Split(',', c.flags)), c.expected);
  }
  // The separator has to match as a whole pair. Looking for D83D, its first half, finds nothing
  // and must not cut the character in two.
  EXPECT_EQ(TextsOf(Text(u"a" + kPair + u"b").Split(kSmile)), (Texts{u"a", u"b"}));
  // An invalid separator never matches.
  EXPECT_EQ(TextsOf(Text(u"a" + kPair + u"b").Split(0xD83D)), (Texts{u"a" + kPair + u"b"}));
  // Zero does not split here, but the flags still apply to the one piece that is left.
  EXPECT_EQ(TextsOf(Text(u" a ").Split(0, 1)), (Texts{u"a"}));
}

TEST(StringSplit, AtText) {
  EXPECT_EQ(TextsOf(Text(u"a::b::").Split(Text(u"::"))), (Texts{u"a", u"b", u""}));
  // Matching goes from left to right and takes the first two colons, so the third stays at the
  // start of the second piece.
  EXPECT_EQ(TextsOf(Text(u"a:::b").Split(Text(u"::"))), (Texts{u"a", u":b"}));
  EXPECT_EQ(TextsOf(Text(u"a::b::").Split(Text(u"::"), 2)), (Texts{u"a", u"b"}));
  EXPECT_EQ(TextsOf(Text(u"a,b").Split(String())), (Texts{u"a,b"}));
  EXPECT_EQ(TextsOf(String().Split(Text(u"::"))), (Texts{u""}));
}

TEST(StringSplit, Lines) {
  // CR LF counts as one break, while CR or LF alone is one each. "x\r\ny\rz\n" therefore has three
  // breaks and four pieces, the last one empty.
  const SplitCase cases[] = {
      {u"x\r\ny\rz\n", 0, {u"x", u"y", u"z", u""}},
      {u"x\r\ny\rz\n", 2, {u"x", u"y", u"z"}},
      {u"a\n\nb", 0, {u"a", u"", u"b"}},
      {u"a\r\n\nb", 0, {u"a", u"", u"b"}},
      {u"a\n\rb", 0, {u"a", u"", u"b"}},  // LF CR is two breaks
      {u" a \n b ", 1, {u"a", u"b"}},
      {u"one line", 0, {u"one line"}},
      {u"", 0, {u""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    EXPECT_EQ(TextsOf(Text(c.text).SplitLines(c.flags)), c.expected);
  }
}

TEST(StringSplit, WhiteSpace) {
  // A whole run of white space is one separator, even when mixed, as with U+3000, tab and space. A
  // run at either end leaves an empty piece there, so three spaces alone give two.
  const SplitCase cases[] = {
      {u"  a  b ", 0, {u"", u"a", u"b", u""}},
      {u"  a  b ", 2, {u"a", u"b"}},
      {u"a\u3000\t b", 0, {u"a", u"b"}},
      {u" a", 1, {u"", u"a"}},  // only flag 2 counts
      {u"a", 0, {u"a"}},
      {u"", 0, {u""}},
      {u"", 2, {}},
      {u"   ", 0, {u"", u""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    EXPECT_EQ(TextsOf(Text(c.text).SplitWhiteSpace(c.flags)), c.expected);
  }
}

// ---- Trimming

TEST(StringTrim, RemovesWhiteSpaceAtTheEnds) {
  struct Case {
    std::u16string text;
    // The trims use a wide notion of white space, which includes U+3000 and the no-break space.
    // White space inside the text stays.
    std::u16string both;
    std::u16string start;
    std::u16string end;
  } cases[] = {
      {u"\u3000a\u00A0", u"a", u"a\u00A0", u"\u3000a"},
      {u"   ", u"", u"", u""},
      {u" a b ", u"a b", u"a b ", u" a b"},
      {u"\r\n" + kPair + u"\t", kPair, kPair + u"\t", u"\r\n" + kPair},
      {u"", u"", u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    const String text = Text(c.text);
    EXPECT_EQ(UnitsOf(text.Trim()), c.both);
    EXPECT_EQ(UnitsOf(text.TrimStart()), c.start);
    EXPECT_EQ(UnitsOf(text.TrimEnd()), c.end);
    EXPECT_EQ(text.Trim().IsEmpty(), c.both.empty());
  }
}

TEST(StringTrim, NothingToRemoveSharesTheRecord) {
  const String a = Text(u"a");
  EXPECT_TRUE(SameRecord(a.Trim(), a));
  const String leading = Text(u" a");
  // White space at the other end does not matter: TrimEnd has nothing to remove here, so it shares
  // the record.
  EXPECT_TRUE(SameRecord(leading.TrimEnd(), leading));
  const String trailing = Text(u"a ");
  EXPECT_TRUE(SameRecord(trailing.TrimStart(), trailing));
}

}  // namespace
}  // namespace Ryx
