#pragma once
// Small pictures drawn by the tests: each pixel's colour from a function, so a
// probe can tell which part of a picture landed where.

#include <functional>
#include <string>

#include "port/graphics/Image.h"

namespace wex_test {

// A w x h picture; `colour(x, y)` counts from the top-left pixel.
cg::Image pictureOf(int width, int height, const std::function<cg::Pixel(int x, int y)>& colour);
// Written as PNG into a fresh folder of the test's; answers the path.
std::string writePicture(const cg::Image& picture, const std::string& folder, const std::string& name);

}  // namespace wex_test
