#pragma once
// Small helpers for the SystemConfiguration stand-in's tests.

#include <string>

#include "port/cf/CFOwned.h"
#include "port/sc/SystemConfiguration.h"
#include "sim/world/PlistValues.h"

namespace test {

inline cf::Owned<sc::SCPreferencesRef> OpenPreferences(const char* name = "test") {
  return cf::Owned<sc::SCPreferencesRef>(sc::SCPreferencesCreate(nullptr, sim::Text(name).Get(), nullptr));
}

// The string under key of the dictionary at path; empty when there is none.
inline std::string StringAtPath(sc::SCPreferencesRef prefs, const std::string& path, const std::string& key) {
  return sim::StringOf(sc::SCPreferencesPathGetValue(prefs, sim::Text(path).Get()), key).value_or("");
}

inline bool SetStringAtPath(sc::SCPreferencesRef prefs, const std::string& path, const std::string& key,
                            const std::string& value) {
  sim::Dictionary dictionary = sim::NewDictionary();
  sim::SetString(dictionary.Get(), key, value);
  return sc::SCPreferencesPathSetValue(prefs, sim::Text(path).Get(), dictionary.Get());
}

}  // namespace test
