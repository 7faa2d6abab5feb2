#pragma once
// Version values: the four-part version of programs and bundles, and the
// five-part operating-system version.

#include <cstdint>

#include "platform/core/String.h"

namespace Ryx {

// {major, minor, build, revision}; all zero means "no version".
class Version {
 public:
  Version() = default;
  Version(uint32_t major, uint32_t minor, uint32_t build, uint32_t revision)
      : m_major(major), m_minor(minor), m_build(build), m_revision(revision) {}

  uint32_t Major() const { return m_major; }
  uint32_t Minor() const { return m_minor; }
  uint32_t Build() const { return m_build; }
  uint32_t Revision() const { return m_revision; }

  // -1, 0 or 1 at the first differing part, major first.
  int Compare(const Version& other) const;
  bool operator==(const Version& other) const { return Compare(other) == 0; }
  bool operator!=(const Version& other) const { return Compare(other) != 0; }
  bool operator<(const Version& other) const { return Compare(other) < 0; }
  bool IsZero() const;

  // Always four parts: "1.2.0.0".
  String ToString() const;
  // Split at "."; each of the first four pieces that is a whole decimal number
  // (String::ToInt) gives its part, any other piece leaves it 0; more pieces
  // are ignored. "1.02.3" gives 1.0.3.0.
  static Version Parse(const String& text);

 private:
  uint32_t m_major = 0;
  uint32_t m_minor = 0;
  uint32_t m_build = 0;
  uint32_t m_revision = 0;
};

// {major, minor, patch, fourth, fifth}.
class OsVersion {
 public:
  OsVersion() = default;
  OsVersion(uint16_t major, uint16_t minor, uint16_t patch = 0, uint16_t fourth = 0,
            uint16_t fifth = 0)
      : m_parts{major, minor, patch, fourth, fifth} {}
  // 10.<code>.<patch>.<fourth> for a release code 1..8, else 0.0.<patch>.<fourth>.
  static OsVersion FromRelease(int releaseCode, uint16_t patch = 0, uint16_t fourth = 0);
  // The four parts of the version (each cut to 16 bits), fifth 0.
  static OsVersion FromVersion(const Version& version);

  uint16_t Major() const { return m_parts[0]; }
  uint16_t Minor() const { return m_parts[1]; }
  uint16_t Patch() const { return m_parts[2]; }
  uint16_t Fourth() const { return m_parts[3]; }
  uint16_t Fifth() const { return m_parts[4]; }

  int Compare(const OsVersion& other) const;
  bool operator==(const OsVersion& other) const { return Compare(other) == 0; }
  bool operator!=(const OsVersion& other) const { return Compare(other) != 0; }
  bool operator<(const OsVersion& other) const { return Compare(other) < 0; }
  bool IsZero() const;

  // The parts up to the last non-zero one, at least the major: "10.6.8", "10", "0".
  String ToString() const;
  // Split at "."; each of the first five pieces that is a whole decimal number
  // of at most 65535 gives its part, any other piece leaves it 0.
  static OsVersion Parse(const String& text);

 private:
  uint16_t m_parts[5] = {0, 0, 0, 0, 0};
};

// The portable library's own version, 0.7.12304.0.
Version LibraryVersion();

}  // namespace Ryx
