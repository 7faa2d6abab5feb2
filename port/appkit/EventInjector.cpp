/*
 * Makes events for one window and sends them through the shared application at once, so each call
 * returns after the event has been dispatched. Presses, drags, moves and clicks stamp the current
 * time and the window's number, and draw on one running event number; clicks, double clicks and
 * typed text are built from the smaller steps. The window must outlive the injector, as its number
 * is read for every event.
 */
#include "port/appkit/EventInjector.h"

#include "port/appkit/Application.h"
#include "port/clock/Clock.h"

namespace ns {

// Uses the visible part, so a partly scrolled-out view is still hit: if only y 300 to 400 of a
// view 100 wide shows, the point is (50, 350) before conversion. The null view means window
// coordinates.
Point EventInjector::centerOf(const View* view) {
  const Rect visible = view->visibleRect();
  return view->convertPointToView({visible.midX(), visible.midY()}, nullptr);
}

void EventInjector::send(const Event& event) { Application::sharedApplication().sendEvent(event); }

// The number is raised before use, so the first event gets 1, and a press and its release get
// different numbers.
void EventInjector::press(Point p, unsigned modifiers, int clickCount) {
  send(Event::mouseEvent(EventType::LeftMouseDown, p, modifiers, host::Now(), m_window->windowNumber(),
                         ++m_eventNumber, clickCount, 1));
}

void EventInjector::drag(Point p, unsigned modifiers) {
  send(Event::mouseEvent(EventType::LeftMouseDragged, p, modifiers, host::Now(), m_window->windowNumber(),
                         ++m_eventNumber, 1, 1));
}

void EventInjector::release(Point p, unsigned modifiers, int clickCount) {
  send(Event::mouseEvent(EventType::LeftMouseUp, p, modifiers, host::Now(), m_window->windowNumber(),
                         ++m_eventNumber, clickCount, 0));
}

void EventInjector::click(Point p, unsigned modifiers, int clickCount) {
  press(p, modifiers, clickCount);
  release(p, modifiers, clickCount);
}

// Sends four events: down and up with click count 1, then down and up with 2.
void EventInjector::doubleClick(Point p) {
  click(p, 0, 1);
  click(p, 0, 2);
}

void EventInjector::moveTo(Point p, unsigned modifiers) {
  send(Event::mouseEvent(EventType::MouseMoved, p, modifiers, host::Now(), m_window->windowNumber(),
                         ++m_eventNumber, 0, 0));
}

void EventInjector::leaveWindow() {
  send(Event::enterExitEvent(EventType::MouseExited, {-10, -10}, 0, host::Now(), m_window->windowNumber(),
                             ++m_eventNumber, 0, nullptr));
}

// Scroll events carry event number 0 and leave the counter alone.
void EventInjector::scroll(Point p, float deltaX, float deltaY) {
  send(Event::scrollWheelEvent(p, 0, host::Now(), m_window->windowNumber(), deltaX, deltaY));
}

// Sends no key up, so a caller can repeat the key or leave it held.
void EventInjector::keyDownOnly(const Ryx::String& characters, uint16_t keyCode, unsigned modifiers, bool repeat) {
  send(Event::keyEvent(EventType::KeyDown, {0, 0}, modifiers, host::Now(), m_window->windowNumber(), characters,
                       characters, repeat, keyCode));
}

void EventInjector::key(const Ryx::String& characters, uint16_t keyCode, unsigned modifiers, bool repeat,
                        const Ryx::String& ignoringModifiers) {
  const Ryx::String plain = ignoringModifiers.IsEmpty() ? characters : ignoringModifiers;
  send(Event::keyEvent(EventType::KeyDown, {0, 0}, modifiers, host::Now(), m_window->windowNumber(), characters,
                       plain, repeat, keyCode));
  // The key up is never marked as a repeat, even when the key down was.
  send(Event::keyEvent(EventType::KeyUp, {0, 0}, modifiers, host::Now(), m_window->windowNumber(), characters, plain,
                       false, keyCode));
}

void EventInjector::typeText(const Ryx::String& text) {
  for (int i = 0; i < text.Length(); ++i) {
    const char32_t c = text.CodePointAt(i);
    // A character beyond 0xFFFF takes two units of the string; skipping the second makes it one
    // key press instead of two.
    if (c >= 0x10000) ++i;
    key(Ryx::String::FromChar(c));
  }
}

// Only builds the event, with time 0 and no modifiers; sending it is up to the caller.
Event EventInjector::syntheticKeyDown(int windowNumber, const Ryx::String& characters, uint16_t keyCode) {
  return Event::keyEvent(EventType::KeyDown, {0, 0}, 0, 0, windowNumber, characters, characters, false, keyCode);
}

}  // namespace ns
