#pragma once
// Input events as the views receive them, shaped like Cocoa's: type, location
// in the window (y up from the bottom-left of the content), modifier flags with
// the Mac's bits (Command is the Ctrl key here), characters with and without
// modifiers, repeat, key code, click count, window number.

#include <cstdint>

#include "platform/core/String.h"
#include "port/appkit/Geometry.h"

namespace ns {

class Window;

enum class EventType {
  LeftMouseDown = 1,
  LeftMouseUp = 2,
  RightMouseDown = 3,
  RightMouseUp = 4,
  MouseMoved = 5,
  LeftMouseDragged = 6,
  RightMouseDragged = 7,
  MouseEntered = 8,
  MouseExited = 9,
  KeyDown = 10,
  KeyUp = 11,
  FlagsChanged = 12,
  ApplicationDefined = 15,
  ScrollWheel = 22,
  OtherMouseDown = 25,
  OtherMouseUp = 26,
  OtherMouseDragged = 27,
};

enum ModifierFlags : unsigned {
  AlphaShiftKeyMask = 1u << 16,
  ShiftKeyMask = 1u << 17,
  ControlKeyMask = 1u << 18,
  AlternateKeyMask = 1u << 19,
  CommandKeyMask = 1u << 20,  // the Ctrl key of a PC keyboard
  NumericPadKeyMask = 1u << 21,
  HelpKeyMask = 1u << 22,
  FunctionKeyMask = 1u << 23,
  DeviceIndependentModifierFlagsMask = 0xffff0000u,
};

// Key codes of the keys the toolkit looks at (the Mac's virtual key codes).
namespace KeyCode {
inline constexpr uint16_t Return = 36;
inline constexpr uint16_t Tab = 48;
inline constexpr uint16_t Space = 49;
inline constexpr uint16_t Delete = 51;
inline constexpr uint16_t Escape = 53;
inline constexpr uint16_t KeypadEnter = 76;
inline constexpr uint16_t LeftArrow = 123;
inline constexpr uint16_t RightArrow = 124;
inline constexpr uint16_t DownArrow = 125;
inline constexpr uint16_t UpArrow = 126;
}  // namespace KeyCode

// Characters of the keys without a character of their own.
inline constexpr char16_t UpArrowFunctionKey = 0xF700;
inline constexpr char16_t DownArrowFunctionKey = 0xF701;
inline constexpr char16_t LeftArrowFunctionKey = 0xF702;
inline constexpr char16_t RightArrowFunctionKey = 0xF703;
inline constexpr char16_t EnterCharacter = 3;  // the keypad's Enter
inline constexpr char16_t BackTabCharacter = 0x19;
inline constexpr char16_t EscapeCharacter = 0x1B;

class Event {
 public:
  Event() = default;

  static Event keyEvent(EventType type, Point location, unsigned modifierFlags, double timestamp,
                        int windowNumber, const Ryx::String& characters,
                        const Ryx::String& charactersIgnoringModifiers, bool isARepeat, uint16_t keyCode);
  static Event mouseEvent(EventType type, Point location, unsigned modifierFlags, double timestamp,
                          int windowNumber, int eventNumber, int clickCount, float pressure);
  static Event enterExitEvent(EventType type, Point location, unsigned modifierFlags, double timestamp,
                              int windowNumber, int eventNumber, int trackingNumber, void* userData);
  static Event scrollWheelEvent(Point location, unsigned modifierFlags, double timestamp, int windowNumber,
                                float deltaX, float deltaY);

  EventType type() const { return m_type; }
  Point locationInWindow() const { return m_location; }
  unsigned modifierFlags() const { return m_modifierFlags; }
  double timestamp() const { return m_timestamp; }
  int windowNumber() const { return m_windowNumber; }
  // The window of that number, or null when none has it any more.
  Window* window() const;
  const Ryx::String& characters() const { return m_characters; }
  const Ryx::String& charactersIgnoringModifiers() const { return m_charactersIgnoringModifiers; }
  bool isARepeat() const { return m_repeat; }
  uint16_t keyCode() const { return m_keyCode; }
  int clickCount() const { return m_clickCount; }
  int eventNumber() const { return m_eventNumber; }
  int trackingNumber() const { return m_trackingNumber; }
  void* userData() const { return m_userData; }
  float deltaX() const { return m_deltaX; }
  float deltaY() const { return m_deltaY; }

  bool isMouseEvent() const;
  bool isKeyEvent() const { return m_type == EventType::KeyDown || m_type == EventType::KeyUp; }

 private:
  EventType m_type = EventType::ApplicationDefined;
  Point m_location;
  unsigned m_modifierFlags = 0;
  double m_timestamp = 0;
  int m_windowNumber = 0;
  Ryx::String m_characters;
  Ryx::String m_charactersIgnoringModifiers;
  bool m_repeat = false;
  uint16_t m_keyCode = 0;
  int m_clickCount = 0;
  int m_eventNumber = 0;
  int m_trackingNumber = 0;
  void* m_userData = nullptr;
  float m_deltaX = 0, m_deltaY = 0;
};

}  // namespace ns
