#pragma once
// SEAM, to be removed: the input rules of the pages (network names,
// passwords, PPPoE credentials) belong to the setup utilities shared with the
// connect step. Until those stand, the two page handlers of the Internet and
// wireless steps read them from here; lengths are UTF-16 units, nothing trims.

#include "platform/core/String.h"

namespace pending_input_rules {

inline bool UnitsBetween(const Ryx::String& text, int least, int most) {
  return text.Length() >= least && text.Length() <= most;
}
inline bool AnyUnit(const Ryx::String& text, bool (*test)(char32_t)) {
  for (int i = 0; i < text.Length(); ++i)
    if (test(static_cast<char32_t>(text.At(i)))) return true;
  return false;
}

}  // namespace pending_input_rules

inline bool IsValidSsidLength(const Ryx::String& text) { return pending_input_rules::UnitsBetween(text, 1, 32); }
inline bool IsValidWirelessPasswordLength(const Ryx::String& text) {
  return pending_input_rules::UnitsBetween(text, 8, 63);
}
inline bool IsValidRouterPasswordLength(const Ryx::String& text) {
  return pending_input_rules::UnitsBetween(text, 1, 63);
}
inline bool IsValidSsid(const Ryx::String& text) { return text.IsPrintableAscii() && IsValidSsidLength(text); }
inline bool HasOnlyAllowedPasswordCharacters(const Ryx::String& text) {
  return text.IsPrintableAscii() && text.IndexOfAny("<>/") < 0;
}
inline bool IsValidWirelessPassword(const Ryx::String& text) {
  return HasOnlyAllowedPasswordCharacters(text) && IsValidWirelessPasswordLength(text);
}
inline bool IsValidRouterPassword(const Ryx::String& text) {
  return text.IsPrintableAscii() && IsValidRouterPasswordLength(text);
}
inline bool IsValidPppoeUsername(const Ryx::String& text) { return pending_input_rules::UnitsBetween(text, 1, 63); }
inline bool IsValidPppoePassword(const Ryx::String& text) { return pending_input_rules::UnitsBetween(text, 1, 63); }
inline bool ContainsLetter(const Ryx::String& text) {
  return pending_input_rules::AnyUnit(text, Ryx::String::IsAsciiLetter);
}
inline bool ContainsDigit(const Ryx::String& text) {
  return pending_input_rules::AnyUnit(text, [](char32_t c) { return c >= '0' && c <= '9'; });
}
