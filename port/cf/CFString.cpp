#include "port/cf/CFString.h"

#include <algorithm>

namespace cf {

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* units, CFIndex count) {
  if (count < 0 || (count > 0 && !units)) return nullptr;
  return new StringObject(units, count);
}

CFIndex CFStringGetLength(CFStringRef string) {
  return string ? static_cast<CFIndex>(string->Units().size()) : 0;
}

void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer) {
  if (!string || !buffer || range.length <= 0) return;
  const auto& units = string->Units();
  std::copy_n(units.data() + range.location, range.length, buffer);
}

}  // namespace cf
