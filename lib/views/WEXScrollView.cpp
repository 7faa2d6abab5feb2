/*
 * Runs the helper's drawing and cursor rects ahead of the scroll view's own, and turns off the
 * built-in focus ring so that only the helper draws one.
 */
#include "lib/views/WEXScrollView.h"

namespace wex {

WEXScrollView::WEXScrollView(const ns::Rect& frame)
    : ns::ScrollView(frame), m_helper(WEXViewHelper::helperForView(this)) {
  setFocusRingType(ns::FocusRingType::None);
  setScrollerStyle(ns::ScrollerStyle::Legacy);
}

void WEXScrollView::drawRect(const ns::Rect& dirtyRect) {
  m_helper->drawRect(dirtyRect);
  ns::ScrollView::drawRect(dirtyRect);
}

void WEXScrollView::resetCursorRects() {
  m_helper->resetCursorRects();
  ns::ScrollView::resetCursorRects();
}

}  // namespace wex
