/*
 * Pictures are cairo image surfaces held by counted reference: copying an Image shares the pixels,
 * and the last handle to go frees them. Each way of making a picture ends in Adopt, where a
 * surface in error becomes the null handle, so callers test one thing for failure. subImage,
 * withMask and alphaMask draw into a new surface and leave their source as it was. Code that
 * touches the bytes directly flushes cairo first and, after writing, marks the surface dirty. PNG
 * data in memory passes through two small callbacks that cairo calls chunk by chunk.
 */
#include "port/graphics/Image.h"

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <utility>

namespace cg {

namespace {
constexpr int kLargestSide = 1 << 15;  // cairo's own limit for image surfaces

struct ReadCursor {
  const uint8_t* bytes;
  size_t length;
  size_t offset = 0;
};

// Cairo wants exactly `length` bytes or an error, so data cut short fails the whole decode. offset
// never passes length, which keeps the unsigned subtraction from wrapping.
cairo_status_t ReadChunk(void* closure, unsigned char* data, unsigned int length) {
  auto* cursor = static_cast<ReadCursor*>(closure);
  if (cursor->length - cursor->offset < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, cursor->bytes + cursor->offset, length);
  cursor->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t WriteChunk(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}
}  // namespace

// Both handles now show the same pixels, so drawing into one surface changes the other too.
Image::Image(const Image& other) : m_surface(other.m_surface) {
  if (m_surface) cairo_surface_reference(m_surface);
}
Image::Image(Image&& other) noexcept : m_surface(std::exchange(other.m_surface, nullptr)) {}
Image& Image::operator=(const Image& other) {
  if (this != &other) {
    // The copy takes its reference before the old surface is let go; after the swap the old one is
    // released as `copy` leaves the block.
    Image copy(other);
    std::swap(m_surface, copy.m_surface);
  }
  return *this;
}
Image& Image::operator=(Image&& other) noexcept {
  if (this != &other) {
    // The old surface moves into a local and is released at the end of the block, once the new one
    // is in place.
    Image old(std::move(*this));
    m_surface = std::exchange(other.m_surface, nullptr);
  }
  return *this;
}
Image::~Image() {
  if (m_surface) cairo_surface_destroy(m_surface);
}

// The caller's reference is used up in every case, also on failure, so it must not destroy the
// surface afterwards. Cairo reports trouble through a non-null surface in an error state, hence
// the status test.
Image Image::Adopt(cairo_surface_t* surface) {
  if (surface == nullptr) return Image();
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
    cairo_surface_destroy(surface);
    return Image();
  }
  return Image(surface);
}

Image Image::Create(int width, int height) {
  if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return Image();
  return Adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
}

Image Image::CreateMask(int width, int height, const uint8_t* bytes, int bytesPerRow) {
  if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide || bytes == nullptr ||
      bytesPerRow < width)
    return Image();
  Image mask = Adopt(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
  if (!mask) return mask;
  cairo_surface_flush(mask.m_surface);
  unsigned char* data = cairo_image_surface_get_data(mask.m_surface);
  // Cairo may pad its rows, so the target steps by stride while the source steps by bytesPerRow.
  const int stride = cairo_image_surface_get_stride(mask.m_surface);
  // Cairo's A8 value is coverage, the reverse of the incoming byte: 0 becomes 255 (paints), 64
  // becomes 191, 255 becomes 0 (hides).
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      data[y * stride + x] = static_cast<unsigned char>(255 - bytes[y * bytesPerRow + x]);
  cairo_surface_mark_dirty(mask.m_surface);
  return mask;
}

Image Image::FromPNGFile(const std::string& path) {
  return Adopt(cairo_image_surface_create_from_png(path.c_str()));
}

Image Image::FromPNGData(const void* bytes, size_t length) {
  if (bytes == nullptr || length == 0) return Image();
  ReadCursor cursor{static_cast<const uint8_t*>(bytes), length};
  return Adopt(cairo_image_surface_create_from_png_stream(ReadChunk, &cursor));
}

int Image::width() const { return m_surface ? cairo_image_surface_get_width(m_surface) : 0; }
int Image::height() const { return m_surface ? cairo_image_surface_get_height(m_surface) : 0; }
bool Image::isMask() const {
  return m_surface && cairo_image_surface_get_format(m_surface) == CAIRO_FORMAT_A8;
}

Image Image::subImage(const Rect& pixels) const {
  if (!m_surface) return Image();
  // Rounding goes outward before the cut: x from 1.2 to 3.5 takes columns 1 to 3, a width of 3.
  const Rect whole = IntersectionRect(IntegralRect(pixels), MakeRect(0, 0, width(), height()));
  if (whole.isEmpty()) return Image();
  const int w = static_cast<int>(whole.size.width), h = static_cast<int>(whole.size.height);
  Image part = Adopt(cairo_image_surface_create(cairo_image_surface_get_format(m_surface), w, h));
  if (!part) return part;
  cairo_t* cr = cairo_create(part.m_surface);
  // SOURCE replaces the target pixels, alpha included, where the default operator would blend.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, m_surface, -whole.origin.x, -whole.origin.y);
  cairo_paint(cr);
  cairo_destroy(cr);
  return part;
}

Image Image::withMask(const Image& mask) const {
  if (!m_surface || !mask.m_surface) return Image();
  Image result = Create(width(), height());
  if (!result) return result;
  cairo_t* cr = cairo_create(result.m_surface);
  cairo_set_source_surface(cr, m_surface, 0, 0);
  // The source was set before this scale and keeps the earlier coordinates, so only the mask is
  // stretched: a 50-pixel mask over a 100-pixel picture is scaled by 2. Swapping the two steps
  // would stretch the picture as well.
  cairo_scale(cr, static_cast<double>(width()) / mask.width(), static_cast<double>(height()) / mask.height());
  cairo_mask_surface(cr, mask.m_surface, 0, 0);
  cairo_destroy(cr);
  return result;
}

Image Image::alphaMask() const {
  if (!m_surface) return Image();
  // An A8 target stores alpha alone, so painting the picture into it drops the colours.
  Image mask = Adopt(cairo_image_surface_create(CAIRO_FORMAT_A8, width(), height()));
  if (!mask) return mask;
  cairo_t* cr = cairo_create(mask.m_surface);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, m_surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return mask;
}

Pixel Image::pixelAt(int x, int y) const {
  if (!m_surface || x < 0 || y < 0 || x >= width() || y >= height()) return Pixel{};
  cairo_surface_flush(m_surface);
  const unsigned char* data = cairo_image_surface_get_data(m_surface);
  const int stride = cairo_image_surface_get_stride(m_surface);
  if (isMask()) return Pixel{0, 0, 0, data[y * stride + x]};
  // Cairo keeps a pixel as one 32-bit number in the machine's byte order, so reading it whole puts
  // alpha in the top byte everywhere.
  uint32_t argb;
  std::memcpy(&argb, data + y * stride + x * 4, 4);
  const uint8_t a = static_cast<uint8_t>(argb >> 24);
  if (a == 0) return Pixel{};
  auto straight = [a](uint32_t premultiplied) {
    // Undoes the premultiplication, rounded to nearest: 64 at alpha 128 gives (64 * 255 + 64) /
    // 128 = 128. The minimum holds a component larger than its alpha to 255.
    return static_cast<uint8_t>(std::min<uint32_t>(255, (premultiplied * 255 + a / 2) / a));
  };
  return Pixel{straight((argb >> 16) & 0xFF), straight((argb >> 8) & 0xFF), straight(argb & 0xFF), a};
}

bool Image::writePNG(const std::string& path) const {
  return m_surface && cairo_surface_write_to_png(m_surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::vector<uint8_t> Image::pngData() const {
  std::vector<uint8_t> bytes;
  // A failed write may have delivered some chunks already; clearing them makes an empty result the
  // sign of failure.
  if (m_surface && cairo_surface_write_to_png_stream(m_surface, WriteChunk, &bytes) != CAIRO_STATUS_SUCCESS)
    bytes.clear();
  return bytes;
}

}  // namespace cg
