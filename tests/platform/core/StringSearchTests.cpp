/*
 * Runs tables and single checks over the read-only and text-building operations of String:
 * searches, affixes, counts, substrings, insertion, replacement and ASCII case mapping. Most
 * inputs pass through Text(), which builds a String from UTF-16 units, and results come back as an
 * index, a flag or, through UnitsOf(), as units to compare. Two rules recur: a surrogate pair
 * counts as one code point that no operation may split, and an operation that changes nothing
 * hands back the same storage, which SameRecord() detects. Each test builds its own strings, so
 * the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/String.h"

namespace Ryx {
namespace {

// Copies by Length() rather than up to a zero unit, so the comparison covers the whole text and
// would show a stray unit at its end.
std::u16string UnitsOf(const String& s) { return std::u16string(s.Units(), s.Length()); }

// The explicit length keeps a zero unit from ending the text early. FromUtf16 also repairs its
// input, so a lone surrogate in a test table reaches the String as U+FFFD.
String Text(const std::u16string& units) {
  return String::FromUtf16(units.data(), static_cast<int>(units.size()));
}

// Compares the addresses of the units, not their content: two equal texts built separately give
// false. Temporaries passed here live until the end of the full expression, so neither address can
// be reused before the comparison.
bool SameRecord(const String& a, const String& b) { return a.Units() == b.Units(); }

// U+1F600 as a pair, and text around it.
const std::u16string kPair = {0xD83D, 0xDE00};
// The same code point as kPair: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits 0x3D give 0xD83D
// and whose lower ten bits 0x200 give 0xDE00.
constexpr char32_t kSmile = 0x1F600;

// ---- Searching

struct SearchCase {
  std::u16string text;
  // One text to match as a whole for IndexOf, but an unordered set of code points for IndexOfAny
  // and IndexOfNotAny.
  std::u16string find;
  // An index in UTF-16 units. A negative value means the first unit in a forward search and the
  // last unit in a reverse one.
  int start;
  bool reverse;
  // Index of the first unit of the match in either direction, or -1 when there is none.
  int expected;
};

// In a reverse search, start limits where a match may begin, not where it ends: "lo" in "hello" is
// found from 3 although it reaches unit 4. A start at or past the length finds nothing in either
// direction; only negative values are adjusted.
TEST(StringIndexOf, Text) {
  const SearchCase cases[] = {
      {u"hello", u"lo", 0, false, 3},
      {u"hello", u"lo", -1, true, 3},
      {u"hello", u"lo", 4, false, -1},
      {u"hello", u"lo", 3, true, 3},
      {u"hello", u"lo", 2, true, -1},  // a reverse search looks at start and before
      {u"hello", u"l", 4, true, 3},
      {u"hello", u"l", -7, false, 2},
      {u"hello", u"hello", 0, false, 0},
      {u"hello", u"hello", -1, true, 0},
      {u"hello", u"hellos", 0, false, -1},
      {u"hello", u"h", 5, true, -1},  // start at the length
      {u"hello", u"h", 9, false, -1},
      {u"hello", u"", 0, false, -1},  // the empty text is never found
      {u"", u"a", 0, false, -1},
      {u"", u"a", -1, true, -1},
      {u"abab", u"ab", 1, false, 2},
      {u"abab", u"ab", 1, true, 0},
  };
  for (const auto& c : cases) {
    // All rows share one expectation line, so the trace is what identifies the failing row.
    SCOPED_TRACE(testing::Message() << "start " << c.start << " reverse " << c.reverse);
    EXPECT_EQ(Text(c.text).IndexOf(Text(c.find), c.start, c.reverse), c.expected);
  }
}

// A pair is matched at its high half only. In the smiles text a reverse search from 4 finds the
// pair at 4 although its low half lies beyond start, while a forward search from 5 begins on that
// low half and finds nothing.
TEST(StringIndexOf, CodePoint) {
  const std::u16string smiles = u"a" + kPair + u"b" + kPair;  // pairs at 1 and 4
  struct Case {
    std::u16string text;
    char32_t codePoint;
    int start;
    bool reverse;
    int expected;
  } cases[] = {
      {u"abcb", 'b', 0, false, 1},
      {u"abcb", 'b', 2, false, 3},
      {u"abcb", 'b', -1, true, 3},
      {u"abcb", 'b', 2, true, 1},
      {u"abcb", 'x', 0, false, -1},
      {smiles, kSmile, 0, false, 1},
      {smiles, kSmile, 2, false, 4},  // from the low half of the first pair
      {smiles, kSmile, 5, false, -1},
      {smiles, kSmile, -1, true, 4},
      {smiles, kSmile, 3, true, 1},
      {smiles, kSmile, 4, true, 4},
      {kPair, kSmile, -1, true, 0},
      {kPair, kSmile, 1, false, -1},
      {u"a", kSmile, 0, false, -1},
      // Halves of a pair and other invalid code points are never found.
      {smiles, 0xD83D, 0, false, -1},
      {smiles, 0xDE00, 0, false, -1},
      {u"a\uFFFD", 0xFFFE, 0, false, -1},
      {u"a", 0, 0, false, -1},
      {u"a", 0x110000, 0, false, -1},
      {u"", 'a', 0, false, -1},
  };
  for (const auto& c : cases) {
    // The cast prints the code point as a number; C++20 deletes the stream operator that would
    // take a char32_t here.
    SCOPED_TRACE(testing::Message() << "code point " << static_cast<uint32_t>(c.codePoint)
                                    << " start " << c.start << " reverse " << c.reverse);
    EXPECT_EQ(Text(c.text).IndexOf(c.codePoint, c.start, c.reverse), c.expected);
  }
}

// The set is read by code point, so kPair is a set of one member, not of two units. A forward
// search from 2 in the smile text therefore gives -1: the low half there does not count as a
// member.
TEST(StringIndexOfAny, FindsCodePointsOfTheSet) {
  const std::u16string smile = u"a" + kPair;  // pair at 1
  const SearchCase cases[] = {
      {u"abcz", u"xyz", 0, false, 3},
      {u"abcz", u"cb", 0, false, 1},
      {u"abcz", u"cb", -1, true, 2},
      {u"abcz", u"cb", 1, true, 1},
      {u"abcz", u"xy", 0, false, -1},
      {u"abcz", u"", 0, false, -1},
      {u"", u"a", 0, false, -1},
      {smile, kPair, 0, false, 1},
      {smile, kPair, -1, true, 1},  // the low half at 2 is skipped
      {smile, kPair, 2, false, -1},
      {smile, u"a", 1, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " reverse " << c.reverse);
    EXPECT_EQ(Text(c.text).IndexOfAny(Text(c.find), c.start, c.reverse), c.expected);
  }
}

// The complement of the search above. A low half must not pass as a code point outside the set, so
// searching the smile text from 2 for anything but "a" gives -1 rather than 2.
TEST(StringIndexOfNotAny, FindsCodePointsOutsideTheSet) {
  const std::u16string smile = u"a" + kPair;  // pair at 1
  const SearchCase cases[] = {
      {u"aab", u"a", 0, false, 2},
      {u"abb", u"b", -1, true, 0},
      {u"aaa", u"a", 0, false, -1},
      {u"abc", u"", 1, false, 1},  // an empty set gives the start itself
      {u"abc", u"", -1, true, 2},
      {u"abc", u"", -1, false, 0},
      {u"abc", u"", 3, false, -1},
      {u"", u"", 0, false, -1},
      {u"", u"a", 0, false, -1},
      {smile, u"a", 0, false, 1},
      {smile, u"a", -1, true, 1},  // at the pair, never at its low half
      {smile, u"a", 2, false, -1},
      {smile, kPair, -1, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " reverse " << c.reverse);
    EXPECT_EQ(Text(c.text).IndexOfNotAny(Text(c.find), c.start, c.reverse), c.expected);
  }
}

// The units are a, CR, LF, b at 0 to 3. A forward search takes start literally, so from 2 it
// reports the LF alone even though it belongs to the pair at 1.
TEST(StringLineBreaks, SearchAndLength) {
  const String crlf = Text(u"a\r\nb");
  EXPECT_EQ(crlf.IndexOfLineBreak(0), 1);
  EXPECT_EQ(crlf.IndexOfLineBreak(2), 2);
  EXPECT_EQ(crlf.IndexOfLineBreak(3), -1);
  // Backwards a CR LF pair is reported at its CR.
  EXPECT_EQ(crlf.IndexOfLineBreak(2, true), 1);
  // The backward scan meets the LF at 2 first, then steps to the CR before it, so both directions
  // name the same position for one break.
  EXPECT_EQ(crlf.IndexOfLineBreak(-1, true), 1);
  EXPECT_EQ(crlf.IndexOfLineBreak(0, true), -1);
  // 4 is the length, and as in the other reverse searches it is not pulled back to the last unit.
  EXPECT_EQ(crlf.IndexOfLineBreak(4, true), -1);

  EXPECT_EQ(Text(u"\nab").IndexOfLineBreak(-1, true), 0);
  EXPECT_EQ(Text(u"a\n\n").IndexOfLineBreak(-1, true), 2);
  // Two CRs are two breaks, so the last one is reported where it stands; only CR followed by LF is
  // joined.
  EXPECT_EQ(Text(u"a\r\rb").IndexOfLineBreak(-1, true), 2);
  EXPECT_EQ(Text(u"ab").IndexOfLineBreak(0), -1);
  EXPECT_EQ(String().IndexOfLineBreak(-1, true), -1);

  struct Case {
    std::u16string text;
    int index;
    // Units taken by the break that begins at index, or 0 if none begins there. The method looks
    // ahead but not back: index 2 in "a\r\nb" gives 1 for the LF. In "\n\r" the order is wrong for
    // a pair, so the LF counts alone.
    int expected;
  } lengths[] = {
      {u"a\r\nb", 1, 2}, {u"a\r\nb", 2, 1}, {u"a\r\nb", 0, 0}, {u"a\r\nb", 4, 0},
      {u"\r\nb", -1, 2},  // a negative index reads as 0
      {u"a\r", 1, 1},    {u"a\rb", 1, 1},   {u"\n\r", 0, 1},   {u"", 0, 0},
  };
  for (const auto& c : lengths) {
    SCOPED_TRACE(testing::Message() << "index " << c.index);
    EXPECT_EQ(Text(c.text).LineBreakLength(c.index), c.expected);
  }
}

// The text has length 5, with white space at 0, 2 and 4 and letters at 1 and 3, so each start
// value below shows whether the start unit itself is examined.
TEST(StringWhiteSpace, SearchByUnit) {
  const String s = Text(u" a\u3000b\u00A0");
  EXPECT_EQ(s.IndexOfWhiteSpace(), 0);
  EXPECT_EQ(s.IndexOfWhiteSpace(1), 2);
  EXPECT_EQ(s.IndexOfWhiteSpace(-1, true), 4);
  EXPECT_EQ(s.IndexOfWhiteSpace(3, true), 2);
  EXPECT_EQ(s.IndexOfNonWhiteSpace(), 1);
  EXPECT_EQ(s.IndexOfNonWhiteSpace(2), 3);
  EXPECT_EQ(s.IndexOfNonWhiteSpace(-1, true), 3);
  EXPECT_EQ(s.IndexOfNonWhiteSpace(0, true), -1);
  EXPECT_EQ(s.IndexOfWhiteSpace(5), -1);
  EXPECT_EQ(Text(u"ab").IndexOfWhiteSpace(), -1);
  EXPECT_EQ(String().IndexOfNonWhiteSpace(), -1);

  // Empty text passes this check although a search for white space in it finds nothing.
  EXPECT_TRUE(String().IsWhiteSpaceOrEmpty());
  EXPECT_TRUE(Text(u" \t\r\n\u00A0\u2028\u3000").IsWhiteSpaceOrEmpty());
  EXPECT_FALSE(Text(u"  a ").IsWhiteSpaceOrEmpty());
  EXPECT_FALSE(Text(u"\u200B").IsWhiteSpaceOrEmpty());  // zero width space is not white space
}

// ---- Prefixes, suffixes and counts

TEST(StringAffixes, Text) {
  // The comparison is exact and case-sensitive. An empty affix is at both ends of any text here,
  // unlike an empty search text, which IndexOf does not find.
  struct Case {
    std::u16string text;
    std::u16string affix;
    bool starts;
    bool ends;
  } cases[] = {
      {u"hello", u"he", true, false}, {u"hello", u"lo", false, true},
      {u"hello", u"hello", true, true}, {u"hello", u"", true, true},
      {u"", u"", true, true},         {u"", u"a", false, false},
      {u"lo", u"hello", false, false}, {u"Hello", u"he", false, false},
  };
  for (const auto& c : cases) {
    // The row number comes from pointer subtraction, which works only because c is a reference
    // into the array; with a copy the result would be meaningless.
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    EXPECT_EQ(Text(c.text).StartsWith(Text(c.affix)), c.starts);
    EXPECT_EQ(Text(c.text).EndsWith(Text(c.affix)), c.ends);
  }
}

TEST(StringAffixes, CodePoint) {
  const String smile = Text(kPair + u"a" + kPair);
  EXPECT_TRUE(smile.StartsWith(kSmile));
  EXPECT_TRUE(smile.EndsWith(kSmile));
  EXPECT_FALSE(smile.StartsWith(U'a'));
  EXPECT_FALSE(smile.StartsWith(0xD83D));  // half a pair is not a code point
  EXPECT_FALSE(smile.EndsWith(0xDE00));
  EXPECT_TRUE(Text(u"ab").StartsWith(U'a'));
  EXPECT_TRUE(Text(u"ab").EndsWith(U'b'));
  EXPECT_FALSE(Text(kPair.substr(0, 1)).StartsWith(kSmile));  // repaired to U+FFFD
  EXPECT_TRUE(Text(u"\uFFFD").StartsWith(0xFFFD));
  // The text has one unit and the pair needs two, so the check must not read before the start of
  // the text.
  EXPECT_FALSE(Text(u"a").EndsWith(kSmile));
  EXPECT_FALSE(String().StartsWith(U'a'));
  EXPECT_FALSE(String().EndsWith(U'a'));
  EXPECT_FALSE(Text(u"a").StartsWith(0));
}

// Counting resumes after the end of each match: "aaaa" has "aa" at 0 and 2, giving 2, and in "aaa"
// the single unit left after the first match gives no second one. An empty search text counts 0.
TEST(StringCountOf, NonOverlapping) {
  EXPECT_EQ(Text(u"aaaa").CountOf(Text(u"aa")), 2);
  EXPECT_EQ(Text(u"aaa").CountOf(Text(u"aa")), 1);
  EXPECT_EQ(Text(u"abcabc").CountOf(Text(u"bc")), 2);
  EXPECT_EQ(Text(u"abc").CountOf(Text(u"x")), 0);
  EXPECT_EQ(Text(u"abc").CountOf(String()), 0);
  EXPECT_EQ(String().CountOf(Text(u"a")), 0);

  EXPECT_EQ(Text(u"a" + kPair + kPair + u"a").CountOf(kSmile), 2);
  EXPECT_EQ(Text(u"a" + kPair + kPair + u"a").CountOf(U'a'), 2);
  EXPECT_EQ(Text(kPair).CountOf(0xDE00), 0);
  EXPECT_EQ(Text(u"a").CountOf(0), 0);
}

// ---- Substrings

TEST(StringSubstring, ClampsAndNeverCutsAPair) {
  // Start is clamped before count is applied, so -3 with count 2 still yields two units. When
  // start moves off a low half, the end stays put: start 1, count 2 in pair plus "a" ends at 3,
  // start becomes 2, and "a" remains.
  struct Case {
    std::u16string text;
    int start;
    // A negative count means everything up to the end, and a count that is too large is cut there.
    int count;
    std::u16string expected;
  } cases[] = {
      {u"abc", -3, 2, u"ab"},
      {u"abc", 1, 100, u"bc"},
      {u"abc", 1, -1, u"bc"},
      {u"abc", 1, 1, u"b"},
      {u"abc", 3, 1, u""},
      {u"abc", 7, -1, u""},
      {u"abc", 1, 0, u""},
      {kPair + u"a", 1, 1, u""},  // start moves to 2, count becomes 0
      {kPair + u"a", 1, 2, u"a"},
      {kPair + u"a", 0, 1, u""},  // the range would end after a high surrogate
      {u"a" + kPair, 0, 2, u"a"},
      {u"a" + kPair, 1, 2, kPair},
      {u"", 0, -1, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " count " << c.count);
    const String result = Text(c.text).Substring(c.start, c.count);
    EXPECT_EQ(UnitsOf(result), c.expected);
    EXPECT_EQ(result.IsEmpty(), c.expected.empty());
  }
}

// Sharing depends on the resulting range, not on the arguments: start -1 with the default count
// clamps to the whole text and so returns the same storage.
TEST(StringSubstring, WholeTextIsShared) {
  const String abc = Text(u"abc");
  EXPECT_TRUE(SameRecord(abc.Substring(0, 3), abc));
  EXPECT_TRUE(SameRecord(abc.Substring(-1), abc));
  EXPECT_FALSE(SameRecord(abc.Substring(0, 2), abc));
  EXPECT_EQ(UnitsOf(abc.Substring(2)), u"c");
}

TEST(StringDropRight, CountsFromTheEnd) {
  const String abc = Text(u"abc");
  EXPECT_EQ(UnitsOf(abc.DropRight(1)), u"ab");
  EXPECT_TRUE(abc.DropRight(3).IsEmpty());
  EXPECT_TRUE(abc.DropRight(5).IsEmpty());
  EXPECT_TRUE(SameRecord(abc.DropRight(0), abc));
  EXPECT_TRUE(SameRecord(abc.DropRight(-2), abc));
  // Dropping one of three units would leave "a" and a high surrogate, so the high surrogate goes
  // too and one unit remains.
  EXPECT_EQ(UnitsOf(Text(u"a" + kPair).DropRight(1)), u"a");  // not a lone high surrogate
  EXPECT_TRUE(String().DropRight(1).IsEmpty());
}

// ---- Insertion and concatenation

TEST(StringInsert, Text) {
  // Positions are clamped to the text, so -4 inserts at the front and 99 at the end. A position
  // between the halves of a pair moves forward past it, while one between two pairs is kept.
  struct Case {
    std::u16string text;
    std::u16string inserted;
    int position;
    std::u16string expected;
  } cases[] = {
      {u"ac", u"b", 1, u"abc"},
      {u"bc", u"a", -4, u"abc"},
      {u"ab", u"c", 99, u"abc"},
      {u"ab", u"c", 2, u"abc"},
      {kPair, u"X", 1, kPair + u"X"},  // after the pair, not inside it
      {kPair + kPair, u"X", 2, kPair + u"X" + kPair},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << c.position);
    EXPECT_EQ(UnitsOf(Text(c.text).Insert(Text(c.inserted), c.position)), c.expected);
  }
}

TEST(StringInsert, SharesWhenOneSideIsEmpty) {
  const String ab = Text(u"ab");
  EXPECT_TRUE(SameRecord(ab.Insert(String(), 1), ab));
  // Position 5 lies outside the empty receiver, yet the inserted text itself is shared rather than
  // copied.
  EXPECT_TRUE(SameRecord(String().Insert(ab, 5), ab));
  EXPECT_TRUE(String().Insert(String(), 0).IsEmpty());
}

TEST(StringInsert, CodePoint) {
  const String ab = Text(u"ab");
  EXPECT_EQ(UnitsOf(ab.Insert(kSmile, 1)), u"a" + kPair + u"b");
  EXPECT_EQ(UnitsOf(ab.Insert(U'-', 0)), u"-ab");
  EXPECT_EQ(UnitsOf(Text(kPair).Insert(U'-', 1)), kPair + u"-");
  EXPECT_EQ(UnitsOf(String().Insert(kSmile, 3)), kPair);
  // A surrogate, a noncharacter or zero inserts nothing, not even U+FFFD, and the receiver's
  // storage comes back.
  EXPECT_TRUE(SameRecord(ab.Insert(0xD800, 1), ab));
  EXPECT_TRUE(SameRecord(ab.Insert(0xFFFF, 1), ab));
  EXPECT_TRUE(SameRecord(ab.Insert(0, 1), ab));
  EXPECT_TRUE(String().Insert(0xFDD0, 0).IsEmpty());
}

TEST(StringConcatenation, AppendsAtTheEnd) {
  EXPECT_EQ(UnitsOf(Text(u"ab") + Text(u"cd")), u"abcd");
  EXPECT_EQ(UnitsOf(Text(u"a") + kSmile), u"a" + kPair);
  EXPECT_EQ(UnitsOf(String() + U'x'), u"x");
  const String ab = Text(u"ab");
  EXPECT_TRUE(SameRecord(ab + String(), ab));
  // An invalid code point appends nothing, as with Insert.
  EXPECT_TRUE(SameRecord(ab + char32_t{0xDFFF}, ab));
}

// ---- Replacement

TEST(StringReplace, Text) {
  // Matches are taken from left to right without overlap: in "aaaaa" those at 0 and 2 are replaced
  // and the unit at 4 stays, giving "bba". The result may be longer or shorter than the text.
  struct Case {
    std::u16string text;
    std::u16string find;
    std::u16string replacement;
    std::u16string expected;
  } cases[] = {
      {u"aaaa", u"aa", u"b", u"bb"},
      {u"aaaaa", u"aa", u"b", u"bba"},
      {u"a.b.c", u".", u"::", u"a::b::c"},
      {u"abcabc", u"abc", u"", u""},
      {u"xabx", u"x", u"yy", u"yyabyy"},
      {u"a" + kPair + u"b", kPair, u"-", u"a-b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    EXPECT_EQ(UnitsOf(Text(c.text).Replace(Text(c.find), Text(c.replacement))), c.expected);
  }
  EXPECT_TRUE(Text(u"aaa").Replace(Text(u"a"), String()).IsEmpty());
}

TEST(StringReplace, TextSharesWhenNothingChanges) {
  const String abc = Text(u"abc");
  EXPECT_TRUE(SameRecord(abc.Replace(Text(u"x"), Text(u"y")), abc));
  EXPECT_TRUE(SameRecord(abc.Replace(String(), Text(u"y")), abc));
  EXPECT_TRUE(SameRecord(abc.Replace(Text(u"b"), Text(u"b")), abc));  // equal, not shared
  // Here search text and replacement are one record; the line above covers equal texts in separate
  // records.
  const String b = Text(u"b");
  EXPECT_TRUE(SameRecord(abc.Replace(b, b), abc));
  EXPECT_TRUE(String().Replace(Text(u"a"), Text(u"b")).IsEmpty());
}

// Zero has a meaning only as the replacement, where it deletes. As the code point to find it is
// invalid and leaves the text alone, like a surrogate.
TEST(StringReplace, CodePoint) {
  const String text = Text(u"aXbX");
  EXPECT_EQ(UnitsOf(text.Replace(U'X', U'-')), u"a-b-");
  EXPECT_EQ(UnitsOf(text.Replace(U'X', 0)), u"ab");  // 0 removes
  // One unit becomes two at each match, so the length grows from 4 to 6.
  EXPECT_EQ(UnitsOf(text.Replace(U'X', kSmile)), u"a" + kPair + u"b" + kPair);
  EXPECT_EQ(UnitsOf(Text(kPair + u"a" + kPair).Replace(kSmile, U'.')), u".a.");
  EXPECT_TRUE(Text(u"XX").Replace(U'X', 0).IsEmpty());

  EXPECT_TRUE(SameRecord(text.Replace(U'q', U'-'), text));
  EXPECT_TRUE(SameRecord(text.Replace(U'X', U'X'), text));
  EXPECT_TRUE(SameRecord(text.Replace(0xD800, U'-'), text));
  EXPECT_TRUE(SameRecord(text.Replace(U'X', 0xDC00), text));  // neither 0 nor valid
  EXPECT_TRUE(SameRecord(text.Replace(0, U'-'), text));
  EXPECT_TRUE(String().Replace(U'a', U'b').IsEmpty());
}

// ---- ASCII case mapping

TEST(StringAsciiCase, OnlyAsciiLettersChange) {
  EXPECT_EQ(UnitsOf(Text(u"\u00C4B").ToLowerAscii()), u"\u00C4b");
  // The characters @ [ ` { stand directly beside the letter ranges A-Z and a-z, so a range check
  // that is off by one would change one of them.
  EXPECT_EQ(UnitsOf(Text(u"aZ@[`{\u00E9").ToLowerAscii()), u"az@[`{\u00E9");
  EXPECT_EQ(UnitsOf(Text(u"a\u00E9z").ToUpperAscii()), u"A\u00E9Z");
  EXPECT_EQ(UnitsOf(Text(u"Mixed Case 1").ToUpperAscii()), u"MIXED CASE 1");

  // With no letter to change, the mapping returns the same storage; the non-ASCII letter of the
  // opposite case must not trigger a copy.
  const String lower = Text(u"abc\u00C4");
  EXPECT_TRUE(SameRecord(lower.ToLowerAscii(), lower));
  const String upper = Text(u"ABC\u00E4");
  EXPECT_TRUE(SameRecord(upper.ToUpperAscii(), upper));
  EXPECT_TRUE(String().ToLowerAscii().IsEmpty());
}

}  // namespace
}  // namespace Ryx
