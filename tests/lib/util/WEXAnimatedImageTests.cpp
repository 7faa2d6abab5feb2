// Animated images: frames cut from a strip, step and duration arithmetic with
// and without a script, one cached layer per frame, and the tint.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lib/util/WEXAnimatedImage.h"
#include "tests/lib/support/WEXTestPictures.h"
#include "tests/lib/support/WEXTestSupport.h"
#include "tests/support/PixelProbe.h"

namespace {

using wex::WEXAnimatedImage;
using wex::WEXAnimationScript;

constexpr cg::Pixel kYellow{255, 255, 0, 255};

// 100 x 20 in four bands of 25: red, green, blue (yellow below row 10), black.
cg::Image fourBands() {
  return wex_test::pictureOf(100, 20, [](int x, int y) {
    // Integer division puts x 0 to 24 in band 0 and 25 to 49 in band 1, so each band starts
    // exactly where a frame of a four-frame strip starts.
    switch (x / 25) {
      case 0:
        return test::kRed;
      case 1:
        return test::kGreen;
      case 2:
        // Only this band changes from top to bottom, which lets a test tell an upright frame from
        // a flipped one.
        return y < 10 ? test::kBlue : kYellow;
      default:
        return test::kBlack;
    }
  });
}

TEST(WEXAnimatedImage, FrameSizesAndTheReportOfAnUnevenStrip) {
  struct Case {
    int count;
    int frames;
    float width;
    bool reported;
  };
  // A count of 3 gives 100 / 3 = 33.33 wide frames and a report, while 0 and -3 are taken as one
  // frame of the full width, without a report.
  const Case cases[] = {
      {4, 4, 25, false}, {3, 3, 100.0f / 3, true}, {1, 1, 100, false}, {0, 1, 100, false}, {-3, 1, 100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    // Made before the image and anew for each case, so a report raised while the image is built
    // lands in this case's own list.
    wex_test::RecordingAssertionHandler reports;
    const auto image = WEXAnimatedImage::animatedImageWithImageFrameCount(fourBands(), c.count);
    EXPECT_EQ(image->frameCount(), c.frames);
    EXPECT_FLOAT_EQ(image->frameSize().width, c.width);
    EXPECT_EQ(image->frameSize().height, 20);
    EXPECT_EQ(image->script()->numberOfSteps(), c.frames);
    // With the default script, several frames repeat for as many steps as an int can count,
    // whereas a single frame has just one step to show.
    EXPECT_EQ(image->steps(), c.frames == 1 ? 1 : 2147483647);
    EXPECT_EQ(reports.sourcedMessages(),
              c.reported ? std::vector<std::string>{"lib/util/WEXAnimatedImage: Image width is not an integral "
                                                    "multiple of frame count"}
                         : std::vector<std::string>{});
  }
}

TEST(WEXAnimatedImage, AFrameIsItsPartOfTheStripUpright) {
  const auto image = WEXAnimatedImage::animatedImageWithImageFrameCount(fourBands(), 4);
  // Step 2 of the default script is frame 2, cut from x = 2 * 25 = 50.
  const cg::Layer layer = image->getFrameLayerAtStep(2);
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer.size(), cg::MakeSize(25, 20));
  const cg::Image frame = layer.image();
  // From x 50 to 75: blue over yellow, all of it.
  EXPECT_TRUE(test::PixelNear(frame, 0, 0, test::kBlue));
  // Rows 9 and 10 lie on either side of the colour change, and column 24 is the frame's last (x 74
  // in the strip). An upside-down frame would have yellow here, and one cut too far right would
  // have black.
  EXPECT_TRUE(test::PixelNear(frame, 24, 9, test::kBlue));
  EXPECT_TRUE(test::PixelNear(frame, 0, 10, kYellow));
  EXPECT_TRUE(test::PixelNear(frame, 24, 19, kYellow));
}

// One row of the step table. The test loops over frameAt, so msAt must have the same length or the
// final comparison fails.
struct StepCase {
  const char* name;
  int frames;
  const char* script;  // null: the default script
  int msPerFrame, msBeforeRepeat;
  std::vector<int> frameAt;  // steps 0, 1, ...
  std::vector<int> msAt;
};

// gtest finds this by overload and prints the case name in failure messages instead of the raw
// bytes of the struct.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class AnimatedImageSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(AnimatedImageSteps, FramesAndDurations) {
  const StepCase& c = GetParam();
  // The strip is 10 pixels wide per frame, so it always divides evenly by the frame count.
  const auto image = WEXAnimatedImage::animatedImageWithImageFrameCount(
      wex_test::pictureOf(10 * c.frames, 10, [](int, int) { return test::kRed; }), c.frames);
  if (c.script) image->setScript(WEXAnimationScript::animationScriptWithScript(c.script));
  // These defaults fill in only where the script gives no duration: the first value for ordinary
  // steps, the second for the last step before the repeat.
  image->setDefaultMsPerFrameBeforeRepeat(c.msPerFrame, c.msBeforeRepeat);
  std::vector<int> frames, durations;
  for (size_t step = 0; step < c.frameAt.size(); ++step) {
    frames.push_back(image->frameAtStep(static_cast<int>(step)));
    durations.push_back(image->msAtStep(static_cast<int>(step)));
  }
  EXPECT_EQ(frames, c.frameAt);
  EXPECT_EQ(durations, c.msAt);
}

// Steps wrap at the script's length: "0-3:100,3:500" has five steps, so step 5 is step 0 again. In
// "0-2:50,1" the last step has no duration of its own and takes the 1000 ms repeat wait, while the
// three before it keep their 50. An empty script answers frame -1 with the ordinary 100 ms, not
// the repeat wait.
const StepCase kSteps[] = {
    {"FourFramesInTurn", 4, nullptr, 100, 1000, {0, 1, 2, 3, 0}, {100, 100, 100, 1000, 100}},
    {"OneFrameNeverAdvances", 1, nullptr, 100, 1000, {0, 0}, {2147483647, 2147483647}},
    {"ScriptDurationsWin", 4, "0-3:100,3:500", 40, 90, {0, 1, 2, 3, 3, 0}, {100, 100, 100, 100, 500, 100}},
    {"BackwardsWithTheDefaults", 8, "5-2", 40, 90, {5, 4, 3, 2, 5}, {40, 40, 40, 90, 40}},
    {"TheLastStepWaitsForTheRepeat", 4, "0-2:50,1", 100, 1000, {0, 1, 2, 1, 0}, {50, 50, 50, 1000, 50}},
    {"AFrameOutsideTheStrip", 4, "7", 100, 1000, {7, 7}, {1000, 1000}},  // its one step is the last
    {"AnEmptyScriptIsStepZero", 4, "", 100, 1000, {-1, -1}, {100, 100}},
};

// gtest builds test names from the returned text, so case names must be unique and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, AnimatedImageSteps, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST(WEXAnimatedImage, NegativeStepsAreStepZeroAndFramesOutsideTheStripHaveNoLayer) {
  const auto image = WEXAnimatedImage::animatedImageWithImageFrameCount(fourBands(), 4);
  // A negative step is clamped, not wrapped: wrapping -5 over four frames would give 3.
  EXPECT_EQ(image->frameAtStep(-5), 0);
  image->setScript(WEXAnimationScript::animationScriptWithScript("7"));
  EXPECT_FALSE(image->getFrameLayerAtStep(0));
  // The second minus is a sign: the range runs from 0 down to -1, so step 1 asks for frame -1.
  image->setScript(WEXAnimationScript::animationScriptWithScript("0--1"));
  EXPECT_FALSE(image->getFrameLayerAtStep(1));
  // No strip: frames but no layers.
  const auto empty = WEXAnimatedImage::animatedImageWithImageFrameCount(cg::Image(), 2);
  // The frame count of 2 is accepted, but without a picture there is no width to divide, so the
  // size is zero and no layer can be cut.
  EXPECT_EQ(empty->frameSize(), cg::MakeSize(0, 0));
  EXPECT_FALSE(empty->getFrameLayerAtStep(0));
}

TEST(WEXAnimatedImage, EachFrameLayerIsMadeOnce) {
  const auto image = WEXAnimatedImage::animatedImageWithImageFrameCount(fourBands(), 4);
  const cg::Layer first = image->getFrameLayerAtStep(1);
  ASSERT_TRUE(first);
  // Step 5 shows frame 1 again; a tint set later does not remake it.
  image->setTintColor(cg::Color::RGBA(0, 0, 1));
  // 5 modulo 4 is 1, so this asks for the frame already held in first.
  const cg::Layer again = image->getFrameLayerAtStep(5);
  // Equal contexts show that the same layer came back, not an equal copy drawn again.
  EXPECT_EQ(again.context(), first.context());
  // Still green: the blue tint works only on layers made after it was set.
  EXPECT_TRUE(test::PixelNear(again.image(), 5, 5, test::kGreen));
  EXPECT_NE(image->getFrameLayerAtStep(2).context(), first.context());
}

double luminosity(const cg::Pixel& p) { return 0.3 * p.red + 0.59 * p.green + 0.11 * p.blue; }

TEST(WEXAnimatedImage, TheTintTakesHueAndSaturationAndKeepsLightnessAndAlpha) {
  // Columns: mid grey, dark red, light green at half alpha, transparent.
  const cg::Pixel sources[] = {{128, 128, 128, 255}, {128, 0, 0, 255}, {160, 255, 160, 128}, {0, 0, 0, 0}};
  const cg::Image frame = wex_test::pictureOf(4, 1, [&](int x, int) { return sources[x]; });
  const auto image = WEXAnimatedImage::animatedImageWithImageFrameCount(frame, 1);
  // Must come before the first request for a layer, because a layer already made keeps the look it
  // was made with.
  image->setTintColor(cg::Color::RGBA(0, 0, 1));  // blue: red and green equal, blue the largest
  const cg::Layer layer = image->getFrameLayerAtStep(0);
  ASSERT_TRUE(layer);
  const cg::Image tinted = layer.image();
  // Colour is compared only in the two opaque columns; the other two are checked for alpha alone.
  for (int x = 0; x < 2; ++x) {
    SCOPED_TRACE(x);
    const cg::Pixel p = tinted.pixelAt(x, 0);
    EXPECT_EQ(p.alpha, 255);
    EXPECT_NEAR(luminosity(p), luminosity(sources[x]), 2.5);
    EXPECT_NEAR(p.red, p.green, 2);
    EXPECT_GT(p.blue, p.red + 60);
  }
  EXPECT_NEAR(tinted.pixelAt(2, 0).alpha, 128, 2);
  EXPECT_EQ(tinted.pixelAt(3, 0).alpha, 0);
}

}  // namespace
