// The Image element: ImageId with its query, the ".png" rule, mirroring,
// opacity, the properties that drop the picture, bad pictures, and the
// animation kept across layout passes. Pictures are drawn by the tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/elements/WEXImage.h"
#include "lib/util/WEXParserImp.h"
#include "lib/views/WEXImageView.h"
#include "tests/lib/support/OffscreenStage.h"
#include "tests/lib/support/TestHost.h"
#include "tests/lib/support/WEXTestKinds.h"
#include "tests/lib/support/WEXTestPictures.h"
#include "tests/lib/support/WEXTestSupport.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/TempRoots.h"

namespace {

using ns::MakeSize;
using wex::WEXBaseElement;
using wex::WEXImage;

// The lambda ignores its coordinates, so every pixel is the same and a test may sample any point
// of the picture.
cg::Image solid(int width, int height, cg::Pixel colour) {
  return wex_test::pictureOf(width, height, [=](int, int) { return colour; });
}

// Holds the temporary picture folder, the host that serves it and the parser. Members are built in
// declaration order: roots must exist before host, which takes its path, and host before parser,
// which keeps its address. Destruction runs the other way, so the parser goes while its host is
// still there.
class Images : public ::testing::Test {
 protected:
  Images() : host(roots.Root()), parser(ns::make<wex::WEXParserImp>(&host)) {
    folder = roots.Root() + "/images";
    // 4 frames of 10 x 10: red, green, blue, black.
    const cg::Pixel bands[] = {test::kRed, test::kGreen, test::kBlue, test::kBlack};
    // Integer division picks the band: x = 25 gives index 2, blue. With AnimationFrames="4" each
    // frame is a single colour.
    wex_test::writePicture(wex_test::pictureOf(40, 10, [&](int x, int) { return bands[x / 10]; }), folder, "strip.png");
    // 120 divides evenly by both frame counts used on it: 12 frames are 10 wide, 6 frames are 20
    // wide.
    wex_test::writePicture(solid(120, 10, test::kRed), folder, "spinner.png");
    // Red with a green first column, then blue; the top row white.
    wex_test::writePicture(wex_test::pictureOf(40, 10,
                                               [](int x, int y) {
                                                 // The row is tested before the column, so the corner
                                                 // pixel (0, 0) is white and not green. No mirror
                                                 // image of this picture equals the original, which
                                                 // is what lets the flip test tell them apart.
                                                 if (y == 0) return test::kWhite;
                                                 return x == 0 ? test::kGreen : x < 20 ? test::kRed : test::kBlue;
                                               }),
                           folder, "pic.png");
    // The file does exist under this name, so the case that expects no picture for x.PNG fails to
    // load because of the suffix and not because of a missing file.
    wex_test::writePicture(solid(10, 10, test::kRed), folder, "x.PNG");
  }
  // The parser's Ref ends with this function; the returned Ref is what keeps the tree alive. A
  // root that is not a WEXBaseElement makes the cast null, so callers check the result before
  // using it.
  ns::Ref<WEXBaseElement> load(const std::string& markup) {
    const ns::Ref<wex::WEXElement> root = parser->loadBytes(markup.data(), markup.size());
    return ns::Ref<WEXBaseElement>(dynamic_cast<WEXBaseElement*>(root.get()));
  }
  // Makes the Image the root of its own tree and runs no layout pass. Tests that use it load the
  // picture themselves with ensureImageLoaded.
  ns::Ref<WEXImage> image(const std::string& attributes) {
    const auto root = load("<Image " + attributes + " />");
    return ns::Ref<WEXImage>(dynamic_cast<WEXImage*>(root.get()));
  }
  // Folds name and file flag into one string, so a single comparison checks both. Repeated
  // requests are kept, in order: asking twice for strip.png gives two entries and fails a
  // comparison with a one-element list.
  std::vector<std::string> askedNames() const {
    std::vector<std::string> names;
    for (const auto& call : host.calls)
      if (call.name == "imageByNameIsFile") names.push_back(call.text + (call.flag ? " (file)" : ""));
    return names;
  }

  test::TempRoots roots;
  std::string folder;
  wex_test::RegisteredKinds kinds;
  wex_test::TestHost host;
  ns::Ref<wex::WEXParserImp> parser;
};

TEST_F(Images, ImageRegistersAsItself) {
  const auto element = image(R"(ImageId="strip.png")");
  ASSERT_TRUE(element);
  EXPECT_EQ(element->elementName(), Ryx::String("Image"));
  // The markup gives no DisabledOpacity, so this is the default. OpacityFollowsTheDisabledState
  // relies on the same 128.
  EXPECT_EQ(element->intValueForProperty("DisabledOpacity"), 128);
}

struct QueryCase {
  const char* name;
  const char* attributes;
  const char* asked;  // the name the host is asked for
  int frames;         // 0: no picture
  // Not looked at when frames is 0, because the test returns before it.
  int msAtFirstStep;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// QueryCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.name; }

class ImageIdQuery : public Images, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(ImageIdQuery, SetsWhatTheElementHasNoValueFor) {
  const QueryCase& c = GetParam();
  const auto element = image(c.attributes);
  ASSERT_TRUE(element);
  // Has to come before askedNames, since loading is what makes the element ask the host.
  EXPECT_EQ(element->ensureImageLoaded(), c.frames > 0);
  // Also proves that the query is cut off the name, and that one load asks exactly once, even when
  // no picture comes back.
  EXPECT_EQ(askedNames(), std::vector<std::string>{c.asked});
  if (c.frames == 0) return;
  EXPECT_EQ(element->animatedImage()->frameCount(), c.frames);
  EXPECT_EQ(element->animatedImage()->msAtStep(0), c.msAtFirstStep);
}

// An attribute beats the query item of the same name and leaves the others alone:
// AnimationFrames="6" replaces the 12, while the query's 80 ms stays. The rows with one frame
// expect 2147483647, the largest signed 32-bit integer, even where the query says
// MillisecondsPerFrame=5.
const QueryCase kQueries[] = {
    {"FramesAndDuration", R"(ImageId="spinner.png?AnimationFrames=12,MillisecondsPerFrame=80")", "spinner.png", 12, 80},
    {"ExplicitFramesWin", R"(ImageId="spinner.png?AnimationFrames=12,MillisecondsPerFrame=80" AnimationFrames="6")",
     "spinner.png", 6, 80},
    {"ExplicitDurationWins",
     R"(ImageId="spinner.png?AnimationFrames=12,MillisecondsPerFrame=80" MillisecondsPerFrame="30")", "spinner.png", 12,
     30},
    // A blank after "?" belongs to the name: " AnimationFrames" is another property.
    {"ABlankIsPartOfTheName", R"(ImageId="strip.png? AnimationFrames=4")", "strip.png", 1, 2147483647},
    {"AnEmptyValueSetsNothing", R"(ImageId="strip.png?AnimationFrames=,MillisecondsPerFrame=5")", "strip.png", 1,
     2147483647},
    {"UpperCaseSuffixIsNotRead", R"(ImageId="x.PNG")", "x.PNG", 0, 0},
    {"Missing", R"(ImageId="none.png")", "none.png", 0, 0},
};

// The name field becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ImageIdQuery, ::testing::ValuesIn(kQueries),
                         [](const ::testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.name); });

std::string replaceRoot(std::string text, const std::string& root) {
  // Each search starts again at the front, so root must not itself contain the marker. The 6 is
  // the marker's length and has to change with it.
  for (size_t at = text.find("@ROOT@"); at != std::string::npos; at = text.find("@ROOT@")) text.replace(at, 6, root);
  return text;
}

// The temporary root is known only at run time, so the literal carries a marker that replaceRoot
// fills in. The "file:" prefix and the query are both gone from the name the host sees, yet the
// query still sets the four frames.
TEST_F(Images, AFilePathIsAskedForWithTheFileFlag) {
  const auto element = image(replaceRoot(R"(ImageId="file:@ROOT@/images/strip.png?AnimationFrames=4")", roots.Root()));
  ASSERT_TRUE(element->ensureImageLoaded());
  EXPECT_EQ(askedNames(), std::vector<std::string>{roots.Root() + "/images/strip.png (file)"});
  EXPECT_EQ(element->animatedImage()->frameCount(), 4);
}

// Shows where the value from the ABlankIsPartOfTheName case went: it is stored under the name with
// the blank, and AnimationFrames keeps its default of 1.
TEST_F(Images, ABlankInTheQueryKeepsItsProperty) {
  const auto element = image(R"(ImageId="strip.png? AnimationFrames=4")");
  element->ensureImageLoaded();
  EXPECT_EQ(element->stringValueForProperty(" AnimationFrames"), Ryx::String("4"));
  EXPECT_EQ(element->intValueForProperty("AnimationFrames"), 1);
}

// Calls parseImageId directly, so no picture is needed. The first ImageId contains no ".png" and
// comes back whole, yet the item after the comma is still applied. In the second, "=3" has no name
// and is skipped without ending the scan, so MillisecondsPerFrame becomes 9.
TEST_F(Images, AnItemWithoutANameIsPassedOverToTheEnd) {
  const auto element = image(R"(ImageId="?=1,AnimationFrames=2")");
  EXPECT_EQ(element->parseImageId(), Ryx::String("?=1,AnimationFrames=2"));
  EXPECT_EQ(element->intValueForProperty("AnimationFrames"), 2);
  const auto middle = image(R"(ImageId="strip.png?AnimationFrames=4,=3,MillisecondsPerFrame=9")");
  EXPECT_EQ(middle->parseImageId(), Ryx::String("strip.png"));
  EXPECT_EQ(middle->intValueForProperty("MillisecondsPerFrame"), 9);
}

TEST_F(Images, AQueryTintNamesABinding) {
  // The binding has to be in the host before the picture is loaded, because the query holds only
  // the name LinkColor and the colour comes from here.
  host.bindings["LinkColor"] = cg::Color::RGBA(0, 0, 1);
  const auto element = image(R"(ImageId="strip.png?TintColor=LinkColor,AnimationFrames=4")");
  ASSERT_TRUE(element->ensureImageLoaded());
  ASSERT_TRUE(element->animatedImage()->tintColor());
  EXPECT_EQ(*element->animatedImage()->tintColor(), cg::Color::RGBA(0, 0, 1));
  // The first frame, red, now has blue's hue.
  const cg::Pixel p = element->animatedImage()->getFrameLayerAtStep(0).image().pixelAt(5, 5);
  // Compares channels instead of an exact colour, so the test does not fix the tint's arithmetic.
  // An untinted red pixel could not pass.
  EXPECT_GT(p.blue, p.red);
}

// Mirroring sends column x to 39 - x: blue 20..39 lands on 0..19, red 1..19 on 20..38 and green 0
// on 39. Cut in two, frame 1 starts at 20, so green is its column 19. Were the frames cut first
// and mirrored one by one, green would end up in frame 0.
TEST_F(Images, FlipsBeforeTheFramesAreCut) {
  const auto horizontal = image(R"(ImageId="pic.png?FlipHorizontal=true,AnimationFrames=2")");
  ASSERT_TRUE(horizontal->ensureImageLoaded());
  // Frame 0 comes from the mirrored strip's left end: the blue half.
  const cg::Image first = horizontal->animatedImage()->getFrameLayerAtStep(0).image();
  const cg::Image second = horizontal->animatedImage()->getFrameLayerAtStep(1).image();
  EXPECT_TRUE(test::PixelNear(first, 0, 5, test::kBlue));
  EXPECT_TRUE(test::PixelNear(second, 19, 5, test::kGreen));
  EXPECT_TRUE(test::PixelNear(second, 18, 5, test::kRed));
  EXPECT_TRUE(test::PixelNear(first, 0, 0, test::kWhite));  // still on top

  // Here the flip comes from an attribute and not from the query. With no frame count the single
  // frame is the whole 40 by 10 picture, and the white row 0 moves to row 9.
  const auto vertical = image(R"(ImageId="pic.png" FlipVertical="true")");
  ASSERT_TRUE(vertical->ensureImageLoaded());
  const cg::Image upsideDown = vertical->animatedImage()->getFrameLayerAtStep(0).image();
  EXPECT_TRUE(test::PixelNear(upsideDown, 5, 9, test::kWhite));
  EXPECT_TRUE(test::PixelNear(upsideDown, 5, 0, test::kRed));
}

TEST_F(Images, OpacityFollowsTheDisabledState) {
  const auto root = load(R"(<OverlapPanel BackgroundColor="#ffffff"><Image Id="I" ImageId="strip.png"
                            AnimationFrames="4" HorizontalStretchMode="Stretch" VerticalStretchMode="Stretch"
                            MinWidth="20" MinHeight="20" /></OverlapPanel>)");
  auto* element = dynamic_cast<WEXImage*>(root->findElementWithId("I"));
  ASSERT_NE(element, nullptr);
  EXPECT_FLOAT_EQ(element->opacity(), 1);
  // Set on the panel, not on the image: the child picks up its parent's disabled state, and its
  // opacity answers before any layout pass.
  root->setValueForProperty("true", "Disabled");
  EXPECT_FLOAT_EQ(element->opacity(), 128.0f / 255);
  root->updateLayoutAll();
  auto* view = dynamic_cast<wex::WEXImageView*>(element->outerContentView());
  ASSERT_NE(view, nullptr);
  EXPECT_FLOAT_EQ(view->opacity(), 128.0f / 255);
  EXPECT_EQ(view->horizontalStretchMode(), 1);
  wex_test::OffscreenStage stage(40, 40);
  stage.content()->addSubview(root->view());
  stage.snapshot("image-disabled");
  // Red at 128/255 over white.
  EXPECT_TRUE(stage.pixelNear(view, 10, 10, {255, 127, 127, 255}));
}

// Every round uses a new element, so a drop can only come from the one property set in it. The
// first round sets ImageId to the value it already has, which shows that an equal value drops the
// picture too.
TEST_F(Images, EachOfTheEightPropertiesDropsThePicture) {
  const char* const dropping[] = {
      "ImageId",         "TintColor",       "FlipHorizontal",       "FlipVertical",
      "AnimationFrames", "AnimationScript", "MillisecondsPerFrame", "MillisecondsBeforeRepeat"};
  // Paired with the names above by index; the two lists must keep the same length and order.
  const char* const values[] = {"strip.png", "#ff0000", "true", "true", "2", "0-1", "50", "70"};
  for (size_t i = 0; i < std::size(dropping); ++i) {
    SCOPED_TRACE(dropping[i]);
    const auto element = image(R"(ImageId="strip.png")");
    ASSERT_TRUE(element->ensureImageLoaded());
    // The value comes first and the property name second. Both are strings, so a swapped call
    // would still compile.
    element->setValueForProperty(values[i], dropping[i]);
    EXPECT_FALSE(element->animatedImage());
    EXPECT_TRUE(element->ensureImageLoaded());
  }
  const auto element = image(R"(ImageId="strip.png")");
  ASSERT_TRUE(element->ensureImageLoaded());
  const auto loaded = element->animatedImage();
  element->setValueForProperty("100", "Opacity");
  element->setValueForProperty("Tile", "HorizontalStretchMode");
  // Comparing addresses shows that the same object is still in place, which a reloaded picture
  // with equal pixels would not.
  EXPECT_EQ(element->animatedImage().get(), loaded.get());
}

// The first layout pass comes before the lookup of the content view, which starts empty because
// there is no ImageId. The picture handed over reaches the view at once, but the element takes its
// 30 by 10 size only in the next pass.
TEST_F(Images, APictureHandedOverIsOneFrameUntilAPicturePropertyChanges) {
  const auto root = load(R"(<OverlapPanel><Image Id="I" /></OverlapPanel>)");
  root->updateLayoutAll();
  auto* element = dynamic_cast<WEXImage*>(root->findElementWithId("I"));
  auto* view = dynamic_cast<wex::WEXImageView*>(element->outerContentView());
  ASSERT_TRUE(element && view);
  EXPECT_FALSE(view->animatedImage());
  element->setNSImage(solid(30, 10, test::kRed));
  ASSERT_TRUE(view->animatedImage());
  EXPECT_EQ(view->animatedImage()->frameCount(), 1);
  root->updateLayoutAll();
  EXPECT_EQ(element->elementSize(), MakeSize(30, 10));
  // A flip drops a handed-over picture just like one loaded by name, although this element has no
  // ImageId to load it from again.
  element->setValueForProperty("true", "FlipVertical");
  EXPECT_FALSE(element->animatedImage());
}

TEST_F(Images, ReleasingCachedObjectsEmptiesTheView) {
  const auto root = load(R"(<OverlapPanel><Image Id="I" ImageId="strip.png" /></OverlapPanel>)");
  root->updateLayoutAll();
  auto* element = dynamic_cast<WEXImage*>(root->findElementWithId("I"));
  auto* view = dynamic_cast<wex::WEXImageView*>(element->outerContentView());
  ASSERT_TRUE(view && view->animatedImage());
  EXPECT_EQ(element->elementSize(), MakeSize(40, 10));
  // Forgets the calls made during the first layout, so the count below covers the release alone:
  // one scheduled update.
  host.clearCalls();
  root->releaseCachedObjectsInTree();
  EXPECT_FALSE(element->animatedImage());
  EXPECT_FALSE(view->animatedImage());
  EXPECT_EQ(host.count("scheduleUpdate"), 1);
  // The element still has its ImageId, so the next pass loads the picture again and gives it back
  // to the view.
  root->updateLayoutAll();
  EXPECT_TRUE(view->animatedImage());
}

TEST_F(Images, ABadPictureMeasuresNothingDrawsTheBackgroundAndIsTriedAgain) {
  const std::vector<uint8_t> png = solid(10, 10, test::kBlue).pngData();
  // A PNG file starts with an 8-byte signature and a 25-byte header chunk, 33 bytes together.
  // Forty bytes therefore keep a valid beginning but no pixel data, unlike text.png, which fails
  // from its first byte.
  ASSERT_TRUE(test::WriteTestFile(folder + "/truncated.png", std::string(png.begin(), png.begin() + 40)));
  ASSERT_TRUE(test::WriteTestFile(folder + "/text.png", "not a picture"));
  for (const char* name : {"none.png", "truncated.png", "text.png"}) {
    SCOPED_TRACE(name);
    host.clearCalls();
    const auto root = load(std::string(R"(<OverlapPanel><Image Id="I" BackgroundColor="#00ff00" MinWidth="20"
                                          MinHeight="20" ImageId=")") +
                           name + R"(" /></OverlapPanel>)");
    auto* element = dynamic_cast<WEXImage*>(root->findElementWithId("I"));
    // The content measures nothing, but MinWidth and MinHeight still make the element 20 by 20, so
    // the point (10, 10) probed below lies on its background.
    EXPECT_EQ(element->desiredContentSizeWithMax(MakeSize(100, 100)), MakeSize(0, 0));
    root->updateLayoutAll();
    wex_test::OffscreenStage stage(30, 30);
    stage.content()->addSubview(root->view());
    stage.snapshot("image-bad");
    EXPECT_TRUE(stage.pixelNear(element->view(), 10, 10, test::kGreen));
    const int asked = host.count("imageByNameIsFile");
    root->updateLayoutAll();
    // A failed load is not remembered: the second pass asks the host again with no property
    // changed. That is also what lets late.png turn up below.
    EXPECT_GT(host.count("imageByNameIsFile"), asked);
  }
  // A picture that appears later is found at the next update.
  const auto root = load(R"(<OverlapPanel><Image Id="I" ImageId="late.png" /></OverlapPanel>)");
  root->updateLayoutAll();
  wex_test::writePicture(solid(12, 8, test::kBlue), folder, "late.png");
  root->updateLayoutAll();
  EXPECT_EQ(static_cast<WEXBaseElement*>(root->findElementWithId("I"))->elementSize(), MakeSize(12, 8));
}

// Each turn advances 60 + 40 = 100 ms, exactly one frame, with a layout pass in mid-frame. If that
// pass restarted the animation, only 40 ms would have counted by the next reading and the step
// would lag behind.
TEST_F(Images, AnInstalledAnimationKeepsItsStepAcrossLayoutPasses) {
  ns::VirtualTime time;
  const auto root =
      load(R"(<OverlapPanel><Image Id="I" ImageId="strip.png?AnimationFrames=4,MillisecondsPerFrame=100" />
                            </OverlapPanel>)");
  root->updateLayoutAll();
  wex_test::OffscreenStage stage(60, 20);
  stage.content()->addSubview(root->view());
  // Called by hand, as nothing else in this test reports the installation; the matching
  // viewHasBeenRemoved below must stop the animation.
  root->viewWillBeInstalled();
  auto* element = dynamic_cast<WEXImage*>(root->findElementWithId("I"));
  auto* view = dynamic_cast<wex::WEXImageView*>(element->outerContentView());
  ASSERT_TRUE(view->isAnimating());
  std::vector<int> steps;
  for (int i = 0; i < 5; ++i) {
    // The remainder gives the same frame whether the step wraps or counts on: the fifth reading,
    // at 400 ms, is frame 0 again.
    steps.push_back(view->currentAnimationStep() % 4);
    time.advance(60);
    root->updateLayoutAll();
    time.advance(40);
  }
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 0}));
  root->viewHasBeenRemoved();
  EXPECT_FALSE(view->isAnimating());
}

}  // namespace

namespace {

// The whole element once, against a reviewed picture.
TEST_F(Images, ANineGridPictureAsAWhole) {
  // 21 pixels give 10 + 1 + 10, so four 10 by 10 corners surround a middle column and row one
  // pixel wide. Each of the nine parts has its own colour, so a misplaced or wrongly stretched
  // part shows.
  wex_test::writePicture(wex_test::pictureOf(21, 21,
                                             [](int x, int y) {
                                               const int col = x < 10 ? 0 : x == 10 ? 1 : 2;
                                               const int row = y < 10 ? 0 : y == 10 ? 1 : 2;
                                               const cg::Pixel colours[3][3] = {
                                                   {{200, 40, 40, 255}, {40, 200, 40, 255}, {40, 40, 200, 255}},
                                                   {{200, 200, 40, 255}, {255, 255, 255, 255}, {200, 40, 200, 255}},
                                                   {{40, 40, 40, 255}, {128, 128, 128, 255}, {220, 120, 20, 255}}};
                                               return colours[row][col];
                                             }),
                         folder, "frame.png");
  const auto root = load(R"(<OverlapPanel PaddingLeft="10" PaddingTop="10" PaddingRight="10" PaddingBottom="10">
                            <Image ImageId="frame.png" HorizontalStretchMode="NineGrid" VerticalStretchMode="NineGrid"
                            MinWidth="100" MinHeight="40" /></OverlapPanel>)");
  root->updateLayoutAll();
  // Fits the panel exactly: 100 + 2 * 10 wide and 40 + 2 * 10 high.
  wex_test::OffscreenStage stage(120, 60);
  stage.content()->addSubview(root->view());
  stage.snapshot("image-nine-grid-element");
  // The stored picture depends on the colours, paddings and sizes above, so changing one of them
  // calls for a new one. WEX_FIXTURES must be defined by the build as a string.
  EXPECT_TRUE(stage.matchesGolden(std::string(WEX_FIXTURES) + "/golden/image-nine-grid.png",
                                  "image-nine-grid-candidate", 2, 0));
}

}  // namespace
