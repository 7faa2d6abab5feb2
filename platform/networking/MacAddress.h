#pragma once
// A MAC address: six bytes in transmission order; all zero is no address.
// A plain value, copied byte for byte.

#include <cstdint>

#include "platform/core/ByteArray.h"
#include "platform/core/String.h"

namespace Ryx::Networking {

class MacAddress {
 public:
  constexpr MacAddress() = default;

  // Six colon-separated groups of one or two hexadecimal digits (either case).
  // ParseBytes: the empty array for empty text or a bad group, six zero bytes
  // for another number of groups. Parse: all zero for either.
  static MacAddress Parse(const String& text);
  static MacAddress FromString(const String& text) { return Parse(text); }
  static ByteArray ParseBytes(const String& text);

  // Exactly six bytes, else all zero.
  static MacAddress FromByteArray(const ByteArray& bytes);
  ByteArray ToByteArray() const;
  static MacAddress FromRaw(const void* sixBytes);
  const uint8_t* Bytes() const { return m_bytes; }

  // 00:1A:2B:3C:4D:5E: two upper-case digits a byte, 17 characters.
  String ToString() const;

  bool IsEmpty() const;
  // 0 when equal, 1 when a is lower, -1 when a is higher (as Ip4Address).
  static int Compare(const MacAddress& a, const MacAddress& b);
  bool operator==(const MacAddress& other) const { return Compare(*this, other) == 0; }
  bool operator!=(const MacAddress& other) const { return Compare(*this, other) != 0; }

  static MacAddress Broadcast();
  bool IsBroadcast() const;
  bool IsIpv4Multicast() const;  // 01:00:5E:...
  bool IsIpv6Multicast() const;  // 33:33:...
  // 33:33 followed by the four bytes.
  static MacAddress FromIpv6MulticastGroup(const void* fourBytes);

 private:
  uint8_t m_bytes[6] = {0, 0, 0, 0, 0, 0};
};

}  // namespace Ryx::Networking
