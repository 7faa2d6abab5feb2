// Check boxes and radio buttons in an offscreen window: clicks writing Checked
// and reaching the host, radio groups per root (and a member that leaves the
// tree or goes), the state images cut with their margin from a strip whose
// slices each have their own colour, the mark's place in both directions, a
// toggle without a label, a missing strip, and the keyboard (space, and the
// arrows along a radio group, mirrored under right-to-left).

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "lib/elements/WEXComplexButton.h"
#include "lib/util/WEXParserImp.h"
#include "port/appkit/EventInjector.h"
#include "tests/lib/support/FakeTextLayout.h"
#include "tests/lib/support/OffscreenStage.h"
#include "tests/lib/support/TestHost.h"
#include "tests/lib/support/WEXTestKinds.h"
#include "tests/lib/support/WEXTestPictures.h"
#include "tests/lib/support/WEXTestSupport.h"
#include "tests/support/TempRoots.h"

namespace {

using ns::MakeRect;
using ns::MakeSize;
using wex::WEXBaseElement;
using wex::WEXComplexButton;

// Slice i of a strip of eight 10 x 12 slices is this colour.
cg::Pixel sliceColour(int i) { return cg::Pixel{static_cast<uint8_t>(30 * i), static_cast<uint8_t>(200 - 20 * i), 77, 255}; }

// Holds several element trees in one window, because radio groups are kept per root. Each load()
// adds a tree and returns a bare pointer, which stays good as long as roots_ holds its reference.
class Toggles : public ::testing::Test {
 protected:
  // Eight slices of 10 columns: x / 10 runs from 0 to 7. Tests have to name strip.png in their
  // markup to use it.
  Toggles() : host(roots.Root()), parser(ns::make<wex::WEXParserImp>(&host)), stage(300, 200), input(stage.window()) {
    wex_test::writePicture(wex_test::pictureOf(80, 12, [](int x, int) { return sliceColour(x / 10); }),
                           roots.Root() + "/images", "strip.png");
  }
  // Takes each tree's view out of the stage while both still exist. The destructor body runs
  // before any member is destroyed.
  ~Toggles() override {
    for (const auto& root : roots_)
      if (root) root->removeViewFromParent();
  }
  WEXBaseElement* load(const std::string& markup) {
    const ns::Ref<wex::WEXElement> element = parser->loadBytes(markup.data(), markup.size());
    ns::Ref<WEXBaseElement> root(dynamic_cast<WEXBaseElement*>(element.get()));
    if (!root) return nullptr;
    root->updateLayoutAll();
    stage.content()->addSubview(root->view());
    // The size is read before the push, so the first tree sits at y = 0 and the second at 100. The
    // window is 200 high, which leaves room for two.
    root->view()->setFrameOrigin({0, static_cast<float>(roots_.size() * 100)});
    roots_.push_back(root);
    return root.get();
  }
  // Null when the element found is not a WEXComplexButton.
  WEXComplexButton* toggle(WEXBaseElement* root, const char* id) {
    return dynamic_cast<WEXComplexButton*>(root->findElementWithId(id));
  }
  bool checked(WEXComplexButton* t) { return t->boolValueForProperty("Checked"); }
  // Clicks the matrix, which covers the mark only, not the label beside it.
  void clickMark(WEXComplexButton* t) { input.clickView(t->matrix()); }
  // AppKit marks arrow keys with both the numeric pad and the function flag, so the event carries
  // the two together.
  void arrow(char16_t key, uint16_t code) {
    input.key(Ryx::String::FromChar(key), code, ns::NumericPadKeyMask | ns::FunctionKeyMask);
  }

  test::TempRoots roots;
  wex_test::ScopedFakeTextLayout fakeText;
  // Collects assertion messages, so that a test can read the report about a missing strip.
  wex_test::RecordingAssertionHandler reports;
  wex_test::RegisteredKinds kinds;
  wex_test::TestHost host;
  ns::Ref<wex::WEXParserImp> parser;
  wex_test::OffscreenStage stage;
  ns::EventInjector input;
  // Declared last and so destroyed first, while the host, the parser and the stage still exist.
  std::vector<ns::Ref<WEXBaseElement>> roots_;
};

TEST_F(Toggles, ClicksWriteCheckedAndReachTheHost) {
  WEXBaseElement* root = load(R"(<VerticalPanel><CheckBox Id="C" BackgroundImageId="strip.png">Accept</CheckBox></VerticalPanel>)");
  WEXComplexButton* box = toggle(root, "C");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(wex_test::Utf8(box->elementName()), "CheckBox");
  clickMark(box);
  // Compares the stored value itself, so a string "true" in place of a boolean would not do.
  EXPECT_EQ(box->valueForPropertyUseGlobalDefault("Checked", false), wex::Value::boolean(true));
  EXPECT_EQ(host.count("controlHit"), 1);
  clickMark(box);
  EXPECT_FALSE(checked(box));
  EXPECT_EQ(host.count("controlHit"), 2);
  // Space on the focused mark toggles it as a click does, repeats included.
  stage.window()->makeFirstResponder(box->matrix());
  input.pressSpace();
  EXPECT_TRUE(checked(box));
  input.pressSpace(true);
  EXPECT_FALSE(checked(box));
  // Two clicks and two spaces, each reported once.
  EXPECT_EQ(host.count("controlHit"), 4);
}

TEST_F(Toggles, ARadioClearsItsGroupUnderItsRootOnly) {
  // R1 and R3 both start as checked, so the click on R2 has two members to clear, not just one.
  WEXBaseElement* root = load(R"(<VerticalPanel>
      <RadioButton Id="R1" RadioGroupId="g" Checked="true">One</RadioButton>
      <RadioButton Id="R2" RadioGroupId="g">Two</RadioButton>
      <RadioButton Id="R3" RadioGroupId="g" Checked="true">Three</RadioButton>
      <RadioButton Id="X" RadioGroupId="h" Checked="true">Other group</RadioButton></VerticalPanel>)");
  // The same group id under another root; it must not be touched by a click in the first tree.
  WEXBaseElement* other = load(R"(<VerticalPanel><RadioButton Id="R9" RadioGroupId="g" Checked="true">Nine</RadioButton></VerticalPanel>)");
  clickMark(toggle(root, "R2"));
  EXPECT_TRUE(checked(toggle(root, "R2")));
  EXPECT_FALSE(checked(toggle(root, "R1")));
  EXPECT_FALSE(checked(toggle(root, "R3")));
  EXPECT_TRUE(checked(toggle(root, "X")));
  EXPECT_TRUE(checked(toggle(other, "R9")));
  EXPECT_EQ(host.count("controlHit"), 1);
  // R1 was not clicked itself, so this shows that clearing reaches the button's own state as well
  // as the property.
  EXPECT_EQ(toggle(root, "R1")->button()->state(), ns::OffState);
  EXPECT_EQ(toggle(root, "R2")->button()->state(), ns::OnState);

  // Out of the tree, a member leaves its group (it is not cleared); once it
  // has gone, checking the others is still sound.
  ns::Ref<WEXComplexButton> three(toggle(root, "R3"));
  // Setting the property clears the rest of the group just as a click does. R3 is still in the
  // tree here, so R2 loses its mark.
  three->setValueForProperty("true", "Checked");
  EXPECT_FALSE(checked(toggle(root, "R2")));
  // The local reference keeps R3 alive after its removal, so its state can still be read below.
  root->removeChild(three.get());
  toggle(root, "R1")->setValueForProperty("true", "Checked");
  EXPECT_TRUE(checked(three.get()));
  // Drops the test's own hold on R3; the next change in the group must manage without it.
  three = nullptr;
  toggle(root, "R2")->setValueForProperty("true", "Checked");
  EXPECT_FALSE(checked(toggle(root, "R1")));
}

// image is the index of the expected picture among the eight state images.
struct StateCase {
  const char* name;
  const char* attributes;
  int image;
};
// Names the case in GoogleTest's messages in place of its bytes.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class ToggleStateImages : public Toggles, public ::testing::WithParamInterface<StateCase> {};

TEST_P(ToggleStateImages, TheStateImageOfTheStateWithItsMargin) {
  const StateCase& c = GetParam();
  WEXBaseElement* root =
      load(std::string(R"(<VerticalPanel><CheckBox Id="C" BackgroundImageId="strip.png" )") + c.attributes + ">Label</CheckBox></VerticalPanel>");
  WEXComplexButton* box = toggle(root, "C");
  // Stops here if the strip was not cut, since the index below would run past the end.
  ASSERT_EQ(box->stateImages().size(), 8u);
  const cg::Image& shown = box->button()->image();
  // Comparing surfaces shows that the button holds this very state image, not merely one that
  // looks like it.
  EXPECT_EQ(shown.surface(), box->stateImages()[static_cast<size_t>(c.image)].surface());
  // A slice of 10 x 12 with one point of margin on each side.
  EXPECT_EQ(shown.size(), MakeSize(12, 14));
  EXPECT_TRUE(test::PixelNear(shown, 0, 0, test::kClear));
  EXPECT_TRUE(test::PixelNear(shown, 11, 13, test::kClear));
  // The first pixel inside the margin, and below it the last one at (10, 12). For image 6 both are
  // (180, 80, 77).
  EXPECT_TRUE(test::PixelNear(shown, 1, 1, sliceColour(c.image)));
  EXPECT_TRUE(test::PixelNear(shown, 10, 12, sliceColour(c.image)));
}

// Selected counts as checked. Disabled moves the index up by 6, so off goes from 0 to 6 and
// checked from 1 to 7.
INSTANTIATE_TEST_SUITE_P(WEXComplexButton, ToggleStateImages,
                         ::testing::Values(StateCase{"Off", "", 0}, StateCase{"Checked", "Checked=\"true\"", 1},
                                           StateCase{"Selected", "Selected=\"true\"", 1},
                                           StateCase{"DisabledOff", "Disabled=\"true\"", 6},
                                           StateCase{"DisabledChecked", "Disabled=\"true\" Checked=\"true\"", 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Toggles, TheMarkSitsAtTheTopLeftOrTheRightEdgeUnderRightToLeft) {
  // Both boxes fill the 200 points, so the mark's 12 leave 188 for the label in either direction.
  WEXBaseElement* root = load(R"(<VerticalPanel MinWidth="200">
      <CheckBox Id="L" BackgroundImageId="strip.png" FillHorizontal="true">Left</CheckBox>
      <CheckBox Id="R" BackgroundImageId="strip.png" FillHorizontal="true" LayoutDirection="RightToLeft">Right</CheckBox>
      </VerticalPanel>)");
  WEXComplexButton* left = toggle(root, "L");
  WEXComplexButton* right = toggle(root, "R");
  // The mark is 12 by 14 (a slice and its margin), the label 4 x 7 by 12.
  EXPECT_EQ(left->elementSize(), MakeSize(200, 14));
  EXPECT_EQ(left->matrix()->frame(), MakeRect(0, 0, 12, 14));
  auto* leftLabel = dynamic_cast<WEXBaseElement*>(left->childAtIndex(0));
  EXPECT_EQ(leftLabel->elementRect(), MakeRect(12, 0, 188, 14));
  // Mirrored: the mark starts at 200 - 12 = 188 and the label takes the space from 0.
  EXPECT_EQ(right->matrix()->frame(), MakeRect(188, 0, 12, 14));
  auto* rightLabel = dynamic_cast<WEXBaseElement*>(right->childAtIndex(0));
  EXPECT_EQ(rightLabel->elementRect(), MakeRect(0, 0, 188, 14));
  EXPECT_EQ(right->button()->imagePosition(), ns::CellImagePosition::ImageRight);
  // The markup sets no alignment, so this is what the toggle gives its label.
  EXPECT_EQ(wex_test::Utf8(leftLabel->stringValueForEnumProperty("VerticalAlignment")), "Center");
}

TEST_F(Toggles, WithoutAStripOrALabelTheMarkIsDrawnAlone) {
  WEXBaseElement* root = load(R"(<VerticalPanel><CheckBox Id="C" BackgroundImageId="missing.png" Checked="true" /></VerticalPanel>)");
  WEXComplexButton* box = toggle(root, "C");
  ASSERT_NE(box, nullptr);
  // The label is the only child a toggle has; the mark is not an element, so without text there
  // are none.
  EXPECT_EQ(box->childCount(), 0);
  EXPECT_TRUE(box->stateImages().empty());
  EXPECT_EQ(reports.messages(), std::vector<std::string>{"imageURL is nil"});
  // With no picture to measure, the element falls back to the size of the toolkit's own mark.
  EXPECT_EQ(box->elementSize(), MakeSize(ns::ButtonCell::kMarkSize, ns::ButtonCell::kMarkSize));
  EXPECT_EQ(box->button()->state(), ns::OnState);
  stage.snapshot("check-box-mark");
  // The toolkit's box, its edge two points in, and its tick.
  EXPECT_TRUE(stage.pixelNear(box->matrix(), 2, 9, cg::Pixel{85, 85, 85, 255}, 30));
  // Left of the box's edge the white window shows through.
  EXPECT_TRUE(stage.pixelNear(box->matrix(), 0, 9, test::kWhite));
  clickMark(box);
  // The click turns the initial true into false, so the toggle works without its pictures.
  EXPECT_FALSE(checked(box));
}

TEST_F(Toggles, TheArrowsMoveFocusAndCheckAlongTheGroup) {
  WEXBaseElement* root = load(R"(<VerticalPanel>
      <RadioButton Id="A" RadioGroupId="g">A</RadioButton>
      <RadioButton Id="B" RadioGroupId="g" Disabled="true">B</RadioButton>
      <RadioButton Id="C" RadioGroupId="g">C</RadioButton>
      <RadioButton Id="D" RadioGroupId="g" Visible="false">D</RadioButton>
      <RadioButton Id="E" RadioGroupId="g">E</RadioButton></VerticalPanel>)");
  // Gives A the focus without checking it, so the group starts with no member checked.
  stage.window()->makeFirstResponder(toggle(root, "A")->matrix());
  input.arrowDown();  // past the disabled one
  // Focus and check move together, and the move reaches the host like a click.
  EXPECT_EQ(stage.window()->firstResponder(), toggle(root, "C")->matrix());
  EXPECT_TRUE(checked(toggle(root, "C")));
  EXPECT_EQ(host.count("controlHit"), 1);
  arrow(ns::RightArrowFunctionKey, ns::KeyCode::RightArrow);  // past the hidden one
  EXPECT_TRUE(checked(toggle(root, "E")));
  EXPECT_FALSE(checked(toggle(root, "C")));
  input.arrowDown();  // the end: nothing
  EXPECT_TRUE(checked(toggle(root, "E")));
  // One hit for the move to C and one for the move to E; the press at the end of the group neither
  // wraps round nor reports.
  EXPECT_EQ(host.count("controlHit"), 2);
  input.arrowUp();
  // Going back passes over the hidden D as well.
  EXPECT_TRUE(checked(toggle(root, "C")));
}

TEST_F(Toggles, UnderRightToLeftLeftMovesOn) {
  // The direction is set on the panel alone, and the buttons inside follow it.
  WEXBaseElement* root = load(R"(<VerticalPanel LayoutDirection="RightToLeft">
      <RadioButton Id="A" RadioGroupId="g">A</RadioButton><RadioButton Id="B" RadioGroupId="g">B</RadioButton></VerticalPanel>)");
  stage.window()->makeFirstResponder(toggle(root, "A")->matrix());
  arrow(ns::LeftArrowFunctionKey, ns::KeyCode::LeftArrow);
  EXPECT_TRUE(checked(toggle(root, "B")));
  // The opposite arrow goes back, from B to A.
  arrow(ns::RightArrowFunctionKey, ns::KeyCode::RightArrow);
  EXPECT_TRUE(checked(toggle(root, "A")));
}

}  // namespace
