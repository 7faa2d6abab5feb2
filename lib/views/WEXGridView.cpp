/*
 * Draws the helper's content first and the stored borders after it, so the lines lie on top. Each
 * GridBorder builds its path once, at construction, and restores the graphics state after
 * stroking, so its colour and width don't reach later drawing.
 */
#include "lib/views/WEXGridView.h"

#include "port/graphics/Context.h"

namespace wex {

ns::Ref<GridBorder> GridBorder::gridBorderFromToWithColor(ns::Point from, ns::Point to, const ns::Color& color) {
  return ns::make<GridBorder>(from, to, color);
}

GridBorder::GridBorder(ns::Point from, ns::Point to, const ns::Color& color) : m_from(from), m_to(to), m_color(color) {
  m_path.moveToPoint(from);
  m_path.addLineToPoint(to);
}

void GridBorder::draw() const {
  cg::Context* context = ns::GraphicsContext::currentContext();
  if (!context) return;
  context->saveGState();
  context->setStrokeColor(m_color);
  context->setLineWidth(1);
  context->strokePath(m_path);
  context->restoreGState();
}

WEXGridView::WEXGridView(const ns::Rect& frame) : ns::View(frame), m_helper(ns::make<WEXViewHelper>(this)) {}

void WEXGridView::setBorders(std::vector<ns::Ref<GridBorder>> borders) {
  m_borders = std::move(borders);
  setNeedsDisplay(true);
}

void WEXGridView::drawRect(const ns::Rect& dirtyRect) {
  m_helper->drawRect(dirtyRect);
  drawBordersInRect(dirtyRect);
}

// The rectangle is ignored: every border is stroked on each draw.
void WEXGridView::drawBordersInRect(const ns::Rect&) {
  for (const ns::Ref<GridBorder>& border : m_borders) border->draw();
}

}  // namespace wex
