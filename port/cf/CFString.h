#pragma once
// Immutable UTF-16 string object.

#include <cstdint>
#include <string>

#include "port/cf/CFBase.h"

namespace cf {

class StringObject final : public Object {
 public:
  StringObject(const UniChar* units, CFIndex count) : m_units(units, static_cast<size_t>(count)) {}
  const std::u16string& Units() const { return m_units; }

 private:
  std::u16string m_units;
};

using CFStringRef = const StringObject*;

// A negative count or a null pointer with a positive count gives null.
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef allocator, const UniChar* units,
                                         CFIndex count);
CFIndex CFStringGetLength(CFStringRef string);
// Copies the units of the range, which must lie inside the string.
void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer);
using CFStringEncoding = uint32_t;
inline constexpr CFStringEncoding kCFStringEncodingASCII = 0x0600;
inline constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;

// The NUL-terminated text in one of the two encodings above. Null for null
// text, another encoding, or bytes that are not valid in the encoding
// (overlong forms, surrogates and values above U+10FFFF are not UTF-8).
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* cStr,
                                      CFStringEncoding encoding);
// The same over numBytes bytes, which may hold NUL characters; no byte-order
// mark is looked for (isExternalRepresentation is ignored).
CFStringRef CFStringCreateWithBytes(CFAllocatorRef allocator, const uint8_t* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, bool isExternalRepresentation);
// The whole string as UTF-8, empty for null; a surrogate without its partner
// becomes U+FFFD. The port's own getter, for its readers and writers.
std::string CFStringGetUTF8String(CFStringRef string);

}  // namespace cf
