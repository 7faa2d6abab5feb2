// The RTF reader's fuzz entry point: run by libFuzzer when built with clang,
// and as a bounded seeded run in the ordinary tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace graphics_test {
// Reads the bytes; a document read must have runs that tile its text.
int FuzzRtfReader(const uint8_t* data, size_t size);
}  // namespace graphics_test
