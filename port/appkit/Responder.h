#pragma once
// The chain events travel along: what a responder does not handle goes to its
// next responder (a view's superview, then its window).

#include "port/appkit/Event.h"
#include "port/appkit/Object.h"

namespace ns {

class Responder : public Object {
 public:
  // Explicitly set, else what the kind of responder implies (views: superview, then window).
  virtual Responder* nextResponder() const { return m_nextResponder; }
  void setNextResponder(Responder* responder) { m_nextResponder = responder; }

  virtual bool acceptsFirstResponder() { return false; }
  virtual bool becomeFirstResponder() { return true; }
  virtual bool resignFirstResponder() { return true; }

  virtual void mouseDown(const Event& event) { pass(&Responder::mouseDown, event); }
  virtual void mouseUp(const Event& event) { pass(&Responder::mouseUp, event); }
  virtual void mouseDragged(const Event& event) { pass(&Responder::mouseDragged, event); }
  virtual void mouseMoved(const Event& event) { pass(&Responder::mouseMoved, event); }
  virtual void mouseEntered(const Event& event) { pass(&Responder::mouseEntered, event); }
  virtual void mouseExited(const Event& event) { pass(&Responder::mouseExited, event); }
  virtual void rightMouseDown(const Event& event) { pass(&Responder::rightMouseDown, event); }
  virtual void rightMouseUp(const Event& event) { pass(&Responder::rightMouseUp, event); }
  virtual void rightMouseDragged(const Event& event) { pass(&Responder::rightMouseDragged, event); }
  virtual void otherMouseDown(const Event& event) { pass(&Responder::otherMouseDown, event); }
  virtual void otherMouseUp(const Event& event) { pass(&Responder::otherMouseUp, event); }
  virtual void otherMouseDragged(const Event& event) { pass(&Responder::otherMouseDragged, event); }
  virtual void scrollWheel(const Event& event) { pass(&Responder::scrollWheel, event); }
  virtual void keyDown(const Event& event) { pass(&Responder::keyDown, event); }
  virtual void keyUp(const Event& event) { pass(&Responder::keyUp, event); }
  virtual void flagsChanged(const Event& event) { pass(&Responder::flagsChanged, event); }
  // Text typed through an input method (committed, not keys).
  virtual void insertText(const Ryx::String& text) {
    if (Responder* next = nextResponder()) next->insertText(text);
  }
  virtual bool performKeyEquivalent(const Event&) { return false; }

  // The standard key bindings: arrows, Return and keypad Enter, Tab and
  // back-tab, Escape and Delete become the commands below; other printable
  // characters become insertText. The commands do nothing by default.
  void interpretKeyEvents(const Event& event);
  virtual void moveUp() {}
  virtual void moveDown() {}
  virtual void moveLeft() {}
  virtual void moveRight() {}
  virtual void insertNewline() {}
  virtual void insertTab() {}
  virtual void insertBacktab() {}
  virtual void cancelOperation() {}
  virtual void deleteBackward() {}
  virtual void deleteForward() {}

 protected:
  void pass(void (Responder::*handler)(const Event&), const Event& event) {
    if (Responder* next = nextResponder()) (next->*handler)(event);
  }

 private:
  Responder* m_nextResponder = nullptr;  // not owned
};

// A responder that edits text: the backend hands it the text an input method
// composed instead of the raw keys.
class TextInputClient {
 public:
  virtual ~TextInputClient() = default;
  virtual void insertText(const Ryx::String& text) = 0;
  // The composition in progress (empty when it ends); not yet text.
  virtual void setMarkedText(const Ryx::String&) {}
  // A password: the input method is told so (no prediction, no learning).
  virtual bool isSecure() const { return false; }
};

}  // namespace ns
