/*
 * Converts addresses and UUIDs between the core's plain structs and the object layer's value types
 * by copying their bytes. The constructors accept a null pointer and turn it into a blank address
 * or an all-zero UUID, so an accessor can pass on a lookup result unchecked. IPAddress text comes
 * from the core's formatter, writing into the caller's buffer.
 */
#include "kit/core/Values.h"

#include <cstring>

namespace Vask {

IPAddress::IPAddress(const VASK_XML_IPAddress* value) : octets{0, 0, 0, 0}, blank(value == nullptr) {
  if (value) std::memcpy(octets, value->bytes, sizeof octets);
}

// The blank flag is not carried over, so a caller that must tell a blank address from a real one
// tests it first.
VASK_XML_IPAddress IPAddress::ToValue() const {
  VASK_XML_IPAddress value;
  std::memcpy(value.bytes, octets, sizeof octets);
  return value;
}

char* IPAddress::ToString(char* buffer, int size) const {
  if (!buffer || size <= 0) return nullptr;
  if (blank) {
    buffer[0] = '\0';
    return buffer;
  }
  // The core's formatter through a sink bounded by the size, then the NUL.
  VASK_BoundedSink sink = {buffer, static_cast<size_t>(size), 0};
  size_t count = 0;
  if (!VASK_XML_Format_IPAddress(&count, &VASK_Bounded_Write, &sink, ToValue(), false)) return nullptr;
  if (sink.position >= sink.size) return nullptr;
  buffer[sink.position] = '\0';
  return buffer;
}

MACAddress::MACAddress(const VASK_XML_MACAddress* value) : octets{0, 0, 0, 0, 0, 0}, blank(value == nullptr) {
  if (value) std::memcpy(octets, value->bytes, sizeof octets);
}

VASK_XML_MACAddress MACAddress::ToValue() const {
  VASK_XML_MACAddress value;
  std::memcpy(value.bytes, octets, sizeof octets);
  return value;
}

UUID::UUID(const VASK_XML_UUID* value) : bytes{} {
  if (value) std::memcpy(bytes, value->bytes, sizeof bytes);
}

VASK_XML_UUID UUID::ToValue() const {
  VASK_XML_UUID value;
  std::memcpy(value.bytes, bytes, sizeof bytes);
  return value;
}

bool UUID::IsZero() const {
  for (uint8_t b : bytes) {
    if (b) return false;
  }
  return true;
}

}  // namespace Vask
