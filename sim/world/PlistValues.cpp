/*
 * Converts between standard C++ types and property-list values, so that other code needs few
 * direct CF calls. The readers look a key up through ValueOf and check the type of what they find
 * before casting. The writers wrap their value and store it through SetValue. Functions that
 * create an object return it in an Owned, whereas ValueOf, DictionaryOf and ArrayOf return
 * borrowed pointers that last only as long as their container keeps the value. ToXml and FromXml
 * carry whole trees to and from text.
 */
#include "sim/world/PlistValues.h"

#include "port/cf/CFPropertyListWriter.h"

namespace sim {

cf::Owned<cf::CFStringRef> Text(const std::string& utf8) {
  // The text is passed as a C string, so it ends at the first zero byte: "a", zero, "b" becomes
  // "a".
  cf::CFStringRef string = cf::CFStringCreateWithCString(nullptr, utf8.c_str(), cf::kCFStringEncodingUTF8);
  // Our own texts are valid UTF-8; anything else becomes the empty string.
  if (!string) string = cf::CFStringCreateWithCharacters(nullptr, nullptr, 0);
  return cf::Owned<cf::CFStringRef>(string);
}

// Anything that is not a string gives an empty result, so use StringOf where a wrong type must be
// told from an empty string.
std::string Utf8(cf::CFTypeRef string) {
  return cf::CFGetTypeID(string) == cf::CFStringGetTypeID()
             ? cf::CFStringGetUTF8String(static_cast<cf::CFStringRef>(string))
             : std::string();
}

Dictionary NewDictionary() {
  // The type callbacks make the dictionary retain what is put in, which is why callers can pass
  // temporaries to the setters. The capacity of 0 sets no limit.
  return Dictionary(cf::CFDictionaryCreateMutable(nullptr, 0, &cf::kCFTypeDictionaryKeyCallBacks,
                                                  &cf::kCFTypeDictionaryValueCallBacks));
}

cf::Owned<cf::CFMutableArrayRef> NewArray() {
  return cf::Owned<cf::CFMutableArrayRef>(cf::CFArrayCreateMutable(nullptr, 0, &cf::kCFTypeArrayCallBacks));
}

cf::CFTypeRef ValueOf(cf::CFDictionaryRef dictionary, const std::string& key) {
  // Passing null through lets lookups be nested, such as ArrayOf(DictionaryOf(entry, "DNS"),
  // "ServerAddresses"), without a check at each level.
  if (!dictionary) return nullptr;
  return cf::CFDictionaryGetValue(dictionary, Text(key).Get());
}

// An empty string that is present comes back as a value, not as nullopt.
std::optional<std::string> StringOf(cf::CFDictionaryRef dictionary, const std::string& key) {
  cf::CFTypeRef value = ValueOf(dictionary, key);
  if (cf::CFGetTypeID(value) != cf::CFStringGetTypeID()) return std::nullopt;
  return Utf8(value);
}

std::optional<int64_t> IntegerOf(cf::CFDictionaryRef dictionary, const std::string& key) {
  cf::CFTypeRef value = ValueOf(dictionary, key);
  int64_t number = 0;
  // A number that cannot be converted to 64 bits is refused as well as a wrong type, so callers
  // never see the initial 0 as if it had been stored.
  if (cf::CFGetTypeID(value) != cf::CFNumberGetTypeID() ||
      !cf::CFNumberGetValue(static_cast<cf::CFNumberRef>(value), cf::kCFNumberSInt64Type, &number))
    return std::nullopt;
  return number;
}

// Checks only that the value is a number, so one stored as an integer is accepted too.
std::optional<double> RealOf(cf::CFDictionaryRef dictionary, const std::string& key) {
  cf::CFTypeRef value = ValueOf(dictionary, key);
  double number = 0;
  if (cf::CFGetTypeID(value) != cf::CFNumberGetTypeID()) return std::nullopt;
  cf::CFNumberGetValue(static_cast<cf::CFNumberRef>(value), cf::kCFNumberFloat64Type, &number);
  return number;
}

std::optional<bool> BooleanOf(cf::CFDictionaryRef dictionary, const std::string& key) {
  cf::CFTypeRef value = ValueOf(dictionary, key);
  // Numbers are not taken for booleans: a stored integer 1 gives nullopt.
  if (cf::CFGetTypeID(value) != cf::CFBooleanGetTypeID()) return std::nullopt;
  return cf::CFBooleanGetValue(static_cast<cf::CFBooleanRef>(value));
}

// The result is borrowed from the parent dictionary and must not be released by the caller.
cf::CFDictionaryRef DictionaryOf(cf::CFDictionaryRef dictionary, const std::string& key) {
  cf::CFTypeRef value = ValueOf(dictionary, key);
  return cf::CFGetTypeID(value) == cf::CFDictionaryGetTypeID() ? static_cast<cf::CFDictionaryRef>(value) : nullptr;
}

cf::CFArrayRef ArrayOf(cf::CFDictionaryRef dictionary, const std::string& key) {
  cf::CFTypeRef value = ValueOf(dictionary, key);
  return cf::CFGetTypeID(value) == cf::CFArrayGetTypeID() ? static_cast<cf::CFArrayRef>(value) : nullptr;
}

// A null array counts as an empty list. Only an element that is not a string gives nullopt, and
// then the strings before it are discarded too.
std::optional<std::vector<std::string>> StringsOf(cf::CFArrayRef array) {
  std::vector<std::string> strings;
  if (!array) return strings;
  for (cf::CFTypeRef value : array->Values()) {
    if (cf::CFGetTypeID(value) != cf::CFStringGetTypeID()) return std::nullopt;
    strings.push_back(Utf8(value));
  }
  return strings;
}

void SetValue(cf::CFMutableDictionaryRef dictionary, const std::string& key, cf::CFTypeRef value) {
  // Replaces the value if the key is already there. The temporary key string is released after the
  // call, so the dictionary relies on its own reference.
  cf::CFDictionarySetValue(dictionary, Text(key).Get(), value);
}

void SetString(cf::CFMutableDictionaryRef dictionary, const std::string& key, const std::string& value) {
  SetValue(dictionary, key, Text(value).Get());
}

void SetInteger(cf::CFMutableDictionaryRef dictionary, const std::string& key, int64_t value) {
  cf::Owned<cf::CFNumberRef> number(cf::CFNumberCreate(nullptr, cf::kCFNumberSInt64Type, &value));
  SetValue(dictionary, key, number.Get());
}

void SetReal(cf::CFMutableDictionaryRef dictionary, const std::string& key, double value) {
  cf::Owned<cf::CFNumberRef> number(cf::CFNumberCreate(nullptr, cf::kCFNumberFloat64Type, &value));
  SetValue(dictionary, key, number.Get());
}

void SetBoolean(cf::CFMutableDictionaryRef dictionary, const std::string& key, bool value) {
  SetValue(dictionary, key, value ? cf::kCFBooleanTrue : cf::kCFBooleanFalse);
}

cf::Owned<cf::CFArrayRef> StringArray(const std::vector<std::string>& values) {
  auto array = NewArray();
  for (const std::string& value : values) cf::CFArrayAppendValue(array.Get(), Text(value).Get());
  // Take passes the reference on under the immutable type; the array itself is not copied.
  return cf::Owned<cf::CFArrayRef>(array.Take());
}

void SetStrings(cf::CFMutableDictionaryRef dictionary, const std::string& key, const std::vector<std::string>& values) {
  SetValue(dictionary, key, StringArray(values).Get());
}

// Failure is reported as an empty string, which callers must check before writing the text to a
// file.
std::string ToXml(cf::CFPropertyListRef value) {
  cf::Owned<cf::CFDataRef> data(cf::CFPropertyListCreateXMLData(nullptr, value));
  if (!data || cf::CFDataGetLength(data.Get()) == 0) return std::string();
  return std::string(reinterpret_cast<const char*>(cf::CFDataGetBytePtr(data.Get())),
                     static_cast<size_t>(cf::CFDataGetLength(data.Get())));
}

// The caller's error text is overwritten on each call and is empty when the parser gave no
// message.
cf::Owned<cf::CFPropertyListRef> FromXml(const std::string& xml, std::string& error) {
  cf::CFStringRef message = nullptr;
  cf::Owned<cf::CFPropertyListRef> value(
      cf::CFPropertyListCreateFromXMLBytes(xml.data(), static_cast<cf::CFIndex>(xml.size()), &message));
  error = message ? cf::CFStringGetUTF8String(message) : std::string();
  cf::CFRelease(message);
  return value;
}

}  // namespace sim
