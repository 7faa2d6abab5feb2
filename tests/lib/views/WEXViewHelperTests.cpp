// The helper every element view draws with, probed on offscreen snapshots:
// the outline 1.5 points inside the bounds, fill and border, rounded corners,
// nothing for empty bounds, the focus ring for the chosen view, the debugging
// frame, opacity and the mouse-over cursor.

#include <gtest/gtest.h>

#include "lib/views/QVView.h"
#include "lib/views/WEXViewHelper.h"
#include "tests/lib/support/OffscreenStage.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

using ns::MakeRect;
using test::kBlue;
using test::kRed;
using test::kWhite;
using wex::QVView;
using wex_test::OffscreenStage;

// The focus test asserts that makeFirstResponder succeeds, so the views it puts on the stage have
// to accept the focus.
class Focusable : public QVView {
 public:
  using QVView::QVView;
  bool acceptsFirstResponder() override { return true; }
};

// The frame is in the coordinates of the stage's content view, while the pixel probes below count
// from the view's own corner. For a frame at (10, 10), the probe (0, 0) therefore reads the view's
// first pixel.
ns::Ref<QVView> addView(OffscreenStage& stage, const ns::Rect& frame) {
  auto view = ns::make<Focusable>(frame);
  stage.content()->addSubview(view);
  return view;
}

// Half the pixel covered: the background and the colour mixed.
constexpr cg::Pixel kHalfRed{255, 128, 128, 255};

// In a view 20 wide the outline runs from 1.5 to 18.5. Pixel 1 spans 1 to 2 and is half covered,
// and so is pixel 18. Half red over white leaves 128 in green and blue, while pixels 0 and 19 stay
// white.
TEST(WEXViewHelper, TheFillLeavesTheOutermostPointAndAHalf) {
  OffscreenStage stage(60, 60);
  auto view = addView(stage, MakeRect(10, 10, 20, 20));
  view->viewHelper()->setBackgroundColor(ns::Color::redColor());
  stage.snapshot("helper-fill");
  // These rows lie inside the top and bottom edges, so only the left and right edges affect the
  // result.
  for (float y : {3.0f, 10.0f, 16.0f}) {
    EXPECT_TRUE(stage.pixelNear(view.get(), 0, y, kWhite));
    EXPECT_TRUE(stage.pixelNear(view.get(), 1, y, kHalfRed, 3));
    EXPECT_TRUE(stage.pixelNear(view.get(), 2, y, kRed));
    EXPECT_TRUE(stage.pixelNear(view.get(), 17, y, kRed));
    EXPECT_TRUE(stage.pixelNear(view.get(), 18, y, kHalfRed, 3));
    EXPECT_TRUE(stage.pixelNear(view.get(), 19, y, kWhite));
  }
  EXPECT_TRUE(stage.pixelNear(view.get(), 10, 0, kWhite));
  EXPECT_TRUE(stage.pixelNear(view.get(), 10, 19, kWhite));
}

// A stroke one point wide, centred on an outline at 1.5, covers 1 to 2, which is exactly one
// pixel. That is why the border is pure blue here, where the fill alone gives a mixed colour. On
// the far side it covers 18 to 19.
TEST(WEXViewHelper, TheBorderIsOnePointAlongTheOutline) {
  OffscreenStage stage(60, 60);
  auto view = addView(stage, MakeRect(10, 10, 20, 20));
  view->viewHelper()->setBackgroundColor(ns::Color::redColor());
  view->viewHelper()->setBorderColor(ns::Color::blueColor());
  stage.snapshot("helper-border");
  EXPECT_TRUE(stage.pixelNear(view.get(), 0, 10, kWhite));
  EXPECT_TRUE(stage.pixelNear(view.get(), 1, 10, kBlue));
  EXPECT_TRUE(stage.pixelNear(view.get(), 2, 10, kRed));
  EXPECT_TRUE(stage.pixelNear(view.get(), 18, 10, kBlue));
  EXPECT_TRUE(stage.pixelNear(view.get(), 10, 1, kBlue));
  EXPECT_TRUE(stage.pixelNear(view.get(), 10, 18, kBlue));

  // A border alone: the inside stays as it was.
  view->viewHelper()->setBackgroundColor(std::nullopt);
  // The view has to be drawn again, or the second snapshot could not show the loss of the fill.
  view->setNeedsDisplay(true);
  stage.snapshot("helper-border-only");
  EXPECT_TRUE(stage.pixelNear(view.get(), 1, 10, kBlue));
  EXPECT_TRUE(stage.pixelNear(view.get(), 10, 10, kWhite));
}

TEST(WEXViewHelper, RoundedCornersTakeAtMostFivePoints) {
  // Width and height are those of the view; the outline is 3 smaller each way. For 100 x 20 it is
  // 97 x 17, and half of 17 is 8.5, so the cap of 5 applies. For 100 x 8 half of 5 gives 2.5, and
  // for 4 x 4 half of 1 gives 0.5.
  struct Case {
    float width, height, radius;
  };
  // The radius is the smaller of 5 and half the outline's smaller side.
  for (const Case& c : {Case{100, 20, 5}, Case{100, 8, 2.5f}, Case{8, 100, 2.5f}, Case{4, 4, 0.5f}})
    EXPECT_EQ(wex::WEXViewHelper::roundedCornerRadius(MakeRect(0, 0, c.width, c.height)), c.radius)
        << c.width << " x " << c.height;

  OffscreenStage stage(140, 60);
  auto rounded = addView(stage, MakeRect(10, 10, 100, 20));
  auto square = addView(stage, MakeRect(10, 35, 100, 20));
  for (const auto& view : {rounded, square}) view->viewHelper()->setBackgroundColor(ns::Color::redColor());
  rounded->viewHelper()->setRoundedCorners(true);
  stage.snapshot("helper-rounded");
  // The corner pixel inside the outline is cut away by a radius of 5, not by the square.
  EXPECT_TRUE(stage.pixelNear(rounded.get(), 2, 2, kWhite, 60));
  EXPECT_TRUE(stage.pixelNear(square.get(), 2, 2, kRed));
  // The middles of the four sides and a point just within the corner arc stay fully red, so
  // rounding takes away nothing but the corners.
  for (const auto& [x, y] : {std::pair{2.0f, 10.0f}, {50.0f, 2.0f}, {50.0f, 17.0f}, {97.0f, 10.0f}, {5.0f, 5.0f}})
    EXPECT_TRUE(stage.pixelNear(rounded.get(), x, y, kRed)) << x << ", " << y;
  // In the opposite corner the arc's centre is (93.5, 13.5). The middle of this pixel is about 5.7
  // away, beyond the radius, but the arc still grazes it, hence the wide tolerance.
  EXPECT_TRUE(stage.pixelNear(rounded.get(), 97, 17, kWhite, 60));
}

// One side of zero is enough to make the bounds empty, so one view lacks width and the other
// height. Both have a fill and a border set, so blank pixels can't come from missing colours.
TEST(WEXViewHelper, EmptyBoundsHaveNoOutlineAndDrawNothing) {
  OffscreenStage stage(60, 60);
  auto flat = addView(stage, MakeRect(10, 10, 0, 20));
  auto thin = addView(stage, MakeRect(20, 10, 20, 0));
  for (const auto& view : {flat, thin}) {
    view->viewHelper()->setBackgroundColor(ns::Color::redColor());
    view->viewHelper()->setBorderColor(ns::Color::blueColor());
    EXPECT_EQ(view->viewHelper()->borderPath(), nullptr);
  }
  // The whole stage is searched, since a stray line could also fall outside the views.
  const cg::Image& image = stage.snapshot("helper-empty");
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_TRUE(test::PixelNear(image, x, y, kWhite));
}

TEST(WEXViewHelper, TheOutlineFollowsTheFrameAndTheCornerFlag) {
  OffscreenStage stage(60, 60);
  auto view = addView(stage, MakeRect(0, 0, 20, 20));
  wex::WEXViewHelper* helper = view->viewHelper();
  EXPECT_EQ(helper->borderPath()->boundingBox(), MakeRect(1.5f, 1.5f, 17, 17));
  // The outline has to be worked out anew after a resize: 40 - 3 = 37 wide and 10 - 3 = 7 high.
  view->setFrameSize({40, 10});
  EXPECT_EQ(helper->borderPath()->boundingBox(), MakeRect(1.5f, 1.5f, 37, 7));
  // Comparing pointers shows whether the same path object is kept, which equal boxes could not
  // prove.
  const cg::Path* square = helper->borderPath();
  helper->setRoundedCorners(false);  // unchanged: the outline stays
  EXPECT_EQ(helper->borderPath(), square);
  // Rounding cuts the corners but still touches all four sides, so the box stays the same.
  helper->setRoundedCorners(true);
  EXPECT_EQ(helper->borderPath()->boundingBox(), MakeRect(1.5f, 1.5f, 37, 7));
}

TEST(WEXViewHelper, OpaqueOnlyWithASquareFullyOpaqueBackground) {
  auto view = ns::make<QVView>(MakeRect(0, 0, 10, 10));
  wex::WEXViewHelper* helper = view->viewHelper();
  EXPECT_FALSE(view->isOpaque());
  helper->setBackgroundColor(ns::Color::redColor());
  EXPECT_TRUE(view->isOpaque());
  helper->setBackgroundColor(ns::Color::redColor().withAlpha(0.5));
  EXPECT_FALSE(view->isOpaque());
  // Full opacity is restored first, so that the corner flag alone accounts for the next answer.
  helper->setBackgroundColor(ns::Color::redColor());
  helper->setRoundedCorners(true);
  EXPECT_FALSE(view->isOpaque());
}

TEST(WEXViewHelper, TheFocusRingShowsWhileTheChosenViewHasTheFocus) {
  OffscreenStage stage(80, 60);
  auto view = addView(stage, MakeRect(10, 10, 20, 20));
  auto other = addView(stage, MakeRect(50, 10, 20, 20));
  view->viewHelper()->setBackgroundColor(ns::Color::redColor());
  // The ring colour at 60% over white, inside the view's edge.
  const cg::Pixel ringOverWhite{137, 180, 249, 255};
  // The outermost pixel is probed because the fill never reaches it, so whatever colour appears
  // there comes from the ring.
  stage.snapshot("helper-no-focus");
  EXPECT_TRUE(stage.pixelNear(view.get(), 0, 10, kWhite));

  // Views that take the focus mark themselves for display (the focus changes no pixels by itself).
  ASSERT_TRUE(stage.window()->makeFirstResponder(view.get()));
  view->setNeedsDisplay(true);
  stage.snapshot("helper-focus");
  EXPECT_TRUE(stage.pixelNear(view.get(), 0, 10, ringOverWhite, 3));
  EXPECT_TRUE(stage.pixelNear(view.get(), 10, 19, ringOverWhite, 3));
  EXPECT_TRUE(stage.pixelNear(view.get(), 10, 10, kRed));

  // Drawn for another view: the ring follows that view's focus.
  view->viewHelper()->setInterceptFocusOfView(other.get());
  view->setNeedsDisplay(true);
  stage.snapshot("helper-focus-elsewhere");
  // The window's focus is still on this view, yet its ring is gone, because the helper now asks
  // about the other view.
  EXPECT_TRUE(stage.pixelNear(view.get(), 0, 10, kWhite));
  ASSERT_TRUE(stage.window()->makeFirstResponder(other.get()));
  view->setNeedsDisplay(true);
  // Both views are expected to change, so both are marked before the snapshot.
  other->setNeedsDisplay(true);
  stage.snapshot("helper-focus-intercepted");
  EXPECT_TRUE(stage.pixelNear(view.get(), 0, 10, ringOverWhite, 3));
  EXPECT_TRUE(stage.pixelNear(other.get(), 0, 10, ringOverWhite, 3));  // its own helper draws one too
}

TEST(WEXViewHelper, TheDebugSwitchFramesEveryView) {
  OffscreenStage stage(60, 60);
  auto view = addView(stage, MakeRect(10, 10, 20, 20));
  auto empty = addView(stage, MakeRect(40, 10, 20, 0));
  wex::WEXDebugDrawPanels = true;
  stage.snapshot("helper-debug");
  // The switch is shared by all helpers, so it goes off right after the snapshot and can't affect
  // later tests.
  wex::WEXDebugDrawPanels = false;
  EXPECT_TRUE(stage.pixelNear(view.get(), 0, 10, kRed));
  EXPECT_TRUE(stage.pixelNear(view.get(), 10, 19, kRed));
  // The debugging frame takes the outermost pixel of the bounds and is one pixel wide; it does not
  // follow the inset outline.
  EXPECT_TRUE(stage.pixelNear(view.get(), 1, 10, kWhite));
  view->setNeedsDisplay(true);
  stage.snapshot("helper-debug-off");
  EXPECT_TRUE(stage.pixelNear(view.get(), 0, 10, kWhite));
}

TEST(WEXViewHelper, TheMouseOverCursorCoversTheVisibleRectangle) {
  OffscreenStage stage(60, 60);
  auto view = addView(stage, MakeRect(10, 10, 20, 20));
  // With no cursor chosen the getter falls back to the current one, but a reset registers no
  // rectangle for it.
  EXPECT_EQ(view->viewHelper()->mouseOverCursor(), ns::Cursor::currentCursor());
  view->resetCursorRects();
  EXPECT_TRUE(view->cursorRects().empty());
  view->viewHelper()->setMouseOverCursor(ns::Cursor::pointingHandCursor());
  view->resetCursorRects();
  ASSERT_EQ(view->cursorRects().size(), 1u);
  // The rectangle is in the view's own coordinates, so it starts at zero although the frame starts
  // at (10, 10).
  EXPECT_EQ(view->cursorRects()[0].rect, MakeRect(0, 0, 20, 20));
  EXPECT_EQ(view->cursorRects()[0].cursor, ns::Cursor::pointingHandCursor());
  EXPECT_EQ(view->viewHelper()->mouseOverCursor(), ns::Cursor::pointingHandCursor());
}

}  // namespace
