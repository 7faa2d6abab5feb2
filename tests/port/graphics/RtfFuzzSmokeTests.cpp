// The RTF reader's fuzz entry point as an ordinary test: a few thousand
// seeded, mutated inputs (bounded, deterministic), so the g++ build runs it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/port/graphics/RtfFuzzTarget.h"
#include "tests/support/FuzzMutations.h"

namespace {

std::vector<std::string> Seeds() {
  std::ifstream file(std::string(RTF_FIXTURES) + "/sample.rtf", std::ios::binary);
  std::stringstream sample;
  sample << file.rdbuf();
  return {sample.str(),
          "{\\rtf1\\ansi\\ansicpg1251 \\'c0{\\*\\x y}\\uc2\\u-4064\\'41\\'42z\\par}",
          "{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}{\\fonttbl{\\f0 A;}}\\f0\\cf1\\b\\i\\ul x\\plain\\qc\\line}",
          "{\\rtf1 {{{{a}}}}\\{\\}\\\\\\~\\_\\-\\tab\\emdash}"};
}

TEST(RtfFuzzSmoke, MutatedSeedsNeverCrash) {
  const std::vector<std::string> seeds = Seeds();
  ASSERT_GT(seeds.front().size(), 100u);
  test::RunSeededAndMutated(graphics_test::FuzzRtfReader, seeds, "{}\\'*;-0123456789abcdefuc ", 20261219u, 4000);
}

}  // namespace
