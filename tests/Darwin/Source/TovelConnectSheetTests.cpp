// A sheet's tree over the bundle's English sheets and the wizard's frame:
// buttons of a dialog in the right-aligned row, a window's children all in the
// body, the frame's sheet paddings, never larger than the wizard's window, and
// the details grid copied as text.

#include "Darwin/Source/TovelConnectSheet.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "lib/public/WEXInitialize.h"
#include "port/appkit/RunLoop.h"
#include "port/appkit/Window.h"
#include "tests/Darwin/Source/RecordingWizardOwner.h"

namespace {

using shell_test::kLanguage;
using shell_test::kResources;
using shell_test::path;

class SheetTest : public ::testing::Test {
 protected:
  SheetTest() {
    wex::WEXInitialize();
    wizard = std::make_unique<TovelConnectWizard>(owner, path(kLanguage + "QuenDialogFrame.wex"),
                                                  path(kLanguage + "Setup.wex"));
  }
  ~SheetTest() override {
    wizard.reset();
    wex::WEXUninitialize();
  }

  std::unique_ptr<TovelConnectSheet> sheet(const std::string& file, bool withTemplate = true) {
    return std::make_unique<TovelConnectSheet>(path(file), withTemplate ? path(kLanguage + "QuenDialogFrame.wex") : Ryx::String(),
                                               path(kResources + "/images/popup.background.png"), wizard.get(),
                                               wizard->rootElement());
  }

  ns::VirtualTime time;
  shell_test::RecordingOwner owner;
  std::unique_ptr<TovelConnectWizard> wizard;
};

TEST_F(SheetTest, ADialogsButtonsGoToTheRowAndEverythingElseToTheBody) {
  auto cancel = sheet(kLanguage + "SetupCancelPrompt.wex");
  ASSERT_TRUE(cancel->hasContent());
  wex::WEXElement* root = cancel->rootElement();
  EXPECT_EQ(root->elementId(), Ryx::String("SheetElement"));
  ASSERT_NE(root->findElementWithId("SheetBackground"), nullptr);
  EXPECT_EQ(root->findElementWithId("SheetBackground")->stringValueForProperty("ImageId"),
            Ryx::String("popup.background.png"));
  wex::WEXElement* row = root->findElementWithId("SheetHorizontal");
  wex::WEXElement* body = root->findElementWithId("SheetVertical");
  ASSERT_NE(row, nullptr);
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(row->childCount(), 2);
  EXPECT_EQ(row->childAtIndex(0)->elementId(), Ryx::String("Cancel"));
  EXPECT_EQ(row->childAtIndex(1)->elementId(), Ryx::String("Ok"));
  EXPECT_EQ(body->childCount(), 2);  // the title and the question
}

TEST_F(SheetTest, AWindowRootPutsEveryChildButtonsIncludedInTheBody) {
  const std::string file = ::testing::TempDir() + "sheet-window-root.wex";
  // A Window holds one child: here a button, which stays in the body.
  std::ofstream(file) << "<Window><Button Id=\"Cancel\" Text=\"Close\"/></Window>";
  auto window = sheet(file);
  wex::WEXElement* root = window->rootElement();
  EXPECT_EQ(root->findElementWithId("SheetHorizontal"), nullptr);
  wex::WEXElement* body = root->findElementWithId("SheetVertical");
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->childCount(), 1);
  EXPECT_EQ(body->childAtIndex(0)->elementId(), Ryx::String("Cancel"));
}

TEST_F(SheetTest, AnotherRootIsTheContentItself) {
  const std::string file = ::testing::TempDir() + "sheet-panel-root.wex";
  std::ofstream(file) << "<VerticalPanel Id=\"Own\"><Button Id=\"Cancel\"/></VerticalPanel>";
  auto panel = sheet(file);
  wex::WEXElement* content = panel->rootElement()->findElementWithId("SheetContent");
  ASSERT_EQ(content->childCount(), 1);
  EXPECT_EQ(content->childAtIndex(0)->elementId(), Ryx::String("Own"));
}

TEST_F(SheetTest, AMissingFileGivesASheetWithoutContent) {
  auto missing = sheet(kLanguage + "NoSuchSheet.wex");
  EXPECT_FALSE(missing->hasContent());
  EXPECT_EQ(missing->rootElement()->findElementWithId("SheetContent")->childCount(), 0);
}

TEST_F(SheetTest, TheFramesSheetPaddingsReplaceTheDefaults) {
  auto with = sheet(kLanguage + "SetupBackPrompt.wex");
  auto without = sheet(kLanguage + "SetupBackPrompt.wex", false);
  // The frame's PopupContainer has 16, 16, 14 and 12.
  wex::WEXElement* styled = with->rootElement()->findElementWithId("SheetContent");
  EXPECT_EQ(styled->intValueForProperty("PaddingLeft"), 16);
  EXPECT_EQ(styled->intValueForProperty("PaddingTop"), 14);
  wex::WEXElement* plain = without->rootElement()->findElementWithId("SheetContent");
  EXPECT_EQ(plain->intValueForProperty("PaddingLeft"), 24);
  EXPECT_EQ(plain->intValueForProperty("PaddingRight"), 24);
  EXPECT_EQ(plain->intValueForProperty("PaddingTop"), 30);
  EXPECT_EQ(plain->intValueForProperty("PaddingBottom"), 20);
}

TEST_F(SheetTest, AnEightHundredBySixHundredWindowLimitsTheSheetTo780By590) {
  ns::Window* window = wizard->rootElement()->window();
  ASSERT_NE(window, nullptr);
  window->setFrame(ns::MakeRect(0, 0, 800, 600), false);
  auto limited = sheet(kLanguage + "SetupBackPrompt.wex");
  EXPECT_EQ(limited->rootElement()->intValueForProperty("MaxWidth"), 780);
  EXPECT_EQ(limited->rootElement()->intValueForProperty("MaxHeight"), 590);
}

struct CopyCase {
  const char* name;
  const char* grid;      // the grid's rows as markup
  const char* expected;  // the copied text
};

class SheetCopy : public SheetTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(SheetCopy, TheDetailsGridIsCopiedRowByRow) {
  const std::string file = ::testing::TempDir() + "sheet-copy-" + GetParam().name + ".wex";
  std::ofstream(file) << "<QuenDialog><GridPanel Id=\"DetailsGrid\">" << GetParam().grid
                      << "</GridPanel><Button Id=\"Cancel\"/></QuenDialog>";
  auto details = sheet(file);
  EXPECT_EQ(TovelConnectSheet::detailsText(details->rootElement()->findElementWithId("DetailsGrid")).ToUtf8String(),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, SheetCopy,
    ::testing::Values(
        CopyCase{"TwoRows",
                 "<Row><Text Text=\"Code\"/><Text Text=\"0x82BF0113\"/></Row>"
                 "<Row><Text Text=\"Model\"/><VerticalPanel><Text Visible=\"false\" Text=\"hidden\"/>"
                 "<Text Text=\"KV430\"/></VerticalPanel></Row>",
                 "Code 0x82BF0113\nModel KV430"},
        CopyCase{"ARowOfThreeIsSkipped",
                 "<Row><Text Text=\"A\"/><Text Text=\"B\"/><Text Text=\"C\"/></Row>"
                 "<Row><Text Text=\"Serial\"/><Text Text=\"13B10C27AB3C\"/></Row>",
                 "Serial 13B10C27AB3C"},
        CopyCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetTest, TheSheetAsksTheWizardsHostForBindingsAndFiles) {
  auto prompt = sheet(kLanguage + "SetupCancelPrompt.wex");
  owner.lookups.clear();
  EXPECT_EQ(prompt->resourceFileWithName("SupportLinks.wex"), path(kLanguage + "SupportLinks.wex"));
  EXPECT_EQ(prompt->resolveBinding("Title"), wex::Value(Ryx::String("Router Setup")));
  EXPECT_TRUE(prompt->windowElementShouldClose(prompt->rootElement()));
}

}  // namespace
