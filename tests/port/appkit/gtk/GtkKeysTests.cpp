// GTK's key events become ours: the Mac's virtual key codes for every key, the
// Mac's characters for keys without one of their own, and modifier keys as
// flags-changed events with the flags after the press or release. No display
// is needed: the events are made by hand as GDK would deliver them.

#include "port/appkit/gtk/GtkKeys.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ns;

// The fields up to press make the GDK event, and the rest is what TranslateKey must return. A
// keyCode of 0 is a real code, that of the A key, while 0 in either character field means absence.
struct KeyCase {
  const char* name;
  guint keyval;
  guint16 hardwareKeycode;  // the X server's keycode
  // The modifiers as they were before the event, as GDK reports them: pressing Shift arrives with
  // 0 here, releasing it with GDK_SHIFT_MASK.
  guint state;
  bool press;
  EventType type;
  uint16_t keyCode;  // the Mac's
  char32_t character;  // 0: none
  char32_t ignoringModifiers;  // 0: the same as `character`
  unsigned flags;
};

// Googletest takes only letters, digits and underscores in these names and wants each one unique,
// so a new row needs a name of that kind.
std::string NameOf(const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; }

// Fields left out stay zero or null, among them the window, the time and the key's text, so the
// translation can draw only on the type, keyval, keycode and state.
GdkEventKey EventOf(const KeyCase& k) {
  GdkEventKey e{};
  e.type = k.press ? GDK_KEY_PRESS : GDK_KEY_RELEASE;
  e.keyval = k.keyval;
  e.hardware_keycode = k.hardwareKeycode;
  e.state = k.state;
  return e;
}

Ryx::String Text(char32_t c) { return c ? Ryx::String::FromChar(c) : Ryx::String(); }

class KeyTranslations : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTranslations, CarryTheMacsCodesCharactersAndFlags) {
  const KeyCase& k = GetParam();
  const std::optional<KeyTranslation> got = TranslateKey(EventOf(k));
  // Stops this row when there is no translation, since the checks below read through the optional.
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->type, k.type);
  EXPECT_EQ(got->keyCode, k.keyCode);
  EXPECT_EQ(got->characters, Text(k.character));
  // Only ctrlC sets its own value: its characters are 0x03, but 'c' is expected here. For shiftedA
  // the 0 falls back to 'A', so Shift still shows in this text.
  EXPECT_EQ(got->charactersIgnoringModifiers, Text(k.ignoringModifiers ? k.ignoringModifiers : k.character));
  EXPECT_EQ(got->modifierFlags, k.flags);
}

constexpr bool kPress = true, kRelease = false;
constexpr EventType kDown = EventType::KeyDown, kUp = EventType::KeyUp, kFlags = EventType::FlagsChanged;

// Control is expected as Command and Super as Control: ctrlC turns keycode 54 into 8 with
// CommandKeyMask. Function characters run in sequence, F1 at 0xF704 and F5 four further at 0xF708,
// but their codes 122 and 96 do not. GDK_MOD2_MASK in keypadOne must add no flag. Caps Lock
// toggles on its press, so capsLockOff is a press with GDK_LOCK_MASK already set that ends with no
// flags.
const KeyCase kKeys[] = {
    // Letters, digits and signs by their place on the keyboard.
    {"a", GDK_KEY_a, 38, 0, kPress, kDown, 0, 'a', 0, 0},
    {"x", GDK_KEY_x, 53, 0, kPress, kDown, 7, 'x', 0, 0},
    {"xReleased", GDK_KEY_x, 53, 0, kRelease, kUp, 7, 'x', 0, 0},
    {"backslash", GDK_KEY_backslash, 51, 0, kPress, kDown, 42, '\\', 0, 0},
    {"q", GDK_KEY_q, 24, 0, kPress, kDown, 12, 'q', 0, 0},
    {"m", GDK_KEY_m, 58, 0, kPress, kDown, 46, 'm', 0, 0},
    {"one", GDK_KEY_1, 10, 0, kPress, kDown, 18, '1', 0, 0},
    {"five", GDK_KEY_5, 14, 0, kPress, kDown, 23, '5', 0, 0},
    {"zero", GDK_KEY_0, 19, 0, kPress, kDown, 29, '0', 0, 0},
    {"minus", GDK_KEY_minus, 20, 0, kPress, kDown, 27, '-', 0, 0},
    {"slash", GDK_KEY_slash, 61, 0, kPress, kDown, 44, '/', 0, 0},
    {"grave", GDK_KEY_grave, 49, 0, kPress, kDown, 50, '`', 0, 0},
    {"isoSection", GDK_KEY_less, 94, 0, kPress, kDown, 10, '<', 0, 0},
    {"shiftedA", GDK_KEY_A, 38, GDK_SHIFT_MASK, kPress, kDown, 0, 'A', 0, ShiftKeyMask},
    {"exclamation", GDK_KEY_exclam, 10, GDK_SHIFT_MASK, kPress, kDown, 18, '!', 0, ShiftKeyMask},
    {"ctrlC", GDK_KEY_c, 54, GDK_CONTROL_MASK, kPress, kDown, 8, 0x03, 'c', CommandKeyMask},
    {"altE", GDK_KEY_e, 26, GDK_MOD1_MASK, kPress, kDown, 14, 'e', 0, AlternateKeyMask},
    {"space", GDK_KEY_space, 65, 0, kPress, kDown, 49, ' ', 0, 0},
    // Keys without a character of their own.
    {"returnKey", GDK_KEY_Return, 36, 0, kPress, kDown, 36, '\r', 0, 0},
    {"tab", GDK_KEY_Tab, 23, 0, kPress, kDown, 48, '\t', 0, 0},
    {"backTab", GDK_KEY_ISO_Left_Tab, 23, GDK_SHIFT_MASK, kPress, kDown, 48, '\t', 0, ShiftKeyMask},
    {"backspace", GDK_KEY_BackSpace, 22, 0, kPress, kDown, 51, 0x7F, 0, 0},
    {"escape", GDK_KEY_Escape, 9, 0, kPress, kDown, 53, 0x1B, 0, 0},
    {"forwardDelete", GDK_KEY_Delete, 119, 0, kPress, kDown, 117, 0xF728, 0, FunctionKeyMask},
    {"keypadEnter", GDK_KEY_KP_Enter, 104, 0, kPress, kDown, 76, 0x03, 0, NumericPadKeyMask},
    {"keypadOne", GDK_KEY_KP_1, 87, GDK_MOD2_MASK, kPress, kDown, 83, '1', 0, NumericPadKeyMask},
    {"keypadPlus", GDK_KEY_KP_Add, 86, 0, kPress, kDown, 69, '+', 0, NumericPadKeyMask},
    {"up", GDK_KEY_Up, 111, 0, kPress, kDown, 126, 0xF700, 0, NumericPadKeyMask | FunctionKeyMask},
    {"down", GDK_KEY_Down, 116, 0, kPress, kDown, 125, 0xF701, 0, NumericPadKeyMask | FunctionKeyMask},
    {"left", GDK_KEY_Left, 113, 0, kPress, kDown, 123, 0xF702, 0, NumericPadKeyMask | FunctionKeyMask},
    {"right", GDK_KEY_Right, 114, 0, kPress, kDown, 124, 0xF703, 0, NumericPadKeyMask | FunctionKeyMask},
    {"home", GDK_KEY_Home, 110, 0, kPress, kDown, 115, 0xF729, 0, FunctionKeyMask},
    {"end", GDK_KEY_End, 115, 0, kPress, kDown, 119, 0xF72B, 0, FunctionKeyMask},
    {"pageUp", GDK_KEY_Page_Up, 112, 0, kPress, kDown, 116, 0xF72C, 0, FunctionKeyMask},
    {"pageDown", GDK_KEY_Page_Down, 117, 0, kPress, kDown, 121, 0xF72D, 0, FunctionKeyMask},
    {"f1", GDK_KEY_F1, 67, 0, kPress, kDown, 122, 0xF704, 0, FunctionKeyMask},
    {"f5", GDK_KEY_F5, 71, 0, kPress, kDown, 96, 0xF708, 0, FunctionKeyMask},
    {"f12", GDK_KEY_F12, 96, 0, kPress, kDown, 111, 0xF70F, 0, FunctionKeyMask},
    {"unknownKey", GDK_KEY_WakeUp, 151, 0, kPress, kDown, kUnknownKeyCode, 0, 0, 0},
    // Modifier keys: flags-changed events with the flags after the key.
    {"shiftPressed", GDK_KEY_Shift_L, 50, 0, kPress, kFlags, 56, 0, 0, ShiftKeyMask},
    {"shiftReleased", GDK_KEY_Shift_L, 50, GDK_SHIFT_MASK, kRelease, kFlags, 56, 0, 0, 0},
    {"rightShiftPressed", GDK_KEY_Shift_R, 62, 0, kPress, kFlags, 60, 0, 0, ShiftKeyMask},
    {"ctrlPressed", GDK_KEY_Control_L, 37, 0, kPress, kFlags, 55, 0, 0, CommandKeyMask},
    {"ctrlReleasedUnderShift", GDK_KEY_Control_L, 37, GDK_SHIFT_MASK | GDK_CONTROL_MASK, kRelease, kFlags, 55, 0, 0,
     ShiftKeyMask},
    {"rightCtrlPressed", GDK_KEY_Control_R, 105, 0, kPress, kFlags, 54, 0, 0, CommandKeyMask},
    {"altPressedUnderShift", GDK_KEY_Alt_L, 64, GDK_SHIFT_MASK, kPress, kFlags, 58, 0, 0,
     ShiftKeyMask | AlternateKeyMask},
    {"altGrPressed", GDK_KEY_ISO_Level3_Shift, 108, 0, kPress, kFlags, 61, 0, 0, AlternateKeyMask},
    {"superPressed", GDK_KEY_Super_L, 133, 0, kPress, kFlags, 59, 0, 0, ControlKeyMask},
    {"capsLockOn", GDK_KEY_Caps_Lock, 66, 0, kPress, kFlags, 57, 0, 0, AlphaShiftKeyMask},
    {"capsLockOff", GDK_KEY_Caps_Lock, 66, GDK_LOCK_MASK, kPress, kFlags, 57, 0, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Gtk, KeyTranslations, ::testing::ValuesIn(kKeys), NameOf);

// The press has already reported the new lock state, so the release gives no event at all, unlike
// a Shift release, which must report its flag gone.
TEST(KeyTranslation, TheReleaseOfCapsLockChangesNothing) {
  // The values after kRelease only fill the row: EventOf reads none of them.
  const KeyCase release{"capsLockReleased", GDK_KEY_Caps_Lock, 66, GDK_LOCK_MASK, kRelease, kFlags, 57, 0, 0, 0};
  EXPECT_FALSE(TranslateKey(EventOf(release)).has_value());
}

TEST(KeyTranslation, EveryKeyOfTheTableHasItsOwnCode) {
  // Two places with one code would make two keys one.
  std::vector<int> seen(128, 0);
  // X keycodes fit in eight bits, so this covers them all. Keycodes without a Mac key share
  // kUnknownKeyCode and are passed over, or they would count as duplicates.
  for (unsigned x = 0; x < 256; ++x)
    if (const uint16_t code = MacKeyCodeOf(x); code != kUnknownKeyCode) {
      // Must come before the next check, where the code is the index into the 128 counters; a
      // larger one ends the test.
      ASSERT_LT(code, 128) << x;
      // The second keycode with the same code finds 2 here. Were another to give 0, as keycode 38
      // does for A, the message would name code 0 and the later keycode.
      EXPECT_EQ(++seen[code], 1) << "code " << code << " at keycode " << x;
    }
}

}  // namespace
