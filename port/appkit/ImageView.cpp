/*
 * Draws the picture through imageRect(), so the rectangle callers can query is the one painted.
 */
#include "port/appkit/ImageView.h"

#include <algorithm>
#include <cmath>

#include "port/graphics/Context.h"

namespace ns {

void ImageView::setImage(const cg::Image& image) {
  m_image = image;
  setNeedsDisplay(true);
}

Rect ImageView::imageRect() const {
  if (!m_image) return Rect{};
  const Rect b = bounds();
  const float w = static_cast<float>(m_image.width()), h = static_cast<float>(m_image.height());
  // The 1.0 entry stops enlargement. A 400 by 200 picture in 100 by 100 bounds gives min(1, 0.25,
  // 0.5) = 0.25, so 100 by 50, placed 25 points up.
  const float scale = std::min({1.0f, b.size.width / w, b.size.height / h});
  const float dw = w * scale, dh = h * scale;
  return MakeRect(std::round(b.origin.x + (b.size.width - dw) / 2), std::round(b.origin.y + (b.size.height - dh) / 2), dw, dh);
}

void ImageView::drawRect(const Rect&) {
  cg::Context* c = GraphicsContext::currentContext();
  if (!c || !m_image) return;
  cg::ImageDrawOptions options;
  options.upright = true;
  options.filter = cg::InterpolationQuality::High;
  c->drawImage(imageRect(), m_image, options);
}

}  // namespace ns
