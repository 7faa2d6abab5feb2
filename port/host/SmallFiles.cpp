#include "port/host/SmallFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "port/cf/CFPropertyList.h"

namespace host {

bool ReadSmallFile(const std::string& path, std::string& contents, size_t limit) {
  contents.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  char buffer[4096];
  bool ok = true;
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    contents.append(buffer, static_cast<size_t>(n));
    if (contents.size() > limit) {
      ok = false;
      break;
    }
  }
  close(fd);
  return ok;
}

cf::CFTypeRef CopyPropertyListFileValue(const std::string& path, const std::string& key) {
  std::string xml;
  if (!ReadSmallFile(path, xml)) return nullptr;
  cf::CFPropertyListRef plist = cf::CFPropertyListCreateFromXMLBytes(
      xml.data(), static_cast<cf::CFIndex>(xml.size()), nullptr);
  cf::CFTypeRef value = nullptr;
  if (cf::CFGetTypeID(plist) == cf::CFDictionaryGetTypeID()) {
    const std::u16string units(key.begin(), key.end());  // keys are ASCII
    cf::CFStringRef name = cf::CFStringCreateWithCharacters(
        nullptr, units.data(), static_cast<cf::CFIndex>(units.size()));
    value = cf::CFRetain(cf::CFDictionaryGetValue(static_cast<cf::CFDictionaryRef>(plist), name));
    cf::CFRelease(name);
  }
  cf::CFRelease(plist);
  return value;
}

}  // namespace host
