#pragma once
// 16-byte identifier; text form 8-4-4-4-12 upper-case hex digits, optionally braced.

#include <cstdint>

#include "platform/core/ByteArray.h"
#include "port/cf/CFUUID.h"

namespace Ryx {

class String;

namespace GuidFlags {
inline constexpr unsigned Braces = 1;
}

class Guid {
 public:
  Guid() = default;
  explicit Guid(const uint8_t* bytes16);
  static Guid FromBytes(const void* bytes, int length);
  static Guid FromCFUUID(cf::CFUUIDRef uuid);
  static Guid NewGuid();
  static Guid Parse(const String& text);

  // Read-only, shared; 16 zero bytes for the empty GUID.
  ByteArray Bytes() const;
  bool IsEmpty() const;
  bool operator==(const Guid& other) const;
  bool operator!=(const Guid& other) const { return !(*this == other); }
  String ToString(unsigned flags = 0) const;

 private:
  ByteArray m_bytes;  // empty or exactly 16 read-only bytes
};

}  // namespace Ryx
