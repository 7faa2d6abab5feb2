// A sheet's tree over the bundle's English sheets and the wizard's frame:
// buttons of a dialog in the right-aligned row, a window's children all in the
// body, the frame's sheet paddings, never larger than the wizard's window, and
// the details grid copied as text; the sheet's panel over the wizard while it
// runs, and its tree cut off from it once it has gone.

#include "Darwin/Source/TovelConnectSheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "lib/public/WEXInitialize.h"
#include "port/appkit/Application.h"
#include "port/appkit/RunLoop.h"
#include "port/appkit/View.h"
#include "port/appkit/Window.h"
#include "tests/Darwin/Source/RecordingWizardOwner.h"
#include "tests/Darwin/Source/SheetScript.h"

namespace {

using shell_test::kLanguage;
using shell_test::kResources;
using shell_test::path;

// Ends on "Cancel", answering "ended".
class ClosingSheet : public TovelConnectSheet {
 public:
  using TovelConnectSheet::TovelConnectSheet;

 protected:
  // Decides for each hit whether the run ends; any control other than Cancel leaves the sheet
  // open.
  bool shouldControlHitCloseSheet(wex::WEXElement* element) override {
    return element->elementId() == Ryx::String("Cancel");
  }
  // Becomes the result of runSheet, so a test can tell an ended run from an empty answer.
  wex::Value sheetFinishedByControlHit(wex::WEXElement*) override { return wex::Value("ended"); }
};

// A perform in the modal mode, dropped when it never ran.
class ModalStep {
 public:
  // Unlike SheetScript, it does not demand that the sheet has ended when the step returns. A step
  // can therefore queue another one and leave the sheet running in between.
  explicit ModalStep(std::function<void()> step)
      : m_number(ns::RunLoop::mainRunLoop().perform(std::move(step), 0, {ns::ModalPanelRunLoopMode})) {}
  // The step holds references to a test's locals, so one that never ran must not stay queued for a
  // later modal run.
  ~ModalStep() { ns::RunLoop::cancelPerform(m_number); }
  ModalStep(const ModalStep&) = delete;
  ModalStep& operator=(const ModalStep&) = delete;

 private:
  uint64_t m_number;
};

class SheetTest : public ::testing::Test {
 protected:
  // The wizard gets no fixed size here, since these tests build a sheet's tree and read it without
  // running it. Tests that run a sheet use the derived fixture below.
  SheetTest() {
    wex::WEXInitialize();
    wizard = std::make_unique<TovelConnectWizard>(owner, path(kLanguage + "QuenDialogFrame.wex"),
                                                  path(kLanguage + "Setup.wex"));
  }
  ~SheetTest() override {
    // The wizard's elements have to go before the library they belong to is shut down.
    wizard.reset();
    wex::WEXUninitialize();
  }

  // Builds a sheet over the wizard without running it. With withTemplate false the frame's path is
  // empty, and the sheet falls back to its own paddings. The sheet is given plain pointers to the
  // wizard, so it must be gone before the fixture is; a local in the test body is.
  std::unique_ptr<TovelConnectSheet> sheet(const std::string& file, bool withTemplate = true) {
    return std::make_unique<TovelConnectSheet>(path(file), withTemplate ? path(kLanguage + "QuenDialogFrame.wex") : Ryx::String(),
                                               path(kResources + "/images/popup.background.png"), wizard.get(),
                                               wizard->rootElement());
  }

  ns::VirtualTime time;
  shell_test::RecordingOwner owner;
  std::unique_ptr<TovelConnectWizard> wizard;
};

// The row keeps the order of the markup, Cancel before Ok, and only the two texts are left for the
// body.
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
  const std::string file = shell_test::tempFile("sheet-window-root.wex");
  // A Window holds one child: here a button, which stays in the body.
  std::ofstream(file) << "<Window><Button Id=\"Cancel\" Text=\"Close\"/></Window>";
  auto window = sheet(file);
  wex::WEXElement* root = window->rootElement();
  // For this kind of root no button row is made at all, not even an empty one.
  EXPECT_EQ(root->findElementWithId("SheetHorizontal"), nullptr);
  wex::WEXElement* body = root->findElementWithId("SheetVertical");
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->childCount(), 1);
  EXPECT_EQ(body->childAtIndex(0)->elementId(), Ryx::String("Cancel"));
}

TEST_F(SheetTest, TheContentTakesTheWizardsWritingDirection) {
  for (const char* direction : {"RightToLeft", "LeftToRight"}) {
    // Set before the sheet is built, as the direction is taken from the wizard's owner. The second
    // pass sets it back, so a value fixed by the first sheet would show.
    owner.bindings["LayoutDirection"] = direction;
    auto cancel = sheet(kLanguage + "SetupCancelPrompt.wex");
    wex::WEXElement* content = cancel->rootElement()->findElementWithId("SheetContent");
    ASSERT_NE(content, nullptr);
    // The direction is stored as a number: RightToLeft gives 1 and LeftToRight gives 0.
    EXPECT_EQ(content->intValueForProperty("LayoutDirection"), std::string(direction) == "RightToLeft" ? 1 : 0)
        << direction;
  }
}

// A root that is neither a dialog nor a window is not taken apart. It becomes the single child of
// the content, with its button still inside it.
TEST_F(SheetTest, AnotherRootIsTheContentItself) {
  const std::string file = shell_test::tempFile("sheet-panel-root.wex");
  std::ofstream(file) << "<VerticalPanel Id=\"Own\"><Button Id=\"Cancel\"/></VerticalPanel>";
  auto panel = sheet(file);
  wex::WEXElement* content = panel->rootElement()->findElementWithId("SheetContent");
  ASSERT_EQ(content->childCount(), 1);
  EXPECT_EQ(content->childAtIndex(0)->elementId(), Ryx::String("Own"));
}

TEST_F(SheetTest, AMissingFileGivesASheetWithoutContent) {
  auto missing = sheet(kLanguage + "NoSuchSheet.wex");
  EXPECT_FALSE(missing->hasContent());
  // The sheet's own frame is built even without a file, so the lookup finds the content element
  // and only its children are missing.
  EXPECT_EQ(missing->rootElement()->findElementWithId("SheetContent")->childCount(), 0);
}

TEST_F(SheetTest, TheFramesSheetPaddingsReplaceTheDefaults) {
  auto with = sheet(kLanguage + "SetupBackPrompt.wex");
  // The same file without the frame, so any difference in padding comes from the frame alone.
  auto without = sheet(kLanguage + "SetupBackPrompt.wex", false);
  // The frame's PopupContainer has 16, 16, 14 and 12.
  wex::WEXElement* styled = with->rootElement()->findElementWithId("SheetContent");
  EXPECT_EQ(styled->intValueForProperty("PaddingLeft"), 16);
  EXPECT_EQ(styled->intValueForProperty("PaddingTop"), 14);
  wex::WEXElement* plain = without->rootElement()->findElementWithId("SheetContent");
  // The sheet's own values, used when no frame is given: 24 at the sides, 30 above and 20 below.
  EXPECT_EQ(plain->intValueForProperty("PaddingLeft"), 24);
  EXPECT_EQ(plain->intValueForProperty("PaddingRight"), 24);
  EXPECT_EQ(plain->intValueForProperty("PaddingTop"), 30);
  EXPECT_EQ(plain->intValueForProperty("PaddingBottom"), 20);
}

TEST_F(SheetTest, AnEightHundredBySixHundredWindowLimitsTheSheetTo780By590) {
  ns::Window* window = wizard->rootElement()->window();
  ASSERT_NE(window, nullptr);
  // The size must be set before the sheet is built, since its limits are read right after
  // construction.
  window->setFrame(ns::MakeRect(0, 0, 800, 600), false);
  auto limited = sheet(kLanguage + "SetupBackPrompt.wex");
  // At this size the sheet has to stay 20 narrower and 10 lower than the window: 800 gives 780 and
  // 600 gives 590.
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
  // The case's name is part of the file name, so the cases do not write over each other's markup.
  const std::string file = shell_test::tempFile(std::string("sheet-copy-") + GetParam().name + ".wex");
  std::ofstream(file) << "<QuenDialog><GridPanel Id=\"DetailsGrid\">" << GetParam().grid
                      << "</GridPanel><Button Id=\"Cancel\"/></QuenDialog>";
  auto details = sheet(file);
  // The text is taken from the grid element directly, so neither a run nor the clipboard is
  // involved.
  EXPECT_EQ(TovelConnectSheet::detailsText(details->rootElement()->findElementWithId("DetailsGrid")).ToUtf8String(),
            GetParam().expected);
}

// In TwoRows the model's value is a panel whose first text is hidden, so its second one is copied
// and the row reads "Model KV430". A grid without rows gives an empty text.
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

// A sheet has no files or values of its own: a lookup made on it gives what the wizard's host
// answers.
TEST_F(SheetTest, TheSheetAsksTheWizardsHostForBindingsAndFiles) {
  auto prompt = sheet(kLanguage + "SetupCancelPrompt.wex");
  owner.lookups.clear();
  EXPECT_EQ(prompt->resourceFileWithName("SupportLinks.wex"), path(kLanguage + "SupportLinks.wex"));
  EXPECT_EQ(prompt->resolveBinding("Title"), wex::Value(Ryx::String("Router Setup")));
  EXPECT_TRUE(prompt->windowElementShouldClose(prompt->rootElement()));
}

// ---- Running

class RunningSheetTest : public SheetTest {
 protected:
  RunningSheetTest() {
    // The window takes its content's size at every pass: a fixed one here.
    wizard->rootElement()->setValueForProperty(wex::Value("800"), "MinWidth");
    wizard->rootElement()->setValueForProperty(wex::Value("600"), "MinHeight");
    // Lays the wizard out at once, so its window already has the fixed size when the sheet is
    // placed over it.
    wizard->updateWEXNow();
  }

  // A sheet that can be run and that Cancel ends. It has no background image, and its log lines
  // are collected without their level.
  std::unique_ptr<TovelConnectSheet> closing(const Ryx::String& file) {
    auto made = std::make_unique<ClosingSheet>(file, path(kLanguage + "QuenDialogFrame.wex"), Ryx::String(),
                                               wizard.get(), wizard->rootElement());
    made->setLog([this](int, const Ryx::String& line) { logs.push_back(line.ToUtf8String()); });
    return made;
  }

  std::vector<std::string> logs;
};

TEST_F(RunningSheetTest, ThePanelIsTheTreesSizeAtTheWizardsTopCentreAndKeepsItsTopLeftCornerAsItGrows) {
  auto prompt = closing(path(kLanguage + "SetupBackPrompt.wex"));
  ns::Window* parent = wizard->rootElement()->window();
  ns::Rect first, grown;
  ns::Size treeFirst, treeGrown;
  // Works in two steps. The first measures the panel, lengthens the text and queues the second,
  // which measures again and closes. Returning in between lets the sheet's own loop lay out the
  // change.
  ModalStep grow([&] {
    first = prompt->window()->frame();
    treeFirst = prompt->rootElement()->view()->frame().size;
    // A body of many lines: the update is laid out in the sheet's own run.
    std::string lines = "Line";
    for (int i = 0; i < 20; ++i) lines += "\nLine";
    wex::WEXElement* body = prompt->rootElement()->findElementWithId("SheetVertical");
    // One line plus twenty more makes 21, enough to make the body clearly taller.
    body->childAtIndex(1)->setValueForProperty(wex::Value(path(lines)), "Text");
    // This inner step runs after the outer one has returned, so it may use only the test's own
    // locals and not the outer step's lines or body. The modal mode is needed for it to run while
    // the sheet does.
    ns::RunLoop::mainRunLoop().perform(
        [&] {
          grown = prompt->window()->frame();
          treeGrown = prompt->rootElement()->view()->frame().size;
          shell_test::clickInSheet("Cancel");
        },
        0, {ns::ModalPanelRunLoopMode});
  });
  EXPECT_EQ(prompt->runSheet(), wex::Value("ended"));
  const ns::Rect p = parent->frame();
  EXPECT_EQ(first.size, treeFirst);
  // The vertical axis points up, so maxY is the top edge: the sheet hangs from the top of the
  // wizard's window.
  EXPECT_EQ(first.maxY(), p.maxY());
  // Centred and rounded down to a whole unit: in a window 800 wide, a sheet 301 wide starts
  // floor(499 / 2) = 249 from the left edge.
  EXPECT_EQ(first.origin.x, p.origin.x + std::floor((p.size.width - first.size.width) / 2));
  EXPECT_EQ(grown.size, treeGrown);
  EXPECT_GT(grown.size.height, first.size.height);
  // The left edge and the top stay put, so the panel grows downwards from its first place and is
  // not centred anew.
  EXPECT_EQ(grown.origin.x, first.origin.x);
  EXPECT_EQ(grown.maxY(), first.maxY());
  // A run logs exactly twice, once when the wizard is disabled and once when the sheet has ended.
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0].rfind("disableElement root window: <window ", 0), 0u) << logs[0];
  EXPECT_NE(logs[1].find(" did end"), std::string::npos) << logs[1];
}

TEST_F(RunningSheetTest, AWindowRootsCancelInTheBodyEndsTheRunAndTheTreeLetsGoOfTheSheet) {
  const std::string file = shell_test::tempFile("running-window-root.wex");
  std::ofstream(file) << "<Window><Button Id=\"Cancel\" Text=\"Close\"/></Window>";
  auto sheet = closing(path(file));
  // A counted reference, so the button outlives the sheet and can still be asked for its host
  // afterwards.
  ns::Ref<wex::WEXElement> cancel(sheet->rootElement()->findElementWithId("Cancel"));
  ASSERT_EQ(cancel->parent()->elementId(), Ryx::String("SheetVertical"));
  shell_test::SheetScript script([] { shell_test::clickInSheet("Cancel"); });
  EXPECT_EQ(sheet->runSheet(), wex::Value("ended"));
  // The end of the run alone does not cut the tree off: the button still names the sheet as its
  // host until the sheet is destroyed.
  EXPECT_EQ(cancel->host(), sheet.get());
  sheet.reset();
  // Held past the sheet's end, it reaches no host.
  EXPECT_EQ(cancel->host(), nullptr);
}

TEST_F(RunningSheetTest, WithoutAPopupLayerTheWizardIsStillDisabledAndEnabledAgain) {
  wex::WEXElement* layer = wizard->findElementWithId("PopupLayer");
  // Keeps the layer alive once its parent lets go of it.
  ns::Ref<wex::WEXElement> keep(layer);
  // Taken out before the sheet is built, so the sheet finds no popup layer to show or collapse.
  layer->parent()->removeChild(layer);
  auto prompt = closing(path(kLanguage + "SetupBackPrompt.wex"));
  bool disabled = false;
  shell_test::SheetScript script([&] {
    // Read while the sheet is open and before the click, because the wizard is enabled again once
    // the sheet ends.
    disabled = wizard->rootElement()->boolValueForProperty("Disabled");
    shell_test::clickInSheet("Cancel");
  });
  EXPECT_EQ(prompt->runSheet(), wex::Value("ended"));
  EXPECT_TRUE(disabled);
  EXPECT_FALSE(wizard->rootElement()->boolValueForProperty("Disabled"));
}

}  // namespace
