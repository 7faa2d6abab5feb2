// The grid view draws its helper's background and then its border lines,
// each one point wide in its colour, in order.

#include <gtest/gtest.h>

#include "lib/views/WEXGridView.h"
#include "tests/lib/support/OffscreenStage.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

using ns::MakeRect;
using test::kBlue;
using test::kRed;
using test::kWhite;
using wex::GridBorder;

TEST(WEXGridView, BordersAreDrawnOverTheBackground) {
  wex_test::OffscreenStage stage(120, 80);
  auto grid = ns::make<wex::WEXGridView>(MakeRect(10, 10, 100, 60));
  stage.content()->addSubview(grid);
  grid->viewHelper()->setBackgroundColor(ns::Color::greenColor());
  // Half-point positions fill whole pixels: column 20 and row 30.
  grid->setBorders({GridBorder::gridBorderFromToWithColor({20.5f, 0}, {20.5f, 60}, ns::Color::redColor()),
                    GridBorder::gridBorderFromToWithColor({0, 30.5f}, {100, 30.5f}, ns::Color::blueColor())});
  stage.snapshot("grid-lines");
  EXPECT_TRUE(stage.pixelNear(grid.get(), 20, 10, kRed));
  EXPECT_TRUE(stage.pixelNear(grid.get(), 20, 50, kRed));
  EXPECT_TRUE(stage.pixelNear(grid.get(), 19, 10, test::kGreen));
  EXPECT_TRUE(stage.pixelNear(grid.get(), 21, 10, test::kGreen));
  EXPECT_TRUE(stage.pixelNear(grid.get(), 60, 30, kBlue));
  EXPECT_TRUE(stage.pixelNear(grid.get(), 20, 30, kBlue));  // the later line on top
  EXPECT_TRUE(stage.pixelNear(grid.get(), 60, 31, test::kGreen));
  EXPECT_TRUE(stage.pixelNear(grid.get(), 0, 10, kWhite));  // the helper's 1.5-point margin

  grid->setBorders({});
  stage.snapshot("grid-no-lines");
  EXPECT_TRUE(stage.pixelNear(grid.get(), 20, 10, test::kGreen));
  const GridBorder line({1, 2}, {3, 4}, ns::Color::redColor());
  EXPECT_EQ(line.from(), (ns::Point{1, 2}));
  EXPECT_EQ(line.to(), (ns::Point{3, 4}));
}

}  // namespace
