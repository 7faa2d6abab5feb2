/*
 * Builds immutable UTF-16 strings and converts them from ASCII or UTF-8 bytes and back to UTF-8. C
 * strings are measured and passed to the byte decoder, which collects units in a local buffer and
 * makes the object only once all the input has proved valid. Strings made directly from UTF-16
 * units are not checked, so they may hold unpaired surrogates, which the UTF-8 getter has to
 * handle. No state is shared between calls.
 */
#include "port/cf/CFString.h"

#include <algorithm>
#include <cstring>

namespace cf {

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* units, CFIndex count) {
  if (count < 0 || (count > 0 && !units)) return nullptr;
  return new StringObject(units, count);
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const uint8_t* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, bool) {
  if (numBytes < 0 || (numBytes > 0 && !bytes) ||
      (encoding != kCFStringEncodingUTF8 && encoding != kCFStringEncodingASCII))
    return nullptr;
  std::u16string units;
  // Enough for any input: one to three bytes make one unit, and four bytes make two.
  units.reserve(static_cast<size_t>(numBytes));
  const uint8_t* p = bytes;
  const uint8_t* const end = bytes + numBytes;
  while (p < end) {
    const unsigned char lead = *p++;
    if (lead < 0x80) {
      units += static_cast<char16_t>(lead);
      continue;
    }
    if (encoding == kCFStringEncodingASCII) return nullptr;
    int more;
    // least is the smallest code point that needs this many bytes. C0 80 decodes to 0, below 0x80,
    // and is refused as overlong.
    char32_t c, least;
    if ((lead & 0xE0) == 0xC0) {
      more = 1, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      more = 2, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      more = 3, c = lead & 0x07, least = 0x10000;
    } else {
      return nullptr;
    }
    for (int i = 0; i < more; ++i, ++p) {
      // The end test comes first, so a truncated sequence is refused before a byte past the input
      // is read. For E2 82 AC, c goes 0x2, 0x82, 0x20AC.
      if (p == end || (*p & 0xC0) != 0x80) return nullptr;
      c = (c << 6) | (*p & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return nullptr;
    if (c >= 0x10000) {
      // Splits the 20 bits above 0x10000 into a surrogate pair: U+1F600 leaves 0xF600, giving D83D
      // and DE00.
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(c);
    }
  }
  return new StringObject(units.data(), static_cast<CFIndex>(units.size()));
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* cStr, CFStringEncoding encoding) {
  if (!cStr) return nullptr;
  return CFStringCreateWithBytes(allocator, reinterpret_cast<const uint8_t*>(cStr),
                                 static_cast<CFIndex>(std::strlen(cStr)), encoding, false);
}

CFIndex CFStringGetLength(CFStringRef string) {
  return string ? static_cast<CFIndex>(string->Units().size()) : 0;
}

std::string CFStringGetUTF8String(CFStringRef string) {
  std::string text;
  if (!string) return text;
  const std::u16string& units = string->Units();
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      // Joins the pair, and ++i consumes the low half so the loop does not meet it again: D83D
      // DE00 gives 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      text += static_cast<char>(0xE0 | (c >> 12));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | (c >> 18));
      text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer) {
  // A length of zero or less copies nothing. The buffer needs room for range.length units, and no
  // terminator is added.
  if (!string || !buffer || range.length <= 0) return;
  const auto& units = string->Units();
  std::copy_n(units.data() + range.location, range.length, buffer);
}

}  // namespace cf
