// The drawn progress bar: the filled share of the value (clamped to the track,
// nothing for an empty range), the sweep that moves one step per 0.05 seconds
// of virtual time in every common mode and stops with the animation or the
// view, and the fill drawn where it says.

#include <gtest/gtest.h>

#include <ostream>

#include "port/appkit/OffscreenBackend.h"
#include "port/appkit/ProgressIndicator.h"
#include "port/appkit/RunLoop.h"
#include "port/appkit/Window.h"
#include "tests/support/PixelProbe.h"

namespace {

using namespace ns;

struct FillCase {
  const char* name;
  double min, max, value;
  Rect filled;
};
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class DeterminateFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(DeterminateFill, CoversTheValuesShareOfTheTrack) {
  const FillCase& c = GetParam();
  // A 1-point bezel around a 100 by 10 track.
  auto bar = make<ProgressIndicator>(MakeRect(0, 0, 102, 12));
  bar->setIndeterminate(false);
  bar->setMinValue(c.min);
  bar->setMaxValue(c.max);
  bar->setDoubleValue(c.value);
  EXPECT_EQ(bar->filledRect(), c.filled);
}

INSTANTIATE_TEST_SUITE_P(ProgressIndicator, DeterminateFill,
                         ::testing::Values(FillCase{"Half", 0, 100, 50, MakeRect(1, 1, 50, 10)},
                                           FillCase{"OffsetRange", 50, 150, 75, MakeRect(1, 1, 25, 10)},
                                           FillCase{"AboveTheMaximum", 0, 100, 250, MakeRect(1, 1, 100, 10)},
                                           FillCase{"BelowTheMinimum", 0, 100, -20, Rect{}},
                                           FillCase{"EmptyRange", 10, 10, 10, Rect{}},
                                           FillCase{"ReversedRange", 100, 0, 50, Rect{}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgressIndicator, TheSweepStepsOnTheTimerInEveryCommonModeUntilStopped) {
  VirtualTime time;
  auto bar = make<ProgressIndicator>(MakeRect(0, 0, 102, 12));
  EXPECT_TRUE(bar->isIndeterminate());
  EXPECT_EQ(bar->filledRect(), Rect{});  // not animating: nothing sweeps
  bar->startAnimation();
  EXPECT_TRUE(bar->isAnimating());
  EXPECT_FLOAT_EQ(bar->animationPhase(), 0);
  time.advance(60);
  EXPECT_FLOAT_EQ(bar->animationPhase(), 0.05f);
  // Seven steps: a quarter-wide block (25) travelling 125 points has its left
  // edge at 1 - 25 + 125 x 0.35 = 19.75.
  time.advance(300, ModalPanelRunLoopMode);
  EXPECT_NEAR(bar->animationPhase(), 0.35f, 1e-4);
  const Rect block = bar->filledRect();
  EXPECT_NEAR(block.origin.x, 19.75, 1e-3);
  EXPECT_NEAR(block.size.width, 25, 1e-3);
  // Twenty steps make a round.
  time.advance(650, EventTrackingRunLoopMode);
  EXPECT_NEAR(bar->animationPhase(), 0, 1e-4);
  bar->stopAnimation();
  time.advance(500);
  EXPECT_NEAR(bar->animationPhase(), 0, 1e-4);
  EXPECT_FALSE(bar->isAnimating());
}

TEST(ProgressIndicator, AViewThatGoesWhileAnimatingStopsItsTimer) {
  VirtualTime time;
  auto bar = make<ProgressIndicator>(MakeRect(0, 0, 50, 10));
  bar->startAnimation();
  time.advance(100);
  bar = nullptr;
  time.advance(500);  // the timer reaches nothing (ASan watches)
  SUCCEED();
}

TEST(ProgressIndicator, DrawsTheBezelTrackAndFill) {
  auto window = make<Window>(MakeRect(0, 0, 120, 30), TitledWindowMask);
  window->makeKeyAndOrderFront();
  auto bar = make<ProgressIndicator>(MakeRect(10, 10, 102, 12));
  bar->setIndeterminate(false);
  bar->setDoubleValue(50);
  window->contentView()->addSubview(bar);
  const cg::Image shot = OffscreenBackend::current()->snapshot(window.get());
  const Color fill = Color::keyboardFocusIndicatorColor();
  const cg::Pixel blue{static_cast<uint8_t>(fill.red * 255 + 0.5), static_cast<uint8_t>(fill.green * 255 + 0.5),
                       static_cast<uint8_t>(fill.blue * 255 + 0.5), 255};
  // Window rows count from the top: the bar's rows are 30 - 22 .. 30 - 10.
  EXPECT_TRUE(test::PixelNear(shot, 30, 15, blue, 3));
  EXPECT_TRUE(test::PixelNear(shot, 90, 15, test::kWhite, 3));
  EXPECT_TRUE(test::PixelNear(shot, 10, 15, cg::Pixel{128, 128, 128, 255}, 3));
}

}  // namespace
