/*
 * Draws a border and a title along the edges of an otherwise empty view. The setters store a value
 * and ask for a redraw, and titleRect measures the title afresh on each call, so no cached size
 * can go stale.
 */
#include "port/appkit/Box.h"

#include "port/graphics/Context.h"

namespace ns {
namespace {

AttributedString titleText(const Ryx::String& title, const Color& color) {
  TextAttributes attributes;
  attributes.font = Font::systemFontOfSize(Box::kTitleFontSize);
  attributes.foregroundColor = color;
  return AttributedString(title, attributes);
}

}  // namespace

Box::Box(const Rect& frame) : View(frame) {}

void Box::setTitle(const Ryx::String& title) {
  m_title = title;
  setNeedsDisplay(true);
}

void Box::setTitlePosition(TitlePosition position) {
  m_titlePosition = position;
  setNeedsDisplay(true);
}

void Box::setBorderType(BorderType type) {
  m_borderType = type;
  setNeedsDisplay(true);
}

void Box::setBorderColor(const Color& color) {
  m_borderColor = color;
  setNeedsDisplay(true);
}

Rect Box::titleRect() const {
  if (m_title.IsEmpty() || m_titlePosition == TitlePosition::NoTitle) return Rect{};
  const Size size = titleText(m_title, m_borderColor).size();
  // The view is flipped: y 1 lies just under the top edge, while a title 12 high placed above it
  // starts at -12.
  const float y = m_titlePosition == TitlePosition::AboveTop ? -size.height : 1;
  return MakeRect(3, y, size.width, size.height);
}

void Box::drawRect(const Rect&) {
  cg::Context* c = GraphicsContext::currentContext();
  if (!c) return;
  if (m_borderType != BorderType::NoBorder) {
    // FrameRect paints with the fill colour, not the stroke colour.
    c->setFillColor(m_borderColor);
    FrameRect(bounds());
  }
  const Rect title = titleRect();
  if (!title.isEmpty()) titleText(m_title, m_borderColor).drawAtPoint(*c, title.origin);
}

}  // namespace ns
