#pragma once
// What every native view of an element answers (drawing and cursor rectangles
// are the view's own: ns::View::drawRect and resetCursorRects), and what the
// views that take the keyboard focus answer.

namespace wex {

class WEXBaseElement;
class WEXViewHelper;

class WEXView {
 public:
  // The helper that draws the view's background, border and focus ring.
  virtual WEXViewHelper* viewHelper() const = 0;

  // The element the view reports its events to; not owned, and cleared by the
  // element when it goes.
  WEXBaseElement* eventTarget() const { return m_eventTarget; }
  virtual void setEventTarget(WEXBaseElement* target) { m_eventTarget = target; }

 protected:
  ~WEXView() = default;

 private:
  WEXBaseElement* m_eventTarget = nullptr;
};

// Views that take the keyboard focus tell their element of it.
class WEXInteractable {
 public:
  virtual bool acceptsFirstResponder() = 0;
  virtual bool becomeFirstResponder() = 0;
  virtual bool resignFirstResponder() = 0;

 protected:
  ~WEXInteractable() = default;
};

}  // namespace wex
