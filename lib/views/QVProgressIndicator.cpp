/*
 * Each override runs the helper before the toolkit's progress indicator, so the bar is painted
 * over what the helper draws.
 */
#include "lib/views/QVProgressIndicator.h"

namespace wex {

QVProgressIndicator::QVProgressIndicator(const ns::Rect& frame)
    : ns::ProgressIndicator(frame), m_helper(WEXViewHelper::helperForView(this)) {}

void QVProgressIndicator::drawRect(const ns::Rect& dirtyRect) {
  m_helper->drawRect(dirtyRect);
  ns::ProgressIndicator::drawRect(dirtyRect);
}

void QVProgressIndicator::resetCursorRects() {
  m_helper->resetCursorRects();
  ns::ProgressIndicator::resetCursorRects();
}

}  // namespace wex
