/*
 * Fills its whole bounds with one colour, taken at construction from a palette that all these
 * views step through with a shared index. setColor replaces the colour and asks for a redraw, but
 * doesn't move the index.
 */
#include "lib/views/ColoredBlockView.h"

#include <array>

#include "port/graphics/Context.h"

namespace wex {
namespace {

const std::array<ns::Color, 9>& palette() {
  static const std::array<ns::Color, 9> colors = {
      ns::Color::redColor(),    ns::Color::greenColor(),  ns::Color::blueColor(),
      ns::Color::orangeColor(), ns::Color::purpleColor(), ns::Color::yellowColor(),
      ns::Color::brownColor(),  ns::Color::blackColor(),  ns::Color::darkGrayColor(),
  };
  return colors;
}

size_t g_nextColor = 0;

}  // namespace

ns::Color ColoredBlockView::nextColor() {
  const ns::Color color = palette()[g_nextColor];
  // Keeps the index between 0 and 8, so the lookup above needs no check: after 8 comes 9 % 9 = 0.
  g_nextColor = (g_nextColor + 1) % palette().size();
  return color;
}

void ColoredBlockView::resetColor() { g_nextColor = 0; }

ColoredBlockView::ColoredBlockView(const ns::Rect& frame) : QVView(frame), m_color(nextColor()) {}

void ColoredBlockView::setColor(const ns::Color& color) {
  m_color = color;
  setNeedsDisplay(true);
}

void ColoredBlockView::drawRect(const ns::Rect& dirtyRect) {
  // Without a current context the fill is skipped, but the base class still draws.
  if (cg::Context* context = ns::GraphicsContext::currentContext()) {
    context->setFillColor(m_color);
    context->fillRect(bounds());
  }
  QVView::drawRect(dirtyRect);
}

}  // namespace wex
