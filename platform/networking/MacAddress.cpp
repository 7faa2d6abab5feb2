/*
 * Parses, prints, compares and classifies six-byte hardware addresses held by value. Text goes
 * through ParseBytes to a byte array and then through FromByteArray, which turns any length but
 * six into the all-zero address. That is how malformed text, for which ParseBytes returns an empty
 * array, ends as no address.
 */
#include "platform/networking/MacAddress.h"

#include <cstring>

#include "platform/core/Array.h"
#include "platform/core/StringBuilder.h"

namespace Ryx::Networking {

MacAddress MacAddress::Parse(const String& text) { return FromByteArray(ParseBytes(text)); }

ByteArray MacAddress::ParseBytes(const String& text) {
  if (text.IsEmpty()) return {};
  const Array<String> parts = text.Split(U':');
  ByteArray bytes(6);
  if (parts.Size() != 6) return bytes;
  uint8_t* out = bytes.Data();
  for (int i = 0; i < 6; ++i) {
    const String& part = parts[i];
    const int length = part.Length();
    if (length < 1 || length > 2) return {};
    int value = 0;
    for (int k = 0; k < length; ++k) {
      const int digit = String::HexDigitValue(static_cast<char32_t>(part.At(k)));
      if (digit < 0) return {};
      // "1a" gives 1 * 16 + 10 = 26, and a single digit such as "5" stands for 05.
      value = value * 16 + digit;
    }
    out[i] = static_cast<uint8_t>(value);
  }
  return bytes;
}

MacAddress MacAddress::FromByteArray(const ByteArray& bytes) {
  if (bytes.Length() != 6) return {};
  return FromRaw(bytes.ConstData());
}

ByteArray MacAddress::ToByteArray() const { return ByteArray(m_bytes, 6); }

MacAddress MacAddress::FromRaw(const void* sixBytes) {
  MacAddress address;
  // Reads six bytes whatever the caller passes, so the pointer must have that many behind it.
  std::memcpy(address.m_bytes, sixBytes, 6);
  return address;
}

String MacAddress::ToString() const {
  // Six groups of two digits and five colons make 17 characters.
  StringBuilder text(17);
  for (int i = 0; i < 6; ++i) {
    if (i > 0) text.Append(U':');
    text.Append(String::FromIntHex(m_bytes[i], 2));
  }
  return text.ToString();
}

bool MacAddress::IsEmpty() const {
  for (const uint8_t byte : m_bytes)
    if (byte != 0) return false;
  return true;
}

int MacAddress::Compare(const MacAddress& a, const MacAddress& b) {
  for (int i = 0; i < 6; ++i) {
    // The first differing byte decides, with the sign opposite to memcmp: 00:... against 01:...
    // gives 1.
    if (a.m_bytes[i] != b.m_bytes[i]) return a.m_bytes[i] < b.m_bytes[i] ? 1 : -1;
  }
  return 0;
}

MacAddress MacAddress::Broadcast() {
  MacAddress address;
  std::memset(address.m_bytes, 0xFF, 6);
  return address;
}

bool MacAddress::IsBroadcast() const {
  for (const uint8_t byte : m_bytes)
    if (byte != 0xFF) return false;
  return true;
}

bool MacAddress::IsIpv4Multicast() const {
  return m_bytes[0] == 0x01 && m_bytes[1] == 0x00 && m_bytes[2] == 0x5E;
}

bool MacAddress::IsIpv6Multicast() const { return m_bytes[0] == 0x33 && m_bytes[1] == 0x33; }

MacAddress MacAddress::FromIpv6MulticastGroup(const void* fourBytes) {
  MacAddress address;
  address.m_bytes[0] = 0x33;
  address.m_bytes[1] = 0x33;
  // These are the last four bytes of the IPv6 group address: ff02::1 ends in 00 00 00 01 and gives
  // 33:33:00:00:00:01.
  std::memcpy(address.m_bytes + 2, fourBytes, 4);
  return address;
}

}  // namespace Ryx::Networking
