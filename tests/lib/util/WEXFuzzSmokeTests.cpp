// The fuzz entry points run as ordinary tests: a few thousand seeded, mutated
// inputs each (bounded, deterministic), so the g++ build exercises them too.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/lib/util/WEXFuzzTargets.h"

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

// Byte flips, insertions, deletions and splices of the seeds.
template <typename Target>
void runMutated(Target target, const std::vector<std::string>& seeds, const char* alphabet, unsigned seed,
                int iterations) {
  std::mt19937 random(seed);
  const size_t letters = std::string(alphabet).size();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  for (int i = 0; i < iterations; ++i) {
    std::string input = seeds[random() % seeds.size()];
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits; ++e) {
      const size_t at = input.empty() ? 0 : random() % input.size();
      switch (random() % 5) {
        case 0: if (!input.empty()) input[at] = char(random()); break;
        case 1: input.insert(at, 1, alphabet[random() % letters]); break;
        case 2: if (!input.empty()) input.erase(at, 1 + random() % 3); break;
        case 3: input.insert(at, seeds[random() % seeds.size()].substr(0, random() % 24)); break;
        default: input.insert(at, 1, char(0x80 + random() % 0x80)); break;
      }
    }
    target(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  }
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
}

TEST(WEXFuzzSmoke, MarkupParser) {
  runMutated(wex_test::FuzzMarkupParser, kMarkupSeeds, "<>/=\"'~&;.:", 20240611u, 3000);
}

TEST(WEXFuzzSmoke, Expression) {
  runMutated(wex_test::FuzzExpression, kExpressionSeeds, "()'\",?:!<>=-+*/%", 20240612u, 5000);
}

}  // namespace
