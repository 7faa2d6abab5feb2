/*
 * Measures the control first, gives the title the width that is left, and lines up the title's
 * first line with the middle of a taller control. The setters do not lay anything out, so
 * sizeToFitWidth has to follow a change of control or title. Focus questions are answered by the
 * event target when there is one and by ns::View otherwise.
 */
#include "lib/views/QVMultilineControl.h"

#include <algorithm>

#include "lib/elements/WEXBaseElement.h"
#include "lib/public/WEXMouseTarget.h"

namespace wex {

QVMultilineControl::QVMultilineControl(const ns::Rect& frame)
    : ns::View(frame), m_helper(WEXViewHelper::helperForView(this)) {
  // Made once here, so the other methods use the text view without a test, while the control may
  // be null.
  m_textView = ns::make<QVTextView>(ns::MakeRect(0, 0, frame.size.width, frame.size.height));
  addSubview(m_textView);
}

QVMultilineControl::~QVMultilineControl() { clearTrackingRect(); }

// Null takes the old control away and leaves the title alone.
void QVMultilineControl::setControl(const ns::Ref<ns::Control>& control) {
  if (m_control) m_control->removeFromSuperview();
  m_control = control;
  if (m_control) addSubview(m_control);
}

void QVMultilineControl::setAttributedTitle(const cg::AttributedString& title) {
  m_textView->setAttributedString(title);
  m_textView->setNeedsDisplay(true);
}

void QVMultilineControl::sizeToFitWidth(float width) {
  float c = 0;
  if (m_control) {
    m_control->sizeToFit();
    // The control's height also serves as the width of its column, so the title starts at x = c.
    // With c = 18 and a width of 200 the title gets 182.
    c = m_control->frame().size.height;
  }
  // Laid out as wide as what the control leaves, without a height limit.
  const ns::Size used = m_textView->textSizeForWidth(std::max(0.0f, width - c));
  const float f = m_textView->textLayout().lineFragmentRect(0).size.height;
  // With c = 18 and f = 14, d is 1.5. A control no taller than the line leaves the title at the
  // top.
  const float d = c > f ? (c - f) / 2 - 0.5f : 0;
  if (m_control) {
    m_control->setFrameOrigin({0, 0});
    m_control->setNeedsDisplay(true);
  }
  m_textView->setFrame(ns::MakeRect(c, d, used.width, used.height));
  m_textView->setNeedsDisplay(true);
  // A title of 100 by 28 at c = 18, d = 1.5 makes the view 118 by 29.5; a short title still leaves
  // room for the whole control.
  setFrameSize(ns::MakeSize(c + used.width, std::max(d + used.height, c)));
  setNeedsDisplay(true);
}

bool QVMultilineControl::acceptsFirstResponder() {
  if (WEXBaseElement* element = eventTarget()) return element->isFocusable();
  return ns::View::acceptsFirstResponder();
}

bool QVMultilineControl::becomeFirstResponder() {
  WEXBaseElement* element = eventTarget();
  const bool answer = element ? element->becomeFirstResponder() : ns::View::becomeFirstResponder();
  // Redrawn whatever the answer was.
  setNeedsDisplay(true);
  return answer;
}

bool QVMultilineControl::resignFirstResponder() {
  WEXBaseElement* element = eventTarget();
  const bool answer = element ? element->resignFirstResponder() : ns::View::resignFirstResponder();
  setNeedsDisplay(true);
  return answer;
}

void QVMultilineControl::mouseDown(const ns::Event& event) {
  if (auto* target = dynamic_cast<WEXMouseTarget*>(eventTarget())) target->mouseDown(event);
  ns::View::mouseDown(event);
}

void QVMultilineControl::mouseUp(const ns::Event& event) {
  if (auto* target = dynamic_cast<WEXMouseTarget*>(eventTarget())) target->mouseUp(event);
  ns::View::mouseUp(event);
}

void QVMultilineControl::mouseEntered(const ns::Event& event) {
  if (auto* target = dynamic_cast<WEXMouseTarget*>(eventTarget())) target->mouseEntered(event);
}

void QVMultilineControl::mouseExited(const ns::Event& event) {
  if (auto* target = dynamic_cast<WEXMouseTarget*>(eventTarget())) target->mouseExited(event);
}

void QVMultilineControl::clearTrackingRect() {
  if (m_rolloverTrackingRectTag > 0) removeTrackingRect(m_rolloverTrackingRectTag);
  m_rolloverTrackingRectTag = 0;
}

void QVMultilineControl::resetTrackingRect() {
  // Only one tag is stored, so the old rectangle must go before its tag is overwritten, or it
  // could not be removed any more.
  clearTrackingRect();
  m_rolloverTrackingRectTag = addTrackingRect(visibleRect(), this, nullptr, false);
}

void QVMultilineControl::drawRect(const ns::Rect& dirtyRect) {
  m_helper->drawRect(dirtyRect);
  ns::View::drawRect(dirtyRect);
}

void QVMultilineControl::resetCursorRects() {
  m_helper->resetCursorRects();
  ns::View::resetCursorRects();
  resetTrackingRect();
}

}  // namespace wex
