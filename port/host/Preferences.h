#pragma once
// The user's global preferences: what the Mac keeps in
// ~/Library/Preferences/.GlobalPreferences.plist and answers through
// NSUserDefaults and CFPreferences. Here it is the same property list in the
// user's preferences folder of the folder map (HOME/.config), read on every
// call, so tests write their own under their own home. The machine's locale
// setting stands behind it; no environment variable is read.

#include <string>

#include "port/cf/CFType.h"

namespace host {

inline constexpr const char* kGlobalPreferencesFileName = ".GlobalPreferences.plist";

// The keys read by the layers above.
// An array of language identifiers ("en-GB", "zh-Hans", "fr"), most wanted first.
inline constexpr const char* kAppleLanguagesKey = "AppleLanguages";
// The identifier of the user's locale ("de_DE", "en_GB@currency=EUR").
inline constexpr const char* kAppleLocaleKey = "AppleLocale";

// Where the file is (empty when the user has no home).
std::string GlobalPreferencesPath();

// The value under key; the caller releases it. Null when the file or the key
// is missing, or the file is not a dictionary property list.
cf::CFTypeRef CopyGlobalPreference(const std::string& key);

// The machine's own locale: LANG of ROOT/etc/locale.conf, else of
// ROOT/etc/default/locale, without its encoding or modifier ("de_DE.UTF-8"
// gives "de_DE"). Empty when neither names one, or for C and POSIX.
std::string MachineLocaleName();

}  // namespace host
