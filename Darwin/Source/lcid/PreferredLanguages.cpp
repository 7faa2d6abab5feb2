/*
 * Copies one global preference and turns its array into strings in stored order, testing the type
 * of the value and of each entry before casting it.
 */
#include "Darwin/Source/lcid/PreferredLanguages.h"

#include "platform/core/CFRef.h"
#include "port/cf/CFArray.h"
#include "port/cf/CFString.h"
#include "port/host/Preferences.h"

std::vector<Ryx::String> getPreferredLanguages() {
  std::vector<Ryx::String> languages;
  Ryx::CFRef<cf::CFTypeRef> value(host::CopyGlobalPreference(host::kAppleLanguagesKey));
  // A preference of another type counts as an empty list, so systemLcid and findPreferredLcid then
  // answer 0.
  if (cf::CFGetTypeID(value) != cf::CFArrayGetTypeID()) return languages;
  const auto* array = static_cast<cf::CFArrayRef>(value.Get());
  for (cf::CFIndex i = 0; i < cf::CFArrayGetCount(array); ++i) {
    cf::CFTypeRef entry = cf::CFArrayGetValueAtIndex(array, i);
    languages.push_back(cf::CFGetTypeID(entry) == cf::CFStringGetTypeID()
                            ? Ryx::String::FromCFString(static_cast<cf::CFStringRef>(entry))
                            : Ryx::String());
  }
  return languages;
}
