#pragma once
// Input for tests and tools: mouse and key events for one window, sent the way
// a backend sends them (Application::sendEvent), so modal runs and sheets block
// them as they would block a user. Points are in the window's coordinates.

#include <cstdint>

#include "platform/core/String.h"
#include "port/appkit/Event.h"

namespace ns {

class View;
class Window;

class EventInjector {
 public:
  explicit EventInjector(Window* window) : m_window(window) {}

  // The middle of the view's visible part, in its window's coordinates.
  static Point centerOf(const View* view);

  void press(Point point, unsigned modifiers = 0, int clickCount = 1);
  void drag(Point point, unsigned modifiers = 0);
  void release(Point point, unsigned modifiers = 0, int clickCount = 1);
  void click(Point point, unsigned modifiers = 0, int clickCount = 1);
  void clickView(const View* view, unsigned modifiers = 0) { click(centerOf(view), modifiers); }
  void doubleClick(Point point);
  // Moves the pointer (tracking rectangles see the entry and exit).
  void moveTo(Point point, unsigned modifiers = 0);
  void hoverEnter(const View* view) { moveTo(centerOf(view)); }
  // Out of the view, to just outside the window's bottom-left corner.
  void hoverExit() { moveTo({-10, -10}); }
  // The pointer leaves the window altogether.
  void leaveWindow();
  void scroll(Point point, float deltaX, float deltaY);

  // One key down and up; `ignoringModifiers` empty means the same characters.
  void key(const Ryx::String& characters, uint16_t keyCode = 0, unsigned modifiers = 0, bool repeat = false,
           const Ryx::String& ignoringModifiers = Ryx::String());
  void keyDownOnly(const Ryx::String& characters, uint16_t keyCode = 0, unsigned modifiers = 0, bool repeat = false);
  void typeText(const Ryx::String& text);
  void tab() { key("\t", KeyCode::Tab); }
  void backTab() { key("\t", KeyCode::Tab, ShiftKeyMask); }
  void pressReturn() { key("\r", KeyCode::Return); }
  void pressKeypadEnter() { key(Ryx::String::FromChar(EnterCharacter), KeyCode::KeypadEnter, NumericPadKeyMask); }
  void pressSpace(bool repeat = false) { key(" ", KeyCode::Space, 0, repeat); }
  void pressEscape() { key(Ryx::String::FromChar(EscapeCharacter), KeyCode::Escape); }
  void arrowUp() { key(Ryx::String::FromChar(UpArrowFunctionKey), KeyCode::UpArrow, NumericPadKeyMask | FunctionKeyMask); }
  void arrowDown() { key(Ryx::String::FromChar(DownArrowFunctionKey), KeyCode::DownArrow, NumericPadKeyMask | FunctionKeyMask); }

  // The key event a program makes for itself (keypad Enter is character 3).
  static Event syntheticKeyDown(int windowNumber, const Ryx::String& characters, uint16_t keyCode = 0);

 private:
  void send(const Event& event);
  Window* m_window;  // not owned
  int m_eventNumber = 0;
};

}  // namespace ns
