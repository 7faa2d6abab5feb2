/*
 * Checks a string table read from XML: small documents are built in memory and parsed, and their
 * texts are looked up by name. Loading gives a table or nothing, and a lookup in a loaded table
 * may itself find nothing. Placeholders and line breaks are normalised in the stored text, while
 * mnemonic markers are removed when a control title is asked for.
 */
#include "Darwin/Source/WXSFile.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/CaseNames.h"
#include "tests/support/TempRoots.h"

namespace {

using test::Utf8;

std::string Table(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LocalizableStrings>" + entries + "</LocalizableStrings>";
}

struct TextCase {
  const char* name;
  // The XML parser undoes the escapes before normalisation, so an escaped LineBreak tag arrives as
  // plain text and is stored as a newline.
  const char* attribute;  // as written in the file
  const char* stored;
};

class WXSFileTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(WXSFileTextTest, StoresTheNormalisedText) {
  const TextCase& c = GetParam();
  const auto file = WXSFile::FromData(Table(std::string("<LocalizableString RcFileId=\"K\" BaseText=\"") +
                                            c.attribute + "\"/>"));
  ASSERT_TRUE(file);
  const auto text = file->LocalizedStringForName("K");
  ASSERT_TRUE(text);
  EXPECT_EQ(Utf8(*text), c.stored);
}

// CrLf uses character references because an XML parser turns literal line ends in an attribute
// into spaces. %12 becomes one %@, so the whole run of digits belongs to the placeholder, while %d
// and a trailing % stay.
INSTANTIATE_TEST_SUITE_P(Texts, WXSFileTextTest,
                         ::testing::Values(TextCase{"LineBreak", "one&lt;LineBreak/&gt;two", "one\ntwo"},
                                           TextCase{"CrLf", "one&#13;&#10;two", "one\ntwo"},
                                           TextCase{"CStringAndNumbered", "%s and %3", "%@ and %@"},
                                           TextCase{"StepOf", "Step %1 of %2", "Step %@ of %@"},
                                           TextCase{"ManyDigits", "%12 files", "%@ files"},
                                           TextCase{"Percent", "100%", "100%"},
                                           TextCase{"PrintfInteger", "%d", "%d"},
                                           TextCase{"Plain", "Next", "Next"}),
                         test::NameBy(&TextCase::name));

TEST(WXSFileTest, ALaterDuplicateWinsAndAnEntryMissingAnAttributeIsSkipped) {
  const auto file = WXSFile::FromData(
      Table("<LocalizableString RcFileId=\"IDS_OK\" BaseText=\"first\"/>"
            "<LocalizableString RcFileId=\"IDS_NOTEXT\"/>"
            "<LocalizableString BaseText=\"orphan\"/>"
            "<LocalizableString RcFileId=\"IDS_OK\" BaseText=\"second\"/>"
            "<LocalizableString RcFileId=\"IDS_CANCEL\" BaseText=\"Cancel\"/>"));
  ASSERT_TRUE(file);
  // Five entries leave two: IDS_OK is overwritten by its second text, and the entries lacking a
  // text or an id are dropped without failing the load.
  EXPECT_EQ(file->Count(), 2u);
  EXPECT_EQ(Utf8(*file->LocalizedStringForName("IDS_OK")), "second");
  EXPECT_EQ(Utf8(*file->LocalizedStringForName("IDS_CANCEL")), "Cancel");
  EXPECT_FALSE(file->LocalizedStringForName("IDS_NOTEXT"));
  EXPECT_FALSE(file->LocalizedStringForName("IDS_ABSENT"));
}

TEST(WXSFileTest, OnlyTheRootsDirectEntriesAreRead) {
  const auto nested = WXSFile::FromData(
      Table("<Group><LocalizableString RcFileId=\"Inner\" BaseText=\"x\"/></Group>"
            "<LocalizableString RcFileId=\"Outer\" BaseText=\"y\"/>"));
  ASSERT_TRUE(nested);
  EXPECT_FALSE(nested->LocalizedStringForName("Inner"));
  EXPECT_TRUE(nested->LocalizedStringForName("Outer"));
  // A well-formed document with another root still gives a table, though an empty one, unlike
  // malformed input.
  const auto otherRoot = WXSFile::FromData("<Strings><LocalizableString RcFileId=\"K\" BaseText=\"x\"/></Strings>");
  ASSERT_TRUE(otherRoot);
  EXPECT_EQ(otherRoot->Count(), 0u);
}

TEST(WXSFileTest, MalformedOrMissingFilesGiveNoTable) {
  EXPECT_FALSE(WXSFile::FromData(""));
  EXPECT_FALSE(WXSFile::FromData("<LocalizableStrings><LocalizableString RcFileId=\"K\" BaseText=\"x\">"));
  EXPECT_FALSE(WXSFile::FromData("not xml at all"));
  EXPECT_FALSE(WXSFile::FromPath("/nonexistent/Strings.wxs"));
}

TEST(WXSFileTest, ControlTitlesLoseTheirMnemonicMarkers) {
  const auto file = WXSFile::FromData(Table("<LocalizableString RcFileId=\"IDS_SAVE\" BaseText=\"&amp;Save &amp;&amp; go\"/>"
                                            "<LocalizableString RcFileId=\"1040\" BaseText=\"&amp;Italiano\"/>"));
  ASSERT_TRUE(file);
  EXPECT_EQ(Utf8(*file->LocalizedStringForName("IDS_SAVE")), "&Save && go");
  // Each ampersand goes, doubled ones too, but the spaces around them remain, hence two spaces in
  // a row.
  EXPECT_EQ(Utf8(*file->ControlTitleStringForName("IDS_SAVE")), "Save  go");
  // The numeric id is looked up by its decimal name, 1040 as "1040".
  EXPECT_EQ(Utf8(*file->ControlTitleStringForId(1040)), "Italiano");
  EXPECT_FALSE(file->ControlTitleStringForId(1041));
}

}  // namespace
