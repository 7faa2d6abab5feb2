// Pseudo-localization: runs of letters and digits stretched by the mode's
// factor with "#", everything else copied; the random mode repeats from its seed.

#include "Darwin/Source/screenwalk/PseudoLocalizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "port/appkit/AssertionHandler.h"
#include "tests/support/CaseNames.h"

namespace {

Ryx::String text(const char* utf8) { return Ryx::String::FromUtf8(utf8); }

struct StretchCase {
  const char* name;
  int mode;
  const char* input;
  const char* expected;
};

class PseudoLocalization : public ::testing::TestWithParam<StretchCase> {};

TEST_P(PseudoLocalization, StretchesRunsOfLettersAndDigitsOnly) {
  ns::RecordingAssertionHandler assertions;
  ns::ScopedAssertionHandler scoped(assertions);
  PseudoLocalizer localizer;
  localizer.setMode(GetParam().mode);
  EXPECT_EQ(localizer.localizeString(text(GetParam().input)).ToUtf8String(), std::string(GetParam().expected));
  EXPECT_TRUE(assertions.failures.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PseudoLocalization,
    ::testing::Values(
        StretchCase{"WordBlankAndSignAtDouble", 4, "Word >", "Word#### >"},
        StretchCase{"HyphenatedPairsAtOneAndAHalf", 3, "ab-cd", "ab#-cd#"},
        StretchCase{"ParenthesesAtDouble", 4, "(Word)", "#(Word####)"},
        StretchCase{"EmptyAtDouble", 4, "", "#"},
        StretchCase{"EmptyAtTriple", 5, "", "#"},
        StretchCase{"TripleRun", 5, "abc", "abc######"},
        StretchCase{"DigitsAreARun", 3, "Step 12", "Step## 12#"},
        StretchCase{"AnAmpersandFromAnEntityIsCopied", 4, "Fish & Chips", "Fish#### & Chips#####"},
        StretchCase{"LettersOfOtherScripts", 4, "Größe", "Größe#####"},
        StretchCase{"ArabicLetters", 4, "شبكة", "شبكة####"},
        StretchCase{"PlaceholdersKeepTheirSigns", 4, "%1 of %2", "#%1# of## %2#"},
        StretchCase{"OffLeavesEverything", 0, "(Word) & 12", "(Word) & 12"},
        StretchCase{"OffLeavesEmpty", 0, "", ""}),
    test::NameBy(&StretchCase::name));

TEST(PseudoLocalizationModes, AModeThatIsNoneOfTheFiveIsReportedAndChangesNothing) {
  ns::RecordingAssertionHandler assertions;
  ns::ScopedAssertionHandler scoped(assertions);
  PseudoLocalizer localizer;
  for (const int mode : {2, 6, -1}) {
    localizer.setMode(mode);
    EXPECT_EQ(localizer.localizeString(text("Next (2)")).ToUtf8String(), "Next (2)") << mode;
  }
  ASSERT_EQ(assertions.failures.size(), 3u);
  EXPECT_EQ(assertions.failures[0].message.ToUtf8String(), "Unhandled pseudo-localization mode\n");
}

TEST(PseudoLocalizationModes, RandomStretchesEachRunOneToFourTimesAndRepeatsFromItsSeed) {
  PseudoLocalizer localizer;
  localizer.setMode(PseudoLocalizer::Random);
  const Ryx::String input = text("Connect your router to the modem");
  const std::string first = localizer.localizeString(input).ToUtf8String();
  localizer.reseed();
  EXPECT_EQ(localizer.localizeString(input).ToUtf8String(), first);
  // Each word keeps its letters and gains up to three times its length in "#".
  size_t at = 0;
  for (const char* word : {"Connect", "your", "router", "to", "the", "modem"}) {
    const size_t found = first.find(word, at);
    ASSERT_NE(found, std::string::npos) << first;
    size_t hashes = 0;
    for (size_t i = found + std::strlen(word); i < first.size() && first[i] == '#'; ++i) ++hashes;
    EXPECT_LE(hashes, 3 * std::strlen(word)) << word << " in " << first;
    at = found + std::strlen(word) + hashes;
  }
  EXPECT_EQ(first.substr(at), "");
}

struct SizeCase {
  const char* name;
  const char* run;
  double factor;
  const char* expected;
};

class Stretching : public ::testing::TestWithParam<SizeCase> {};

TEST_P(Stretching, CutsOrPadsToTheIntegerPartOfTheLengthTimesTheFactor) {
  EXPECT_EQ(PseudoLocalizer::stringFromStringWithSizeTimes(text(GetParam().run), GetParam().factor).ToUtf8String(),
            std::string(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, Stretching,
                         ::testing::Values(SizeCase{"Longer", "abcd", 1.5, "abcd##"},
                                           SizeCase{"FractionDropped", "abc", 1.5, "abc#"},
                                           SizeCase{"Same", "abc", 1, "abc"},
                                           SizeCase{"Cut", "abcd", 0.5, "ab"},
                                           SizeCase{"EmptyBecomesOne", "", 3, "#"},
                                           SizeCase{"ZeroBecomesOne", "abc", 0, "a"},
                                           SizeCase{"NegativeBecomesOne", "abc", -2, "a"}),
                         test::NameBy(&SizeCase::name));

}  // namespace
