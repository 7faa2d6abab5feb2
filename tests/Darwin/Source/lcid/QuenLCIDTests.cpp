// The locale-identifier table: the 34 rows both ways, the language defaults,
// unknown LCIDs, the numbered resource folders, and the best fit over the
// user's languages.

#include "Darwin/Source/lcid/QuenLCID.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "Darwin/Source/lcid/PreferredLanguages.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TempRoots.h"

namespace {

using Ryx::String;
using test::Utf8;

struct Row {
  int lcid;
  const char* identifier;
  const char* language;
  const char* region;
};

const Row kRows[] = {
    {1025, "ar_SA", "ar", "SA"}, {1026, "bg_BG", "bg", "BG"}, {1028, "zh_TW", "zh", "TW"},
    {1029, "cs_CZ", "cs", "CZ"}, {1030, "da_DK", "da", "DK"}, {1031, "de_DE", "de", "DE"},
    {1032, "el_GR", "el", "GR"}, {1033, "en_US", "en", "US"}, {1034, "es_ES", "es", "ES"},
    {1035, "fi_FI", "fi", "FI"}, {1036, "fr_FR", "fr", "FR"}, {1037, "he_IL", "he", "IL"},
    {1038, "hu_HU", "hu", "HU"}, {1040, "it_IT", "it", "IT"}, {1041, "ja_JP", "ja", "JP"},
    {1042, "ko_KR", "ko", "KR"}, {1043, "nl_NL", "nl", "NL"}, {1044, "nb_NO", "nb", "NO"},
    {1045, "pl_PL", "pl", "PL"}, {1046, "pt_BR", "pt", "BR"}, {1048, "ro_RO", "ro", "RO"},
    {1049, "ru_RU", "ru", "RU"}, {1053, "sv_SE", "sv", "SE"}, {1054, "th_TH", "th", "TH"},
    {1055, "tr_TR", "tr", "TR"}, {1057, "id_ID", "id", "ID"}, {1060, "sl_SI", "sl", "SI"},
    {1065, "fa_IR", "fa", "IR"}, {1066, "vi_VN", "vi", "VN"}, {2052, "zh_CN", "zh", "CN"},
    {2068, "nn_NO", "nn", "NO"}, {2070, "pt_PT", "pt", "PT"}, {3084, "fr_CA", "fr", "CA"},
    {11274, "es_AR", "es", "AR"},
};

TEST(QuenLCIDTableTest, EveryRowBothWays) {
  ASSERT_EQ(std::size(kRows), 34u);
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.identifier);
    EXPECT_EQ(Utf8(QuenLCID::localeForLcid(row.lcid)), row.identifier);
    EXPECT_EQ(Utf8(QuenLCID::languageCodeForLcid(row.lcid)), row.language);
    EXPECT_EQ(Utf8(QuenLCID::regionCodeForLcid(row.lcid)), row.region);
    EXPECT_EQ(QuenLCID::lcidForLocale(row.identifier), row.lcid);
    const String key = String::FromInt(row.lcid);
    EXPECT_EQ(Utf8(QuenLCID::lcidToLanguageCodeMapping().at(key)), row.language);
    EXPECT_EQ(Utf8(QuenLCID::lcidToRegionCodeMapping().at(key)), row.region);
  }
  // Nothing beyond the rows: the 34 identifiers and their 30 languages.
  EXPECT_EQ(QuenLCID::lcidToLocaleMapping().size(), 34u);
  EXPECT_EQ(QuenLCID::lcidToLanguageCodeMapping().size(), 34u);
  EXPECT_EQ(QuenLCID::lcidToRegionCodeMapping().size(), 34u);
  EXPECT_EQ(QuenLCID::localeToLcidMapping().size(), 64u);
}

struct LocaleCase {
  const char* identifier;
  int lcid;
};

TEST(QuenLCIDTableTest, LanguageCodesAndUnlistedIdentifiers) {
  const LocaleCase cases[] = {
      // The languages of two rows have fixed defaults; the others their row.
      {"en", 1033}, {"es", 1034}, {"fr", 1036}, {"it", 1040}, {"zh", 2052}, {"pt", 2070},
      {"de", 1031}, {"nb", 1044}, {"nn", 2068},
      // An identifier not in the table takes its language's LCID.
      {"fr_BE", 1036}, {"de_AT", 1031}, {"pt_AO", 2070}, {"zh_HK", 2052}, {"en_us", 1033},
      {"es_419", 1034}, {"fr-CA", 1036},
      // Nothing known.
      {"xx_YY", 0}, {"", 0}, {"_US", 0}, {"\xC3\xBC_DE", 0},
  };
  for (const LocaleCase& c : cases)
    EXPECT_EQ(QuenLCID::lcidForLocale(String::FromUtf8(c.identifier)), c.lcid) << c.identifier;
}

TEST(QuenLCIDTableTest, UnknownLcidsHaveNoIdentifier) {
  for (const int lcid : {5000, 0, -1, 1024, 1039}) {
    SCOPED_TRACE(lcid);
    EXPECT_TRUE(QuenLCID::localeForLcid(lcid).IsEmpty());
    EXPECT_TRUE(QuenLCID::languageCodeForLcid(lcid).IsEmpty());
    EXPECT_TRUE(QuenLCID::regionCodeForLcid(lcid).IsEmpty());
    EXPECT_EQ(Utf8(QuenLCID::displayNameForLcid(lcid)), std::to_string(lcid));
  }
}

TEST(QuenLCIDTableTest, DisplayNamesAreInTheLanguageItself) {
  EXPECT_EQ(Utf8(QuenLCID::displayNameForLcid(1031)), "Deutsch (Deutschland)");
  EXPECT_EQ(Utf8(QuenLCID::displayNameForLcid(1036)), "fran\xC3\xA7" "ais (France)");
  EXPECT_EQ(Utf8(QuenLCID::displayNameForLcid(1033)), "English (United States)");
  EXPECT_EQ(Utf8(QuenLCID::displayNameForLcid(1049)), "\xD1\x80\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"
                                                       " (\xD0\xA0\xD0\xBE\xD1\x81\xD1\x81\xD0\xB8\xD1\x8F)");
}

TEST(QuenLCIDTableTest, ResourcePaths) {
  EXPECT_EQ(Utf8(QuenLCID::resourcePathForLcid(1036)), "lcid/1036");
  EXPECT_EQ(Utf8(QuenLCID::resourcePathForLcid(11274)), "lcid/11274");
}

// ---- Installed folders and the user's languages

// A resource folder of the test's own, and languages given by the test.
class QuenLCIDFolderTest : public test::TempRootsTest {
 protected:
  void SetUp() override {
    const String resources = roots.RootPath("Resources");
    QuenLCID::setResourcesFolderProvider([resources] { return resources; });
    QuenLCID::setLanguagesProvider([this] { return languages; });
  }
  void TearDown() override {
    QuenLCID::setResourcesFolderProvider(nullptr);
    QuenLCID::setLanguagesProvider(nullptr);
  }

  void Install(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders)
      ASSERT_TRUE(test::MakeTestFolder(roots.Root() + "/Resources/lcid/" + folder));
  }

  static std::vector<int> Sorted(std::vector<int> lcids) {
    std::sort(lcids.begin(), lcids.end());
    return lcids;
  }

  std::vector<String> languages;
};

TEST_F(QuenLCIDFolderTest, InstalledAreTheNumberedFolders) {
  EXPECT_TRUE(QuenLCID::installedLcids().empty());  // no lcid folder at all
  Install({"1033", "1036", "3084", "abc", "0", "-5", "1040x"});
  ASSERT_TRUE(test::WriteTestFile(roots.Root() + "/Resources/lcid/2052", "not a folder"));
  ASSERT_TRUE(test::WriteTestFile(roots.Root() + "/Resources/lcid/1036/Strings.wxs", "<Strings/>"));
  // A name reads as a number as far as its digits go.
  EXPECT_EQ(Sorted(QuenLCID::installedLcids()), (std::vector<int>{1033, 1036, 1040, 3084}));
}

TEST_F(QuenLCIDFolderTest, NoResourceFolderInstallsNothing) {
  QuenLCID::setResourcesFolderProvider([] { return String(); });
  languages = {"fr"};
  EXPECT_TRUE(QuenLCID::installedLcids().empty());
  EXPECT_EQ(QuenLCID::userLcid(), 1033);
}

struct PreferenceCase {
  const char* name;
  std::vector<const char*> languages;
  std::vector<std::string> folders;
  int preferred;  // findPreferredLcid
  int user;       // userLcid
  int system;     // systemLcid
};

// The case prints as its name (in the test list too).
void PrintTo(const PreferenceCase& c, std::ostream* out) { *out << c.name; }

class QuenLCIDPreferenceTest : public QuenLCIDFolderTest, public ::testing::WithParamInterface<PreferenceCase> {};

TEST_P(QuenLCIDPreferenceTest, BestFitOverTheUsersLanguages) {
  const PreferenceCase& c = GetParam();
  for (const char* language : c.languages) languages.push_back(String::FromUtf8(language));
  Install(c.folders);
  EXPECT_EQ(QuenLCID::findPreferredLcid(), c.preferred);
  EXPECT_EQ(QuenLCID::userLcid(), c.user);
  EXPECT_EQ(QuenLCID::systemLcid(), c.system);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuenLCIDPreferenceTest,
    ::testing::Values(
        PreferenceCase{"FrCaWithItsFolder", {"fr-CA"}, {"1033", "1036", "3084"}, 3084, 3084, 3084},
        PreferenceCase{"FrCaFallsToFrench", {"fr-CA"}, {"1033", "1036"}, 1036, 1036, 3084},
        PreferenceCase{"FrCaNeitherFrench", {"fr-CA"}, {"1033"}, 0, 1033, 3084},
        PreferenceCase{"AnyCase", {"FR-ca"}, {"3084"}, 3084, 3084, 1036},
        PreferenceCase{"LatinAmericanSpanish", {"es-419"}, {"1033", "11274"}, 11274, 11274, 1034},
        PreferenceCase{"LatinAmericanSpanishToSpain", {"es-419"}, {"1033", "1034"}, 1034, 1034, 1034},
        PreferenceCase{"GermanInstalled", {"de"}, {"1031", "1033"}, 1031, 1031, 1031},
        PreferenceCase{"GermanMissing", {"de"}, {"1033", "1036"}, 0, 1033, 1031},
        PreferenceCase{"ScriptTagGoesToItsLanguage", {"zh-Hans-CN"}, {"1028", "2052"}, 2052, 2052, 2052},
        PreferenceCase{"TraditionalChinese", {"zh-TW"}, {"1028", "2052"}, 1028, 1028, 1028},
        PreferenceCase{"LanguageDefaultNotInstalled", {"pt"}, {"1046"}, 0, 1033, 2070},
        PreferenceCase{"OnlyTheFirstLanguageCounts", {"de", "fr"}, {"1036"}, 0, 1033, 1031},
        PreferenceCase{"NoLanguages", {}, {"1036"}, 0, 1033, 0},
        PreferenceCase{"EmptyFirstLanguage", {"", "fr"}, {"1036"}, 0, 1033, 0},
        PreferenceCase{"UnknownLanguage", {"xx-YY"}, {"1033"}, 0, 1033, 0}),
    test::NameBy(&PreferenceCase::name));

TEST_F(QuenLCIDFolderTest, PreferredUserLcidTakesAnInstalledOne) {
  Install({"1033", "1036", "3084"});
  languages = {"fr-CA"};
  EXPECT_EQ(QuenLCID::preferredUserLcid(1036), 1036);
  EXPECT_EQ(QuenLCID::preferredUserLcid(1031), 3084);  // not installed
  EXPECT_EQ(QuenLCID::preferredUserLcid(0), 3084);
  languages = {"de"};
  EXPECT_EQ(QuenLCID::preferredUserLcid(2052), 1033);
}

// ---- The user's languages from the global preferences

class PreferredLanguagesTest : public test::TempRootsTest {
 protected:
  void WriteLanguages(const std::string& array) {
    ASSERT_TRUE(test::WriteFileAt(roots.Home() + "/.config/.GlobalPreferences.plist",
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                                  "<key>AppleLanguages</key>" +
                                      array + "\n</dict>\n</plist>\n"));
  }
  static std::vector<std::string> Read() {
    std::vector<std::string> result;
    for (const String& language : getPreferredLanguages()) result.push_back(Utf8(language));
    return result;
  }
};

TEST_F(PreferredLanguagesTest, ReadFromTheGlobalPreferences) {
  EXPECT_TRUE(Read().empty());  // no preferences file
  EXPECT_EQ(QuenLCID::systemLcid(), 0);
  WriteLanguages("<array><string>fr-CA</string><string>en</string></array>");
  EXPECT_EQ(Read(), (std::vector<std::string>{"fr-CA", "en"}));
  EXPECT_EQ(QuenLCID::systemLcid(), 3084);
  // An entry that is not text keeps its place, empty.
  WriteLanguages("<array><integer>7</integer><string>de</string></array>");
  EXPECT_EQ(Read(), (std::vector<std::string>{"", "de"}));
  EXPECT_EQ(QuenLCID::systemLcid(), 0);
  WriteLanguages("<string>de</string>");  // not an array
  EXPECT_TRUE(Read().empty());
}

}  // namespace
