// Fuzz entry points of the kit's parsers: run by libFuzzer when built with
// clang, and as a bounded seeded run in the ordinary tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit_test {
// The JSON parser, fed whole and split at a point chosen by the input; the two
// outcomes must agree (aborts otherwise).
int FuzzJsonParser(const uint8_t* data, size_t size);
// The parse context: the first byte picks the flags, starting row and schema.
int FuzzParseContext(const uint8_t* data, size_t size);
}  // namespace kit_test
