// Bullets beside the visible item views: bullet k by the k-th visible item,
// the last bullet for the items beyond the list, top-aligned with the item,
// at the left edge, or 5 points right of the item under right-to-left layout.
// Text comes from the fake layout, which draws each bullet as a box in its colour.

#include <gtest/gtest.h>

#include <vector>

#include "lib/views/WEXBulletedListView.h"
#include "tests/lib/support/FakeTextLayout.h"
#include "tests/lib/support/OffscreenStage.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

using ns::MakeRect;
using test::kBlue;
using test::kRed;
using test::kWhite;
using wex_test::FakeTextLayout;

cg::AttributedString bullet(const char* text, const ns::Color& color) {
  cg::TextAttributes attributes;
  attributes.foregroundColor = color;
  return cg::AttributedString(text, attributes);
}

class BulletedListView : public ::testing::Test {
 protected:
  BulletedListView() : stage(200, 120) {
    list = ns::make<wex::WEXBulletedListView>(MakeRect(0, 0, 25, 25));
    list->setFrame(MakeRect(10, 10, 150, 100));
    stage.content()->addSubview(list);
    // Five items 15 high, 5 apart, from the top; 20 in from the left.
    for (int i = 0; i < 5; ++i) {
      items.push_back(ns::make<ns::View>(MakeRect(20, 80 - 20.0f * i, 60, 15)));
      list->addSubview(items.back());
    }
  }
  wex_test::ScopedFakeTextLayout fakeText;
  wex_test::OffscreenStage stage;
  ns::Ref<wex::WEXBulletedListView> list;
  std::vector<ns::Ref<ns::View>> items;
};

TEST_F(BulletedListView, EachVisibleItemGetsTheNextBulletAndTheLastOneRepeats) {
  list->setBullets({bullet("1.", ns::Color::redColor()), bullet("2.", ns::Color::blueColor())});
  items[2]->setHidden(true);
  stage.snapshot("bullets");
  // A bullet is 2 x 7 wide and 12 high, its top at the item's top (y + 15).
  const float bulletBottom = 15 - FakeTextLayout::kLineHeight;
  auto at = [&](int item, float x, float dy) { return ns::Point{x, items[item]->frame().origin.y + bulletBottom + dy}; };
  EXPECT_TRUE(stage.pixelNear(list.get(), at(0, 0, 0).x, at(0, 0, 0).y, kRed));
  EXPECT_TRUE(stage.pixelNear(list.get(), at(0, 13, 11).x, at(0, 13, 11).y, kRed));
  EXPECT_TRUE(stage.pixelNear(list.get(), at(0, 14, 5).x, at(0, 14, 5).y, kWhite));    // 14 wide
  EXPECT_TRUE(stage.pixelNear(list.get(), at(0, 5, 12).x, at(0, 5, 12).y, kWhite));    // above the item's top
  EXPECT_TRUE(stage.pixelNear(list.get(), at(0, 5, -1).x, at(0, 5, -1).y, kWhite));
  for (int item : {1, 3, 4}) EXPECT_TRUE(stage.pixelNear(list.get(), at(item, 5, 5).x, at(item, 5, 5).y, kBlue)) << item;
  // A hidden item gets no bullet and uses none up.
  EXPECT_TRUE(stage.pixelNear(list.get(), at(2, 5, 5).x, at(2, 5, 5).y, kWhite));
}

TEST_F(BulletedListView, RightToLeftBulletsSitFivePointsRightOfTheirItems) {
  list->setBullets({bullet("1.", ns::Color::redColor())});
  list->setLayoutDirection(1);
  stage.snapshot("bullets-rtl");
  const float y = items[0]->frame().origin.y + 15 - FakeTextLayout::kLineHeight + 5;
  EXPECT_TRUE(stage.pixelNear(list.get(), 84, y, kWhite));
  EXPECT_TRUE(stage.pixelNear(list.get(), 85, y, kRed));  // 20 + 60 + 5
  EXPECT_TRUE(stage.pixelNear(list.get(), 98, y, kRed));
  EXPECT_TRUE(stage.pixelNear(list.get(), 2, y, kWhite));
  // One bullet serves every item.
  for (int item = 1; item < 5; ++item)
    EXPECT_TRUE(stage.pixelNear(list.get(), 90, items[item]->frame().origin.y + 8, kRed)) << item;
}

TEST_F(BulletedListView, NoBulletsDrawNothing) {
  list->setBullets({});
  const cg::Image& image = stage.snapshot("bullets-none");
  for (int y = 0; y < 120; y += 3)
    for (int x = 0; x < 200; x += 3) ASSERT_TRUE(test::PixelNear(image, x, y, kWhite));
}

}  // namespace
