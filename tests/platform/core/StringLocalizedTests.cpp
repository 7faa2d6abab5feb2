// The locale-taking string operations: localized comparison (whose rules come
// from the user's current locale), number formatting and case mapping.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Locale.h"
#include "platform/core/String.h"
#include "tests/support/TempRoots.h"

namespace {

using Ryx::CompareFlags::IgnoreCase;
using Ryx::Locale;
using Ryx::String;

String U(const std::u16string& units) { return String::FromUtf16(units.data(), static_cast<int>(units.size())); }
std::u16string UnitsOf(const String& text) { return std::u16string(text.Units(), static_cast<size_t>(text.Length())); }

// Lets a test choose the user's current locale by writing the preferences file under roots.Home().
class StringLocalizedTest : public test::TempRootsTest {
 protected:
  // The identifier goes into the XML as it is, so it must hold no markup characters. ASSERT_TRUE
  // leaves only this helper, so the calling test goes on even after a failed write.
  void SetCurrentLocale(const std::string& identifier) {
    ASSERT_TRUE(test::WriteFileAt(roots.Home() + "/.config/.GlobalPreferences.plist",
                                  "<plist version=\"1.0\"><dict><key>AppleLocale</key><string>" +
                                      identifier + "</string></dict></plist>"));
  }
};

// ---- CompareLocalized

TEST_F(StringLocalizedTest, CompareLocalizedEdges) {
  const String apple("apple");
  // A result of 0 therefore does not prove that the texts are equal.
  EXPECT_EQ(apple.CompareLocalized(String("pear"), Locale()), 0);  // a null locale: no comparison
  EXPECT_EQ(apple.CompareLocalized(apple, Locale::EnUS()), 0);      // the same record
  EXPECT_EQ(String().CompareLocalized(String(), Locale::EnUS()), 0);
  EXPECT_EQ(String().CompareLocalized(apple, Locale::EnUS()), -1);
  EXPECT_EQ(apple.CompareLocalized(String(), Locale::EnUS()), 1);
}

TEST_F(StringLocalizedTest, CompareLocalizedUsesCollationNotUnits) {
  // Set first because the collation rules come from the current locale; the EnUS argument below
  // does not choose them.
  SetCurrentLocale("en_US");
  struct Case {
    String left, right;
    unsigned flags;
    int expected;
  };
  // Digits are compared one by one, not as numbers: "item 10" comes before "item 9" because 1
  // comes before 9. IgnoreCase removes the difference between a and A, which otherwise puts a
  // first.
  const std::vector<Case> cases = {
      {String("apple"), String("Banana"), 0, -1},  // ordinally "B" comes first
      {U(u"\u00E9clair"), String("fig"), 0, -1},   // so would "f" before "é"
      {String("a"), String("A"), 0, -1},
      {String("a"), String("A"), IgnoreCase, 0},
      {String("Straat"), String("straat"), IgnoreCase, 0},
      {U(u"r\u00E9sum\u00E9"), String("resume"), IgnoreCase, 1},  // accents still count
      {String("item 10"), String("item 9"), 0, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.left.CompareLocalized(c.right, Locale::EnUS(), c.flags), c.expected)
        << test::Utf8(c.left) << " / " << test::Utf8(c.right);
}

TEST_F(StringLocalizedTest, TheCurrentLocaleGivesTheRulesNotTheGivenOne) {
  const String oUmlaut = U(u"\u00F6");
  SetCurrentLocale("sv_SE");  // in Swedish, ö comes after z
  // The argument is chosen to disagree with the current locale each time. English rules would give
  // -1 here, and Swedish rules would give 1 in the second check.
  EXPECT_EQ(oUmlaut.CompareLocalized(String("z"), Locale::EnUS()), 1);
  // The second write has to take effect within the same test, so a locale remembered from the
  // first comparison would fail.
  SetCurrentLocale("de_DE");
  EXPECT_EQ(oUmlaut.CompareLocalized(String("z"), Locale::SvSE()), -1);
}

// ---- FormatNumber

TEST_F(StringLocalizedTest, FormatNumberGroupsByTheLocale) {
  // Groups have three digits, and the locale supplies the sign between them: a comma for English,
  // a full stop for German. Without a locale the result is empty, not ungrouped digits.
  EXPECT_EQ(UnitsOf(String::FormatNumber(1234567, Locale::EnUS())), u"1,234,567");
  EXPECT_EQ(UnitsOf(String::FormatNumber(1234567, Locale::DeDE())), u"1.234.567");
  EXPECT_EQ(UnitsOf(String::FormatNumber(-42, Locale::EnUS())), u"-42");
  EXPECT_EQ(UnitsOf(String::FormatNumber(0, Locale::JaJP())), u"0");
  EXPECT_TRUE(String::FormatNumber(1234567, Locale()).IsEmpty());
  // Other digits, but a number all the same.
  EXPECT_FALSE(String::FormatNumber(1234567, Locale::ArSA()).IsEmpty());
}

// ---- Case mapping

TEST_F(StringLocalizedTest, ToLowerAndToUpperFollowTheLocale) {
  const Locale turkish = Locale::TrTR();
  const Locale english = Locale::EnUS();
  EXPECT_EQ(UnitsOf(String("TITLE").ToLower(turkish)), u"t\u0131tle");  // dotless ı
  EXPECT_EQ(UnitsOf(String("TITLE").ToLower(english)), u"title");
  EXPECT_EQ(UnitsOf(String("istanbul").ToUpper(turkish)), u"\u0130STANBUL");
  // The ß becomes SS, so six units turn into seven; the result can't be sized from the input.
  EXPECT_EQ(UnitsOf(U(u"stra\u00DFe").ToUpper(Locale::DeDE())), u"STRASSE");  // longer than the input
  EXPECT_EQ(UnitsOf(U(u"\U00010428x").ToUpper(english)), u"\U00010400X");     // a surrogate pair
  EXPECT_EQ(UnitsOf(U(u"\u00C4B").ToLower(english)), u"\u00E4b");
}

// The first character of a word goes to upper case and the rest to lower case: "wORLD" gives
// "World". An initial ß takes its full mapping "SS", with both letters in upper case, and a
// surrogate pair counts as one character.
TEST_F(StringLocalizedTest, ToTitleCaseMapsEachWordsFirstCharacter) {
  struct Case {
    std::u16string text;
    Locale locale;
    std::u16string expected;
  };
  const std::vector<Case> cases = {
      {u"hello wORLD", Locale::EnUS(), u"Hello World"},
      {u"  two\twords\n", Locale::EnUS(), u"  Two\tWords\n"},  // white space copied
      {u"jean-luc", Locale::FrFR(), u"Jean-luc"},               // only white space starts a word
      {u"istanbul izmir", Locale::TrTR(), u"\u0130stanbul \u0130zmir"},
      {u"\u00DFtra\u00DFE", Locale::DeDE(), u"SStra\u00DFe"},  // the full mapping
      {u"\U00010428\U00010400", Locale::EnUS(), u"\U00010400\U00010428"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UnitsOf(U(c.text).ToTitleCase(c.locale)), c.expected) << test::Utf8(U(c.text));
}

TEST_F(StringLocalizedTest, ANullLocaleOrEmptyTextIsReturnedShared) {
  const String text("MiXeD");
  // Equal pointers show that the input's own storage came back, so its mixed case is untouched.
  EXPECT_EQ(text.ToLower(Locale()).Units(), text.Units());
  EXPECT_EQ(text.ToUpper(Locale()).Units(), text.Units());
  EXPECT_EQ(text.ToTitleCase(Locale()).Units(), text.Units());
  EXPECT_TRUE(String().ToLower(Locale::EnUS()).IsEmpty());
  EXPECT_TRUE(String().ToTitleCase(Locale::EnUS()).IsEmpty());
}

}  // namespace
