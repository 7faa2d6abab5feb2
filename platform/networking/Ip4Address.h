#pragma once
// An IPv4 address as four octets in network order; 0.0.0.0 is no address.
// A plain value, copied byte for byte.

#include <cstdint>

#include "platform/core/ByteArray.h"
#include "platform/core/String.h"

namespace Ryx::Networking {

// The class of an address. Scopes 4 and 5 together are the usable unicast ones.
enum Ip4Scope : int {
  Ip4ScopeUnspecified = 0,  // exactly 0.0.0.0
  Ip4ScopeLoopback = 1,     // 127.0.0.0 .. 127.0.0.255 only
  Ip4ScopeLinkLocal = 2,    // 169.254.0.0/16
  Ip4ScopeBroadcast = 3,    // exactly 255.255.255.255
  Ip4ScopePrivate = 4,      // 10/8, 172.16/12, 192.168/16
  Ip4ScopePublic = 5,       // everything else
};

class Ip4Address {
 public:
  constexpr Ip4Address() = default;
  constexpr Ip4Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d) : m_octets{a, b, c, d} {}

  // Dotted decimal: exactly four parts of one to three digits (any Unicode
  // decimal digit), each at most 255, 7 to 15 units in all. 0.0.0.0 (Parse)
  // or the empty array (ParseBytes) for anything else.
  static Ip4Address Parse(const String& text);
  static Ip4Address FromString(const String& text) { return Parse(text); }
  static ByteArray ParseBytes(const String& text);

  // Exactly four bytes, else 0.0.0.0.
  static Ip4Address FromByteArray(const ByteArray& bytes);
  ByteArray ToByteArray() const;
  // Octet k is bits 8k..8k+7: the four bytes of a socket address read as a
  // little-endian integer.
  static Ip4Address FromUInt32(uint32_t value);
  uint32_t ToUInt32() const;
  static Ip4Address FromRaw(const void* fourBytes);
  const uint8_t* Bytes() const { return m_octets; }

  String ToString() const;

  // 0 when equal, 1 when a is lower, -1 when a is higher: 1 means a sorts
  // first. The beacon sort and the subnet choice rely on this sign.
  static int Compare(const Ip4Address& a, const Ip4Address& b);
  bool operator==(const Ip4Address& other) const { return Compare(*this, other) == 0; }
  bool operator!=(const Ip4Address& other) const { return Compare(*this, other) != 0; }

  bool IsEmpty() const { return ToUInt32() == 0; }
  Ip4Scope GetScope() const;

  // True for 0.0.0.0, 255.255.255.255 and masks whose one-bits are not
  // contiguous from the top.
  static bool IsInvalidSubnetMask(const Ip4Address& mask);

 private:
  uint8_t m_octets[4] = {0, 0, 0, 0};
};

// A valid mask, address and router both of scope 4 or 5, and the router in the
// address's subnet.
bool IsUsableIp4Configuration(const Ip4Address& address, const Ip4Address& mask,
                              const Ip4Address& router);

// Whether the two addresses lie in different subnets under the greater (longer
// prefix) or the smaller of the two masks. True when either address is not
// usable unicast or either mask is invalid: no conflict can be stated then.
bool AreInDifferentSubnets(const Ip4Address& address1, const Ip4Address& mask1,
                           const Ip4Address& address2, const Ip4Address& mask2,
                           bool useGreaterMask);

}  // namespace Ryx::Networking
