/*
 * Turns IPv4 text, raw bytes and integers into four octets and back, and judges what an address
 * may be used for. Both text parsers share one strict octet reader, and the scope test feeds the
 * two subnet checks at the end. Those checks reject a bad mask or an unusable address before they
 * compare network parts, so the masking itself handles no special cases.
 */
#include "platform/networking/Ip4Address.h"

#include <cstring>

#include "platform/core/StringBuilder.h"

namespace Ryx::Networking {

namespace {

// On failure some octets may already be written, so callers use the array only when this returns
// true.
bool ParseOctets(const String& text, uint8_t octets[4]) {
  const int length = text.Length();
  if (length < 7 || length > 15) return false;
  int digits = 0;
  int part = 0;
  int value = 0;
  for (int i = 0; i < length; ++i) {
    const char32_t unit = static_cast<char32_t>(text.At(i));
    if (unit == '.') {
      // Rejects an empty part and a trailing dot. The part limit keeps a fifth dot from writing
      // past octets[3]; text such as 1.2.3.4.5 gets through here with part at 4 and fails the
      // final count.
      if (digits == 0 || i == length - 1 || part > 3) return false;
      octets[part++] = static_cast<uint8_t>(value);
      digits = 0;
      value = 0;
      continue;
    }
    const int digit = String::UnicodeDigitValue(unit);
    if (digit < 0 || digit > 9 || digits > 2) return false;
    value = value * 10 + digit;
    if (value > 255) return false;
    ++digits;
  }
  if (part != 3 || digits == 0) return false;
  octets[3] = static_cast<uint8_t>(value);
  return true;
}

// The first octet becomes the top byte, unlike ToUInt32, so a mask's prefix bits run down from bit
// 31.
uint32_t BigEndian(const Ip4Address& address) {
  const uint8_t* o = address.Bytes();
  return (uint32_t{o[0]} << 24) | (uint32_t{o[1]} << 16) | (uint32_t{o[2]} << 8) | o[3];
}

bool IsUsableUnicast(const Ip4Address& address) {
  const Ip4Scope scope = address.GetScope();
  return scope == Ip4ScopePrivate || scope == Ip4ScopePublic;
}

}  // namespace

Ip4Address Ip4Address::Parse(const String& text) {
  uint8_t octets[4];
  if (!ParseOctets(text, octets)) return {};
  return FromRaw(octets);
}

ByteArray Ip4Address::ParseBytes(const String& text) {
  uint8_t octets[4];
  if (!ParseOctets(text, octets)) return {};
  return ByteArray(octets, 4);
}

Ip4Address Ip4Address::FromByteArray(const ByteArray& bytes) {
  // FromRaw copies four bytes without a check, so the length must be settled here.
  if (bytes.Length() != 4) return {};
  return FromRaw(bytes.ConstData());
}

ByteArray Ip4Address::ToByteArray() const { return ByteArray(m_octets, 4); }

Ip4Address Ip4Address::FromUInt32(uint32_t value) {
  // The lowest byte becomes the first octet: 0x0A01A8C0 gives 192.168.1.10.
  return Ip4Address(static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                    static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24));
}

uint32_t Ip4Address::ToUInt32() const {
  return uint32_t{m_octets[0]} | (uint32_t{m_octets[1]} << 8) | (uint32_t{m_octets[2]} << 16) |
         (uint32_t{m_octets[3]} << 24);
}

Ip4Address Ip4Address::FromRaw(const void* fourBytes) {
  Ip4Address address;
  std::memcpy(address.m_octets, fourBytes, 4);
  return address;
}

String Ip4Address::ToString() const {
  StringBuilder text(15);
  for (int k = 0; k < 4; ++k) {
    if (k > 0) text.Append(U'.');
    text.Append(String::FromInt(m_octets[k]));
  }
  return text.ToString();
}

int Ip4Address::Compare(const Ip4Address& a, const Ip4Address& b) {
  for (int k = 0; k < 4; ++k) {
    if (a.m_octets[k] != b.m_octets[k]) return a.m_octets[k] < b.m_octets[k] ? 1 : -1;
  }
  return 0;
}

Ip4Scope Ip4Address::GetScope() const {
  const uint8_t* o = m_octets;
  if (ToUInt32() == 0) return Ip4ScopeUnspecified;
  // Only 127.0.0.x is loopback. The rest of 127/8 counts as public on purpose:
  // the simulated networks live in 127.A.B.0/24 and must pass as usable
  // addresses everywhere an address is checked.
  if (o[0] == 127 && o[1] == 0 && o[2] == 0) return Ip4ScopeLoopback;
  if (o[0] == 169 && o[1] == 254) return Ip4ScopeLinkLocal;
  if (ToUInt32() == 0xFFFFFFFFu) return Ip4ScopeBroadcast;
  if (o[0] == 10 || (o[0] == 172 && o[1] >= 16 && o[1] <= 31) || (o[0] == 192 && o[1] == 168))
    return Ip4ScopePrivate;
  return Ip4ScopePublic;
}

bool Ip4Address::IsInvalidSubnetMask(const Ip4Address& mask) {
  const uint32_t bits = BigEndian(mask);
  if (bits == 0 || bits == 0xFFFFFFFFu) return true;
  // Contiguous from the top: the inverted mask plus one is a power of two.
  const uint32_t hostBits = ~bits;
  return (hostBits & (hostBits + 1)) != 0;
}

bool IsUsableIp4Configuration(const Ip4Address& address, const Ip4Address& mask,
                              const Ip4Address& router) {
  if (Ip4Address::IsInvalidSubnetMask(mask) || !IsUsableUnicast(address) ||
      !IsUsableUnicast(router))
    return false;
  const uint32_t m = mask.ToUInt32();
  // Both sides use the same byte order, so the low-first integers compare correctly.
  return (address.ToUInt32() & m) == (router.ToUInt32() & m);
}

bool AreInDifferentSubnets(const Ip4Address& address1, const Ip4Address& mask1,
                           const Ip4Address& address2, const Ip4Address& mask2,
                           bool useGreaterMask) {
  if (!IsUsableUnicast(address1) || !IsUsableUnicast(address2) ||
      Ip4Address::IsInvalidSubnetMask(mask1) || Ip4Address::IsInvalidSubnetMask(mask2))
    return true;
  const int order = Ip4Address::Compare(mask1, mask2);
  const Ip4Address& mask = useGreaterMask ? (order == -1 ? mask1 : mask2)
                                          : (order == 1 ? mask1 : mask2);
  return !IsUsableIp4Configuration(address1, mask, address2);
}

}  // namespace Ryx::Networking
