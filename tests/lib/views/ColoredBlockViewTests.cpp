// Coloured blocks show the palette's nine colours in turn, each filling its
// bounds, and keep a colour they are given.

#include <gtest/gtest.h>

#include <vector>

#include "lib/views/ColoredBlockView.h"
#include "tests/lib/support/OffscreenStage.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

using wex::ColoredBlockView;

TEST(ColoredBlockView, ThePaletteInTurnAndAgain) {
  ColoredBlockView::resetColor();
  wex_test::OffscreenStage stage(100, 20);
  std::vector<ns::Ref<ColoredBlockView>> blocks;
  for (int i = 0; i < 10; ++i) {
    blocks.push_back(ns::make<ColoredBlockView>(ns::MakeRect(i * 10.0f, 0, 10, 20)));
    stage.content()->addSubview(blocks.back());
  }
  stage.snapshot("colored-blocks");
  // Red, green, blue, orange, purple, yellow, brown, black, dark grey; then red.
  const cg::Pixel expected[] = {{255, 0, 0, 255},   {0, 255, 0, 255},  {0, 0, 255, 255}, {255, 128, 0, 255},
                                {128, 0, 128, 255}, {255, 255, 0, 255}, {153, 102, 51, 255}, {0, 0, 0, 255},
                                {85, 85, 85, 255},  {255, 0, 0, 255}};
  for (size_t i = 0; i < blocks.size(); ++i) {
    // The whole bounds, edges included.
    EXPECT_TRUE(stage.pixelNear(blocks[i].get(), 0, 0, expected[i])) << i;
    EXPECT_TRUE(stage.pixelNear(blocks[i].get(), 9, 19, expected[i])) << i;
  }
  blocks[0]->setColor(ns::Color::blueColor());
  stage.snapshot("colored-blocks-recoloured");
  EXPECT_TRUE(stage.pixelNear(blocks[0].get(), 5, 10, test::kBlue));
  ColoredBlockView::resetColor();
  EXPECT_EQ(ColoredBlockView::nextColor(), ns::Color::redColor());
}

}  // namespace
