/*
 * The helper draws and sets its cursor rectangles before ns::View does, so the base drawing lands
 * on top.
 */
#include "lib/views/QVView.h"

namespace wex {

QVView::QVView(const ns::Rect& frame) : ns::View(frame), m_helper(WEXViewHelper::helperForView(this)) {}

void QVView::drawRect(const ns::Rect& dirtyRect) {
  m_helper->drawRect(dirtyRect);
  ns::View::drawRect(dirtyRect);
}

void QVView::resetCursorRects() {
  m_helper->resetCursorRects();
  ns::View::resetCursorRects();
}

}  // namespace wex
