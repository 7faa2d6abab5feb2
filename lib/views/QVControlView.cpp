/*
 * Turns keys and mouse releases into one click path, forceMouseClick, which sends the action with
 * this view as sender. Mouse events go to the event target when it is a WEXMouseTarget; presses
 * and releases then go on to the toolkit control, entering and leaving stop at the target. Hover
 * depends on a tracking rectangle that resetCursorRects brings up to date and the destructor
 * removes.
 */
#include "lib/views/QVControlView.h"

#include "lib/elements/WEXBaseElement.h"
#include "lib/public/WEXMouseTarget.h"

namespace wex {

namespace {
WEXMouseTarget* mouseTarget(WEXBaseElement* element) { return dynamic_cast<WEXMouseTarget*>(element); }
}  // namespace

QVControlView::QVControlView(const ns::Rect& frame)
    : ns::Control(frame), m_helper(WEXViewHelper::helperForView(this)) {
  setFocusRingType(ns::FocusRingType::None);
}

QVControlView::~QVControlView() { clearTrackingRect(); }

void QVControlView::setTarget(ns::Object* target) {
  m_targetOverride = target;
  ns::Control::setTarget(target);
}

void QVControlView::setAction(ns::Action action) {
  m_actionOverride = action;
  ns::Control::setAction(std::move(action));
}

void QVControlView::forceMouseClick() {
  // The control's own target and action win; the remembered ones serve only when the control
  // answers null.
  ns::Object* target = ns::Control::target() ? ns::Control::target() : m_targetOverride;
  const ns::Action action = ns::Control::action() ? ns::Control::action() : m_actionOverride;
  if (!target || !action) return;
  // The action may drop the last reference to this view, so it is held until the call returns.
  const ns::Ref<QVControlView> keep(this);
  action(this);
}

bool QVControlView::handleKeyEvent(const ns::Event& event) {
  const Ryx::String& chars = event.characters();
  if (!m_keyStr.IsEmpty() && !event.isARepeat()) {
    // Return is stored as "\r" while the keypad sends EnterCharacter, so plain comparison would
    // miss it.
    const bool keypadEnter = m_keyStr == Ryx::String("\r") && chars.Length() == 1 && chars.At(0) == ns::EnterCharacter;
    if (chars == m_keyStr || keypadEnter) {
      forceMouseClick();
      return true;
    }
  }
  WEXBaseElement* element = eventTarget();
  if (element && element->isFocused() && chars == Ryx::String(" ")) {
    forceMouseClick();
    return true;
  }
  return false;
}

void QVControlView::keyDown(const ns::Event& event) {
  if (!handleKeyEvent(event)) ns::Control::keyDown(event);
}

bool QVControlView::performKeyEquivalent(const ns::Event& event) {
  return handleKeyEvent(event) || ns::Control::performKeyEquivalent(event);
}

void QVControlView::mouseDown(const ns::Event& event) {
  if (WEXMouseTarget* target = mouseTarget(eventTarget())) target->mouseDown(event);
  ns::Control::mouseDown(event);
}

void QVControlView::mouseUp(const ns::Event& event) {
  // Held before the target hears of the release: the target or the click may let go of this view,
  // and bounds and the base call still follow.
  const ns::Ref<QVControlView> keep(this);
  if (WEXMouseTarget* target = mouseTarget(eventTarget())) target->mouseUp(event);
  if (mouseInRect(convertPointFromView(event.locationInWindow(), nullptr), bounds())) forceMouseClick();
  ns::Control::mouseUp(event);
}

void QVControlView::mouseEntered(const ns::Event& event) {
  if (WEXMouseTarget* target = mouseTarget(eventTarget())) target->mouseEntered(event);
}

void QVControlView::mouseExited(const ns::Event& event) {
  if (WEXMouseTarget* target = mouseTarget(eventTarget())) target->mouseExited(event);
}

void QVControlView::clearTrackingRect() {
  // Tag 0 means no rectangle, so a second call does nothing.
  if (m_rolloverTrackingRectTag > 0) removeTrackingRect(m_rolloverTrackingRectTag);
  m_rolloverTrackingRectTag = 0;
  m_lastRolloverTrackingRect = ns::Rect{};
}

void QVControlView::resetTrackingRect() {
  const ns::Rect visible = visibleRect();
  // The tag is tested as well: after a clear the stored rectangle is empty and would equal an
  // empty visible part.
  if (m_rolloverTrackingRectTag > 0 && visible == m_lastRolloverTrackingRect) return;
  clearTrackingRect();
  m_rolloverTrackingRectTag = addTrackingRect(visible, this, nullptr, false);
  m_lastRolloverTrackingRect = visible;
}

void QVControlView::drawRect(const ns::Rect& dirtyRect) {
  // The helper goes first, so the control's own picture lies over it.
  m_helper->drawRect(dirtyRect);
  ns::Control::drawRect(dirtyRect);
}

void QVControlView::resetCursorRects() {
  m_helper->resetCursorRects();
  ns::Control::resetCursorRects();
  resetTrackingRect();
}

}  // namespace wex
