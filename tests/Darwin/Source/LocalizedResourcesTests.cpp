/*
 * Checks which string table and which resource file are picked for the application's current
 * locale, and what happens when the locale has none. The fixture builds a small bundle in a
 * temporary folder, and each test adds files to it, sets a locale and asks one LocalizedResources
 * object. That object is kept across locale changes, so the tests also show that a later lookup
 * follows the new locale. Expected results are full paths, which tell apart files of the same name
 * in different folders.
 */
#include "Darwin/Source/LocalizedResources.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempRoots.h"
#include "tests/support/TestApplication.h"

namespace {

using test::Utf8;

// Key and text go into the XML as they are, so they must not contain quotes, ampersands or angle
// brackets.
std::string Table(const std::string& key, const std::string& text) {
  return "<LocalizableStrings><LocalizableString RcFileId=\"" + key + "\" BaseText=\"" + text +
         "\"/></LocalizableStrings>";
}

// A bundle with en_US (1033), Spanish (3082, stored as 1034) and French
// (1036, no string table of its own).
class LocalizedResourcesTest : public ::testing::Test {
 protected:
  LocalizedResourcesTest() : app(roots.Root() + "/dist"), resources(app) {}

  // Done here and not in the constructor because ASSERT_TRUE returns from the function it stands
  // in, which a constructor does not allow. The bundle must exist before the application is
  // prepared and the tables are written.
  void SetUp() override {
    ASSERT_TRUE(app.MakeBundle({"1033", "1034", "1036"}));
    app.PrepareWithoutRun();
    ASSERT_TRUE(test::WriteTestFile(Lcid("1033/Strings.wxs"), Table("IDS_NEXT", "Next")));
    ASSERT_TRUE(test::WriteTestFile(Lcid("1034/Strings.wxs"), Table("IDS_NEXT", "Siguiente")));
  }

  std::string Lcid(const std::string& relative) const { return app.ResourcesPath() + "/lcid/" + relative; }
  // Gives an empty string when nothing is found.
  std::string Found(const char* name, const char* extension) {
    return Utf8(resources.FindLocalizedResource(name, extension));
  }

  // The order matters: app is built from the folder in roots, and resources from app.
  test::TempRoots roots;
  test::TestApplication app;
  LocalizedResources resources;
};

TEST_F(LocalizedResourcesTest, TheTableFollowsTheApplicationLocale) {
  EXPECT_EQ(Utf8(*resources.LookupLocalizedString("IDS_NEXT")), "Next");
  app.UseLocale(Ryx::Locale::FromLcid(3082));
  EXPECT_EQ(Utf8(*resources.LookupLocalizedString("IDS_NEXT")), "Siguiente");
  // French has no table of its own: the en_US one is read.
  app.UseLocale(Ryx::Locale::FromLcid(1036));
  EXPECT_EQ(Utf8(*resources.LookupLocalizedString("IDS_NEXT")), "Next");
  // A key that is not in the table gives an empty result, not the key or an empty text.
  EXPECT_FALSE(resources.LookupLocalizedString("IDS_ABSENT"));
}

TEST_F(LocalizedResourcesTest, AMalformedTableAnswersNothing) {
  // Replaces the good table with one whose root element is never closed. This has to come before
  // the first lookup, so that no table has been read yet.
  ASSERT_TRUE(test::WriteTestFile(Lcid("1033/Strings.wxs"), "<LocalizableStrings>"));
  EXPECT_FALSE(resources.LookupLocalizedString("IDS_NEXT"));
}

// The order is the locale's folder, then 1033, then images, then the resources folder itself. Each
// name below exists in the place where it should be found and, except for model.txt, in a later
// place that must lose.
TEST_F(LocalizedResourcesTest, ResourcesAreSearchedInOrder) {
  const std::string images = app.ResourcesPath() + "/images";
  ASSERT_TRUE(test::WriteTestFile(Lcid("1033/Setup.wex"), "en"));
  ASSERT_TRUE(test::WriteTestFile(Lcid("1034/Setup.wex"), "es"));
  ASSERT_TRUE(test::WriteTestFile(Lcid("1033/button.png"), "en"));
  ASSERT_TRUE(test::MakeTestFolder(images));
  ASSERT_TRUE(test::WriteTestFile(images + "/button.png", "image"));
  ASSERT_TRUE(test::WriteTestFile(images + "/arrow.png", "image"));
  ASSERT_TRUE(test::WriteTestFile(app.ResourcesPath() + "/model.txt", "KV540"));
  ASSERT_TRUE(test::WriteTestFile(app.ResourcesPath() + "/arrow.png", "root"));

  app.UseLocale(Ryx::Locale::FromLcid(3082));
  EXPECT_EQ(Found("Setup", "wex"), Lcid("1034/Setup.wex"));
  EXPECT_EQ(Found("button", "png"), Lcid("1033/button.png"));
  EXPECT_EQ(Found("arrow", "png"), images + "/arrow.png");
  EXPECT_EQ(Found("model", "txt"), app.ResourcesPath() + "/model.txt");
  // With an empty extension the name is taken whole, so it can carry its own.
  EXPECT_EQ(Found("model.txt", ""), app.ResourcesPath() + "/model.txt");
  EXPECT_EQ(Found("missing", "png"), "");
  // The French folder exists but has no Setup.wex, so the search goes on to 1033.
  app.UseLocale(Ryx::Locale::FromLcid(1036));
  EXPECT_EQ(Found("Setup", "wex"), Lcid("1033/Setup.wex"));
}

// A name starting with "file:" is used as a path outside the bundle, and only if that file exists.
TEST_F(LocalizedResourcesTest, AFileNameIsAPathOfItsOwn) {
  const std::string eula = roots.Root() + "/eula.rtf";
  ASSERT_TRUE(test::WriteTestFile(eula, "{\\rtf1}"));
  EXPECT_EQ(Utf8(resources.FindLocalizedResource(Ryx::String::FromUtf8(("file:" + eula).c_str()), "")), eula);
  EXPECT_EQ(Utf8(resources.FindLocalizedResource(Ryx::String::FromUtf8(("file:" + eula + ".gone").c_str()), "")),
            "");
}

// Both kinds of lookup run, then the locale changes and one runs again. The line for 1033 must
// appear once, and the switch to Spanish must add none.
TEST_F(LocalizedResourcesTest, TheLanguageFolderIsLoggedOnce) {
  Found("Setup", "wex");
  resources.LookupLocalizedString("IDS_NEXT");
  app.UseLocale(Ryx::Locale::FromLcid(3082));
  Found("Setup", "wex");
  const auto lines = test::LogLines(app.GetLog());
  EXPECT_EQ(test::CountLogLines(lines, "Loading resources from loc'd path: " + Lcid("1033")), 1);
  for (const std::string& line : lines) EXPECT_EQ(line.find("lcid/1034"), std::string::npos) << line;
}

}  // namespace
