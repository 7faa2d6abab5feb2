// The image view: tile rectangles per stretch mode, the nine-grid cut probed
// on pictures whose nine regions have distinct colours, opacity, tint, and
// the animation stepped on the virtual clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/views/WEXImageView.h"
#include "tests/lib/support/OffscreenStage.h"
#include "tests/lib/support/WEXTestPictures.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

using ns::MakeRect;
using wex::NSTileEnumerator;
using wex::WEXAnimatedImage;
using wex::WEXImageView;

// One row of the tile table: the picture's size in frame, the view's size, the two stretch mode
// numbers, and the rectangles the enumerator must give, in that order. Each row becomes a test of
// its own, so adding a case means adding a row and nothing else.
struct TileCase {
  const char* name;
  ns::Size frame, view;
  int horizontal, vertical;
  std::vector<ns::Rect> tiles;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TileCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const TileCase& c, std::ostream* os) { *os << c.name; }

class TileRectangles : public ::testing::TestWithParam<TileCase> {};

TEST_P(TileRectangles, InOrder) {
  const TileCase& c = GetParam();
  NSTileEnumerator tiles(c.frame, c.view, c.horizontal, c.vertical);
  std::vector<ns::Rect> got;
  while (const auto tile = tiles.nextObject()) {
    got.push_back(*tile);
    // Ends the test if the enumerator never runs out, as could happen with a tile 0 wide that
    // advances by nothing. The longest list in the table has 12 tiles, so 100 is far out of reach
    // for a correct run.
    ASSERT_LT(got.size(), 100u);
  }
  EXPECT_EQ(got, c.tiles);
}

// Tiles of 30 x 20 over a view of 100 x 50: four columns start at 0, 30, 60 and 90, three rows at
// 0, 20 and 40. The last column reaches 120 and the last row 60, because tiles keep their full
// size beyond the view's edges. The order is left to right, then upward.
std::vector<ns::Rect> twelveTiles() {
  std::vector<ns::Rect> tiles;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col) tiles.push_back(MakeRect(30.0f * col, 20.0f * row, 30, 20));
  return tiles;
}

// Mode 0 centres, 1 stretches, 2 tiles and 3 is the nine-grid, chosen separately for each axis.
// Centring 40 x 30 in 100 x 50 leaves (100 - 40) / 2 = 30 and (50 - 30) / 2 = 10. With y upward, a
// picture 80 high is pinned to the top of a view 50 high by starting at 50 - 80 = -30. The
// nine-grid is a single rectangle here, since the cutting happens when the view draws.
const TileCase kTiles[] = {
    {"Center", {40, 30}, {100, 50}, 0, 0, {MakeRect(30, 10, 40, 30)}},
    // Larger than the view: pinned to the top-left corner.
    {"CenterLarger", {140, 80}, {100, 50}, 0, 0, {MakeRect(0, -30, 140, 80)}},
    {"Stretch", {40, 30}, {100, 50}, 1, 1, {MakeRect(0, 0, 100, 50)}},
    {"NineGrid", {21, 21}, {100, 40}, 3, 3, {MakeRect(0, 0, 100, 40)}},
    {"TileFromTheBottomLeft", {30, 20}, {100, 50}, 2, 2, twelveTiles()},
    {"TileByCenter",
     {30, 20},
     {100, 50},
     2,
     0,
     {MakeRect(0, 15, 30, 20), MakeRect(30, 15, 30, 20), MakeRect(60, 15, 30, 20), MakeRect(90, 15, 30, 20)}},
    {"UnknownModeIsCenter", {40, 30}, {100, 50}, 7, 7, {MakeRect(30, 10, 40, 30)}},
    {"TileWithoutWidthEnds", {0, 20}, {100, 50}, 2, 0, {MakeRect(0, 15, 0, 20)}},
};

// The case names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, TileRectangles, ::testing::ValuesIn(kTiles),
                         [](const ::testing::TestParamInfo<TileCase>& info) { return std::string(info.param.name); });

// Nine colours, one per region: columns left of, at and right of the middle
// column, rows above, at and below the middle row.
const cg::Pixel kRegions[3][3] = {
    {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}},        // nw, n, ne
    {{255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}},  // w, fill, e
    {{0, 0, 0, 255}, {128, 128, 128, 255}, {255, 128, 0, 255}},    // sw, s, se
};
// Indexes into kRegions as [row][column]. Middle names the middle column; the middle row is
// written as a plain 1.
enum { West = 0, Middle = 1, East = 2 };
enum { North = 0, South = 2 };

// Picture rows count from the top, so y = 0 falls in the north row. Integer halves put the middle
// at width / 2: 21 columns split into 10, 1 and 10, but 20 split into 10, 1 and 9, which makes the
// right and bottom pieces one pixel smaller.
cg::Image nineRegions(int width, int height) {
  const int h = width / 2, l = height / 2;
  return wex_test::pictureOf(width, height, [=](int x, int y) {
    const int col = x < h ? 0 : x == h ? 1 : 2;
    const int row = y < l ? 0 : y == l ? 1 : 2;
    return kRegions[row][col];
  });
}

class ImageViewDrawing : public ::testing::Test {
 protected:
  ImageViewDrawing() : stage(140, 70) {}
  // Puts a view of the given size at (10, 10) on the stage. The probes use the view's own
  // coordinates, so that offset never appears in them. A count in frames above 1 treats the
  // picture as a strip of that many frames side by side.
  ns::Ref<WEXImageView> show(const cg::Image& picture, ns::Size size, int horizontal, int vertical, int frames = 1) {
    auto view = ns::make<WEXImageView>(MakeRect(10, 10, size.width, size.height));
    view->setAnimatedImage(WEXAnimatedImage::animatedImageWithImageFrameCount(picture, frames));
    view->setStretchModeHorizontalVertical(horizontal, vertical);
    stage.content()->addSubview(view);
    return view;
  }
  wex_test::OffscreenStage stage;
};

TEST_F(ImageViewDrawing, NineGridKeepsTheCornersAndStretchesTheMiddleBands) {
  auto view = show(nineRegions(21, 21), {100, 40}, 3, 3);
  stage.snapshot("image-view-nine-grid");
  struct Probe {
    float x, y;  // in the view, y upward
    int row, col;
  };
  // Corners 10 x 10, edges 80 wide and 20 high, the centre 80 x 20.
  const Probe probes[] = {{0, 39, North, West},    {9, 30, North, West},  {10, 39, North, Middle},
                          {89, 30, North, Middle}, {90, 39, North, East}, {99, 30, North, East},
                          {0, 29, 1, West},        {9, 10, 1, West},      {10, 29, 1, Middle},
                          {89, 10, 1, Middle},     {90, 29, 1, East},     {99, 10, 1, East},
                          {0, 9, South, West},     {9, 0, South, West},   {10, 9, South, Middle},
                          {89, 0, South, Middle},  {90, 9, South, East},  {99, 0, South, East}};
  // The two probes of each region sit at its opposite corners, so a cut misplaced by one pixel
  // shows up. The top pieces, for example, cover y from 40 - 10 = 30 to 39.
  for (const Probe& p : probes) EXPECT_TRUE(stage.pixelNear(view.get(), p.x, p.y, kRegions[p.row][p.col]));
}

TEST_F(ImageViewDrawing, NineGridOfAnEvenPictureStretchesItsRightAndBottomPieces) {
  // 20 x 20 in 20 x 20: the middle bands are 0 wide, the 9-pixel right and
  // bottom pieces fill 10.
  auto view = show(nineRegions(20, 20), {20, 20}, 3, 3);
  stage.snapshot("image-view-nine-grid-even");
  // The left and top pieces take 10 of the 20 points and leave nothing for the middle bands, so
  // north-west at x = 9 meets north-east at x = 10 directly. Likewise y = 10 is the lowest line of
  // the top pieces and y = 9 the highest of the bottom ones.
  EXPECT_TRUE(stage.pixelNear(view.get(), 9, 10, kRegions[North][West]));
  EXPECT_TRUE(stage.pixelNear(view.get(), 10, 10, kRegions[North][East]));
  EXPECT_TRUE(stage.pixelNear(view.get(), 19, 19, kRegions[North][East]));
  EXPECT_TRUE(stage.pixelNear(view.get(), 10, 9, kRegions[South][East]));
  EXPECT_TRUE(stage.pixelNear(view.get(), 0, 0, kRegions[South][West]));
}

TEST_F(ImageViewDrawing, NineGridOfAnOddPictureAtItsOwnSizeIsUnscaled) {
  auto view = show(nineRegions(21, 21), {21, 21}, 3, 3);
  stage.snapshot("image-view-nine-grid-odd");
  // The middle bands are 21 - 10 - 10 = 1 wide and high, so the fill colour covers just the pixel
  // (10, 10), and its diagonal neighbours already belong to the corners.
  EXPECT_TRUE(stage.pixelNear(view.get(), 10, 10, kRegions[1][Middle]));
  EXPECT_TRUE(stage.pixelNear(view.get(), 10, 20, kRegions[North][Middle]));
  EXPECT_TRUE(stage.pixelNear(view.get(), 9, 11, kRegions[North][West]));
  EXPECT_TRUE(stage.pixelNear(view.get(), 11, 9, kRegions[South][East]));
}

TEST_F(ImageViewDrawing, NineGridLargerThanTheViewStretchesTheFrame) {
  auto view = show(nineRegions(21, 21), {15, 15}, 3, 3);
  stage.snapshot("image-view-nine-grid-larger");
  // Two corners of 10 need 20 points and the view has 15, so the picture is scaled whole by 15 /
  // 21. Scaling mixes neighbouring pixels, hence the wider tolerance of 8.
  EXPECT_TRUE(stage.pixelNear(view.get(), 1, 13, kRegions[North][West], 8));
  EXPECT_TRUE(stage.pixelNear(view.get(), 13, 1, kRegions[South][East], 8));
  // Stretched, not cut: the picture's right column reaches the view's right edge.
  EXPECT_TRUE(stage.pixelNear(view.get(), 14, 13, kRegions[North][East], 8));
}

TEST_F(ImageViewDrawing, CenterAndTilePlaceThePictureAtItsOwnSize) {
  const cg::Image red = wex_test::pictureOf(30, 20, [](int, int) { return test::kRed; });
  auto centred = show(red, {60, 40}, 0, 0);
  stage.snapshot("image-view-center");
  // The margins are (60 - 30) / 2 = 15 and (40 - 20) / 2 = 10, so red covers x 15 to 44 and y 10
  // to 29. The probes lie just inside and just outside that area.
  EXPECT_TRUE(stage.pixelNear(centred.get(), 15, 10, test::kRed));
  EXPECT_TRUE(stage.pixelNear(centred.get(), 44, 29, test::kRed));
  EXPECT_TRUE(stage.pixelNear(centred.get(), 14, 10, test::kWhite));
  EXPECT_TRUE(stage.pixelNear(centred.get(), 45, 30, test::kWhite));
  centred->setStretchModeHorizontalVertical(2, 2);
  centred->setNeedsDisplay(true);
  stage.snapshot("image-view-tile");
  // Two tiles each way fill 60 x 40 exactly, so the corners that centring left white are now red.
  EXPECT_TRUE(stage.pixelNear(centred.get(), 0, 0, test::kRed));
  EXPECT_TRUE(stage.pixelNear(centred.get(), 59, 39, test::kRed));
}

TEST_F(ImageViewDrawing, OpacityOverAnOpaqueBackground) {
  auto view = show(wex_test::pictureOf(20, 20, [](int, int) { return test::kBlue; }), {20, 20}, 1, 1);
  view->viewHelper()->setBackgroundColor(cg::Color::White(1));
  // A whole number of 255ths makes the expected blend come out at whole byte values.
  view->setOpacity(128.0f / 255);
  stage.snapshot("image-view-opacity");
  // 128/255 blue over white: red and green keep 127 of 255.
  EXPECT_TRUE(stage.pixelNear(view.get(), 10, 10, {127, 127, 255, 255}, 2));
}

TEST_F(ImageViewDrawing, TheNineGridCutsTheCurrentFrameTinted) {
  // Two 21 x 21 frames: grey, then black; tinted blue.
  const cg::Image strip = wex_test::pictureOf(42, 21, [](int x, int) {
    return x < 21 ? cg::Pixel{128, 128, 128, 255} : cg::Pixel{0, 0, 0, 255};
  });
  auto image = WEXAnimatedImage::animatedImageWithImageFrameCount(strip, 2);
  image->setTintColor(cg::Color::RGBA(0, 0, 1));
  auto view = ns::make<WEXImageView>(MakeRect(10, 10, 60, 40));
  view->setAnimatedImage(image);
  view->setStretchModeHorizontalVertical(3, 3);
  stage.content()->addSubview(view);
  stage.snapshot("image-view-nine-grid-tinted");
  // A corner piece, the centre and the opposite corner must all carry the tint. Only a clear lead
  // of blue over red is asked for, which leaves the exact tint formula open.
  for (const ns::Point p : {ns::MakePoint(2, 2), ns::MakePoint(30, 20), ns::MakePoint(57, 37)}) {
    const cg::Pixel pixel = stage.pixelAt(view.get(), p.x, p.y);
    EXPECT_GT(pixel.blue, pixel.red + 60) << p.x << ", " << p.y;
  }
  ns::VirtualTime time;
  view->setAnimationRunning(true);
  time.advance(wex::WEXImageView::MinimumStepMs);
  ASSERT_EQ(view->currentAnimationStep(), 1);
  stage.snapshot("image-view-nine-grid-frame-1");
  // The second frame is black and stays black under the tint, so this pixel proves that the
  // nine-grid was cut from the new frame and not from the first.
  EXPECT_TRUE(stage.pixelNear(view.get(), 30, 20, test::kBlack));
  // The clock is declared after the view and is destroyed before it, so the animation is stopped
  // while the clock still exists.
  view->setAnimationRunning(false);
}

TEST_F(ImageViewDrawing, WithoutAFrameOnlyTheBackgroundIsDrawn) {
  const cg::Image red = wex_test::pictureOf(40, 20, [](int, int) { return test::kRed; });
  auto view = show(red, {40, 20}, 1, 1, 2);
  view->viewHelper()->setBackgroundColor(cg::Color::RGBA(0, 1, 0));
  // The script asks for frame 7 of a picture that has only frames 0 and 1, which leaves this view
  // with an image but no frame to draw. The second view has no image at all.
  view->animatedImage()->setScript(wex::WEXAnimationScript::animationScriptWithScript("7"));
  auto empty = ns::make<WEXImageView>(MakeRect(60, 10, 20, 20));
  empty->viewHelper()->setBackgroundColor(cg::Color::RGBA(0, 1, 0));
  stage.content()->addSubview(empty);
  stage.snapshot("image-view-no-frame");
  EXPECT_TRUE(stage.pixelNear(view.get(), 20, 10, test::kGreen));
  EXPECT_TRUE(stage.pixelNear(empty.get(), 10, 10, test::kGreen));
}

// A 40 x 10 strip of four frames, all red, since these tests look at step numbers and not at
// pixels. The same duration is used before the repeat, so going from step 3 back to 0 takes as
// long as any other step.
ns::Ref<WEXAnimatedImage> fourFrames(int msPerFrame) {
  auto image = WEXAnimatedImage::animatedImageWithImageFrameCount(
      wex_test::pictureOf(40, 10, [](int, int) { return test::kRed; }), 4);
  image->setDefaultMsPerFrameBeforeRepeat(msPerFrame, msPerFrame);
  return image;
}

TEST(ImageViewAnimation, StepsEachDurationAndKeepsItsStepWhenAskedToRunAgain) {
  ns::VirtualTime time;
  auto view = ns::make<WEXImageView>(MakeRect(0, 0, 40, 10));
  view->setAnimatedImage(fourFrames(100));
  view->setAnimationRunning(true);
  std::vector<int> frames{view->animatedImage()->frameAtStep(view->currentAnimationStep())};
  // Each round waits 99 ms, asks to run again, then waits the last 1 ms. Had the repeated request
  // restarted the timer, only 1 of the 100 ms would have passed and the step would not change.
  // Four rounds also cover the wrap to frame 0.
  for (int i = 0; i < 4; ++i) {
    time.advance(99);
    // A layout pass in between: running again, same image.
    view->setAnimationRunning(true);
    time.advance(1);
    frames.push_back(view->animatedImage()->frameAtStep(view->currentAnimationStep()));
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 0}));
  // A new image starts again from step 0 and keeps running.
  view->setAnimatedImage(fourFrames(100));
  EXPECT_EQ(view->currentAnimationStep(), 0);
  EXPECT_TRUE(view->isAnimating());
  time.advance(100);
  EXPECT_EQ(view->currentAnimationStep(), 1);
  // It moves during a sheet's modal run too.
  time.advance(100, ns::ModalPanelRunLoopMode);
  EXPECT_EQ(view->currentAnimationStep(), 2);
  view->setAnimationRunning(false);
  EXPECT_EQ(view->currentAnimationStep(), 0);
  EXPECT_FALSE(view->isAnimating());
  time.advance(500);
  EXPECT_EQ(view->currentAnimationStep(), 0);
}

TEST(ImageViewAnimation, StepsWithoutADurationWaitTheLeastStep) {
  ns::VirtualTime time;
  auto view = ns::make<WEXImageView>(MakeRect(0, 0, 40, 10));
  view->setAnimatedImage(fourFrames(0));
  view->setAnimationRunning(true);
  // The least step is 16 ms: 15 ms is too short and one more reaches step 1. It keeps a duration
  // of 0 from firing the timer without pause.
  time.advance(15);
  EXPECT_EQ(view->currentAnimationStep(), 0);
  time.advance(1);
  EXPECT_EQ(view->currentAnimationStep(), 1);
  time.advance(16);
  EXPECT_EQ(view->currentAnimationStep(), 2);
  view->setAnimationRunning(false);
}

TEST(ImageViewAnimation, AStillPictureAndAViewLeavingItsWindowDoNotAnimate) {
  ns::VirtualTime time;
  auto view = ns::make<WEXImageView>(MakeRect(0, 0, 40, 10));
  view->setAnimatedImage(WEXAnimatedImage::animatedImageWithImageFrameCount(
      wex_test::pictureOf(10, 10, [](int, int) { return test::kRed; }), 1));
  view->setAnimationRunning(true);
  // With a single frame there is nothing to step through, so the request to run starts no
  // animation.
  EXPECT_FALSE(view->isAnimating());

  wex_test::OffscreenStage stage(50, 20);
  stage.content()->addSubview(view);
  view->setAnimatedImage(fourFrames(100));
  view->setAnimationRunning(true);
  time.advance(100);
  EXPECT_EQ(view->currentAnimationStep(), 1);
  view->removeFromSuperview();
  EXPECT_FALSE(view->isAnimating());
  // A view that goes while running leaves no timer behind.
  view->setAnimationRunning(true);
  view = nullptr;
  // No expectation follows: a timer left behind would fire during this advance, on a view that no
  // longer exists.
  time.advance(500);
}

}  // namespace
