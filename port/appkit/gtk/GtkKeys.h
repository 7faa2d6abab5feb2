#pragma once
// GTK's key events as our key events: every key's code is the Mac's virtual
// key code of the key at that place of the keyboard (one table, by the X
// server's keycode), characters as the Mac makes them, and a press or release
// of a modifier key a flags-changed event with the flags after it.

#include <cstdint>
#include <optional>

#include "platform/core/String.h"
#include "port/appkit/Event.h"

typedef struct _GdkEventKey GdkEventKey;

namespace ns {

// The code of a key the table does not know (the Mac's codes stop at 127).
inline constexpr uint16_t kUnknownKeyCode = 0xFFFF;

// By the X server's keycode (evdev's numbering plus 8, as Xorg, Xvfb and
// Xwayland give it): a key's place on the keyboard, as the Mac's codes are.
uint16_t MacKeyCodeOf(unsigned hardwareKeycode);

struct KeyTranslation {
  EventType type = EventType::KeyDown;  // KeyDown, KeyUp or FlagsChanged
  Ryx::String characters;
  Ryx::String charactersIgnoringModifiers;
  uint16_t keyCode = kUnknownKeyCode;
  unsigned modifierFlags = 0;
};

// GDK's modifier state as our flags (Ctrl plays the Command key, Super the Control key).
unsigned ModifierFlagsOf(unsigned gdkState);
// Nothing for the release of Caps Lock: the lock changed on the press.
std::optional<KeyTranslation> TranslateKey(const GdkEventKey& key);

}  // namespace ns
