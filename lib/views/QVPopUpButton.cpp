/*
 * The helper draws and sets its cursor rectangles first, then the toolkit's pop-up does the same,
 * so the button's picture lies on top.
 */
#include "lib/views/QVPopUpButton.h"

namespace wex {

QVPopUpButton::QVPopUpButton(const ns::Rect& frame)
    : ns::PopUpButton(frame), m_helper(WEXViewHelper::helperForView(this)) {
  setFocusRingType(ns::FocusRingType::None);
}

void QVPopUpButton::drawRect(const ns::Rect& dirtyRect) {
  m_helper->drawRect(dirtyRect);
  ns::PopUpButton::drawRect(dirtyRect);
}

void QVPopUpButton::resetCursorRects() {
  m_helper->resetCursorRects();
  ns::PopUpButton::resetCursorRects();
}

}  // namespace wex
