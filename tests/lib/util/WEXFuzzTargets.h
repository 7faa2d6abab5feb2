// Fuzz entry points of the framework's parsers: run by libFuzzer when built
// with clang, and as a bounded seeded run in the ordinary tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wex_test {
// Markup read into a tree, whose bindings are then polled and values read.
int FuzzMarkupParser(const uint8_t* data, size_t size);
// A binding expression parsed and evaluated over a few identifiers.
int FuzzExpression(const uint8_t* data, size_t size);
// Markup read into a tree, laid out in a window, drawn offscreen, then laid
// out and drawn again at another window size.
int FuzzMarkupLayout(const uint8_t* data, size_t size);
}  // namespace wex_test
