// Starting and stopping the framework: the use count, the 47 kinds under
// their markup names, each made as itself and none as the unknown element,
// and the reports of a registration that finds its names taken.

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "lib/elements/WEXColoredBlock.h"
#include "lib/public/WEXInitialize.h"
#include "lib/public/WEXParser.h"
#include "lib/util/WEXParserImp.h"
#include "tests/lib/support/TestHost.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

using wex::WEXParserImp;

const char* const kNames[] = {
    "BackgroundImage", "Bold",       "BulletedList",  "Button",        "CheckBox",      "ColoredBlock",
    "Column",          "ColumnGridPanel", "Container", "CopyrightMark", "DropDown",      "DropDownItem",
    "Edit",            "EmDash",     "GridPanel",     "HorizontalLine", "HorizontalPanel", "HyperLink",
    "Image",           "Italic",     "LineBreak",     "ListBox",       "ListBoxItem",   "NoBreakSpace",
    "OverlapPanel",    "PasswordEdit", "QuenDialog",  "QuenWizard",    "ProgressBar",   "RadioButton",
    "RegisteredMark",  "RichText",   "RichTextRange", "Row",           "RowGridPanel",  "RtfViewer",
    "ScrollPanel",     "Space",      "Text",          "TradeMark",     "Underline",     "VerticalLine",
    "VerticalPanel",   "WebBrowser", "Window",        "Include",       "RichTextLink",
};

TEST(WEXInitialize, TheUseCountFillsAndEmptiesTheRegistry) {
  EXPECT_FALSE(WEXParserImp::elementIsRegistered("Text"));
  wex::WEXInitialize();
  wex::WEXInitialize();
  EXPECT_TRUE(WEXParserImp::elementIsRegistered("Text"));
  wex::WEXUninitialize();
  EXPECT_TRUE(WEXParserImp::elementIsRegistered("Text"));  // still one use
  wex::WEXUninitialize();
  EXPECT_FALSE(WEXParserImp::elementIsRegistered("Text"));

  // One stop too many: the count goes below 0, and the next start only brings it back.
  wex::WEXUninitialize();
  wex::WEXInitialize();
  EXPECT_FALSE(WEXParserImp::elementIsRegistered("Text"));
  wex::WEXInitialize();
  EXPECT_TRUE(WEXParserImp::elementIsRegistered("Text"));
  wex::WEXUninitialize();
  EXPECT_FALSE(WEXParserImp::elementIsRegistered("Text"));
}

TEST(WEXInitialize, AllFortySevenKindsUnderTheirMarkupNames) {
  ASSERT_EQ(std::size(kNames), 47u);
  wex::WEXInitialize();
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(WEXParserImp::elementIsRegistered(name));
    const ns::Ref<wex::WEXBaseElement> element = WEXParserImp::classForElement(name)();
    EXPECT_EQ(wex_test::Utf8(element->elementName()), name);
  }
  EXPECT_FALSE(WEXParserImp::elementIsRegistered("WEXText"));
  EXPECT_FALSE(WEXParserImp::elementIsRegistered("Unknown"));
  wex::WEXUninitialize();
}

// A name the registry does not know is made as the unknown element (a
// coloured block); none of the 47 may be, neither from the registry nor from
// the parser.
TEST(WEXInitialize, NoKindFallsBackToTheUnknownElement) {
  wex_test::RecordingAssertionHandler handler;
  wex::WEXInitialize();
  EXPECT_TRUE(handler.reports().empty());  // no "Can't load class"
  wex_test::TestHost host;
  const ns::Ref<wex::WEXParser> parser = wex::WEXParser::parserWithHost(&host);
  const ns::Ref<wex::WEXElement> unknown = parser->createElement("NoSuchKind");
  ASSERT_TRUE(unknown);
  const wex::WEXElement& fallback = *unknown;
  EXPECT_EQ(typeid(fallback), typeid(wex::WEXColoredBlock));
  EXPECT_EQ(WEXParserImp::classForElement("NoSuchKind"), &wex::WEXUnknown::create);
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    EXPECT_NE(WEXParserImp::classForElement(name), &wex::WEXUnknown::create);
    const ns::Ref<wex::WEXElement> element = parser->createElement(name);
    ASSERT_TRUE(element);
    EXPECT_EQ(wex_test::Utf8(element->elementName()), name);
    if (std::string(name) != "ColoredBlock") {
      const wex::WEXElement& made = *element;
      EXPECT_NE(typeid(made), typeid(wex::WEXColoredBlock));
    }
  }
  wex::WEXUninitialize();
}

TEST(WEXInitialize, RegisteringAgainReportsEveryTakenName) {
  wex::WEXInitialize();
  wex_test::RecordingAssertionHandler handler;
  wex::WEXRegisterElements();
  ASSERT_EQ(handler.reports().size(), 47u);
  EXPECT_EQ(wex_test::Utf8(handler.reports()[0].message), "Element BackgroundImage is already registered");
  EXPECT_EQ(wex_test::Utf8(handler.reports()[46].message), "Element RichTextLink is already registered");
  EXPECT_EQ(wex_test::Utf8(handler.reports()[0].function), "void WEXRegisterElements()");
  EXPECT_EQ(wex_test::Utf8(handler.reports()[0].source), "lib/public/WEXInitialize");
  EXPECT_TRUE(WEXParserImp::elementIsRegistered("Text"));  // replaced, still there
  wex::WEXUninitialize();
}

}  // namespace
