/*
 * Checks how a script text becomes two parallel lists, one of frame numbers and one of durations
 * in milliseconds, and how steps look them up. The text is a comma-separated list of frames or
 * ranges, each with an optional duration after a colon. Parsing stops at the first part it cannot
 * use and keeps what came before. Unlike the animated image, the script itself neither wraps steps
 * nor fills in default durations.
 */
#include <gtest/gtest.h>

#include <vector>

#include "lib/util/WEXAnimationScript.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

using wex::WEXAnimationScript;

TEST(WEXAnimationScript, ScriptTexts) {
  struct Case {
    const char* text;
    std::vector<int> frames;
    std::vector<int> durations;
  };
  // A duration applies to each frame of its range, and a missing one is stored as 0. A range may
  // run downwards, and its second number may be negative, as in "0--2".
  const Case cases[] = {
      {"0-3:100,3:500", {0, 1, 2, 3, 3}, {100, 100, 100, 100, 500}},
      {"5-2", {5, 4, 3, 2}, {0, 0, 0, 0}},
      {"", {}, {}},
      {" 1 - 2 : 7 ,\n 4", {1, 2, 4}, {7, 7, 0}},
      {"7", {7}, {0}},
      {"0-2:50,1", {0, 1, 2, 1}, {50, 50, 50, 0}},
      {"1,x,2", {1}, {0}},  // reading stops at a range without a number
      {"3-", {3}, {0}},
      {"0--2", {0, -1, -2}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto script = WEXAnimationScript::animationScriptWithScript(c.text);
    EXPECT_EQ(script->frames(), c.frames);
    EXPECT_EQ(script->msForFrames(), c.durations);
    EXPECT_EQ(script->numberOfSteps(), static_cast<int>(c.frames.size()));
  }
}

TEST(WEXAnimationScript, StepsOutsideTheScriptAnswerMinusOne) {
  const auto script = WEXAnimationScript::animationScriptWithScript("4-5:20");
  EXPECT_EQ(script->frameAtStep(0), 4);
  EXPECT_EQ(script->frameAtStep(1), 5);
  EXPECT_EQ(script->msAtStep(1), 20);
  EXPECT_EQ(script->frameAtStep(2), -1);
  EXPECT_EQ(script->frameAtStep(-1), -1);
  EXPECT_EQ(script->msAtStep(2), -1);
  // A new text replaces the old steps instead of adding to them.
  script->setScript("9");
  EXPECT_EQ(script->frames(), std::vector<int>{9});
}

// A huge range would take the memory of the process; the script ends before it.
TEST(WEXAnimationScript, HugeRangesEndTheScript) {
  const auto script = WEXAnimationScript::animationScriptWithScript("1,0-2147483647,2");
  EXPECT_EQ(script->frames(), std::vector<int>{1});
  // This range spans 4294967296 frames, more than a 32-bit int can count, so its length must not
  // be computed in int.
  const auto wide = WEXAnimationScript::animationScriptWithScript("2147483647--2147483648");
  EXPECT_EQ(wide->numberOfSteps(), 0);
  // 0 to 9999 is 10000 steps, exactly the limit, so a script that just reaches MaxSteps is still
  // accepted whole.
  const auto full = WEXAnimationScript::animationScriptWithScript("0-9999");
  EXPECT_EQ(full->numberOfSteps(), WEXAnimationScript::MaxSteps);
}

}  // namespace
