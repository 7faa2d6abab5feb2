/*
 * Runs binding expressions from text to result and checks the value, the characters echoed to
 * standard output and the parser's complaints on standard error. Identifiers are looked up through
 * a resolver backed by a map, so each test controls what a name means and can change it between
 * evaluations. The date tests add a fixed time zone and a settable clock on top of the same
 * fixture. The last tests use bindings directly, for change detection, repeated parsing of bad
 * text and the printed form of the expression tree.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "lib/util/WEXBinding.h"
#include "lib/util/WEXBindingFunctions.h"
#include "platform/core/Locale.h"
#include "platform/core/TimeZone.h"
#include "port/clock/Clock.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

using wex::Value;
using wex_test::Utf8;

// A small map of identifiers.
class MapResolver : public wex::WEXBindingResolver {
 public:
  std::map<std::string, Value> values;
  wex::Value resolveBinding(const Ryx::String& identifier) override {
    const auto found = values.find(Utf8(identifier));
    // An unknown name answers an empty Value, which the expressions treat as undefined, not as an
    // error.
    return found == values.end() ? Value() : found->second;
  }
};

// What one evaluation leaves behind. An empty result means that no tree could be built, which
// differs from a result holding the text "undefined".
struct Outcome {
  std::optional<std::string> result;
  std::string out;
  std::string err;
};

Outcome evaluate(const std::string& expression, MapResolver& resolver) {
  // The tilde marks the text as an expression. It is added here, so the cases are written without
  // it, and the parser's messages do not show it either.
  auto binding = wex::WEXBinding::bindingWithAttributeDelegate(
      Ryx::String::FromUtf8(("~" + expression).c_str()), &resolver);
  // The text is parsed on use, so parser output appears during evaluate. gtest allows one capture
  // per stream at a time, so both are ended before returning.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const auto result = binding->evaluate();
  Outcome outcome;
  outcome.out = testing::internal::GetCapturedStdout();
  outcome.err = testing::internal::GetCapturedStderr();
  if (result) outcome.result = Utf8(*result);
  return outcome;
}

class WEXBindingExpressionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Most values are text, even those that look like numbers or booleans, and that decides how
    // operators treat them: Count is the text 10, while Number is a real integer. Marked wraps its
    // text in two escaped characters that the result is expected to lose.
    resolver.values = {
        {"Progress", "7"}, {"Count", "10"}, {"Flag", "true"}, {"a", "true"},  {"b", "true"},
        {"c", "false"},    {"d", "D"},      {"e", "E"},       {"x1.2", "dotted"}, {"Empty", ""},
        {"Marked", Ryx::String::FromUtf8("\xE2\x80\xADok\xE2\x80\xAC")},
        {"Number", Value::integer(5)}, {"Nothing", Value::null()},
    };
  }
  MapResolver resolver;
};

// The message quotes the whole expression, not the place where parsing failed.
std::string syntaxError(const std::string& expression) {
  return "yacc error (syntax error) parsing: " + expression + "\n";
}

TEST_F(WEXBindingExpressionTest, ExpressionsAndTheirTexts) {
  struct Case {
    const char* expression;
    std::optional<std::string> result;  // nothing: no tree
    // The scanner prints a character it does not know and carries on without it: "_a" echoes the
    // underscore and evaluates a, whereas "1.5" echoes the dot and leaves 1 and 5 side by side,
    // which does not parse.
    const char* out = "";               // echoed characters
  };
  // Operators of equal rank work from the left: Progress * 100 / 40 is 700 / 40, cut to 17.
  // Comparison depends on the operand types: Count > 9 compares 10 with 9 as numbers, but Count >
  // '9' compares texts, where "10" sorts before "9". Without parentheses, a ? b : c ? d : e groups
  // as (a ? b : c) ? d : e, so b's "true" becomes the condition and gives D. The ellipsis counts
  // towards the length: 6 leaves three letters plus three dots, and a limit of 3 cuts without
  // dots.
  const Case cases[] = {
      // arithmetic: 32-bit integers, wrapping, truncating toward zero
      {"Progress * 100 / 40", "17"},
      {"1 + 2 * 3 - 4", "3"},
      {"(1 + 2) * 3", "9"},
      {"-7 / 2", "-3"},
      {"-7 % 2", "-1"},
      {"7 % -2", "1"},
      {"MaxInt + 1", "-2147483648"},
      {"MinInt - 1", "2147483647"},
      {"-MinInt", "-2147483648"},
      {"MaxInt * 2", "-2"},
      {"10 / 0", "undefined"},
      {"10 % 0", "undefined"},
      {"MinInt / -1", "undefined"},
      {"MinInt % -1", "0"},
      {"99999999999", "2147483647"},
      {"Nowhere + 1", "1"},
      {"'12abc' + 1", "13"},
      {"true + true", "2"},
      // booleans
      {"!Flag", "false"},
      {"!'yes'", "true"},
      {"1 and 0", "false"},
      {"1 or 0", "true"},
      {"Flag and Count", "false"},  // the text 10 is not "true"
      {"Flag and ToNumber(Count)", "true"},
      // identifiers and definedness
      {"IsDefined(Foo)", "false"},
      {"IsDefined(Progress)", "true"},
      {"IsDefined(Nothing)", "false"},
      {"IsDefined('x')", "undefined"},
      {"IsDefined(Foo, Progress)", "undefined"},
      {"Foo", "undefined"},
      {"Number", "5"},
      {"x1.2", "dotted"},
      {"andy", "undefined"},
      {"true1", "undefined"},
      {"Marked", "ok"},
      // comparisons
      {"Foo == 'x'", "true"},
      {"'x' == Foo", "false"},
      {"Count > 9", "true"},
      {"Count > '9'", "false"},
      {"Foo < 5", "true"},
      {"true == 1", "true"},
      {"'true' == true", "true"},
      {"'abc' < 'abd'", "true"},
      {"'B' < 'a'", "true"},
      {"Empty != ''", "false"},
      {"2 <= 2", "true"},
      {"2 >= 3", "false"},
      // conditionals: left-recursive, or-level branches
      {"a ? b : c ? d : e", "D"},
      {"a ? b : (c ? d : e)", "true"},
      {"a ? b ? c : d : e", std::nullopt},
      {"c ? 1 : 2", "2"},
      // functions
      {"Concat('a', 1, true)", "a1true"},
      {"Concat()", ""},
      {"Concat('a',)", "a"},
      {"Concat(,'a')", std::nullopt},
      {"Concat('a',,)", std::nullopt},
      {"Max(3, 9, -1)", "9"},
      {"Min(3, 9, -1)", "-1"},
      {"Max()", "undefined"},
      {"GetLength(Missing)", "9"},
      {"GetLength('a', 'b')", "undefined"},
      {"BeginsWith('abc', '')", "false"},
      {"BeginsWith('abc', 'ab')", "true"},
      {"EndsWith('abc', 'bc')", "true"},
      {"EndsWith('abc', 'ab')", "false"},
      {"Contains('abc', 'b')", "true"},
      {"Contains('abc', 'B')", "false"},
      {"ToNumber(' 42abc')", "42"},
      {"ToBoolean('true')", "true"},
      {"ToBoolean(1)", "true"},
      {"ToString(5)", "5"},
      {"FormatStringWithEllipsis('abcdefgh', 6)", "abc..."},
      {"FormatStringWithEllipsis('abcdefgh', 3)", "abc"},
      {"FormatStringWithEllipsis('abcdefgh', 4)", "a..."},
      {"FormatStringWithEllipsis('abcdefgh', 8)", "abcdefgh"},
      {"FormatStringWithEllipsis('abcdefgh', 9)", "abcdefgh"},
      {"FormatStringWithEllipsis('abcdefgh', -1)", ""},
      {"FormatIso8061Date('not a date')", "undefined"},
      {"FormatIso8061Time('2012-02-30T10:20:30')", "undefined"},
      {"FormatNumber()", "undefined"},
      {"Unknown(1)", "undefined"},
      {"isdefined(Foo)", "undefined"},
      // literals and scanning
      {"\"double\"", "double"},
      {"'a\\'", "a\\"},
      // one string up to the second one's opening quote; the parse fails at b
      {"'a\\' + 'b'", std::nullopt},
      {"'it\\'s'", "it\\'s"},
      {"1.5", std::nullopt, "."},
      {"Foo = Bar", std::nullopt, "="},
      {"_a", "true", "_"},
      {"Progress \xC3\xA9", "7", "\xC3\xA9"},
      {"Progress\r", "7", "\r"},
      {"'unclosed", "undefined", "'"},
      {"", std::nullopt},
      {"1 2", std::nullopt},
      {"(1", std::nullopt},
      {"\t1\n+\n1 ", "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    const Outcome outcome = evaluate(c.expression, resolver);
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.out, c.out);
    // A case without a result must also produce the syntax error, and one with a result must leave
    // standard error empty, so the table needs no column for it.
    EXPECT_EQ(outcome.err, c.result ? std::string() : syntaxError(c.expression));
  }
}

TEST_F(WEXBindingExpressionTest, NestingBeyondTheParserStackIsMemoryExhausted) {
  // Deep nesting as such is allowed: 3000 open parentheses still fit on the parser's stack, and
  // 12000 do not.
  const std::string deep = std::string(3000, '(') + "1" + std::string(3000, ')');
  EXPECT_EQ(evaluate(deep, resolver).result, "1");
  const std::string deeper = std::string(12000, '(') + "1" + std::string(12000, ')');
  const Outcome outcome = evaluate(deeper, resolver);
  EXPECT_FALSE(outcome.result);
  EXPECT_EQ(outcome.err, "yacc error (memory exhausted) parsing: " + deeper + "\n");
  // Unary minus also stacks up until its operand is read. Searching backwards from position 0 can
  // only match at the start, so this checks the prefix without comparing the long expression.
  const std::string negations = std::string(12000, '-') + "1";
  EXPECT_EQ(evaluate(negations, resolver).err.rfind("yacc error (memory exhausted)", 0), 0u);
}

// Local time of a zone with daylight saving, and a clock in either half of the year.
class WEXBindingDatesTest : public WEXBindingExpressionTest {
 protected:
  void SetUp() override {
    // This override replaces the base SetUp, so without this call the resolver would have no
    // values.
    WEXBindingExpressionTest::SetUp();
    // The default zone applies to the whole process, and a fatal failure here keeps the test body
    // from running in the wrong zone.
    ASSERT_TRUE(Ryx::TimeZone::SetDefaultName("Europe/Berlin"));
  }
  // gtest calls this after a failed test body too, so Berlin does not remain the default zone for
  // later tests.
  void TearDown() override { Ryx::TimeZone::SetDefaultName(""); }
  // Builds the expected text with the same formatter the functions use. The tests therefore check
  // which locale and flags an expression selects, without depending on the formatter's exact
  // wording.
  static std::string localized(const char* iso, unsigned dateFlags, unsigned timeFlags, const char* locale) {
    // The result is dereferenced below without a check, so iso must be a readable date and time.
    const auto parts = wex::readIsoDateTime(iso);
    const Ryx::Locale chosen = *locale ? Ryx::Locale::FromName(locale) : Ryx::Locale::Current();
    return Utf8(wex::instantOfLocalTime(*parts).ToLocalizedText(chosen, dateFlags, timeFlags));
  }
};

TEST_F(WEXBindingDatesTest, TheFormattingFunctionsUseTheLocaleFormatter) {
  using Ryx::LocalizedTextFlags::Omit;
  using Ryx::LocalizedTextFlags::Short;
  struct Case {
    const char* expression;
    std::string expected;
  };
  // The optional last argument is a numeric locale id: 1031 selects de_DE and 3084 fr_CA. An id
  // without a match, such as 1039, or a text such as 'x', falls back to the current locale. An
  // unknown style name like 'Other' formats as if none had been given. The date function still
  // asks for a short time, while the time function omits the date.
  const Case cases[] = {
      {"FormatNumber(1234567)", Utf8(Ryx::String::FormatNumber(1234567, Ryx::Locale::Current()))},
      {"FormatNumber(1234567, 1031)", Utf8(Ryx::String::FormatNumber(1234567, Ryx::Locale::FromName("de_DE")))},
      {"FormatNumber(1234567, 3084)", Utf8(Ryx::String::FormatNumber(1234567, Ryx::Locale::FromName("fr_CA")))},
      {"FormatNumber(-5, 1039)", Utf8(Ryx::String::FormatNumber(-5, Ryx::Locale::Current()))},
      {"FormatIso8061Date('2012-03-04T10:20:30')", localized("2012-03-04T10:20:30", Short, Short, "")},
      {"FormatIso8061Date('2012-03-04T10:20:30', 'LongDate', 1036)",
       localized("2012-03-04T10:20:30", 0, Short, "fr_FR")},
      {"FormatIso8061Date('2012-03-04T10:20:30', 'Other', 1041)",
       localized("2012-03-04T10:20:30", Short, Short, "ja_JP")},
      {"FormatIso8061Time('2012-03-04T10:20:30', 'HoursMinutesSeconds')",
       localized("2012-03-04T10:20:30", Omit, 0, "")},
      {"FormatIso8061Time('2012-03-04T10:20:30', 'Hours', 1031)", localized("2012-03-04T10:20:30", Omit, Short, "de_DE")},
      {"FormatIso8061Time('2012-03-04T10:20:30', 'Hours', 'x')", localized("2012-03-04T10:20:30", Omit, Short, "")},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.expected.empty()) << c.expression;  // the formatter answers at all
    EXPECT_EQ(evaluate(c.expression, resolver).result, c.expected) << c.expression;
  }
  // Too many arguments.
  EXPECT_EQ(evaluate("FormatNumber(1, 1033, 3)", resolver).result, "undefined");
  EXPECT_EQ(evaluate("FormatIso8061Time('2012-03-04T10:20:30', 'Hours', 1033, 4)", resolver).result, "undefined");
}

// A date is local time at that date: the half of the year the clock is in
// does not move it by an hour.
TEST_F(WEXBindingDatesTest, LocalTimeAtTheDateNotTodaysOffset) {
  const auto winter = wex::readIsoDateTime("2012-01-15T10:20:30");
  const auto summer = wex::readIsoDateTime("2012-07-15T10:20:30");
  for (const char* now : {"2020-01-10T12:00:00Z", "2020-07-10T12:00:00Z"}) {
    SCOPED_TRACE(now);
    // The clock stands in winter on the first pass and in summer on the second, and the
    // expectations below are the same for both.
    host::VirtualClock clock(Ryx::DateTime::FromIsoTextUtc(now).Seconds());
    // Declared after the clock it installs, so it is destroyed first and the clock outlives its
    // use.
    host::ScopedClock installed(clock);
    // The parts are in UTC, so 10:20:30 in Berlin reads as 10 - 1 = 9 in January and 10 - 2 = 8 in
    // July.
    EXPECT_EQ(wex::instantOfLocalTime(*winter).ToParts().hour, 9);  // UTC+1 then
    EXPECT_EQ(wex::instantOfLocalTime(*summer).ToParts().hour, 8);  // UTC+2 then
    for (const char* text : {"FormatIso8061Time('2012-01-15T10:20:30', 'HoursMinutesSeconds', 1033)",
                             "FormatIso8061Time('2012-07-15T10:20:30', 'HoursMinutesSeconds', 1033)"}) {
      const auto formatted = evaluate(text, resolver).result;
      ASSERT_TRUE(formatted);
      // Reading and formatting must use the same offset, so the text shows the time that went in.
      // If either used the offset of the clock's current date, one of the two passes would be an
      // hour off.
      EXPECT_NE(formatted->find("10:20:30"), std::string::npos) << *formatted;
    }
  }
}

TEST(WEXBinding, EvaluationAndChangeDetection) {
  MapResolver resolver;
  resolver.values["Working"] = "false";
  auto binding = wex::WEXBinding::bindingWithAttributeDelegate("~Working ? 'busy' : 'idle'", &resolver);
  EXPECT_EQ(Utf8(binding->expression()), "Working ? 'busy' : 'idle'");
  EXPECT_TRUE(binding->evaluationHasChanged());  // never evaluated
  EXPECT_EQ(binding->evaluate(), Ryx::String("idle"));
  EXPECT_FALSE(binding->evaluationHasChanged());
  resolver.values["Working"] = "true";
  // The check evaluates again and compares with the stored result but does not store the new one,
  // so asking twice gives the same answer.
  EXPECT_TRUE(binding->evaluationHasChanged());
  EXPECT_TRUE(binding->evaluationHasChanged());  // the last evaluation stays until evaluate
  // The parentheses hold the last stored result, still idle although Working is already true.
  EXPECT_EQ(Utf8(binding->description()), "~Working ? 'busy' : 'idle' (idle)");
  EXPECT_EQ(binding->evaluate(), Ryx::String("busy"));
  EXPECT_FALSE(binding->evaluationHasChanged());
  // Literals print without their quotes and identifiers with a tilde, so this description is not a
  // text that could be parsed back.
  EXPECT_EQ(Utf8(binding->parsedExpression()->description()), "~Working ? busy : idle");
}

TEST(WEXBinding, ABadTextIsParsedAgainAtEveryUse) {
  MapResolver resolver;
  auto binding = wex::WEXBinding::bindingWithAttributeDelegate("~1 +", &resolver);
  for (int use = 0; use < 3; ++use) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(binding->evaluate());
    EXPECT_TRUE(binding->evaluationHasChanged());
    // evaluate and evaluationHasChanged each parse the text once, which gives two messages per
    // use. A failed parse is not remembered.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), syntaxError("1 +") + syntaxError("1 +"));
  }
  EXPECT_EQ(Utf8(binding->description()), "~1 + ((null))");
}

TEST(WEXBindingExpression, DescriptionsOfTheNodes) {
  MapResolver resolver;
  auto binding = wex::WEXBinding::bindingWithAttributeDelegate("~Concat(-a, !b, 1 + 2, c == 'x')", &resolver);
  // Builds the tree without evaluating it, so the empty resolver does not matter here.
  ASSERT_TRUE(binding->ensureExpressionParsed());
  EXPECT_EQ(Utf8(binding->parsedExpression()->description()), "Concat((- ~a), (! ~b), (1 + 2), (~c == x))");
  wex_test::RecordingAssertionHandler handler;
  // Built by hand because no expression text yields an operator numbered 99. Evaluating it reports
  // the number and gives no result, and its description prints a placeholder for the sign.
  const auto base = ns::make<wex::WEXBindingOperation>(99, wex::WEXBindingLiteral::numberLiteral(1),
                                                           wex::WEXBindingLiteral::numberLiteral(2), nullptr);
  EXPECT_FALSE(base->evaluate());
  EXPECT_EQ(Utf8(base->description()), "(1 <-?-> 2)");
  EXPECT_EQ(handler.sourcedMessages(),
            std::vector<std::string>{"lib/util/WEXBindingExpression: Unknown operator: 99"});
  EXPECT_EQ(Utf8(wex::WEXBindingExpression::nanExpression()->stringValue()), "nan");
  // The not-a-number expression has a text of its own but counts as 0 when read as an integer.
  EXPECT_EQ(wex::WEXBindingExpression::nanExpression()->intValue(), 0);
}

}  // namespace
