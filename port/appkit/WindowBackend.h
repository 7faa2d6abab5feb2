#pragma once
// What stands between the toolkit's windows and a real screen. The toolkit
// draws every window itself (Window::drawInto); a backend gives each window a
// surface, shows it, turns the system's input into ns::Events
// (Application::sendEvent) and shows cursors, tool tips and the clipboard.

#include "platform/core/String.h"
#include "port/appkit/Cursor.h"
#include "port/appkit/Geometry.h"

namespace ns {

class Window;

class WindowBackend {
 public:
  virtual ~WindowBackend() = default;

  virtual void createWindow(Window* window) = 0;
  virtual void destroyWindow(Window* window) = 0;
  virtual void showWindow(Window* window, bool makeKey) = 0;
  virtual void hideWindow(Window* window) = 0;
  virtual void setTitle(Window* window, const Ryx::String& title) = 0;
  // The style changed after creation (whether the window may be closed).
  virtual void setStyleMask(Window*, unsigned) {}
  // Screen coordinates, y up from the screen's bottom-left; the content's size.
  virtual void setFrame(Window* window, const Rect& frame) = 0;
  // Part of the window (its coordinates) must be drawn again, when the backend can.
  virtual void invalidate(Window* window, const Rect& rect) = 0;
  // Draw the window now (Window::drawInto).
  virtual void display(Window* window) = 0;
  virtual void setCursor(const Cursor& cursor) = 0;
  virtual void showToolTip(Window* window, const Ryx::String& text, Point location) = 0;
  // The sheet is shown over its parent, at the parent's top centre, modally.
  virtual void attachSheet(Window* sheet, Window* parent) = 0;
  virtual void detachSheet(Window* sheet, Window* parent) = 0;
  virtual Rect screenFrame() = 0;
  // The system clipboard, where there is one.
  virtual void setClipboardText(const Ryx::String&) {}
  // The system clipboard's text; false where there is none (ours is used).
  virtual bool clipboardText(Ryx::String&) { return false; }
};

}  // namespace ns
