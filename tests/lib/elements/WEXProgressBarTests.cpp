// The progress bar on the virtual clock: the fill's width for a range, the
// sweep frame by frame (growing, moving, wrapping), the timer stopped by a
// range and by the view going, an odd strip refused, and a bar that shows the
// same asking its host for no layout.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "lib/elements/WEXImage.h"
#include "lib/elements/WEXProgressBar.h"
#include "lib/util/WEXParserImp.h"
#include "port/appkit/RunLoop.h"
#include "tests/lib/support/OffscreenStage.h"
#include "tests/lib/support/TestHost.h"
#include "tests/lib/support/WEXTestKinds.h"
#include "tests/lib/support/WEXTestPictures.h"
#include "tests/lib/support/WEXTestSupport.h"
#include "tests/support/TempRoots.h"

namespace {

using wex::WEXBaseElement;
using wex::WEXProgressBar;

// The member order matters. The temporary folder must exist before the host that reads from it,
// and the host before the parser that is given its address. Destruction runs the other way, so the
// elements go first and the virtual clock last.
class Bars : public ::testing::Test {
 protected:
  Bars() : host(roots.Root()), parser(ns::make<wex::WEXParserImp>(&host)) {
    // A strip holds two pictures of equal width side by side, the track on the left and the fill
    // on the right. The 20 wide one splits into 10 and 10; the 21 wide one can't be split evenly.
    const std::string images = roots.Root() + "/images";
    // Track grey, fill blue.
    wex_test::writePicture(wex_test::pictureOf(20, 10, [](int x, int) {
                             return x < 10 ? cg::Pixel{128, 128, 128, 255} : cg::Pixel{0, 0, 255, 255};
                           }),
                           images, "bar.png");
    wex_test::writePicture(wex_test::pictureOf(21, 10, [](int, int) { return test::kRed; }), images, "odd.png");
  }
  // Equal minimum and maximum widths pin the bar at 300, which the expected fill widths are based
  // on. The result is borrowed from root and is valid until the next load or reset. It is null if
  // the markup gives no usable tree or P is not a progress bar.
  WEXProgressBar* load(const std::string& attributes, const std::string& strip = "bar.png") {
    const std::string markup = "<VerticalPanel><ProgressBar Id=\"P\" ProgressImageId=\"" + strip +
                               "\" MinWidth=\"300\" MaxWidth=\"300\" " + attributes + " /></VerticalPanel>";
    const ns::Ref<wex::WEXElement> element = parser->loadBytes(markup.data(), markup.size());
    root = ns::Ref<WEXBaseElement>(dynamic_cast<WEXBaseElement*>(element.get()));
    if (!root) return nullptr;
    settle();
    return bar();
  }
  WEXProgressBar* bar() const { return dynamic_cast<WEXProgressBar*>(root->findElementWithId("P")); }
  // Layout passes until the host is asked for none, as a host coalesces them.
  void settle() {
    // The calls are cleared before each pass, so the count tells whether that pass itself asked
    // for another. The limit of five ends the loop for a layout that never settles; nothing is
    // reported then.
    for (int i = 0; i < 5; ++i) {
      host.clearCalls();
      root->updateLayoutAll();
      if (host.count("scheduleUpdate") == 0) return;
    }
  }
  // Reads the property that the bar writes to its fill child, not the laid-out frame. It needs a
  // fill, so it can't be used after a refused strip.
  int fillWidth() { return bar()->fill()->intValueForProperty("MinWidth"); }
  int fillOffset() { return bar()->fill()->intValueForProperty("PaddingLeft"); }

  ns::VirtualTime time;
  test::TempRoots roots;
  wex_test::RegisteredKinds kinds;
  wex_test::TestHost host;
  ns::Ref<wex::WEXParserImp> parser;
  ns::Ref<WEXBaseElement> root;
};

struct FillCase {
  const char* name;
  const char* progress;
  int width;
};
// GoogleTest finds this by its name and prints the case's name in failures instead of the struct's
// raw bytes.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class BarFill : public Bars, public ::testing::WithParamInterface<FillCase> {};

// The width is 300 x progress / 100, so 50 gives 150. Progress above the range is not cut to the
// bar, 150 giving 450, but a negative one is held at 0. Minimum and maximum are both set, which
// fixes the fill's width.
TEST_P(BarFill, TheShareOfTheBar) {
  const FillCase& c = GetParam();
  WEXProgressBar* p = load(std::string("ProgressRange=\"100\" Progress=\"") + c.progress + "\"");
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->fill(), nullptr);
  EXPECT_EQ(p->layoutRect().size.width, 300);
  EXPECT_EQ(fillWidth(), c.width);
  EXPECT_EQ(p->fill()->intValueForProperty("MaxWidth"), c.width);
  EXPECT_FALSE(p->animating());
  EXPECT_EQ(p->track()->intValueForProperty("MinWidth"), 300);
}

INSTANTIATE_TEST_SUITE_P(WEXProgressBar, BarFill,
                         ::testing::Values(FillCase{"Half", "50", 150}, FillCase{"None", "0", 0},
                                           FillCase{"AboveTheRange", "150", 450}, FillCase{"Negative", "-20", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a range the bar sweeps, one frame every 50 ms and 5 points a frame. While growing, the
// width is 5 x frame, 80 at frame 16. After that the offset is 5 x frame - 80, so 220 at frame 60.
// At frame 70 the offset is 270 and only 300 - 270 = 30 of the segment still fits.
TEST_F(Bars, TheSweepGrowsMovesAndWraps) {
  WEXProgressBar* p = load("");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->animating());
  struct Step {
    int frame, width, offset;
  };
  // Frames 0 to 16 grow the fill from the left; from 17 an 80-point segment
  // moves; at frame 76 (5 x 76 - 80 = 300) it starts again.
  const Step steps[] = {{1, 5, 0}, {16, 80, 0}, {17, 80, 5}, {60, 80, 220}, {70, 30, 270}, {75, 5, 295}, {76, 0, 0}};
  int at = 0;
  for (const Step& s : steps) {
    // The 10 ms added once put every check between two ticks, so none depends on whether a timer
    // due at that very moment has fired.
    time.advance((s.frame - at) * 50 + (at == 0 ? 10 : 0));
    at = s.frame;
    SCOPED_TRACE(s.frame);
    EXPECT_EQ(p->animationFrame(), s.frame % 76);
    EXPECT_EQ(fillWidth(), s.width);
    EXPECT_EQ(fillOffset(), s.offset);
  }
  // The sweep keeps going in a modal run.
  time.advance(100, ns::ModalPanelRunLoopMode);
  // The sweep had just wrapped to frame 0, and 100 ms make two ticks.
  EXPECT_EQ(p->animationFrame(), 2);
}

TEST_F(Bars, ARangeStopsTheTimerAndResetsTheFrame) {
  WEXProgressBar* p = load("");
  // Ten ticks of 50 ms, and 10 ms to spare.
  time.advance(510);
  EXPECT_EQ(p->animationFrame(), 10);
  p->setValueForProperty("100", "ProgressRange");
  EXPECT_FALSE(p->animating());
  EXPECT_EQ(p->animationFrame(), 0);
  time.advance(500);
  EXPECT_EQ(p->animationFrame(), 0);
  // A range of 0 counts as no range, so the sweep starts again.
  p->setValueForProperty("0", "ProgressRange");
  EXPECT_TRUE(p->animating());
}

TEST_F(Bars, AShownBarThatStaysTheSameAsksForNoLayout) {
  load(R"(ProgressRange="100" Progress="40")");
  host.clearCalls();
  // A layout that asked for another one each time would keep the host busy for ever, so passes
  // over an unchanged bar must ask for none.
  root->updateLayoutAll();
  root->updateLayoutAll();
  EXPECT_EQ(host.count("scheduleUpdate"), 0);

  // A sweeping bar asks only for its frames.
  bar()->setValueForProperty("0", "ProgressRange");
  settle();
  host.clearCalls();
  root->updateLayoutAll();
  EXPECT_EQ(host.count("scheduleUpdate"), 0);
  // Enough for one 50 ms tick, which changes the fill and so has to ask for a layout. The pass
  // that follows applies it without asking again.
  time.advance(60);
  EXPECT_GE(host.count("scheduleUpdate"), 1);
  host.clearCalls();
  root->updateLayoutAll();
  EXPECT_EQ(host.count("scheduleUpdate"), 0);
}

TEST_F(Bars, AnOddStripIsRefusedWithALogLine) {
  ::testing::internal::CaptureStderr();
  // The strip is examined during the load, so the load has to run while stderr is captured. The
  // bar itself is still made; it just has neither track nor fill and starts no timer.
  WEXProgressBar* p = load("", "odd.png");
  const std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(p, nullptr);
  EXPECT_NE(log.find("ProgressBar image is not divisible by 2!\n"), std::string::npos);
  EXPECT_EQ(p->childCount(), 0);
  EXPECT_EQ(p->fill(), nullptr);
  EXPECT_FALSE(p->animating());
}

TEST_F(Bars, TheTimerStopsWhenTheViewOrTheBarGoes) {
  WEXProgressBar* p = load("");
  wex_test::OffscreenStage stage(400, 50);
  stage.content()->addSubview(root->view());
  // The test calls the install and removal hooks itself, in the place of a window. Removal must
  // stop the timer, and a second installation must start it again.
  root->viewWillBeInstalled();
  time.advance(210);
  EXPECT_TRUE(p->animating());
  root->viewHasBeenRemoved();
  EXPECT_FALSE(p->animating());
  root->viewWillBeInstalled();
  EXPECT_TRUE(p->animating());
  root->view()->removeFromSuperview();
  root = nullptr;  // the bar goes with its timer running
  // From here p points to a destroyed bar and must not be used. Ten frames' worth of time passes,
  // so a timer that outlived its bar would fire into freed memory; the test passes by getting
  // through this.
  time.advance(500);
  SUCCEED();
}

}  // namespace
