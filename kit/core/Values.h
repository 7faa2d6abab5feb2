// Small value types of the object layer, taken and returned by the generated
// accessors: IPv4 and MAC addresses with a blank state, and UUIDs.
#pragma once

#include <cstdint>

#include "kit/core/Members.h"

namespace Vask {

struct IPAddress {
  uint8_t octets[4];  // address order
  bool blank;         // true: no address

  IPAddress() : octets{0, 0, 0, 0}, blank(true) {}
  IPAddress(uint8_t a, uint8_t b, uint8_t c, uint8_t d) : octets{a, b, c, d}, blank(false) {}
  // A copy of the core's value; a null pointer gives a blank address.
  explicit IPAddress(const VASK_XML_IPAddress* value);

  VASK_XML_IPAddress ToValue() const;
  // Dotted text ("%d.%d.%d.%d") with its NUL into buffer; a blank address writes
  // empty text. Null when size is 0 or the text and its NUL do not fit.
  char* ToString(char* buffer, int size) const;
};

struct MACAddress {
  uint8_t octets[6];  // transmission order
  bool blank;

  MACAddress() : octets{0, 0, 0, 0, 0, 0}, blank(true) {}
  MACAddress(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e, uint8_t f)
      : octets{a, b, c, d, e, f}, blank(false) {}
  explicit MACAddress(const VASK_XML_MACAddress* value);

  VASK_XML_MACAddress ToValue() const;
};

struct UUID {
  uint8_t bytes[16];  // all zero when absent

  UUID() : bytes{} {}
  // Copies the 16 bytes, or all zero for a null pointer.
  explicit UUID(const VASK_XML_UUID* value);

  VASK_XML_UUID ToValue() const;
  bool IsZero() const;
};

}  // namespace Vask
