// The push button in an offscreen window, on strips whose five slices each
// have their own colour: slice widths and the size limits they raise, the
// slice each state shows (by pixel probes), label or content, where a click
// goes (the browser for https, else the host), Return and keypad Enter on a
// default button, space on a focused one, and a release outside.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "lib/elements/WEXButton.h"
#include "lib/elements/WEXImage.h"
#include "lib/util/WEXParserImp.h"
#include "lib/views/QVButton.h"
#include "port/appkit/EventInjector.h"
#include "port/appkit/Workspace.h"
#include "tests/lib/support/FakeTextLayout.h"
#include "tests/lib/support/OffscreenStage.h"
#include "tests/lib/support/TestHost.h"
#include "tests/lib/support/WEXTestKinds.h"
#include "tests/lib/support/WEXTestPictures.h"
#include "tests/lib/support/WEXTestSupport.h"
#include "tests/support/TempRoots.h"

namespace {

using ns::MakeSize;
using wex::WEXBaseElement;
using wex::WEXButton;

// Loads buttons from markup into an offscreen window, drives them with injected pointer and key
// events, and checks limits, host calls and drawn pixels. The strips must be in the images folder
// before load() reads markup that uses them. load() fills the shared root, and button() and
// sliceShown() read that root, so neither works before it. The two parameterised suites check
// slices and states, and the plain tests cover content and clicks. The five colours differ by 200
// in at least one channel, so a probe can tell them apart.
const cg::Pixel kSlice[5] = {{200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255}, {200, 200, 0, 255}, {0, 200, 200, 255}};

class Buttons : public ::testing::Test {
 protected:
  // A 410-wide strip gives five slices of 82. Markup that names no BackgroundImageId shows this
  // picture, so the state tests rely on its name.
  Buttons() : host(roots.Root()), parser(ns::make<wex::WEXParserImp>(&host)), stage(500, 200), input(stage.window()) {
    strip("button.png", 410, 23);
  }
  // The workspace is shared between tests and its opener may refer to a test's locals, so it is
  // reset here. The view leaves the stage while both still exist; root is null if load() never ran
  // or failed.
  ~Buttons() override {
    ns::Workspace::sharedWorkspace().setOpener(nullptr);
    if (root) root->removeViewFromParent();
  }
  void strip(const std::string& name, int width, int height) {
    // At least one column, so that a width under 5 does not divide by zero below.
    const int slice = std::max(1, width / 5);
    // Columns left over by the division take the last colour: at width 412 a slice is 82, and x =
    // 410 gives 5, held at 4.
    wex_test::writePicture(
        wex_test::pictureOf(width, height, [slice](int x, int) { return kSlice[std::min(4, x / slice)]; }),
        roots.Root() + "/images", name);
  }
  // The panel lets one test place several buttons side by side. The result is null when the root
  // is no WEXBaseElement, or when there is no button with the id B; tests that use other ids
  // ignore it and call button().
  WEXButton* load(const std::string& buttons) {
    const std::string markup = "<HorizontalPanel PaddingBetweenChildren=\"10\">" + buttons + "</HorizontalPanel>";
    const ns::Ref<wex::WEXElement> element = parser->loadBytes(markup.data(), markup.size());
    root = ns::Ref<WEXBaseElement>(dynamic_cast<WEXBaseElement*>(element.get()));
    if (!root) return nullptr;
    root->updateLayoutAll();
    stage.content()->addSubview(root->view());
    root->view()->setFrameOrigin({10, 10});
    return button("B");
  }
  // Null for an element that is not a WEXButton. It dereferences root, so load() must have
  // succeeded.
  WEXButton* button(const char* id) { return dynamic_cast<WEXButton*>(root->findElementWithId(id)); }
  // Which slice's colour shows near the button's bottom-left corner, drawn
  // at `opacity` (0..255) over the white window.
  int sliceShown(WEXButton* b, int opacity = 255) {
    root->updateLayoutAll();
    stage.snapshot("button-state");
    const cg::Pixel p = stage.pixelAt(b->view(), 3, 3);
    // Blends one channel over white: at opacity 128, 200 becomes 227 and 0 becomes 127, still far
    // more than the margin of 8 apart.
    const auto over = [opacity](int c) { return (c * opacity + 255 * (255 - opacity)) / 255; };
    for (int i = 0; i < 5; ++i)
      if (std::abs(p.red - over(kSlice[i].red)) < 8 && std::abs(p.green - over(kSlice[i].green)) < 8 &&
          std::abs(p.blue - over(kSlice[i].blue)) < 8)
        return i;
    // No slice matched; the bare white window ends here at full opacity, being 55 away from the
    // nearest channel value.
    return -1;
  }

  // Members are built from top to bottom and destroyed in reverse. The host takes the folder of
  // roots, the parser a pointer to the host, and input the window of the stage, so each must stay
  // below what it uses.
  test::TempRoots roots;
  wex_test::ScopedFakeTextLayout fakeText;
  wex_test::RegisteredKinds kinds;
  wex_test::TestHost host;
  ns::Ref<wex::WEXParserImp> parser;
  wex_test::OffscreenStage stage;
  ns::EventInjector input;
  ns::Ref<WEXBaseElement> root;
};

// The two minimums are those read back after loading, not those written in the markup. background
// says whether the strip could be cut into slices.
struct StripCase {
  const char* name;
  int width, height;
  const char* attributes;
  int minWidth, minHeight;
  bool background;
};
// GoogleTest finds this by argument lookup and prints the name; without it a failing case would
// show as raw bytes.
void PrintTo(const StripCase& c, std::ostream* os) { *os << c.name; }

class ButtonStrips : public Buttons, public ::testing::WithParamInterface<StripCase> {};

TEST_P(ButtonStrips, SlicesAndTheLimitsTheyRaise) {
  const StripCase& c = GetParam();
  strip("strip.png", c.width, c.height);
  WEXButton* b = load(std::string(R"(<Button Id="B" BackgroundImageId="strip.png" )") + c.attributes + ">Next</Button>");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->intValueForProperty("MinWidth"), c.minWidth);
  EXPECT_EQ(b->intValueForProperty("MinHeight"), c.minHeight);
  // A negative shownSlice() means that no slice is shown.
  EXPECT_EQ(b->shownSlice() >= 0, c.background);
  if (c.background) {
    EXPECT_EQ(b->backgroundImage()->animatedImage()->frameSize(), MakeSize(c.width / 5.0f, c.height));
  }
  // Label and click work either way.
  EXPECT_EQ(wex_test::Utf8(b->label()->text()), "Next");
  input.clickView(b->view());
  EXPECT_EQ(host.count("controlHit"), 1);
}

// Slices of 80 stay under the minimum of 82 and leave it alone, while slices of 100 raise it. 412
// is not a multiple of 5, so that strip is refused and the height minimum stays 0.
INSTANTIATE_TEST_SUITE_P(WEXButton, ButtonStrips,
                         ::testing::Values(StripCase{"Slices82", 410, 23, "", 82, 23, true},
                                           StripCase{"NarrowerRaisesNothing", 400, 30, R"(MinHeight="30")", 82, 30, true},
                                           StripCase{"WiderRaisesTheMinimum", 500, 40, "", 100, 40, true},
                                           StripCase{"NotFiveSlices", 412, 23, "", 82, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Do { Nothing, Hover, Press, HoverAndPress };
// slice is an index into kSlice: 0 normal, 1 hover, 2 pressed, 3 disabled, 4 default.
struct StateCase {
  const char* name;
  const char* attributes;
  Do action;
  int slice;
};
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class ButtonStates : public Buttons, public ::testing::WithParamInterface<StateCase> {};

TEST_P(ButtonStates, TheSliceOfTheState) {
  const StateCase& c = GetParam();
  WEXButton* b = load(std::string(R"(<Button Id="B" )") + c.attributes + ">Next</Button>");
  ASSERT_NE(b, nullptr);
  stage.snapshot("button-before");  // drawn once, as a window is before the pointer comes
  if (c.action == Do::Hover || c.action == Do::HoverAndPress) input.hoverEnter(b->view());
  // Pressed and not released, so the button is still held when its slice is read.
  if (c.action == Do::Press || c.action == Do::HoverAndPress) input.press(ns::EventInjector::centerOf(b->view()));
  // First the slice the button says it shows, then the one really drawn.
  EXPECT_EQ(b->shownSlice(), c.slice);
  // A disabled button's picture shows at the image's disabled opacity (128).
  EXPECT_EQ(sliceShown(b, b->isTrueDisabled() ? 128 : 255), c.slice);
}

// The cases fix the precedence: disabled beats everything, pressed beats hover, and hover beats
// default.
INSTANTIATE_TEST_SUITE_P(
    WEXButton, ButtonStates,
    ::testing::Values(StateCase{"Normal", "", Do::Nothing, 0}, StateCase{"Hover", "", Do::Hover, 1},
                      StateCase{"Pressed", "", Do::Press, 2}, StateCase{"HoverPressed", "", Do::HoverAndPress, 2},
                      StateCase{"Disabled", R"(Disabled="true")", Do::Nothing, 3},
                      StateCase{"DisabledHoverPressed", R"(Disabled="true")", Do::HoverAndPress, 3},
                      StateCase{"Default", R"(IsDefaultButton="true")", Do::Nothing, 4},
                      StateCase{"DefaultHover", R"(IsDefaultButton="true")", Do::Hover, 1},
                      StateCase{"DefaultPressed", R"(IsDefaultButton="true")", Do::Press, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Buttons, OneChildHidesTheLabelAndTwoLeaveTheTextOnly) {
  load(R"(<Button Id="One">Text<ColoredBlock Id="Inner" MaxWidth="20" MaxHeight="10" /></Button>)"
       R"(<Button Id="Two">Both<ColoredBlock MaxWidth="20" /><ColoredBlock MaxWidth="20" /></Button>)");
  WEXButton* one = button("One");
  WEXButton* two = button("Two");
  EXPECT_FALSE(one->labelPanel()->boolValueForProperty("Visible"));
  EXPECT_EQ(one->contentPanel()->childCount(), 1);
  EXPECT_EQ(one->contentPanel()->childAtIndex(0), root->findElementWithId("Inner"));
  EXPECT_TRUE(two->labelPanel()->boolValueForProperty("Visible"));
  // With two children neither block is taken; the panel does not settle for the first.
  EXPECT_EQ(two->contentPanel()->childCount(), 0);
  EXPECT_EQ(wex_test::Utf8(two->label()->text()), "Both");
  EXPECT_EQ(two->childCount(), 3);  // background, label, content
}

TEST_F(Buttons, AnHttpsTargetOpensTheBrowserAndAnEmptyOneReachesTheHost) {
  // The opener below refers to this local. The fixture clears the opener after the body ends, and
  // nothing is clicked in between.
  std::vector<std::string> opened;
  ns::Workspace::sharedWorkspace().setOpener([&](const std::string& uri) {
    opened.push_back(uri);
    return true;
  });
  load(R"(<Button Id="Web" Target="https://support.invalid/help">Help</Button><Button Id="B">Next</Button>)");
  input.clickView(button("Web")->view());
  EXPECT_EQ(opened, std::vector<std::string>{"https://support.invalid/help"});
  EXPECT_EQ(host.count("controlHit"), 0);
  input.clickView(button("B")->view());
  EXPECT_EQ(host.count("controlHit"), 1);
  EXPECT_EQ(host.calls.back().element, button("B"));
  // The click on the button without a target left the browser alone.
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(Buttons, ReturnAndKeypadEnterClickTheDefaultButtonOnceAndSpaceTheFocusedOneEveryTime) {
  load(R"(<Button Id="Other">Back</Button><Button Id="B" IsDefaultButton="true">Next</Button>)");
  // Focus sits on the other button, so a click on B can only come from its being the default.
  stage.window()->makeFirstResponder(button("Other")->focusButton());
  input.pressReturn();
  input.pressKeypadEnter();
  // Return and keypad Enter make two clicks; the repeat adds none.
  input.key("\r", ns::KeyCode::Return, 0, true);  // an automatic repeat
  const auto hitsOn = [this](WEXBaseElement* e) {
    int n = 0;
    for (const auto& call : host.calls) n += call.name == "controlHit" && call.element == e;
    return n;
  };
  EXPECT_EQ(hitsOn(button("B")), 2);
  EXPECT_EQ(hitsOn(button("Other")), 0);
  input.pressSpace();
  input.pressSpace(true);
  input.pressSpace(true);
  // Unlike Return, a repeated space counts, so three presses make three clicks.
  EXPECT_EQ(hitsOn(button("Other")), 3);
  EXPECT_EQ(hitsOn(button("B")), 2);
  // Escape belongs to the window, not to a button.
  input.pressEscape();
  // Two from the default button and three from the focused one; Escape added nothing.
  EXPECT_EQ(host.count("controlHit"), 5);
}

TEST_F(Buttons, AReleaseOutsideDoesNotClick) {
  WEXButton* b = load(R"(<Button Id="B">Next</Button>)");
  input.press(ns::EventInjector::centerOf(b->view()));
  EXPECT_TRUE(b->state() & WEXButton::StatePushedBit);
  // A point inside the 500 x 200 window but well away from the button.
  input.drag({490, 190});
  input.release({490, 190});
  EXPECT_EQ(host.count("controlHit"), 0);
  // A whole click afterwards still counts once, so the abandoned press left nothing behind.
  input.click(ns::EventInjector::centerOf(b->view()));
  EXPECT_EQ(host.count("controlHit"), 1);
  EXPECT_EQ(b->state(), WEXButton::StateNormal);  // after the click
}

}  // namespace
