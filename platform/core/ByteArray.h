#pragma once
// Shared, reference-counted bytes with a read-only flag. Copies share the
// record, so a write through Data is seen by every copy.

#include <cstdint>

#include "port/cf/CFData.h"

namespace Ryx {

class String;

class ByteArray {
 public:
  ByteArray() = default;
  explicit ByteArray(int length);                 // zero bytes
  ByteArray(const void* bytes, int length);       // a copy
  static ByteArray FromCFData(cf::CFDataRef data);
  ByteArray(const ByteArray& other);
  ByteArray(ByteArray&& other) noexcept : m_record(other.m_record) { other.m_record = nullptr; }
  ByteArray& operator=(const ByteArray& other);
  ByteArray& operator=(ByteArray&& other) noexcept;
  ~ByteArray();

  int Length() const;
  bool IsEmpty() const { return m_record == nullptr; }
  uint8_t At(int index) const { return ConstData()[index]; }  // no range check
  const uint8_t* ConstData() const;  // null when empty
  uint8_t* Data();                   // null when empty or read-only
  bool IsReadOnly() const;
  void SetReadOnly();

  bool operator==(const ByteArray& other) const;
  bool operator!=(const ByteArray& other) const { return !(*this == other); }
  bool IsFilledWith(uint8_t value) const;

  ByteArray Mid(int start, int length = -1) const;
  ByteArray Clone() const;
  ByteArray Append(const void* bytes, int count) const;
  ByteArray Reversed() const;

  // Upper-case digits; `separator` between groups of `groupSize` bytes.
  String ToHex() const;
  String ToHex(char32_t separator) const;
  String ToHex(char32_t separator, int groupSize) const;
  static ByteArray FromHex(const String& text);

  // Line mode 0: one line; 1: lines of 64 characters; any other: 76.
  String ToBase64(int lineMode = 0) const;
  static ByteArray FromBase64(const String& text, bool lenient = false);

 private:
  struct Record;
  Record* m_record = nullptr;
};

}  // namespace Ryx
