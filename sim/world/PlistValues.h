#pragma once
// Reading and building property-list values for the world and state files.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "port/cf/CFOwned.h"
#include "port/cf/CFPropertyList.h"

namespace sim {

using Dictionary = cf::Owned<cf::CFMutableDictionaryRef>;

cf::Owned<cf::CFStringRef> Text(const std::string& utf8);
std::string Utf8(cf::CFTypeRef string);  // empty for what is no string
Dictionary NewDictionary();
cf::Owned<cf::CFMutableArrayRef> NewArray();

// Typed reads of one key; nullopt when it is missing or of another kind.
cf::CFTypeRef ValueOf(cf::CFDictionaryRef dictionary, const std::string& key);
std::optional<std::string> StringOf(cf::CFDictionaryRef dictionary, const std::string& key);
std::optional<int64_t> IntegerOf(cf::CFDictionaryRef dictionary, const std::string& key);
std::optional<double> RealOf(cf::CFDictionaryRef dictionary, const std::string& key);
std::optional<bool> BooleanOf(cf::CFDictionaryRef dictionary, const std::string& key);
cf::CFDictionaryRef DictionaryOf(cf::CFDictionaryRef dictionary, const std::string& key);
cf::CFArrayRef ArrayOf(cf::CFDictionaryRef dictionary, const std::string& key);
// Every element must be a string; nullopt otherwise.
std::optional<std::vector<std::string>> StringsOf(cf::CFArrayRef array);

void SetString(cf::CFMutableDictionaryRef dictionary, const std::string& key, const std::string& value);
void SetInteger(cf::CFMutableDictionaryRef dictionary, const std::string& key, int64_t value);
void SetReal(cf::CFMutableDictionaryRef dictionary, const std::string& key, double value);
void SetBoolean(cf::CFMutableDictionaryRef dictionary, const std::string& key, bool value);
void SetValue(cf::CFMutableDictionaryRef dictionary, const std::string& key, cf::CFTypeRef value);
void SetStrings(cf::CFMutableDictionaryRef dictionary, const std::string& key, const std::vector<std::string>& values);
cf::Owned<cf::CFArrayRef> StringArray(const std::vector<std::string>& values);

// The XML text of a value, and back; empty or null on failure (error says why).
std::string ToXml(cf::CFPropertyListRef value);
cf::Owned<cf::CFPropertyListRef> FromXml(const std::string& xml, std::string& error);

}  // namespace sim
