/*
 * Draws bullets over whatever QVView drew, measuring each one with the shared m_layout so that its
 * top can be aligned. The setters only store their value and mark the view for display; drawRect
 * reads both values later.
 */
#include "lib/views/WEXBulletedListView.h"

#include "port/graphics/Context.h"

namespace wex {

WEXBulletedListView::WEXBulletedListView(const ns::Rect& frame) : QVView(frame), m_layout(WEXTextLayout::make()) {}

void WEXBulletedListView::setBullets(std::vector<cg::AttributedString> bullets) {
  m_bullets = std::move(bullets);
  setNeedsDisplay(true);
}

void WEXBulletedListView::setLayoutDirection(int direction) {
  m_layoutDirection = direction;
  setNeedsDisplay(true);
}

void WEXBulletedListView::drawRect(const ns::Rect& dirtyRect) {
  QVView::drawRect(dirtyRect);
  cg::Context* context = ns::GraphicsContext::currentContext();
  if (!context || m_bullets.empty()) return;
  size_t k = 0;
  for (const ns::Ref<ns::View>& item : subviews()) {
    if (item->isHidden()) continue;
    m_layout->setAttributedString(m_bullets[k]);
    const float height = m_layout->usedRect().size.height;
    const ns::Rect frame = item->frame();
    const float x = m_layoutDirection == 1 ? frame.origin.x + frame.size.width + kBulletGap : 0;
    // Not flipped: the bullet's top lines up with the item's top.
    m_layout->drawAtPoint(*context, {x, frame.origin.y + frame.size.height - height});
    // With two bullets and four visible items, the items take bullets 0, 1, 1, 1. The test keeps k
    // a valid index.
    if (k + 1 < m_bullets.size()) ++k;
  }
}

}  // namespace wex
