/*
 * Converts between Core Foundation values and the library's types. Readers check the value's type
 * first and give a neutral result, such as 0, false or an empty string, for one they do not
 * handle, so callers can pass a dictionary entry on without checking its type. The As functions
 * and Get return borrowed references, while the Make functions return owned ones. Get and Set
 * build a temporary key string per call, so callers can name keys by plain C strings.
 */
#include "platform/networking/WifiNativeValues.h"

#include <climits>
#include <cstdint>

#include "port/cf/CFBoolean.h"
#include "port/cf/CFType.h"
#include "port/cw/CoreWLAN.h"

namespace Ryx::Networking::Native {

// Text that is not a number gives 0, which a caller cannot tell from a real zero.
int IntValue(cf::CFTypeRef value) {
  const cf::CFTypeID type = cf::CFGetTypeID(value);
  if (type == cf::CFNumberGetTypeID()) {
    int64_t number = 0;
    cf::CFNumberGetValue(static_cast<cf::CFNumberRef>(value), cf::kCFNumberSInt64Type, &number);
    // Clamped rather than cut off: 3000000000 gives 2147483647, where a plain cast would give a
    // negative number.
    if (number > INT_MAX) return INT_MAX;
    if (number < INT_MIN) return INT_MIN;
    return static_cast<int>(number);
  }
  if (type == cf::CFBooleanGetTypeID()) return cf::CFBooleanGetValue(static_cast<cf::CFBooleanRef>(value)) ? 1 : 0;
  if (type == cf::CFStringGetTypeID()) {
    int number = 0;
    return Text(value).Trim().ToInt(number) ? number : 0;
  }
  return 0;
}

bool BoolValue(cf::CFTypeRef value) {
  const cf::CFTypeID type = cf::CFGetTypeID(value);
  if (type == cf::CFBooleanGetTypeID()) return cf::CFBooleanGetValue(static_cast<cf::CFBooleanRef>(value));
  if (type == cf::CFNumberGetTypeID()) {
    // Read as a double so that a fraction counts: 0.5 is true, while as an integer it would become
    // 0.
    double number = 0;
    cf::CFNumberGetValue(static_cast<cf::CFNumberRef>(value), cf::kCFNumberDoubleType, &number);
    return number != 0;
  }
  if (type == cf::CFStringGetTypeID()) {
    const String text = Text(value).TrimStart();
    if (text.IsEmpty()) return false;
    const char32_t first = text.CodePointAt(0);
    // Only the first character decides: "yes" and "12" are true, "no", "01" and "-1" are false.
    return first == U'Y' || first == U'y' || first == U'T' || first == U't' || (first >= U'1' && first <= U'9');
  }
  return false;
}

String Text(cf::CFTypeRef value) {
  if (!IsString(value)) return String();
  return String::FromCFString(static_cast<cf::CFStringRef>(value));
}

ByteArray Bytes(cf::CFTypeRef value) {
  if (cf::CFGetTypeID(value) != cf::CFDataGetTypeID()) return ByteArray();
  const auto data = static_cast<cf::CFDataRef>(value);
  const cf::CFIndex length = cf::CFDataGetLength(data);
  // The byte array's length is an int, so longer data is treated as none rather than cut off.
  if (length <= 0 || length > INT_MAX) return ByteArray();
  return ByteArray(cf::CFDataGetBytePtr(data), static_cast<int>(length));
}

cf::CFDictionaryRef AsDictionary(cf::CFTypeRef value) {
  return cf::CFGetTypeID(value) == cf::CFDictionaryGetTypeID() ? static_cast<cf::CFDictionaryRef>(value) : nullptr;
}

cf::CFArrayRef AsArray(cf::CFTypeRef value) {
  return cf::CFGetTypeID(value) == cf::CFArrayGetTypeID() ? static_cast<cf::CFArrayRef>(value) : nullptr;
}

bool IsString(cf::CFTypeRef value) { return value != nullptr && cf::CFGetTypeID(value) == cf::CFStringGetTypeID(); }

cf::Owned<cf::CFStringRef> MakeString(const char* utf8) {
  return cf::Owned<cf::CFStringRef>(cf::CFStringCreateWithCString(nullptr, utf8, cf::kCFStringEncodingUTF8));
}

cf::Owned<cf::CFStringRef> MakeString(const String& text) {
  // The UTF-16 units go over with their count, so no terminator is needed and a zero unit inside
  // the text does not end it.
  return cf::Owned<cf::CFStringRef>(
      cf::CFStringCreateWithCharacters(nullptr, reinterpret_cast<const cf::UniChar*>(text.Units()), text.Length()));
}

cf::Owned<cf::CFNumberRef> MakeNumber(int value) {
  return cf::Owned<cf::CFNumberRef>(cf::CFNumberCreate(nullptr, cf::kCFNumberIntType, &value));
}

cf::Owned<cf::CFDataRef> MakeUtf8Data(const String& text) {
  // A terminator would be counted in the length and end up in the data.
  const ByteArray bytes = text.ToUtf8(EncodingFlags::NoTerminator);
  return cf::Owned<cf::CFDataRef>(cf::CFDataCreate(nullptr, bytes.ConstData(), bytes.Length()));
}

cf::CFTypeRef Get(cf::CFDictionaryRef dictionary, const char* key) {
  if (dictionary == nullptr) return nullptr;
  const cf::Owned<cf::CFStringRef> name = MakeString(key);
  // Keys compare by content, so a freshly made string finds the entry. The result belongs to the
  // dictionary and must be retained to outlive it.
  return cf::CFDictionaryGetValue(dictionary, name.Get());
}

void Set(cf::CFMutableDictionaryRef dictionary, const char* key, cf::CFTypeRef value) {
  const cf::Owned<cf::CFStringRef> name = MakeString(key);
  // With the standard type callbacks the dictionary retains key and value, so both may be
  // temporaries of the caller.
  cf::CFDictionarySetValue(dictionary, name.Get(), value);
}

MacAddress BssidFromText(const String& text) {
  String bssid = text;
  // Each bracket is removed on its own, so text with both, one or neither is accepted.
  if (bssid.StartsWith(String("<"))) bssid = bssid.Substring(1);
  if (bssid.EndsWith(String(">"))) bssid = bssid.Substring(0, bssid.Length() - 1);
  return MacAddress::Parse(bssid);
}

String Description(cf::CFTypeRef value) {
  const cf::Owned<cf::CFStringRef> text = cw::CopyDescription(value);
  return String::FromCFString(text.Get());
}

}  // namespace Ryx::Networking::Native
