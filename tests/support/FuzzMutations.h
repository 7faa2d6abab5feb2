#pragma once
// A fuzz entry point run as an ordinary test: every seed once, then bounded,
// deterministic mutations of them (byte flips, insertions from an alphabet of
// the format's punctuation, deletions, splices of other seeds, high bytes), so
// the g++ build exercises the targets that libFuzzer runs under clang.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace test {

template <typename Target>
void RunSeededAndMutated(Target target, const std::vector<std::string>& seeds, const std::string& alphabet,
                         unsigned seed, int iterations) {
  for (const std::string& s : seeds) target(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  if (seeds.empty() || alphabet.empty()) return;
  std::mt19937 random(seed);
  for (int i = 0; i < iterations; ++i) {
    std::string input = seeds[random() % seeds.size()];
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits; ++e) {
      const size_t at = input.empty() ? 0 : random() % input.size();
      switch (random() % 5) {
        case 0: if (!input.empty()) input[at] = char(random()); break;
        case 1: input.insert(at, 1, alphabet[random() % alphabet.size()]); break;
        case 2: if (!input.empty()) input.erase(at, 1 + random() % 3); break;
        case 3: {
          const std::string& other = seeds[random() % seeds.size()];
          input.insert(at, other.substr(random() % (other.size() + 1), random() % 24));
          break;
        }
        default: input.insert(at, 1, char(0x80 + random() % 0x80)); break;
      }
    }
    target(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  }
}

}  // namespace test
