#pragma once
// 16-byte identifier object; new ones are random (version 4).

#include <array>
#include <cstdint>

#include "port/cf/CFBase.h"

namespace cf {

// The bytes in the order of the UUID's text form.
struct CFUUIDBytes {
  uint8_t byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7;
  uint8_t byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15;
};

class UUIDObject final : public Object {
 public:
  explicit UUIDObject(const CFUUIDBytes& bytes) : m_bytes(bytes) {}
  const CFUUIDBytes& Bytes() const { return m_bytes; }

 private:
  CFUUIDBytes m_bytes;
};

using CFUUIDRef = const UUIDObject*;

// Null only when the kernel's random generator fails.
CFUUIDRef CFUUIDCreate(CFAllocatorRef allocator);
CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef allocator, CFUUIDBytes bytes);
// All zero for null.
CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid);

}  // namespace cf
