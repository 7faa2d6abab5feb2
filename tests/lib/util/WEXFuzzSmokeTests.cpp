// The fuzz entry points run as ordinary tests: a few thousand seeded, mutated
// inputs each (bounded, deterministic), so the g++ build exercises them too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/lib/util/WEXFuzzTargets.h"
#include "tests/support/FuzzMutations.h"

namespace {

const std::vector<std::string> kMarkupSeeds = {
    "<VerticalPanel xmlns:e=\"urn:tovel:wex:expressions\" Id=\"R\" Title=\"~Name\">"
    "<Text Visible=\"~Working\">a <Bold>b</Bold> c</Text><e:Property Name=\"MinWidth\" StringValue=\"~Count+1\"/>"
    "<HyperLink Text=\"t\">x<Space/>y</HyperLink><RichText>r<Bold>s</Bold><LineBreak/></RichText>"
    "<Button.A.B FontSize=\"12.5\" TextColor=\"#12ab3z\"/><Unknown/><Include ResourceId=\"f\"/></VerticalPanel>",
    "<Text AnimationScript=\"0-3:100,3:500\" AllowedCharacters=\"abc\" Cursor=\"Hand\">&#10;<![CDATA[x]]></Text>",
    "<OverlapPanel><Container><Text/><Text/></Container></OverlapPanel>",
    "<RichText>one<Space/>two</RichText>",
};

const std::vector<std::string> kExpressionSeeds = {
    "~Count > 9 ? Concat('a', Name, 1) : FormatStringWithEllipsis(Name, 2)",
    "~IsDefined(Working) and !(MaxInt + 1 < MinInt) or GetLength(\"x\\\"y\") == 3",
    "~Max(1, -2, 3) % 0 / -1 * (4 - - 5)",
    "~FormatIso8061Date('2012-03-04T10:20:30', 'LongDate', 1033)",
    "~'a\\' + 'b'",
    "~((((1))))",
};

// The targets print the parser's complaints: kept out of the test output.
template <typename Target>
void runMutated(Target target, const std::vector<std::string>& seeds, const char* alphabet, unsigned seed,
                int iterations) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  test::RunSeededAndMutated(target, seeds, alphabet, seed, iterations);
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
}

TEST(WEXFuzzSmoke, MarkupParser) {
  runMutated(wex_test::FuzzMarkupParser, kMarkupSeeds, "<>/=\"'~&;.:", 20240611u, 3000);
}

// Fewer rounds: each one lays out and draws a window twice.
TEST(WEXFuzzSmoke, MarkupLayout) {
  runMutated(wex_test::FuzzMarkupLayout, kMarkupSeeds, "<>/=\"'~&;.:", 20261219u, 1500);
}

TEST(WEXFuzzSmoke, Expression) {
  runMutated(wex_test::FuzzExpression, kExpressionSeeds, "()'\",?:!<>=-+*/%", 20240612u, 5000);
}

}  // namespace
