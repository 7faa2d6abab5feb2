#include "app/TextRules.h"

#include <gtest/gtest.h>

#include "tests/support/TempRoots.h"

namespace {

TEST(IsAlphanumeric, OnlyUpperCaseAsciiLettersAndDigits) {
  struct Case {
    Ryx::String text;
    bool expected;
  };
  const Case cases[] = {
      {"", true},
      {"7AB3C", true},
      {"ZZZZZ", true},
      {"0123456789", true},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", true},
      {"7ab3c", false},
      {"7AB3c", false},
      {"7AB 3", false},
      {"9X-9X", false},
      {"@", false},  // just below A
      {"[", false},  // just above Z
      {"/", false},  // just below 0
      {":", false},  // just above 9
      {Ryx::String::FromUtf8("\xC3\x84" "BCDE"), false},         // A with diaeresis
      {Ryx::String::FromUtf8("\xEF\xBC\xA1" "BCDE"), false},     // fullwidth A
      {Ryx::String::FromUtf8("\xD9\xA1" "2345"), false},         // Arabic-Indic one
      {Ryx::String::FromUtf16(u"\u0041\u0000B", 3), false},      // an embedded NUL
  };
  for (const Case& c : cases) EXPECT_EQ(IsAlphanumeric(c.text), c.expected) << test::Utf8(c.text);
}

}  // namespace
