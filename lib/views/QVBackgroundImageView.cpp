/*
 * Lets the helper draw and set cursor rectangles before the picture view does, so the picture lies
 * on top; the control is disabled from construction.
 */
#include "lib/views/QVBackgroundImageView.h"

namespace wex {

QVBackgroundImageView::QVBackgroundImageView(const ns::Rect& frame)
    : ns::ImageView(frame), m_helper(WEXViewHelper::helperForView(this)) {
  setEnabled(false);
}

void QVBackgroundImageView::drawRect(const ns::Rect& dirtyRect) {
  m_helper->drawRect(dirtyRect);
  ns::ImageView::drawRect(dirtyRect);
}

void QVBackgroundImageView::resetCursorRects() {
  m_helper->resetCursorRects();
  ns::ImageView::resetCursorRects();
}

}  // namespace wex
