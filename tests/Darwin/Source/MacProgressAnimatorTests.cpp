/*
 * Drives the progress animator on a virtual clock and checks the position, the step time and the
 * texts it publishes. Animate sets a stretch in percent and seconds, each timer tick adds elapsed
 * milliseconds, and the position moves in tenths of a percent up to 1000. Configure must come
 * first, since it supplies the timer callback. The fixture plays the window: it keeps the last
 * value of each binding and counts the writes.
 */
#include "Darwin/Source/MacProgressAnimator.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/TempRoots.h"

namespace {

using test::Utf8;

class MacProgressAnimatorTest : public ::testing::Test {
 protected:
  // Text and number setters end in the same map, so tests compare numbers as text, too.
  MacProgressAnimatorTest()
      : animator({[this](const Ryx::String& name, const Ryx::String& value) { Set(name, Utf8(value)); },
                  [this](const Ryx::String& name, int value) { Set(name, std::to_string(value)); }}) {}

  // Counts every write, even one that repeats the old value.
  void Set(const Ryx::String& name, const std::string& value) {
    bindings[Utf8(name)] = value;
    ++changes;
  }
  // The callback leads each tick back into OnTimer; 100 is the tick length in milliseconds.
  void Configure() {
    animator.Configure([this] { animator.OnTimer(); }, 100);
  }

  ns::VirtualTime time;  // before the animator: its timer runs on this clock
  // Declared before the animator because its setters write here, so these must be built before it
  // and destroyed after it.
  std::map<std::string, std::string> bindings;
  int changes = 0;
  MacProgressAnimator animator;
};

TEST_F(MacProgressAnimatorTest, ConfigureClearsTheBindings) {
  Configure();
  EXPECT_EQ(bindings["ProgressBarTextVisible"], "false");
  EXPECT_EQ(bindings["ProgressBarProgress"], "0");
  EXPECT_EQ(bindings["ProgressBarPercentageText"], "");
  EXPECT_EQ(bindings["ProgressBarTitleText"], "");
}

TEST_F(MacProgressAnimatorTest, TheWorkedExample) {
  Configure();
  animator.Animate(5, 25, 30, "Scanning");
  // The position is still 0, so the stretch covers 250 tenths up to 25 percent: 30000 ms / 250 =
  // 120 ms each.
  EXPECT_EQ(animator.BaseStep(), 120u);
  EXPECT_EQ(bindings["ProgressBarTextVisible"], "true");
  EXPECT_EQ(bindings["ProgressBarTitleText"], "Scanning");
  time.advance(100);
  EXPECT_EQ(animator.Position(), 0);
  EXPECT_EQ(animator.Accumulated(), 100u);
  // 200 ms are now waiting; one step takes 120 and leaves 80. Position 1 is a tenth of a percent,
  // so the percentage text still says 0.
  time.advance(100);
  EXPECT_EQ(animator.Position(), 1);
  EXPECT_EQ(animator.Accumulated(), 80u);
  EXPECT_EQ(animator.Step(), 120u);
  EXPECT_EQ(bindings["ProgressBarProgress"], "1");
  EXPECT_EQ(bindings["ProgressBarPercentageText"], "0");
}

TEST_F(MacProgressAnimatorTest, NearTheEndTheStepSlowsAndThePositionStopsAtTheEnd) {
  Configure();
  animator.SetPosition(940);
  animator.Animate(95, 100, 1, "Finishing");
  EXPECT_EQ(animator.Position(), 940);
  // 60 tenths remain in one second, and 1000 / 60 is cut to 16. The first tick then moves six
  // steps, 96 ms, and leaves 4.
  EXPECT_EQ(animator.BaseStep(), 16u);
  time.advance(100);
  EXPECT_EQ(animator.Position(), 946);
  EXPECT_EQ(animator.Accumulated(), 4u);
  EXPECT_EQ(animator.Step(), 16u);
  time.advance(100);
  EXPECT_EQ(animator.Position(), 952);
  EXPECT_EQ(animator.Step(), 19u);
  EXPECT_EQ(bindings["ProgressBarPercentageText"], "95");
  // Far more time than the stretch needs, to show that the position does not run past 1000.
  time.advance(60000);
  EXPECT_EQ(animator.Position(), 1000);
  EXPECT_EQ(bindings["ProgressBarProgress"], "1000");
  EXPECT_TRUE(animator.IsFinished());
}

TEST_F(MacProgressAnimatorTest, AnEmptyRangeOnlyFinishes) {
  Configure();
  const int before = changes;
  animator.Animate(50, 50, 10, "Nothing");
  EXPECT_TRUE(animator.IsFinished());
  EXPECT_FALSE(animator.IsTimerRunning());
  // Not even the title is written for a stretch without length.
  EXPECT_EQ(changes, before);
}

TEST_F(MacProgressAnimatorTest, TwoStretchesKeepOneTimerAndNeverJumpForward) {
  Configure();
  animator.Animate(0, 50, 5, "One");  // 100 ms per tenth
  time.advance(1000);
  const uint16_t reached = animator.Position();
  ASSERT_GT(reached, 0);
  animator.Animate(0, 60, 60, "Two");  // the position drops back to the new start
  EXPECT_EQ(animator.Position(), 0);
  EXPECT_TRUE(animator.IsTimerRunning());
  // A step here is 60000 / 600 = 100 ms, and time equal to one step is not yet spent, so the whole
  // tick stays visible in Accumulated.
  time.advance(100);
  EXPECT_EQ(animator.Accumulated(), 100u);  // one timer: one tick of 100 ms
  animator.SetPosition(100);
  animator.Animate(0, 60, 60, "Three");
  EXPECT_EQ(animator.Position(), 0);
  // A position below the new start stays where it is.
  animator.Animate(10, 60, 60, "Four");
  EXPECT_EQ(animator.Position(), 0);
}

// With no duration the base step is 0, and a step of at least 1 ms keeps the tick from dividing
// time into nothing.
TEST_F(MacProgressAnimatorTest, ABaseStepOfZeroStillMoves) {
  Configure();
  animator.Animate(0, 100, 0, "Quick");
  EXPECT_EQ(animator.BaseStep(), 0u);
  EXPECT_EQ(animator.Step(), 1u);
  time.advance(100);
  // Steps are taken only while more than one step's time is waiting, so 100 ms gives 99 steps.
  EXPECT_EQ(animator.Position(), 99);
  EXPECT_EQ(animator.Step(), 1u);
  time.advance(100);
  EXPECT_EQ(animator.Position(), 199);  // 1 ms was left over
}

// Stop ends the timer but not the configuration, so no second Configure is needed.
TEST_F(MacProgressAnimatorTest, AfterStopALaterStretchAnimates) {
  Configure();
  animator.Animate(0, 50, 5, "One");
  animator.Stop();
  EXPECT_FALSE(animator.IsTimerRunning());
  EXPECT_EQ(animator.Position(), 0);
  animator.Animate(10, 20, 1, "Two");
  EXPECT_TRUE(animator.IsTimerRunning());
  time.advance(500);
  EXPECT_GT(animator.Position(), 0);
}

TEST_F(MacProgressAnimatorTest, NothingAnimatesBeforeConfigureOrDuringAModalRun) {
  animator.Animate(0, 50, 5, "Early");
  EXPECT_FALSE(animator.IsTimerRunning());
  EXPECT_EQ(changes, 0);
  Configure();
  animator.Animate(0, 50, 5, "Later");
  // The clock advances in the modal run loop mode, in which the animator's timer does not fire, so
  // no time is gathered.
  time.advance(1000, ns::ModalPanelRunLoopMode);
  EXPECT_EQ(animator.Accumulated(), 0u);
  EXPECT_EQ(animator.Position(), 0);
}

}  // namespace
