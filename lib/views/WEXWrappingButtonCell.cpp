/*
 * Draws a button's image against the top edge of its view, and its title inside the frame given
 * for it.
 */
#include "lib/views/WEXWrappingButtonCell.h"

#include "port/graphics/Context.h"

namespace wex {

// Replaces only the frame's y. In an unflipped view whose bounds start at 0 and are 40 high, an
// image 16 high gets y 24; in a flipped view, or without one, y is 0.
ns::Rect WEXWrappingButtonCell::imageFrameInView(const ns::Rect& frame, const ns::View* controlView) {
  if (!controlView || controlView->isFlipped()) return ns::MakeRect(frame.origin.x, 0, frame.size.width, frame.size.height);
  const ns::Rect bounds = controlView->bounds();
  return ns::MakeRect(frame.origin.x, bounds.origin.y + bounds.size.height - frame.size.height, frame.size.width,
                      frame.size.height);
}

void WEXWrappingButtonCell::drawImage(const cg::Image& image, const ns::Rect& frame, ns::View* controlView) {
  cg::Context* context = ns::GraphicsContext::currentContext();
  if (!context || !image) return;
  cg::ImageDrawOptions options;
  options.upright = true;
  // Drawing marks nothing for display again: that would redraw for ever.
  context->drawImage(imageFrameInView(frame, controlView), image, options);
}

ns::Rect WEXWrappingButtonCell::drawTitle(const ns::AttributedString& title, const ns::Rect& frame, ns::View*) {
  if (cg::Context* context = ns::GraphicsContext::currentContext()) title.drawInRect(*context, frame);
  return frame;
}

}  // namespace wex
