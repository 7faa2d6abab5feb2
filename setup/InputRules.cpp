/*
 * Checks typed names and passwords by joining two small helpers, a length range and a search for a
 * unit that passes a test. The rules change nothing and keep no state.
 */
#include "setup/InputRules.h"

namespace {

// Both limits are included. A character outside the basic plane, such as an emoji, takes two units
// and so counts twice.
bool LengthWithin(const Ryx::String& text, int minimum, int maximum) {
  const int length = text.Length();
  return length >= minimum && length <= maximum;
}

// False for an empty text, as no unit is there to pass the test.
template <class Test>
bool AnyUnit(const Ryx::String& text, Test test) {
  const char16_t* units = text.Units();
  for (int i = 0; i < text.Length(); ++i)
    if (test(units[i])) return true;
  return false;
}

}  // namespace

bool IsValidSsidLength(const Ryx::String& text) { return LengthWithin(text, 1, 32); }
bool IsValidWirelessPasswordLength(const Ryx::String& text) { return LengthWithin(text, 8, 63); }
bool IsValidRouterPasswordLength(const Ryx::String& text) { return LengthWithin(text, 1, 63); }
bool IsValidSsid(const Ryx::String& text) { return text.IsPrintableAscii() && IsValidSsidLength(text); }

// Searches for a forbidden unit and negates the result: "abc/1234" fails on "/". An empty text
// passes, so IsValidWirelessPassword needs its length check to refuse it.
bool HasOnlyAllowedPasswordCharacters(const Ryx::String& text) {
  return !AnyUnit(text, [](char16_t unit) {
    return !Ryx::String::IsPrintableAsciiChar(unit) || unit == u'<' || unit == u'>' || unit == u'/';
  });
}

bool IsValidWirelessPassword(const Ryx::String& text) {
  return HasOnlyAllowedPasswordCharacters(text) && IsValidWirelessPasswordLength(text);
}
bool IsValidRouterPassword(const Ryx::String& text) {
  return text.IsPrintableAscii() && IsValidRouterPasswordLength(text);
}
// Only the length is tested, so letters outside ASCII pass here, unlike in the router password.
bool IsValidPppoeUsername(const Ryx::String& text) { return LengthWithin(text, 1, 63); }
bool IsValidPppoePassword(const Ryx::String& text) { return LengthWithin(text, 1, 63); }
bool ContainsLetter(const Ryx::String& text) {
  return AnyUnit(text, [](char16_t unit) { return Ryx::String::IsAsciiLetter(unit); });
}
bool ContainsDigit(const Ryx::String& text) {
  return AnyUnit(text, [](char16_t unit) { return unit >= u'0' && unit <= u'9'; });
}
