// What the walk's check finds in a state, over the small description file:
// nothing in a sound state, and each fault named where there is one.

#include "Darwin/Source/screenwalk/ScreenWalkRenderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/elements/WEXBaseElement.h"
#include "lib/public/WEXElement.h"
#include "port/appkit/View.h"
#include "port/appkit/Window.h"
#include "tests/Darwin/Source/screenwalk/ShowAllFixture.h"

namespace {

using screenwalk_test::ShowAllTest;

class ScreenWalkCheck : public ShowAllTest {
 protected:
  std::vector<std::string> faults() {
    return screenwalk::checkState(*controller, application.log, assertions.failures);
  }
  bool hasFault(const std::string& start) {
    for (const std::string& fault : faults())
      if (fault.rfind(start, 0) == 0) return true;
    return false;
  }
};

TEST_F(ScreenWalkCheck, ASoundStateAndASoundSheetHaveNoFault) {
  for (const char* state : {"First", "Sub", "Sheet", "Panes"}) {
    load("Pages", state);
    EXPECT_EQ(faults(), std::vector<std::string>{}) << state;
  }
}

TEST_F(ScreenWalkCheck, EachFaultIsNamed) {
  load("Pages", "Values");
  EXPECT_TRUE(hasFault("assertion: Value not found for expression: 'Lost'"));
  EXPECT_TRUE(hasFault("log: Target element could not be found: 'Nowhere'"));
  load("Pages", "NoContainer");
  EXPECT_TRUE(hasFault("assertion: Could not find container element NoSuchSlot"));
  load("Pages", "MissingFile");
  EXPECT_TRUE(hasFault("resource not found: 'Gone.wex'"));
  load("Nope", "First");
  EXPECT_TRUE(hasFault("log: No matches for navigated xpath '//Item[@Name='Nope']'"));
}

TEST_F(ScreenWalkCheck, APaneOtherThanTheStatesIsAFault) {
  load("Pages", "First");
  controller->wizard().showPaneWithId("SecondPage");
  EXPECT_EQ(faults(), std::vector<std::string>{"pane: 'SecondPage' is shown, the state's is 'FirstPage'"});
}

TEST_F(ScreenWalkCheck, AnElementMovedOutOfTheWindowIsAFault) {
  load("Pages", "First");
  ns::View* view = find("Greeting")->view();
  ASSERT_NE(view, nullptr);
  view->setFrameOrigin({1000, view->frame().origin.y});
  EXPECT_TRUE(hasFault("outside the window: Text 'Greeting' at (1000, "));
}

TEST_F(ScreenWalkCheck, ASheetLargerThanItsLargestSizeIsAFault) {
  load("Pages", "Sheet");
  wex::WEXElement* sheetRoot = controller->cachedSheet()->rootElement();
  sheetRoot->setValueForProperty(wex::Value("50"), "MaxWidth");  // after its layout
  EXPECT_TRUE(hasFault("sheet over its largest size: (0, 0, ")) << (faults().empty() ? "" : faults().front());
}

TEST_F(ScreenWalkCheck, AWindowLargerThanItsFrameIsAFault) {
  load("Pages", "First");
  root()->setValueForProperty(wex::Value("900"), "MinWidth");
  root()->updateLayoutAll();
  EXPECT_TRUE(hasFault("the frame does not fill the window: OverlapPanel at (0, 0, 400 x 300) in (0, 0, 900 x 300)"))
      << (faults().empty() ? "" : faults().front());
}

TEST_F(ScreenWalkCheck, ASheetTallerThanItsWindowAllowsIsAFault) {
  load("Pages", "TallSheet");
  // The layout gives the lines beyond the largest height no room at all.
  EXPECT_TRUE(hasFault("squeezed out of the sheet: Text at")) << faults().size();
  // The one between keeps part of its line.
  EXPECT_TRUE(hasFault("clipped in the sheet: Text 'Line 14' at"));
  EXPECT_FALSE(hasFault("clipped in the sheet: Text 'Line 13' at"));
}

// A text laid out narrower than a line of it: the element is given the
// width after the layout, with room for many lines below.
struct WideCase {
  const char* name;
  const char* wordWrap;
  const char* text;
  float width;
  const char* piece;  // the fault's piece; empty when none
};

class TooWideText : public ScreenWalkCheck, public ::testing::WithParamInterface<WideCase> {};

TEST_P(TooWideText, IsClippedWhenAWrappedWordOrAnUnwrappedLineDoesNotFit) {
  load("Pages", "First");
  auto* greeting = dynamic_cast<wex::WEXBaseElement*>(find("Greeting"));
  ASSERT_NE(greeting, nullptr);
  greeting->setText(Ryx::String::FromUtf8(GetParam().text));
  greeting->setValueForProperty(wex::Value(GetParam().wordWrap), "WordWrap");
  root()->updateLayoutAll();
  ns::View* view = greeting->view();
  ASSERT_NE(view, nullptr);
  view->setFrameSize({GetParam().width, 200});
  std::vector<std::string> wide;
  for (const std::string& fault : faults())
    if (fault.rfind("clipped", 0) == 0) wide.push_back(fault);
  if (*GetParam().piece == 0) {
    EXPECT_EQ(wide, std::vector<std::string>{});
    return;
  }
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_EQ(wide.front().rfind(std::string("clipped, too wide for its line: Text 'Greeting' '") + GetParam().piece + "' at (", 0),
            0u)
      << wide.front();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TooWideText,
    ::testing::Values(WideCase{"WrappedWordsThatFit", "true", "Hello there my friend", 80, ""},
                      WideCase{"WrappedWordTooWide", "true", "Hi Extraordinarily", 80, "Extraordinarily"},
                      WideCase{"UnwrappedLineTooWide", "false", "Hello there my friend", 80, "Hello there my friend"},
                      WideCase{"UnwrappedLinesEachFit", "false", "Hello\nthere", 80, ""},
                      WideCase{"RoomEnough", "false", "Hello there my friend", 300, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenWalkCheck, TheDrawnStateHasTheWindowsSizeWithTheSheetOverIt) {
  load("Pages", "First");
  const cg::Image page = screenwalk::renderState(*controller);
  ASSERT_TRUE(page);
  EXPECT_EQ(page.width(), static_cast<int>(controller->window()->frame().size.width));
  load("Pages", "Sheet");
  const cg::Image withSheet = screenwalk::renderState(*controller);
  ASSERT_TRUE(withSheet);
  EXPECT_EQ(withSheet.width(), static_cast<int>(controller->window()->frame().size.width));
}

TEST(ScreenWalkFiles, NamesBecomeSafePathComponents) {
  EXPECT_EQ(screenwalk::fileComponent("SuccessPage"), "SuccessPage");
  EXPECT_EQ(screenwalk::fileComponent("Bob's \"page\""), "Bob_s__page_");
  EXPECT_EQ(screenwalk::fileComponent("../up"), ".._up");
  EXPECT_EQ(screenwalk::fileComponent(".."), "_..");
  EXPECT_EQ(screenwalk::fileComponent(""), "_");
}

}  // namespace
