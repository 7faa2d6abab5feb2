// The RTF reader's fuzz entry point as an ordinary test: a few thousand
// seeded, mutated inputs (bounded, deterministic), so the g++ build runs it.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/port/graphics/RtfFuzzTarget.h"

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
  const std::string alphabet = "{}\\'*;-0123456789abcdefuc ";
  std::mt19937 random(20261219u);
  for (int i = 0; i < 4000; ++i) {
    std::string input = seeds[random() % seeds.size()];
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      const size_t at = input.empty() ? 0 : random() % input.size();
      switch (random() % 5) {
        case 0: if (!input.empty()) input[at] = static_cast<char>(random()); break;
        case 1: input.insert(at, 1, alphabet[random() % alphabet.size()]); break;
        case 2: if (!input.empty()) input.erase(at, 1 + random() % 3); break;
        case 3: input.insert(at, seeds[random() % seeds.size()].substr(0, random() % 24)); break;
        default: input.insert(at, 1, static_cast<char>(0x80 + random() % 0x80)); break;
      }
    }
    graphics_test::FuzzRtfReader(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  }
}

}  // namespace
