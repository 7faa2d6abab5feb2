/*
 * Compares a drawn pixel with an expected colour and, on a mismatch, gives a message with the
 * position and both colours.
 */
#pragma once
// Pixel probes for drawing tests: compares one pixel of a picture with an
// expected colour, each channel within a tolerance.

#include <gtest/gtest.h>

#include <cstdlib>

#include "port/graphics/Image.h"

namespace test {

inline ::testing::AssertionResult PixelNear(const cg::Image& image, int x, int y, cg::Pixel expected,
                                            int tolerance = 2) {
  const cg::Pixel got = image.pixelAt(x, y);
  // The bounds are inclusive: with a tolerance of 2, a channel of 253 passes against 255 and 252
  // does not.
  auto near = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
  if (near(got.red, expected.red) && near(got.green, expected.green) && near(got.blue, expected.blue) &&
      near(got.alpha, expected.alpha))
    return ::testing::AssertionSuccess();
  // The int casts make the channels print as numbers even where their type is a character type.
  return ::testing::AssertionFailure()
         << "pixel (" << x << ", " << y << ") is rgba(" << int(got.red) << ", " << int(got.green) << ", "
         << int(got.blue) << ", " << int(got.alpha) << "), expected rgba(" << int(expected.red) << ", "
         << int(expected.green) << ", " << int(expected.blue) << ", " << int(expected.alpha) << ")";
}

inline constexpr cg::Pixel kRed{255, 0, 0, 255};
inline constexpr cg::Pixel kGreen{0, 255, 0, 255};
inline constexpr cg::Pixel kBlue{0, 0, 255, 255};
inline constexpr cg::Pixel kWhite{255, 255, 255, 255};
inline constexpr cg::Pixel kBlack{0, 0, 0, 255};
// Differs from kBlack in alpha alone, so only the alpha comparison tells the two apart.
inline constexpr cg::Pixel kClear{0, 0, 0, 0};

}  // namespace test
