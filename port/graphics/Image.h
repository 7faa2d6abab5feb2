#pragma once
// A picture in memory: a shared handle over a cairo image surface, ARGB
// (premultiplied, 32 bits a pixel) or an 8-bit mask. The null handle is "no
// image" and answers 0 or null to everything. Pixel coordinates count from the
// top-left pixel.

#include <cstdint>
#include <string>
#include <vector>

#include "port/graphics/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace cg {

// One pixel with straight alpha, each 0..255.
struct Pixel {
  uint8_t red = 0, green = 0, blue = 0, alpha = 0;
  bool operator==(const Pixel&) const = default;
};

class Image {
 public:
  Image() = default;
  Image(const Image& other);
  Image(Image&& other) noexcept;
  Image& operator=(const Image& other);
  Image& operator=(Image&& other) noexcept;
  ~Image();

  // A transparent ARGB picture; null for a side of 0 or less (or too large).
  static Image Create(int width, int height);
  // Takes over a cairo image surface (its reference); null when it is in error.
  static Image Adopt(cairo_surface_t* surface);
  // An image mask: each byte says how much to hide, 0 paints and 255 hides.
  static Image CreateMask(int width, int height, const uint8_t* bytes, int bytesPerRow);
  // PNG through cairo's reader; null when the file is missing or not a PNG.
  static Image FromPNGFile(const std::string& path);
  static Image FromPNGData(const void* bytes, size_t length);

  bool isNull() const { return m_surface == nullptr; }
  explicit operator bool() const { return m_surface != nullptr; }
  int width() const;
  int height() const;
  Size size() const { return MakeSize(static_cast<float>(width()), static_cast<float>(height())); }
  bool isMask() const;

  // A copy of the part inside `pixels` (whole pixels, cut to the picture); null
  // when nothing is left.
  Image subImage(const Rect& pixels) const;
  // The picture seen through a mask: the mask's coverage (an image mask made by
  // CreateMask, or the alpha of any picture, scaled to this size) multiplies
  // each pixel. Null when either is null.
  Image withMask(const Image& mask) const;
  // An 8-bit mask of this picture's own alpha (coverage, for withMask).
  Image alphaMask() const;
  // Straight-alpha colour of one pixel; zero outside the picture.
  Pixel pixelAt(int x, int y) const;

  bool writePNG(const std::string& path) const;
  std::vector<uint8_t> pngData() const;

  // The surface; the handle keeps its reference.
  cairo_surface_t* surface() const { return m_surface; }

 private:
  explicit Image(cairo_surface_t* adopted) : m_surface(adopted) {}
  cairo_surface_t* m_surface = nullptr;
};

}  // namespace cg
