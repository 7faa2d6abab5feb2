/*
 * Reads whole files under a size limit and turns their bytes into Core Foundation values. A
 * property-list lookup runs through all three functions: the file is read and parsed, then the key
 * is converted to a string to search the dictionary. No state is kept between calls, and only the
 * result passes to the caller.
 */
#include "port/host/SmallFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "port/cf/CFPropertyList.h"

namespace host {

bool ReadSmallFile(const std::string& path, std::string& contents, size_t limit, LastLink lastLink) {
  contents.clear();
  const int fd =
      open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (lastLink == LastLink::Refuse ? O_NOFOLLOW : 0));
  if (fd < 0) return false;
  char buffer[4096];
  bool ok = true;
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // A signal that arrives before any byte is no failure; the read is repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    contents.append(buffer, static_cast<size_t>(n));
    // Checked after the append: a file of exactly limit bytes passes, and a larger one can leave
    // up to one buffer more than the limit in contents.
    if (contents.size() > limit) {
      ok = false;
      break;
    }
  }
  close(fd);
  return ok;
}

cf::CFStringRef CreateStringFromSystemText(const std::string& text) {
  std::u16string units;
  units.reserve(text.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  for (size_t i = 0; i < size;) {
    const unsigned char lead = bytes[i];
    int more = 0;
    char32_t c = lead;
    char32_t least = 0;
    // The lead byte gives the count of bytes to follow and the top bits of c: E2 82 AC starts as
    // 2, becomes 0x82, then 0x20AC.
    if (lead >= 0xC2 && lead <= 0xDF) more = 1, c = lead & 0x1F, least = 0x80;
    else if ((lead & 0xF0) == 0xE0) more = 2, c = lead & 0x0F, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) more = 3, c = lead & 0x07, least = 0x10000;
    else if (lead >= 0x80) more = -1;
    bool valid = more >= 0 && i + static_cast<size_t>(more) < size;
    for (int k = 1; valid && k <= more; ++k) {
      if ((bytes[i + static_cast<size_t>(k)] & 0xC0) != 0x80) valid = false;
      else c = (c << 6) | (bytes[i + static_cast<size_t>(k)] & 0x3F);
    }
    // Overlong forms fail here: E0 80 AF decodes to 0x2F, below the 0x800 a three-byte form must
    // reach.
    if (valid && (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) valid = false;
    if (!valid) {
      units += u'\uFFFD';
      // Skipping just one byte lets decoding resume at the next: E2 82 41 gives two U+FFFD and
      // then A.
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600 after the subtraction, which splits into D83D and DE00.
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(c);
    }
    i += static_cast<size_t>(more) + 1;
  }
  return cf::CFStringCreateWithCharacters(nullptr, units.data(), static_cast<cf::CFIndex>(units.size()));
}

cf::CFTypeRef CopyPropertyListFileValue(const std::string& path, const std::string& key) {
  std::string xml;
  if (!ReadSmallFile(path, xml)) return nullptr;
  cf::CFPropertyListRef plist = cf::CFPropertyListCreateFromXMLBytes(
      xml.data(), static_cast<cf::CFIndex>(xml.size()), nullptr);
  cf::CFTypeRef value = nullptr;
  if (cf::CFGetTypeID(plist) == cf::CFDictionaryGetTypeID()) {
    cf::CFStringRef name = CreateStringFromSystemText(key);
    // The dictionary only lends its value, so it is retained before the plist is released.
    value = cf::CFRetain(cf::CFDictionaryGetValue(static_cast<cf::CFDictionaryRef>(plist), name));
    cf::CFRelease(name);
  }
  cf::CFRelease(plist);
  return value;
}

}  // namespace host
