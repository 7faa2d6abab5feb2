/*
 * Orders, prints and parses dotted version numbers held as four 32-bit or five 16-bit parts. Both
 * types pass their parts, most significant first, to the same helpers, so they share one ordering
 * and one reading of text. Parsing never reports failure: an unusable piece becomes 0, just like a
 * written 0.
 */
#include "platform/system/Version.h"

#include <string>

#include "platform/core/Array.h"

namespace Ryx {
namespace {

// Parts compare as numbers, so 1.10 ranks above 1.9.
template <class T>
int CompareParts(const T* a, const T* b, int count) {
  for (int i = 0; i < count; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

// Each of the first `count` pieces that is a whole number (no sign, no
// leading zero) of at most `maximum` fills its part; others leave it 0.
template <class T>
void ParseParts(const String& text, T* parts, int count, int maximum) {
  const Array<String> pieces = text.Split(U'.');
  // Pieces keep their position: "1.x.3" gives 1, 0, 3. Parts without a piece are not written, so
  // callers pass zeroed arrays.
  for (int i = 0; i < count && i < pieces.Size(); ++i) {
    int value = 0;
    // The range check precedes the narrowing cast; otherwise 70000 would wrap to 4464 in a 16-bit
    // part.
    if (pieces[i].ToInt(value) && value >= 0 && value <= maximum) parts[i] = static_cast<T>(value);
  }
}

String Joined(const uint32_t* parts, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += '.';
    text += std::to_string(parts[i]);
  }
  return String(text.c_str());
}

}  // namespace

int Version::Compare(const Version& other) const {
  const uint32_t a[] = {m_major, m_minor, m_build, m_revision};
  const uint32_t b[] = {other.m_major, other.m_minor, other.m_build, other.m_revision};
  return CompareParts(a, b, 4);
}

bool Version::IsZero() const { return (m_major | m_minor | m_build | m_revision) == 0; }

String Version::ToString() const {
  const uint32_t parts[] = {m_major, m_minor, m_build, m_revision};
  return Joined(parts, 4);
}

Version Version::Parse(const String& text) {
  uint32_t parts[4] = {0, 0, 0, 0};
  // Pieces pass through an int, so text gives at most 2147483647, although a part can hold more.
  ParseParts(text, parts, 4, INT32_MAX);
  return Version(parts[0], parts[1], parts[2], parts[3]);
}

OsVersion OsVersion::FromRelease(int releaseCode, uint16_t patch, uint16_t fourth) {
  if (releaseCode >= 1 && releaseCode <= 8)
    return OsVersion(10, static_cast<uint16_t>(releaseCode), patch, fourth, 0);
  return OsVersion(0, 0, patch, fourth, 0);
}

OsVersion OsVersion::FromVersion(const Version& version) {
  // A build of 70000 becomes 4464 here, whereas Parse leaves it 0.
  return OsVersion(static_cast<uint16_t>(version.Major()), static_cast<uint16_t>(version.Minor()),
                   static_cast<uint16_t>(version.Build()),
                   static_cast<uint16_t>(version.Revision()), 0);
}

int OsVersion::Compare(const OsVersion& other) const {
  return CompareParts(m_parts, other.m_parts, 5);
}

bool OsVersion::IsZero() const {
  for (uint16_t part : m_parts)
    if (part != 0) return false;
  return true;
}

String OsVersion::ToString() const {
  // Only trailing zeros go: 10.0.5.0.0 stops at count 3 and prints "10.0.5".
  int count = 5;
  while (count > 1 && m_parts[count - 1] == 0) --count;
  uint32_t parts[5];
  for (int i = 0; i < 5; ++i) parts[i] = m_parts[i];
  return Joined(parts, count);
}

OsVersion OsVersion::Parse(const String& text) {
  OsVersion version;
  ParseParts(text, version.m_parts, 5, 65535);
  return version;
}

Version LibraryVersion() {
  static const Version version(0, 7, 12304, 0);
  return version;
}

}  // namespace Ryx
