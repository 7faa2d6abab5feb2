#pragma once
// Immutable byte buffer object.

#include <cstdint>
#include <vector>

#include "port/cf/CFBase.h"

namespace cf {

class DataObject final : public Object {
 public:
  DataObject(const uint8_t* bytes, CFIndex length) : m_bytes(bytes, bytes + length) {}
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

using CFDataRef = const DataObject*;

// A negative length or a null pointer with a positive length gives null.
CFDataRef CFDataCreate(CFAllocatorRef allocator, const uint8_t* bytes, CFIndex length);
CFIndex CFDataGetLength(CFDataRef data);
// Null for null or empty data.
const uint8_t* CFDataGetBytePtr(CFDataRef data);

}  // namespace cf
