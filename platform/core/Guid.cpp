/*
 * Holds 16-byte identifiers and converts them to and from text, raw bytes and CFUUID objects.
 * Accepted input ends in the constructor that takes sixteen bytes and marks them read-only; input
 * that does not fit gives the empty GUID instead of an error. ToString and Parse share one layout,
 * the 38-unit braced form, and treat the 36-unit plain form as that text without its outer units.
 * A GUID that holds no bytes and one that holds sixteen zeros count as the same value.
 */
#include "platform/core/Guid.h"

#include <cstring>

#include "platform/core/CFRef.h"
#include "platform/core/String.h"

namespace Ryx {

namespace {

constexpr int kGuidBytes = 16;
constexpr int kBracedLength = 38;
constexpr int kPlainLength = 36;

// Where byte k's two digits start in the braced text: one more unit for each
// hyphen that precedes the byte.
int DigitPosition(int byte) {
  // Byte 4 has one hyphen before it and starts at 1 + 8 + 1 = 10, just after the hyphen at 9; byte
  // 15 starts at 1 + 30 + 4 = 35 and ends just before the brace at 37.
  const int hyphens = byte < 4 ? 0 : byte < 6 ? 1 : byte < 8 ? 2 : byte < 10 ? 3 : 4;
  return 1 + 2 * byte + hyphens;
}

bool HyphenBefore(int byte) { return byte == 4 || byte == 6 || byte == 8 || byte == 10; }

// Sixteen read-only zero bytes, made once and shared by every empty GUID.
const ByteArray& ZeroBytes() {
  static const ByteArray zeros = [] {
    ByteArray bytes(kGuidBytes);
    bytes.SetReadOnly();
    return bytes;
  }();
  return zeros;
}

}  // namespace

Guid::Guid(const uint8_t* bytes16) {
  if (!bytes16) return;
  m_bytes = ByteArray(bytes16, kGuidBytes);
  m_bytes.SetReadOnly();
}

Guid Guid::FromBytes(const void* bytes, int length) {
  if (!bytes || length != kGuidBytes) return {};
  return Guid(static_cast<const uint8_t*>(bytes));
}

Guid Guid::FromCFUUID(cf::CFUUIDRef uuid) {
  if (!uuid) return {};
  const cf::CFUUIDBytes bytes = cf::CFUUIDGetUUIDBytes(uuid);
  uint8_t raw[kGuidBytes];
  static_assert(sizeof bytes == sizeof raw);
  std::memcpy(raw, &bytes, sizeof raw);
  return Guid(raw);
}

Guid Guid::NewGuid() {
  const CFRef<cf::CFUUIDRef> uuid(cf::CFUUIDCreate(cf::kCFAllocatorDefault));
  return FromCFUUID(uuid);
}

ByteArray Guid::Bytes() const { return m_bytes.IsEmpty() ? ZeroBytes() : m_bytes; }

bool Guid::IsEmpty() const { return m_bytes.IsEmpty() || m_bytes.IsFilledWith(0); }

bool Guid::operator==(const Guid& other) const {
  // Comparing m_bytes alone would tell a GUID without bytes from one with sixteen zeros.
  const bool empty = IsEmpty();
  if (empty || other.IsEmpty()) return empty == other.IsEmpty();
  return m_bytes == other.m_bytes;
}

String Guid::ToString(unsigned flags) const {
  char16_t units[kBracedLength];
  units[0] = u'{';
  units[9] = units[14] = units[19] = units[24] = u'-';
  units[37] = u'}';
  const bool held = m_bytes.Length() == kGuidBytes;
  for (int k = 0; k < kGuidBytes; ++k) {
    char16_t* digits = units + DigitPosition(k);
    if (held)
      String::ByteToHex(m_bytes.At(k), digits[0], digits[1]);
    else
      digits[0] = digits[1] = u'0';
  }
  if (flags & GuidFlags::Braces) return String::FromUtf16(units, kBracedLength);
  return String::FromUtf16(units + 1, kPlainLength);
}

Guid Guid::Parse(const String& text) {
  const int length = text.Length();
  const char16_t* units = text.Units();
  int offset;  // subtracted from a braced-form position
  if (length == kBracedLength) {
    if (units[0] != u'{' || units[kBracedLength - 1] != u'}') return {};
    offset = 0;
  } else if (length == kPlainLength) {
    offset = 1;
  } else {
    return {};
  }
  uint8_t bytes[kGuidBytes];
  for (int k = 0; k < kGuidBytes; ++k) {
    // In plain text byte 4 starts at 10 - 1 = 9, with its hyphen at 8.
    const int position = DigitPosition(k) - offset;
    if (HyphenBefore(k) && units[position - 1] != u'-') return {};
    const int value = String::HexPairValue(units[position], units[position + 1]);
    if (value < 0) return {};
    bytes[k] = static_cast<uint8_t>(value);
  }
  return Guid(bytes);
}

}  // namespace Ryx
