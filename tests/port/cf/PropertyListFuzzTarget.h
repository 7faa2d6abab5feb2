#pragma once
// Fuzz entry point of the property-list reader: run by libFuzzer when built
// with clang, and as a bounded seeded run in the ordinary tests.

#include <cstddef>
#include <cstdint>

namespace cf_test {
// XML read into a value, which must survive a deep copy and a write and read
// back unchanged; the second writing gives the same bytes as the first.
int FuzzPropertyListRoundTrip(const uint8_t* data, size_t size);
}  // namespace cf_test
