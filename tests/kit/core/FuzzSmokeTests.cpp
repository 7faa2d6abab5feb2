// The fuzz entry points run as ordinary tests: a few thousand seeded, mutated
// inputs each (bounded, deterministic), so the g++ build exercises them too.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kit/core/Log.h"
#include "tests/kit/core/FuzzTargets.h"

namespace {

const std::vector<std::string> kSeeds = {
    "{\"result\":\"OK\",\"sideEffects\":[\"a\"],\"output\":{\"count\":5,\"items\":[{\"label\":\"x\"},{}]}}",
    "[1,-2.5e3,true,false,null,\"\\ud83d\\ude00\\u0041\"]",
    "<GetThingsResponse xmlns=\"urn:test:core/\"><result>OK</result><output><nested note=\"n\"><skip/>"
    "<extra xmlns=\"urn:test:other/\">e</extra></nested></output></GetThingsResponse>",
    "<n><n><n></n></n></n>",
    "{\"n\":{\"n\":{}}}",
    "9223372036854775808",
    std::string("\"\0a\0\"\0", 6),
};

// Byte flips, insertions, deletions and splices of the seeds.
template <typename Target>
void runMutated(Target target, unsigned seed, int iterations) {
  std::mt19937 random(seed);
  VASK_XML_SetLogCallback(nullptr, nullptr);
  for (int i = 0; i < iterations; ++i) {
    std::string input = kSeeds[random() % kSeeds.size()];
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits; ++e) {
      const size_t at = input.empty() ? 0 : random() % input.size();
      switch (random() % 5) {
        case 0: if (!input.empty()) input[at] = char(random()); break;
        case 1: input.insert(at, 1, "{}[]\",:\\<>/=!"[random() % 13]); break;
        case 2: if (!input.empty()) input.erase(at, 1 + random() % 3); break;
        case 3: input.insert(at, kSeeds[random() % kSeeds.size()].substr(0, random() % 16)); break;
        default: input.insert(at, 1, char(0x80 + random() % 0x80)); break;
      }
    }
    input.insert(0, 1, char(random()));  // the selector byte
    target(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  }
}

TEST(FuzzSmoke, JsonParser) { runMutated(kit_test::FuzzJsonParser, 20240601u, 3000); }
TEST(FuzzSmoke, ParseContext) { runMutated(kit_test::FuzzParseContext, 20240602u, 3000); }

}  // namespace
