/*
 * Fills a picture's cairo surface directly from a colour function, and saves pictures as PNG files
 * for tests that need a path.
 */
#include "tests/lib/support/WEXTestPictures.h"

#include <cairo.h>

#include <filesystem>

namespace wex_test {

cg::Image pictureOf(int width, int height, const std::function<cg::Pixel(int x, int y)>& colour) {
  cg::Image picture = cg::Image::Create(width, height);
  // A picture that could not be made is handed back as it is, before its surface is touched.
  if (!picture) return picture;
  cairo_surface_t* surface = picture.surface();
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  // The stride is in bytes and may exceed four times the width, so rows are found by bytes.
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      const cg::Pixel p = colour(x, y);
      // Cairo wants colours multiplied by alpha, and 127 rounds to nearest: 201 at alpha 128 gives
      // 101, not 100.
      auto pre = [&p](uint8_t c) { return static_cast<uint32_t>((c * p.alpha + 127) / 255); };
      row[x] = (static_cast<uint32_t>(p.alpha) << 24) | (pre(p.red) << 16) | (pre(p.green) << 8) | pre(p.blue);
    }
  }
  // Cairo must be told of pixels written behind its back.
  cairo_surface_mark_dirty(surface);
  return picture;
}

std::string writePicture(const cg::Image& picture, const std::string& folder, const std::string& name) {
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/" + name;
  picture.writePNG(path);
  return path;
}

}  // namespace wex_test
