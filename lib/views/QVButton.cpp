/*
 * Passes focus and hover events to the element that eventTarget() returns; without one, focus
 * falls back to the plain button and hover is ignored. Presses, drags and releases depend on
 * hasAction() instead, and go either to the button or past it to ns::View. Entering and leaving
 * rely on a single tracking rectangle, known by its tag and renewed in resetCursorRects.
 */
#include "lib/views/QVButton.h"

#include "lib/elements/WEXBaseElement.h"
#include "lib/public/WEXMouseTarget.h"

namespace wex {

QVButton::QVButton(const ns::Rect& frame) : ns::Button(frame), m_helper(WEXViewHelper::helperForView(this)) {
  setButtonCell(ns::make<WEXWrappingButtonCell>());
  setFocusRingType(ns::FocusRingType::None);
}

// The tracking rectangle names this view as its owner, so it must go before the view does.
QVButton::~QVButton() { clearTrackingRect(); }

bool QVButton::acceptsFirstResponder() {
  if (WEXBaseElement* element = eventTarget()) return element->isFocusable();
  return ns::Button::acceptsFirstResponder();
}

bool QVButton::becomeFirstResponder() {
  WEXBaseElement* element = eventTarget();
  if (!element) return ns::Button::becomeFirstResponder();
  // The redraw is requested before the element answers, so it happens even if the element refuses
  // the focus.
  setNeedsDisplay(true);
  return element->becomeFirstResponder();
}

bool QVButton::resignFirstResponder() {
  WEXBaseElement* element = eventTarget();
  if (!element) return ns::Button::resignFirstResponder();
  setNeedsDisplay(true);
  return element->resignFirstResponder();
}

void QVButton::mouseEntered(const ns::Event& event) {
  // The cast gives null both for a missing element and for one that isn't a WEXMouseTarget.
  if (auto* target = dynamic_cast<WEXMouseTarget*>(eventTarget())) target->mouseEntered(event);
}

void QVButton::mouseExited(const ns::Event& event) {
  if (auto* target = dynamic_cast<WEXMouseTarget*>(eventTarget())) target->mouseExited(event);
}

void QVButton::mouseDown(const ns::Event& event) {
  if (hasAction()) ns::Button::mouseDown(event);
  else ns::View::mouseDown(event);
}

void QVButton::mouseDragged(const ns::Event& event) {
  if (hasAction()) ns::Button::mouseDragged(event);
  else ns::View::mouseDragged(event);
}

void QVButton::mouseUp(const ns::Event& event) {
  if (hasAction()) ns::Button::mouseUp(event);
  else ns::View::mouseUp(event);
}

void QVButton::clearTrackingRect() {
  if (m_rolloverTrackingRectTag > 0) removeTrackingRect(m_rolloverTrackingRectTag);
  // Zero stands for no rectangle, so a second call does nothing.
  m_rolloverTrackingRectTag = 0;
}

void QVButton::resetTrackingRect() {
  clearTrackingRect();
  // visibleRect() is measured only now, so the rectangle must be made anew when the visible part
  // changes.
  m_rolloverTrackingRectTag = addTrackingRect(visibleRect(), this, nullptr, false);
}

void QVButton::drawRect(const ns::Rect& dirtyRect) {
  m_helper->drawRect(dirtyRect);
  ns::Button::drawRect(dirtyRect);
}

void QVButton::resetCursorRects() {
  m_helper->resetCursorRects();
  ns::Button::resetCursorRects();
  resetTrackingRect();
}

}  // namespace wex
