// The text view: line limits, vertical and horizontal placement (mirrored under
// right-to-left) on the fake layout, whose characters are 7 wide and lines 12
// high; and link tracking on pango with the project's fonts.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "lib/elements/WEXBaseElement.h"
#include "lib/views/QVTextView.h"
#include "port/appkit/EventInjector.h"
#include "tests/lib/support/FakeTextLayout.h"
#include "tests/lib/support/OffscreenStage.h"
#include "tests/lib/support/WEXTestSupport.h"
#include "tests/support/ProjectFonts.h"

namespace {

using ns::MakeRect;
using wex::QVTextView;
using wex_test::FakeTextLayout;

cg::AttributedString textOf(const char* text, bool rightToLeft = false) {
  cg::TextAttributes attributes;
  attributes.foregroundColor = cg::Color::RGBA(0, 0, 1);
  if (rightToLeft) {
    cg::ParagraphStyle paragraph = cg::ParagraphStyle::defaultParagraphStyle();
    paragraph.alignment = cg::TextAlignment::Right;
    paragraph.baseWritingDirection = cg::WritingDirection::RightToLeft;
    attributes.paragraphStyle = paragraph;
  }
  return cg::AttributedString(text, attributes);
}

struct PlacementCase {
  const char* name;
  const char* text;
  float width, height;
  int vertical, horizontal, direction;
  std::optional<int> maxLines, minLines;
  float x, y;  // where the container's top-left is drawn
  int lines;   // lines drawn
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class TextViewPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(TextViewPlacement, DrawsAtThePlaceTheLimitsAndAlignmentsGive) {
  const PlacementCase& c = GetParam();
  wex_test::ScopedFakeTextLayout fake;
  wex_test::OffscreenStage stage(120, 80);
  auto view = ns::make<QVTextView>(MakeRect(0, 0, c.width, c.height));
  stage.content()->addSubview(view);
  view->setAttributedString(textOf(c.text, c.direction == 1));
  view->setVerticalAlignment(c.vertical);
  view->setHorizontalAlignment(c.horizontal);
  view->setLayoutDirection(c.direction);
  view->setMaxLines(c.maxLines);
  view->setMinLines(c.minLines);
  stage.snapshot(std::string("text-view-") + c.name);
  auto& layout = dynamic_cast<FakeTextLayout&>(view->textLayout());
  ASSERT_TRUE(layout.lastDrawPoint);
  EXPECT_FLOAT_EQ(layout.lastDrawPoint->x, c.x);
  EXPECT_FLOAT_EQ(layout.lastDrawPoint->y, c.y);
  EXPECT_EQ(layout.lastDrawnLines, c.lines);
}

// Lines are 12 high (L): three lines are 36 (T).
const PlacementCase kPlacements[] = {
    // Two of three lines, centred on 2 x L: 30 - 12.
    {"MaxTwoOfThreeCentred", "a\nb\nc", 100, 60, 1, 0, 0, 2, std::nullopt, 0, 18, 2},
    {"MaxZeroIsNoLimit", "a\nb\nc", 100, 60, 1, 0, 0, 0, std::nullopt, 0, 12, 3},
    {"MaxAboveTheLines", "a\nb\nc", 100, 60, 2, 0, 0, 5, std::nullopt, 0, 24, 3},
    // One line as a block of three: its middle (12 + 6) one L above the view's (30).
    {"MinThreeCentred", "abc", 100, 60, 1, 0, 0, std::nullopt, 3, 0, 12, 1},
    // At the bottom the block ends at 60: the line ends at 36, two L above it.
    {"MinThreeAtTheBottom", "abc", 100, 60, 2, 0, 0, std::nullopt, 3, 0, 24, 1},
    {"TopLeft", "abc", 100, 60, 0, 0, 0, std::nullopt, std::nullopt, 0, 0, 1},
    // The centre rounds down horizontally, floor(50.5) - 10.5, but not vertically: 30.5 - 6.
    {"CentreRoundsHorizontallyOnly", "abc", 101, 61, 1, 1, 0, std::nullopt, std::nullopt, 39.5f, 24.5f, 1},
    {"RightLeftToRight", "abc", 101, 60, 0, 2, 0, std::nullopt, std::nullopt, 80, 0, 1},
    // Right-to-left text sits at the container's right (x 80 in it); right
    // alignment draws at -floor(101 + 0 - 21), left alignment at -0.
    {"RightUnderRightToLeft", "abc", 101, 60, 0, 2, 1, std::nullopt, std::nullopt, -80, 0, 1},
    {"LeftUnderRightToLeft", "abc", 101, 60, 0, 0, 1, std::nullopt, std::nullopt, 0, 0, 1},
    // Lines below the view's height are not laid out: two of three fit 30.
    {"LinesBeyondTheView", "a\nb\nc", 100, 30, 0, 0, 0, std::nullopt, std::nullopt, 0, 0, 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, TextViewPlacement, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<PlacementCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(TextView, WithoutGlyphsNothingIsDrawnAndTheGeometryIsFinite) {
  wex_test::ScopedFakeTextLayout fake;
  wex_test::OffscreenStage stage(100, 60);
  auto view = ns::make<QVTextView>(MakeRect(0, 0, 100, 60));
  stage.content()->addSubview(view);
  view->setAttributedString(textOf(""));
  view->setMinLines(3);
  view->setVerticalAlignment(1);
  const QVTextView::Placement placement = view->placeText();
  EXPECT_EQ(placement.lines, 0);
  EXPECT_EQ(placement.lineHeight, 0);
  EXPECT_TRUE(std::isfinite(placement.origin.y));
  EXPECT_EQ(placement.textHeight, 0);
  stage.snapshot("text-view-empty");
  EXPECT_FALSE(dynamic_cast<FakeTextLayout&>(view->textLayout()).lastDrawPoint);
  EXPECT_TRUE(stage.pixelNear(view.get(), 50, 30, test::kWhite));
}

TEST(TextView, MeasuresWithoutAHeightLimitAndDrawsInTheTextColour) {
  wex_test::ScopedFakeTextLayout fake;
  wex_test::OffscreenStage stage(100, 60);
  auto view = ns::make<QVTextView>(MakeRect(0, 0, 100, 20));
  stage.content()->addSubview(view);
  view->setAttributedString(textOf("abc\nde\nf"));
  EXPECT_EQ(view->textSizeForWidth(50), cg::MakeSize(21, 36));
  stage.snapshot("text-view-measured");
  // Flipped: the first line at the top, one line of the three fits 20.
  EXPECT_TRUE(stage.pixelNear(view.get(), 3, 5, test::kBlue));
  EXPECT_TRUE(stage.pixelNear(view.get(), 3, 15, test::kWhite));
}

// Right-to-left text on pango: the paragraph puts it at the container's right,
// and the negated x mirrors the alignment: right alignment shows at the left.
TEST(TextView, RightToLeftAlignmentIsMirroredOnPango) {
  test::UseProjectFonts();
  for (const int alignment : {0, 2}) {
    wex_test::OffscreenStage stage(200, 40);
    auto view = ns::make<QVTextView>(MakeRect(0, 0, 200, 40));
    stage.content()->addSubview(view);
    cg::AttributedString text = textOf("MMM", true);
    cg::TextAttributes font;
    font.font = cg::Font::fontWithName("DejaVu Sans", 16);
    text.addAttributes(font, cg::Range{0, 3});
    view->setAttributedString(text);
    view->setLayoutDirection(1);
    view->setHorizontalAlignment(alignment);
    stage.snapshot("text-view-rtl-" + std::to_string(alignment));
    auto inkIn = [&](float from, float to) {
      for (float x = from; x < to; x += 1)
        for (float y = 0; y < 40; y += 1)
          if (stage.pixelAt(view.get(), x, y).red < 128) return true;
      return false;
    };
    const bool atLeft = alignment == 2;
    EXPECT_EQ(inkIn(0, 60), atLeft) << alignment;
    EXPECT_EQ(inkIn(140, 200), !atLeft) << alignment;
  }
}

// An element that records what the text view tells it.
class RecordingTarget : public wex::WEXBaseElement, public wex::QVTextViewTarget {
 public:
  std::vector<std::string> events;
  void mouseUpWithCharacterIndex(const ns::Event&, int index) override {
    events.push_back("up " + std::to_string(index));
  }
  void mouseEnteredWithCharacterIndex(const ns::Event&, int index) override {
    events.push_back("entered " + std::to_string(index));
  }
  void mouseExitedText(const ns::Event&) override { events.push_back("exited"); }
};

TEST(TextView, ALinkOverTwoLinesIsTrackedOnEachLine) {
  test::UseProjectFonts();
  wex_test::OffscreenStage stage(200, 100);
  auto view = ns::make<QVTextView>(MakeRect(10, 10, 90, 80));
  stage.content()->addSubview(view);
  cg::TextAttributes attributes;
  attributes.font = cg::Font::fontWithName("DejaVu Sans", 16);
  cg::ParagraphStyle paragraph = cg::ParagraphStyle::defaultParagraphStyle();
  paragraph.lineBreakMode = cg::LineBreakMode::WordWrapping;
  attributes.paragraphStyle = paragraph;
  // "go here now" wraps after "go here": the link "here now" is on both lines.
  view->setAttributedString(cg::AttributedString("go here now", attributes));
  auto target = ns::make<RecordingTarget>();
  view->setEventTarget(target.get());
  view->setTrackRanges({{cg::Range{3, 8}, ns::Cursor::pointingHandCursor()}});
  ASSERT_EQ(view->trackingRectTags().size(), 2u);
  ASSERT_EQ(view->textCursorRects().size(), 2u);
  const ns::Rect first = view->textCursorRects()[0].first;
  const ns::Rect second = view->textCursorRects()[1].first;
  EXPECT_LT(first.maxY(), second.maxY());
  for (const auto& [rect, cursor] : view->textCursorRects()) EXPECT_EQ(cursor, ns::Cursor::pointingHandCursor());

  ns::EventInjector injector(stage.window());
  // Into the first line's rectangle near its left end ("h" of "here"), then
  // into the second line's at its left end ("n" of "now").
  auto inWindow = [&](ns::Point p) { return view->convertPointToView(p, nullptr); };
  injector.moveTo(inWindow(ns::MakePoint(first.minX() + 2, first.midY())));
  injector.moveTo(inWindow(ns::MakePoint(second.minX() + 2, second.midY())));
  injector.click(inWindow(ns::MakePoint(second.minX() + 2, second.midY())));
  EXPECT_EQ(target->events, (std::vector<std::string>{"entered 3", "exited", "entered 8", "up 8"}));
  view->setEventTarget(nullptr);
}

}  // namespace
