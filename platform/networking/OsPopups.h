#pragma once
// What the operating system does when a Wi-Fi interface finds no known
// network: ask the user to join one, join on its own, or do nothing. The
// setting is the "JoinModeFallback" of every Wi-Fi interface's configuration
// in the system's network preferences. The settings found at the library's
// start-up are read once and kept, so that a change can be put back.
//
// Settings travel as key/value pairs with the text form "k=v;k=v". The one
// known key is "AJMF", the join-mode fallback of all Wi-Fi interfaces.
//
// Here rather than among the system services: the setting is reached
// through the network preferences, which belong to the network layer.

#include "platform/core/Array.h"
#include "platform/core/String.h"
#include "port/cf/CFDictionary.h"

namespace Ryx {

struct PopupKVP {
  String key;
  String value;
};

namespace OsPopups {

inline constexpr const char* kJoinModeFallbackKey = "AJMF";
// The value of "AJMF" that turns the prompt off.
inline constexpr const char* kDisabledJoinMode = "DoNothing";

// The settings as they were when first read; read (and kept) on the first
// call that finds them. Empty when reading failed, and then read again on
// the next call. The list is shared with the cache.
Array<PopupKVP> OriginalSettings();
// The settings now: {"AJMF", value}, or empty when the value cannot be read
// or is not valid.
Array<PopupKVP> ReadCurrentSettings();
// Applies the entries in order; at the first failure puts the failed entry
// and every one before it back to the current settings of before, last
// first, and gives false. False without applying anything when the kept, the
// given or the current settings are empty.
bool SetOsPopups(const Array<PopupKVP>& settings);
bool RestoreOriginalSettings();
// "AJMF" = "DoNothing"; false while no settings are kept.
bool DisableOsPopups();

// The known key's apply; an unknown key is traced and counts as applied.
bool ApplySettingsForKey(const String& key, const String& value);
// The known key's validation; any other key is valid.
bool ValidateSettingForKey(const String& key, const String& value);
// False for the empty list, else whether every entry is valid.
bool ValidateSettings(const Array<PopupKVP>& settings);

String ToString(const Array<PopupKVP>& settings);
// Empty unless every ";" part is key=value with both given, no key twice,
// and the list validates.
Array<PopupKVP> FromString(const String& text);
// The same entries, in any order.
bool Equals(const Array<PopupKVP>& a, const Array<PopupKVP>& b);

// The Wi-Fi services of the current set, in service order.
Array<String> GetWirelessServiceIds();
// "Prompt", "DoNothing", "Automatic", "JoinOpen" or "KeepLooking", exactly.
bool IsValidJoinMode(const String& value);
// The configuration's "JoinModeFallback" (the first element when it is an
// array); false when there is none or it is no string.
bool GetJoinModeFallback(cf::CFDictionaryRef configuration, String& value);

// "Prompt" on any Wi-Fi interface wins; "DoNothing" only when every one has
// it; otherwise the last other value found. An interface whose configuration
// has no value counts as "Automatic". Empty when the preferences cannot be
// read or the value found is not valid.
String ReadJoinModeFallback();
// Sets the value on every Wi-Fi interface that has another one, saving the
// preferences after each change (root only). True when every Wi-Fi interface
// then has it, saved.
bool ApplyJoinModeFallback(const String& value);

namespace Testing {
// Forgets the kept settings, so that the next OriginalSettings reads again.
void ForgetOriginalSettings();
}  // namespace Testing

}  // namespace OsPopups
}  // namespace Ryx
