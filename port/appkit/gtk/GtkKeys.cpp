#include "port/appkit/gtk/GtkKeys.h"

#include <gdk/gdk.h>

namespace ns {

namespace {

// X keycode -> Mac virtual key code, for the keys of a PC keyboard. The
// modifier keys take the codes of the Mac keys they play: Ctrl is Command,
// Super is Control, Alt is Option.
struct KeyPlace {
  uint8_t x;
  uint8_t mac;
};
constexpr KeyPlace kKeyPlaces[] = {
    {9, 53},    // Escape
    {10, 18},   {11, 19},  {12, 20},  {13, 21},  {14, 23},  {15, 22},  {16, 26},  {17, 28},  {18, 25},  {19, 29},  // 1 .. 0
    {20, 27},   // minus
    {21, 24},   // equal
    {22, 51},   // BackSpace: the Mac's Delete
    {23, 48},   // Tab
    {24, 12},   {25, 13},  {26, 14},  {27, 15},  {28, 17},  {29, 16},  {30, 32},  {31, 34},  {32, 31},  {33, 35},  // q .. p
    {34, 33},   // bracket left
    {35, 30},   // bracket right
    {36, 36},   // Return
    {37, 55},   // Control_L: Command
    {38, 0},    {39, 1},   {40, 2},   {41, 3},   {42, 5},   {43, 4},   {44, 38},  {45, 40},  {46, 37},  // a .. l
    {47, 41},   // semicolon
    {48, 39},   // apostrophe
    {49, 50},   // grave
    {50, 56},   // Shift_L
    {51, 42},   // backslash
    {52, 6},    {53, 7},   {54, 8},   {55, 9},   {56, 11},  {57, 45},  {58, 46},  // z .. m
    {59, 43},   // comma
    {60, 47},   // period
    {61, 44},   // slash
    {62, 60},   // Shift_R
    {63, 67},   // KP_Multiply
    {64, 58},   // Alt_L: Option
    {65, 49},   // space
    {66, 57},   // Caps_Lock
    {67, 122},  {68, 120}, {69, 99},  {70, 118}, {71, 96},  {72, 97},  {73, 98},  {74, 100}, {75, 101}, {76, 109},  // F1 .. F10
    {77, 71},   // Num_Lock: the keypad's Clear
    {79, 89},   {80, 91},  {81, 92},  // KP 7 8 9
    {82, 78},   // KP_Subtract
    {83, 86},   {84, 87},  {85, 88},  // KP 4 5 6
    {86, 69},   // KP_Add
    {87, 83},   {88, 84},  {89, 85},  {90, 82},  // KP 1 2 3 0
    {91, 65},   // KP_Decimal
    {94, 10},   // the key between Shift_L and z on ISO keyboards
    {95, 103},  // F11
    {96, 111},  // F12
    {104, 76},  // KP_Enter
    {105, 54},  // Control_R: right Command
    {106, 75},  // KP_Divide
    {108, 61},  // Alt_R (AltGr): right Option
    {110, 115}, // Home
    {111, 126}, // Up
    {112, 116}, // Page_Up
    {113, 123}, // Left
    {114, 124}, // Right
    {115, 119}, // End
    {116, 125}, // Down
    {117, 121}, // Page_Down
    {118, 114}, // Insert: Help
    {119, 117}, // Delete: forward delete
    {121, 74},  // mute
    {122, 73},  // volume down
    {123, 72},  // volume up
    {125, 81},  // KP_Equal
    {133, 59},  // Super_L: Control
    {134, 62},  // Super_R: right Control
};

// The flag a modifier key sets, or 0 for other keys.
unsigned ModifierOfKey(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R: return ShiftKeyMask;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R: return CommandKeyMask;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
    case GDK_KEY_ISO_Level3_Shift: return AlternateKeyMask;
    case GDK_KEY_Super_L:
    case GDK_KEY_Super_R:
    case GDK_KEY_Meta_L:
    case GDK_KEY_Meta_R:
    case GDK_KEY_Hyper_L:
    case GDK_KEY_Hyper_R: return ControlKeyMask;
    case GDK_KEY_Caps_Lock: return AlphaShiftKeyMask;
    default: return 0;
  }
}

struct Characters {
  Ryx::String text;
  unsigned extraFlags = 0;
};

Characters CharactersOf(guint keyval) {
  auto one = [](char32_t c) { return Ryx::String::FromChar(c); };
  constexpr unsigned arrow = NumericPadKeyMask | FunctionKeyMask;
  switch (keyval) {
    case GDK_KEY_Return: return {"\r"};
    case GDK_KEY_KP_Enter: return {one(EnterCharacter), NumericPadKeyMask};
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab: return {"\t"};
    case GDK_KEY_BackSpace: return {one(0x7F)};
    case GDK_KEY_Escape: return {one(EscapeCharacter)};
    case GDK_KEY_Up: return {one(UpArrowFunctionKey), arrow};
    case GDK_KEY_Down: return {one(DownArrowFunctionKey), arrow};
    case GDK_KEY_Left: return {one(LeftArrowFunctionKey), arrow};
    case GDK_KEY_Right: return {one(RightArrowFunctionKey), arrow};
    case GDK_KEY_Delete: return {one(0xF728), FunctionKeyMask};
    case GDK_KEY_Home: return {one(0xF729), FunctionKeyMask};
    case GDK_KEY_End: return {one(0xF72B), FunctionKeyMask};
    case GDK_KEY_Page_Up: return {one(0xF72C), FunctionKeyMask};
    case GDK_KEY_Page_Down: return {one(0xF72D), FunctionKeyMask};
    case GDK_KEY_Insert: return {one(0xF746), FunctionKeyMask};  // the Mac's Help
    default: break;
  }
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12)
    return {one(0xF704 + (keyval - GDK_KEY_F1)), FunctionKeyMask};
  const gunichar c = gdk_keyval_to_unicode(keyval);
  const bool keypad = keyval >= GDK_KEY_KP_Space && keyval <= GDK_KEY_KP_9;
  return {c ? one(c) : Ryx::String(), keypad ? unsigned{NumericPadKeyMask} : 0u};
}

}  // namespace

uint16_t MacKeyCodeOf(unsigned hardwareKeycode) {
  for (const KeyPlace& place : kKeyPlaces)
    if (place.x == hardwareKeycode) return place.mac;
  return kUnknownKeyCode;
}

unsigned ModifierFlagsOf(unsigned state) {
  unsigned flags = 0;
  if (state & GDK_SHIFT_MASK) flags |= ShiftKeyMask;
  if (state & GDK_LOCK_MASK) flags |= AlphaShiftKeyMask;
  if (state & GDK_CONTROL_MASK) flags |= CommandKeyMask;  // Ctrl plays the Command key
  if (state & GDK_MOD1_MASK) flags |= AlternateKeyMask;
  if (state & (GDK_SUPER_MASK | GDK_META_MASK)) flags |= ControlKeyMask;
  return flags;
}

std::optional<KeyTranslation> TranslateKey(const GdkEventKey& key) {
  KeyTranslation out;
  const bool press = key.type == GDK_KEY_PRESS;
  out.keyCode = MacKeyCodeOf(key.hardware_keycode);
  out.modifierFlags = ModifierFlagsOf(key.state);  // as they were before this key
  if (const unsigned modifier = ModifierOfKey(key.keyval)) {
    // GDK's state is the one before the event; the Mac's flags are the ones after it.
    out.type = EventType::FlagsChanged;
    if (modifier == AlphaShiftKeyMask) {
      if (!press) return std::nullopt;
      out.modifierFlags ^= AlphaShiftKeyMask;  // the lock turns over on the press
    } else if (press) {
      out.modifierFlags |= modifier;
    } else {
      out.modifierFlags &= ~modifier;
    }
    return out;
  }
  out.type = press ? EventType::KeyDown : EventType::KeyUp;
  const Characters c = CharactersOf(key.keyval);
  out.modifierFlags |= c.extraFlags;
  if (key.keyval == GDK_KEY_ISO_Left_Tab) out.modifierFlags |= ShiftKeyMask;
  out.charactersIgnoringModifiers = c.text;
  out.characters = c.text;
  if ((key.state & GDK_CONTROL_MASK) && c.text.Length() == 1 && c.text.At(0) >= 'a' && c.text.At(0) <= 'z')
    out.characters = Ryx::String::FromChar(c.text.At(0) - 'a' + 1);  // control characters, as the Mac makes them
  return out;
}

}  // namespace ns
