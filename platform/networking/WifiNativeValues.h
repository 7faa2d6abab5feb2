#pragma once
// Reading and making the system's values (cf numbers, strings, data,
// dictionaries, and the CoreWLAN objects) for the Wi-Fi layer. Every reader
// answers as a message to nil or to the wrong kind of object would: 0,
// false, empty, null.

#include <string>

#include "platform/core/ByteArray.h"
#include "platform/core/String.h"
#include "platform/networking/MacAddress.h"
#include "port/cf/CFArray.h"
#include "port/cf/CFData.h"
#include "port/cf/CFDictionary.h"
#include "port/cf/CFNumber.h"
#include "port/cf/CFOwned.h"
#include "port/cf/CFString.h"

namespace Ryx::Networking::Native {

// intValue: of a number, a boolean or a string of digits.
int IntValue(cf::CFTypeRef value);
// boolValue: a boolean, a non-zero number, a string starting with Y, y, T,
// t or a non-zero digit.
bool BoolValue(cf::CFTypeRef value);
// A string's text; empty for anything else.
String Text(cf::CFTypeRef value);
// A data object's bytes; empty for anything else.
ByteArray Bytes(cf::CFTypeRef value);

cf::CFDictionaryRef AsDictionary(cf::CFTypeRef value);
cf::CFArrayRef AsArray(cf::CFTypeRef value);
bool IsString(cf::CFTypeRef value);

// A key or other constant text.
cf::Owned<cf::CFStringRef> MakeString(const char* utf8);
cf::Owned<cf::CFStringRef> MakeString(const String& text);
cf::Owned<cf::CFNumberRef> MakeNumber(int value);
// The UTF-8 bytes of a text, without terminator.
cf::Owned<cf::CFDataRef> MakeUtf8Data(const String& text);

// The value under a key given as UTF-8; null when absent.
cf::CFTypeRef Get(cf::CFDictionaryRef dictionary, const char* key);
void Set(cf::CFMutableDictionaryRef dictionary, const char* key, cf::CFTypeRef value);

// A BSSID as CoreWLAN 2 writes it: one leading "<" and one trailing ">"
// are dropped, the rest is parsed (all zero when it is no address).
MacAddress BssidFromText(const String& text);

// The description of any value, for traces.
String Description(cf::CFTypeRef value);

}  // namespace Ryx::Networking::Native
