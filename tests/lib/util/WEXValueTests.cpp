/*
 * Pins down how texts, numbers and objects convert and compare. The free functions that read a
 * number from the start of a text come first, then the conversions and equality of Value, then the
 * character sets it can hold. The tables send one input through several conversions side by side,
 * because its integer, real and boolean readings need not agree.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "lib/util/WEXAnimationScript.h"
#include "lib/util/WEXTextNumbers.h"
#include "lib/util/WEXValue.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

using wex::Value;

// Texts read as numbers the way the markup and the expressions read them.
TEST(WEXTextNumbers, LeadingNumbersOfTexts) {
  struct Case {
    const char* text;
    int integer;
    double real;
    bool boolean;
  };
  // The three readings are independent. "1e3" is 1 as an integer, which stops at the e, but 1000
  // as a double; ".5" is false although its double is not zero; "Yes" is true although both its
  // numbers are 0. Integers out of range stop at INT_MAX or INT_MIN, while the double keeps the
  // size.
  const Case cases[] = {
      {"", 0, 0.0, false},
      {"12", 12, 12.0, true},
      {"  -7xyz", -7, -7.0, true},
      {"+3", 3, 3.0, true},
      {"\t\n 42 43", 42, 42.0, true},
      {"abc", 0, 0.0, false},
      {"12.9", 12, 12.9, true},
      {"-1.5", -1, -1.5, true},
      {".5", 0, 0.5, false},
      {"1e3", 1, 1000.0, true},
      {"2e", 2, 2.0, true},
      {"2147483647", INT_MAX, 2147483647.0, true},
      {"2147483648", INT_MAX, 2147483648.0, true},
      {"99999999999999999999", INT_MAX, 1e20, true},
      {"-2147483648", INT_MIN, -2147483648.0, true},
      {"-99999999999", INT_MIN, -99999999999.0, true},
      {"Yes", 0, 0.0, true},
      {"true", 0, 0.0, true},
      {"no", 0, 0.0, false},
      {"007", 7, 7.0, true},
      {"000", 0, 0.0, false},
      {"-", 0, 0.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(wex::leadingInteger(c.text), c.integer);
    EXPECT_DOUBLE_EQ(wex::leadingDouble(c.text), c.real);
    EXPECT_EQ(wex::leadingBoolean(c.text), c.boolean);
  }
  EXPECT_EQ(wex::truncatedInteger(12.9), 12);
  EXPECT_EQ(wex::truncatedInteger(-1.5), -1);
  // Casting a double outside the int range, or a NaN, is undefined in C++, so the function has to
  // sort these out before it casts.
  EXPECT_EQ(wex::truncatedInteger(1e20), INT_MAX);
  EXPECT_EQ(wex::truncatedInteger(-1e20), INT_MIN);
  EXPECT_EQ(wex::truncatedInteger(std::nan("")), 0);
}

TEST(WEXValue, ConversionsFollowNumbersAndTexts) {
  struct Case {
    Value value;
    int integer;
    double real;
    bool boolean;
    const char* text;
  };
  // Objects read as 0 and false but still have a text. The colour's 128/255 is written as hex 80,
  // the set lists "cab" in order as "abc", and the script's range 0-1 is spelled out frame by
  // frame.
  const Case cases[] = {
      {Value(), 0, 0.0, false, ""},
      {Value::null(), 0, 0.0, false, ""},
      {Value::integer(-5), -5, -5.0, true, "-5"},
      {Value::boolean(true), 1, 1.0, true, "1"},
      {Value::boolean(false), 0, 0.0, false, "0"},
      {Value::real(0.0), 0, 0.0, false, "0"},
      {Value::real(12.5), 12, 12.5, true, "12.5"},
      {Value("  8 apples"), 8, 8.0, true, "  8 apples"},
      {Value("true"), 0, 0.0, true, "true"},
      {Value(cg::Color{1.0f, 128.0f / 255, 0.0f, 1.0f}), 0, 0.0, false, "#ff8000"},
      {Value(ns::Cursor::pointingHandCursor()), 0, 0.0, false, "Hand"},
      {Value(wex::CharacterSet::withCharactersInString("cab")), 0, 0.0, false, "abc"},
      {Value(wex::WEXAnimationScript::animationScriptWithScript("0-1:5")), 0, 0.0, false, "0:5,1:5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value.intValue(), c.integer);
    EXPECT_DOUBLE_EQ(c.value.doubleValue(), c.real);
    EXPECT_EQ(c.value.boolValue(), c.boolean);
    EXPECT_EQ(wex_test::Utf8(c.value.stringValue()), c.text);
  }
}

TEST(WEXValue, NumbersCompareNumericallyObjectsByIdentity) {
  EXPECT_EQ(Value::integer(1), Value::boolean(true));
  EXPECT_EQ(Value::integer(0), Value::boolean(false));
  EXPECT_EQ(Value::integer(3), Value::real(3.0));
  EXPECT_NE(Value::integer(3), Value::real(3.5));
  // A number never equals a text here, even though the text "1" converts to the integer 1.
  EXPECT_NE(Value::integer(1), Value("1"));
  EXPECT_EQ(Value("a"), Value(Ryx::String("a")));
  EXPECT_NE(Value(), Value::null());
  EXPECT_EQ(Value::null(), Value::null());
  EXPECT_EQ(Value(ns::Color::clearColor()), Value(cg::Color{0, 0, 0, 0}));
  // Clear and black differ only in alpha, 0 against 1, so alpha has to take part in the
  // comparison.
  EXPECT_NE(Value(ns::Color::clearColor()), Value(ns::Color::blackColor()));
  EXPECT_EQ(Value(wex::CharacterSet::all()), Value(wex::CharacterSet::all()));
  auto script = wex::WEXAnimationScript::animationScriptWithScript("1");
  EXPECT_EQ(Value(script), Value(script));
  // Two scripts made from the same text are different objects and so unequal.
  EXPECT_NE(Value(script), Value(wex::WEXAnimationScript::animationScriptWithScript("1")));
  // An empty reference becomes nil, so a Value does not pass for an object when there is none.
  EXPECT_TRUE(Value(ns::Ref<wex::WEXAnimationScript>()).isNil());
}

TEST(WEXCharacterSet, CharactersOfATextAndTheInvertedSet) {
  // The four bytes are U+1F600, which UTF-16 stores as the pair D83D DE00. The set has to join the
  // pair while collecting, or the first half would be found by itself.
  const auto set = wex::CharacterSet::withCharactersInString(Ryx::String::FromUtf8("ab\xF0\x9F\x98\x80"));
  EXPECT_TRUE(set.contains(U'a'));
  EXPECT_TRUE(set.contains(U'\U0001F600'));
  EXPECT_FALSE(set.contains(0xD83D));  // the pair counts as one character
  EXPECT_FALSE(set.contains(U'c'));
  EXPECT_TRUE(wex::CharacterSet::all().contains(U'c'));
  EXPECT_FALSE(set.inverted().contains(U'a'));
  EXPECT_TRUE(set.inverted().contains(U'c'));
  EXPECT_FALSE(wex::CharacterSet().contains(U'a'));
}

}  // namespace
