// Text and rich text on their text views: what reaches the view, the measure,
// link ranges, and the link runs' click and hover through injected events.
// Text comes from the fake layout (7 wide a character, 12 high a line), which
// draws each line as a box in its colour.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/elements/WEXTextElements.h"
#include "lib/util/WEXColorText.h"
#include "lib/util/WEXParserImp.h"
#include "port/appkit/EventInjector.h"
#include "port/appkit/Workspace.h"
#include "tests/lib/support/FakeTextLayout.h"
#include "tests/lib/support/OffscreenStage.h"
#include "tests/lib/support/TestHost.h"
#include "tests/lib/support/WEXTestKinds.h"
#include "tests/lib/support/WEXTestSupport.h"
#include "tests/support/ProjectFonts.h"

namespace {

using ns::MakeSize;
using wex::QVTextView;
using wex::WEXBaseElement;
using wex::WEXRichText;
using wex::WEXText;

// Shared base of the parsed-markup tests. The fake layout stands in for real text measurement, so
// widths and positions in the tests are plain products of 7 and 12. Members are built in the order
// declared and destroyed in reverse: the parser takes the host's address, so host has to stay
// declared above it.
class Texts : public ::testing::Test {
 protected:
  Texts() : parser(ns::make<wex::WEXParserImp>(&host)) {}
  // Gives a null Ref when the root element is not a WEXBaseElement, since the cast then yields
  // null. Tests use the result unchecked, so markup that fails here shows up as a crash rather
  // than a failed expectation.
  ns::Ref<WEXBaseElement> load(const std::string& markup) {
    const ns::Ref<wex::WEXElement> root = parser->loadBytes(markup.data(), markup.size());
    return ns::Ref<WEXBaseElement>(dynamic_cast<WEXBaseElement*>(root.get()));
  }
  // Null both for an id that is not in the tree and for an element of another kind, so a test that
  // names a Kind asserts on the pointer before using it. The pointer does not own the element:
  // root must outlive it.
  template <class Kind = WEXBaseElement>
  Kind* find(const ns::Ref<WEXBaseElement>& root, const char* id) {
    return dynamic_cast<Kind*>(root->findElementWithId(id));
  }
  wex_test::ScopedFakeTextLayout fake;
  wex_test::RegisteredKinds kinds;
  wex_test::TestHost host;
  ns::Ref<wex::WEXParserImp> parser;
};

TEST_F(Texts, ATextMeasuresItsUsedWidthAndATenthAndHandsItsSettingsToTheView) {
  const auto root = load(R"(<VerticalPanel><Text Id="T" MaxLines="1" VerticalAlignment="Center"
                            HorizontalAlignment="Right">a<LineBreak />bc</Text></VerticalPanel>)");
  root->updateLayoutAll();
  auto* text = find<WEXText>(root, "T");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), Ryx::String("a\nbc"));
  // The wider line "bc" has 2 characters, 2 * 7 = 14, plus the tenth. The height is 2 lines * 12 =
  // 24 although MaxLines is 1, because the limit does not enter this measure.
  EXPECT_EQ(text->elementSize(), MakeSize(14.1f, 24));
  QVTextView* view = text->textView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->attributedString().string(), Ryx::String("a\nbc"));
  // The view takes its alignments as numbers: Center arrives as 1 here and Right as 2 below.
  EXPECT_EQ(view->verticalAlignment(), 1);
  EXPECT_EQ(view->horizontalAlignment(), 2);
  EXPECT_EQ(view->maxLines(), 1);  // the view cuts the lines
  EXPECT_EQ(view->minLines(), std::nullopt);
}

TEST_F(Texts, TextsDrawInTheirColour) {
  const auto root = load(R"(<VerticalPanel BackgroundColor="#ffffff"><Text Id="T" TextColor="#ff0000">abc</Text>
                            <RichText Id="R"><RichTextRange TextColor="#00ff00">de</RichTextRange></RichText>
                            </VerticalPanel>)");
  root->updateLayoutAll();
  wex_test::OffscreenStage stage(60, 40);
  stage.content()->addSubview(root->view());
  stage.snapshot("texts");
  // Flipped text views: the line from the top.
  EXPECT_TRUE(stage.pixelNear(find(root, "T")->outerContentView(), 3, 3, test::kRed));
  // Point 3, 3 lies inside the first character's box, which is 7 wide and 12 high, so the colour
  // read is the run's own and not the white panel behind it.
  EXPECT_TRUE(stage.pixelNear(find(root, "R")->outerContentView(), 3, 3, test::kGreen));
}

// Runs of 3, 9, 7 and 1 characters, the first one collapsed. The expected ranges, hits and click
// points are counted from these lengths, so changing a run's text means recounting them. The line
// breaks between the tags add no characters.
constexpr const char* kNineSevenOne =
    R"(<VerticalPanel><RichText Id="R"><RichTextRange Id="Hidden" Collapsed="true">xyz</RichTextRange>
       <RichTextRange>123456789</RichTextRange><RichTextLink Id="L" Target="@TARGET@">abcdefg</RichTextLink>
       <RichTextRange>!</RichTextRange></RichText></VerticalPanel>)";

std::string withTarget(const std::string& target) {
  std::string markup = kNineSevenOne;
  // The 8 is the length of "@TARGET@". If the marker were missing from the markup, find would give
  // npos and replace would throw out_of_range.
  markup.replace(markup.find("@TARGET@"), 8, target);
  return markup;
}

TEST_F(Texts, LinkRangesCountTheVisibleRunsOnly) {
  const auto root = load(withTarget(""));
  auto* rich = find<WEXRichText>(root, "R");
  ASSERT_NE(rich, nullptr);
  EXPECT_EQ(rich->plainText(), Ryx::String("123456789abcdefg!"));
  std::vector<QVTextView::TrackRange> ranges = rich->linkRanges();
  ASSERT_EQ(ranges.size(), 1u);
  // A range is start and length: the 9 visible characters before the link, then its own 7. The
  // collapsed "xyz" takes no part.
  EXPECT_EQ(ranges[0].range, (cg::Range{9, 7}));
  EXPECT_EQ(ranges[0].cursor, ns::Cursor::pointingHandCursor());
  // Shown, the run before shifts the link; collapsed again, it does not.
  find(root, "Hidden")->setValueForProperty("false", "Collapsed");
  // 3 characters of "xyz" and 9 digits now precede the link, so it starts at 12. No layout pass
  // runs in between: the ranges follow the Collapsed property directly.
  EXPECT_EQ(rich->linkRanges()[0].range, (cg::Range{12, 7}));
  find(root, "Hidden")->setValueForProperty("true", "Collapsed");
  EXPECT_EQ(rich->linkRanges()[0].range, (cg::Range{9, 7}));
  // The hit: characters 0..8 the first run, 9..15 the link, 16 the last, 17 none.
  EXPECT_EQ(rich->findChildElement(8)->text(), Ryx::String("123456789"));
  EXPECT_EQ(rich->findChildElement(9), find(root, "L"));
  EXPECT_EQ(rich->findChildElement(15), find(root, "L"));
  EXPECT_EQ(rich->findChildElement(16)->text(), Ryx::String("!"));
  // 9 + 7 + 1 = 17 visible characters, so 16 is the last valid index and 17 is the first one past
  // the end.
  EXPECT_EQ(rich->findChildElement(17), nullptr);
  root->updateLayoutAll();
  // One line: one tracking rectangle over the link's characters.
  QVTextView* view = rich->textView();
  ASSERT_EQ(view->textCursorRects().size(), 1u);
  // The link starts after 9 characters, 9 * 7 = 63, and is 7 * 7 = 49 wide and one line of 12
  // high.
  EXPECT_EQ(view->textCursorRects()[0].first, ns::MakeRect(63, 0, 49, 12));
}

// Adds a window and injected input to the parsed rich text. A test calls show() first: until then
// rich and link are null and the injector is empty. Both pointers belong to the tree that root
// holds.
class RichTextEvents : public Texts {
 protected:
  // The layout pass comes before the view is put on the stage, and the injector is made last, on
  // the window that by then holds the view. The target is written into the markup before parsing,
  // so it is in place from the start.
  void show(const std::string& target) {
    root = load(withTarget(target));
    root->updateLayoutAll();
    stage.content()->addSubview(root->view());
    stage.snapshot("rich-text");
    rich = find<WEXRichText>(root, "R");
    link = find(root, "L");
    injector.emplace(stage.window());
  }
  // A point on the character `index` of the one line.
  ns::Point onCharacter(int index) {
    // Aims near the middle of a character's box: index 12 gives x = 12 * 7 + 3 = 87, and y = 6 is
    // half the line height. Converting to a null view gives window coordinates, which the injector
    // is handed.
    return rich->textView()->convertPointToView(ns::MakePoint(index * 7.0f + 3, 6), nullptr);
  }
  // Wide enough to keep the 17 visible characters on one line: 17 * 7 = 119. onCharacter() relies
  // on there being no wrap.
  wex_test::OffscreenStage stage{160, 40};
  ns::Ref<WEXBaseElement> root;
  WEXRichText* rich = nullptr;
  WEXBaseElement* link = nullptr;
  std::optional<ns::EventInjector> injector;
};

TEST_F(RichTextEvents, AClickOnALinkWithoutAnAddressTellsTheHostWithTheRun) {
  show("");
  host.clearCalls();
  // Character 2 belongs to the plain run, so no hit is expected. Character 12 below lies in the
  // link's 9 to 15.
  injector->click(onCharacter(2));
  EXPECT_EQ(host.count("controlHit"), 0);
  injector->click(onCharacter(12));
  ASSERT_EQ(host.count("controlHit"), 1);
  for (const auto& call : host.calls) {
    if (call.name == "controlHit") {
      EXPECT_EQ(call.element, link);
    }
  }
  // Disabled, the link does nothing.
  rich->setValueForProperty("true", "Disabled");
  // The count is not cleared after the first link click, so staying at 1 means this second click
  // added nothing.
  injector->click(onCharacter(12));
  EXPECT_EQ(host.count("controlHit"), 1);
}

TEST_F(RichTextEvents, AnHttpsLinkGoesToTheBrowserNeverTheHost) {
  std::vector<std::string> opened;
  // The workspace is shared by the whole process and the lambda refers to the local vector, so the
  // opener is taken out again before the test returns.
  ns::Workspace::sharedWorkspace().setOpener([&](const std::string& uri) {
    opened.push_back(uri);
    return true;
  });
  show("https://example.com/help");
  host.clearCalls();
  injector->click(onCharacter(10));
  ns::Workspace::sharedWorkspace().setOpener(nullptr);
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/help"});
  EXPECT_EQ(host.count("controlHit"), 0);
}

TEST_F(RichTextEvents, HoverGivesTheHoverColourAndLeavingRestoresIt) {
  show("");
  // The markup gives the link no TextColor, so this blue is what a link has by default. It is also
  // the value that has to come back after the hover.
  EXPECT_EQ(link->stringValueForProperty("TextColor"), Ryx::String("#0000ff"));
  injector->moveTo(onCharacter(11));
  EXPECT_EQ(rich->hoveredLink(), link);
  EXPECT_EQ(link->stringValueForProperty("TextColor"), Ryx::String("#0088ff"));
  root->updateLayoutAll();
  // The next pass gives the link's characters the colour in the view.
  const cg::TextAttributes linkLook = rich->textView()->attributedString().attributesAtIndex(11);
  // Stops the test before the next line dereferences an absent colour.
  ASSERT_TRUE(linkLook.foregroundColor);
  EXPECT_EQ(wex::hexText(*linkLook.foregroundColor), Ryx::String("#0088ff"));
  // Off the link onto plain text: back to the link's own colour.
  injector->moveTo(onCharacter(3));
  EXPECT_EQ(rich->hoveredLink(), nullptr);
  EXPECT_EQ(link->stringValueForProperty("TextColor"), Ryx::String("#0000ff"));
  injector->moveTo(onCharacter(14));
  // Leaves straight from the link, without first passing over plain text, so the colour has to be
  // restored by the exit itself.
  injector->leaveWindow();
  EXPECT_EQ(link->stringValueForProperty("TextColor"), Ryx::String("#0000ff"));
}

}  // namespace

namespace {

// Meant for the two arrow keys only: a key other than the right arrow is sent with the left
// arrow's key code. The two flags are those AppKit sets on arrow key events.
void arrow(ns::EventInjector& injector, char16_t key) {
  injector.key(Ryx::String::FromChar(key),
               key == ns::RightArrowFunctionKey ? ns::KeyCode::RightArrow : ns::KeyCode::LeftArrow,
               ns::NumericPadKeyMask | ns::FunctionKeyMask);
}

TEST_F(Texts, AFocusedRichTextMarksItsLinksWithTheArrowsAndSpaceActivatesTheMark) {
  // Runs once for each layout direction. The tree, stage and injector are new in each round, but
  // host belongs to the fixture and keeps its calls, which is why they are cleared before the
  // count below.
  for (const bool rightToLeft : {false, true}) {
    SCOPED_TRACE(rightToLeft);
    const auto root =
        load(std::string(R"(<VerticalPanel LayoutDirection=")") + (rightToLeft ? "RightToLeft" : "LeftToRight") +
             R"("><RichText Id="R"><RichTextLink Id="A">one</RichTextLink><RichTextRange> and </RichTextRange>
                              <RichTextLink Id="B">two</RichTextLink></RichText></VerticalPanel>)");
    root->updateLayoutAll();
    wex_test::OffscreenStage stage(160, 40);
    stage.content()->addSubview(root->view());
    auto* rich = find<WEXRichText>(root, "R");
    // Key events go to the first responder, so without the focus on the text view the arrows would
    // not reach the rich text.
    ASSERT_TRUE(stage.window()->makeFirstResponder(rich->textView()));
    ns::EventInjector injector(stage.window());
    // Forward follows the reading direction: the left arrow moves to the next link when the layout
    // runs right to left.
    const char16_t next = rightToLeft ? ns::LeftArrowFunctionKey : ns::RightArrowFunctionKey;
    const char16_t previous = rightToLeft ? ns::RightArrowFunctionKey : ns::LeftArrowFunctionKey;
    // With nothing marked yet, the first step forward marks the first link instead of passing over
    // it.
    arrow(injector, next);
    EXPECT_EQ(rich->hoveredLink(), find(root, "A"));
    EXPECT_EQ(find(root, "A")->stringValueForProperty("TextColor"), Ryx::String("#0088ff"));
    arrow(injector, next);
    arrow(injector, next);  // stays on the last
    EXPECT_EQ(rich->hoveredLink(), find(root, "B"));
    EXPECT_EQ(find(root, "A")->stringValueForProperty("TextColor"), Ryx::String("#0000ff"));
    host.clearCalls();
    injector.pressSpace();
    ASSERT_EQ(host.count("controlHit"), 1);
    EXPECT_EQ(host.calls.back().element, find(root, "B"));
    // Activating with the space bar leaves the mark on B, so one step back reaches A.
    arrow(injector, previous);
    EXPECT_EQ(rich->hoveredLink(), find(root, "A"));
    // Losing the focus clears the mark.
    stage.window()->makeFirstResponder(nullptr);
    EXPECT_EQ(rich->hoveredLink(), nullptr);
    EXPECT_EQ(find(root, "A")->stringValueForProperty("TextColor"), Ryx::String("#0000ff"));
  }
}

}  // namespace

namespace {

// The whole element once, on pango with the project's fonts, against a
// reviewed picture; glyph edges may differ a little between pango versions.
TEST(RichTextGolden, ARichTextWithALink) {
  // This test does without the Texts fixture and its fake layout, because the picture needs real
  // glyphs. The fonts are chosen before the markup is parsed and laid out, since the measure
  // depends on them.
  test::UseProjectFonts();
  wex_test::RegisteredKinds kinds;
  wex_test::TestHost host;
  auto parser = ns::make<wex::WEXParserImp>(&host);
  const std::string markup =
      R"(<VerticalPanel PaddingLeft="6" PaddingTop="6"><RichText FontName="DejaVu Sans" FontSize="12">
         <RichTextRange>Read the<Space /></RichTextRange><RichTextLink>licence</RichTextLink><Bold><Space />first</Bold>.</RichText>
         </VerticalPanel>)";
  const ns::Ref<wex::WEXElement> root = parser->loadBytes(markup.data(), markup.size());
  root->updateLayoutAll();
  wex_test::OffscreenStage stage(200, 32);
  stage.content()->addSubview(root->view());
  stage.snapshot("rich-text-link-element");
  EXPECT_TRUE(
      stage.matchesGolden(std::string(WEX_FIXTURES) + "/golden/rich-text-link.png", "rich-text-link-candidate"));
}

}  // namespace
