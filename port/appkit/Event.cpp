/*
 * Builds input events and turns key events into editing commands. The factories start from a
 * default event and fill in what their kind carries, so the rest keeps the defaults from the
 * class; the enter, exit and scroll factories go through the mouse one. On the receiving side, a
 * responder hands a key event to the interpreter, which walks its characters and calls one command
 * or text insertion for each key or run of text.
 */
#include "port/appkit/Event.h"

#include "port/appkit/Responder.h"
#include "port/appkit/Window.h"

namespace ns {

Event Event::keyEvent(EventType type, Point location, unsigned modifierFlags, double timestamp, int windowNumber,
                      const Ryx::String& characters, const Ryx::String& charactersIgnoringModifiers,
                      bool isARepeat, uint16_t keyCode) {
  Event e;
  e.m_type = type;
  e.m_location = location;
  e.m_modifierFlags = modifierFlags;
  e.m_timestamp = timestamp;
  e.m_windowNumber = windowNumber;
  e.m_characters = characters;
  e.m_charactersIgnoringModifiers = charactersIgnoringModifiers;
  e.m_repeat = isARepeat;
  e.m_keyCode = keyCode;
  return e;
}

// The last argument, the pressure, is accepted but not stored, so no event can report it.
Event Event::mouseEvent(EventType type, Point location, unsigned modifierFlags, double timestamp, int windowNumber,
                        int eventNumber, int clickCount, float) {
  Event e;
  e.m_type = type;
  e.m_location = location;
  e.m_modifierFlags = modifierFlags;
  e.m_timestamp = timestamp;
  e.m_windowNumber = windowNumber;
  e.m_eventNumber = eventNumber;
  e.m_clickCount = clickCount;
  return e;
}

Event Event::enterExitEvent(EventType type, Point location, unsigned modifierFlags, double timestamp,
                            int windowNumber, int eventNumber, int trackingNumber, void* userData) {
  Event e = mouseEvent(type, location, modifierFlags, timestamp, windowNumber, eventNumber, 0, 0);
  e.m_trackingNumber = trackingNumber;
  e.m_userData = userData;
  return e;
}

Event Event::scrollWheelEvent(Point location, unsigned modifierFlags, double timestamp, int windowNumber,
                              float deltaX, float deltaY) {
  Event e = mouseEvent(EventType::ScrollWheel, location, modifierFlags, timestamp, windowNumber, 0, 0, 0);
  e.m_deltaX = deltaX;
  e.m_deltaY = deltaY;
  return e;
}

// Looked up by number at each call: the event holds no window pointer that could dangle if it is
// kept after the window has gone.
Window* Event::window() const { return Window::windowWithNumber(m_windowNumber); }

bool Event::isMouseEvent() const {
  switch (m_type) {
    case EventType::LeftMouseDown:
    case EventType::LeftMouseUp:
    case EventType::RightMouseDown:
    case EventType::RightMouseUp:
    case EventType::MouseMoved:
    case EventType::LeftMouseDragged:
    case EventType::RightMouseDragged:
    case EventType::MouseEntered:
    case EventType::MouseExited:
    case EventType::ScrollWheel:
    case EventType::OtherMouseDown:
    case EventType::OtherMouseUp:
    case EventType::OtherMouseDragged: return true;
    default: return false;
  }
}

void Responder::interpretKeyEvents(const Event& event) {
  const Ryx::String& chars = event.characters();
  for (int i = 0; i < chars.Length(); ++i) {
    const char16_t c = static_cast<char16_t>(chars.At(i));
    switch (c) {
      case UpArrowFunctionKey: moveUp(); break;
      case DownArrowFunctionKey: moveDown(); break;
      case LeftArrowFunctionKey: moveLeft(); break;
      case RightArrowFunctionKey: moveRight(); break;
      case '\r':
      case '\n':
      case EnterCharacter: insertNewline(); break;
      // The character alone does not settle the direction: a tab with Shift held goes backwards,
      // just as the back-tab character does.
      case '\t':
        if (event.modifierFlags() & ShiftKeyMask) insertBacktab();
        else insertTab();
        break;
      case BackTabCharacter: insertBacktab(); break;
      case EscapeCharacter: cancelOperation(); break;
      case 0x7F:
      case 0x08: deleteBackward(); break;
      case 0xF728: deleteForward(); break;
      default:
        // Plain text only: control characters and the function-key range 0xF700 to 0xF8FF are
        // dropped, and so is text typed with Command held. The commands above do not test Command
        // and still run with it.
        if (c >= 0x20 && (c < 0xF700 || c > 0xF8FF) && !(event.modifierFlags() & CommandKeyMask)) {
          int end = i + 1;
          // Gathers the whole printable run so that it is inserted in one call, which also keeps
          // surrogate pairs together.
          while (end < chars.Length() && chars.At(end) >= 0x20 && (chars.At(end) < 0xF700 || chars.At(end) > 0xF8FF) &&
                 chars.At(end) != 0x7F)
            ++end;
          insertText(chars.Substring(i, end - i));
          // Leaves i on the last character used, since the loop adds one. For "ab" and a return,
          // end is 2, "ab" is inserted, i becomes 1 and the next pass sees the return.
          i = end - 1;
        }
        break;
    }
  }
}

}  // namespace ns
