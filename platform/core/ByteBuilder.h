/*
 * Declares a byte buffer whose appends are insertions at the current length, and whose content
 * leaves as a separate ByteArray through ToByteArray. Edits show in every copy that shares the
 * record.
 */
#pragma once
// Growable byte buffer; copies share one record. One thread at a time.

#include <cstdint>

#include "platform/core/ByteArray.h"
#include "platform/core/RefCounted.h"

namespace Ryx {

class ByteBuilder {
 public:
  ByteBuilder();
  explicit ByteBuilder(int capacity);
  explicit ByteBuilder(const ByteArray& bytes);
  ByteBuilder(const ByteBuilder& other);
  ByteBuilder(ByteBuilder&& other) noexcept;
  ByteBuilder& operator=(const ByteBuilder& other);
  ByteBuilder& operator=(ByteBuilder&& other) noexcept;
  ~ByteBuilder();

  int Length() const;
  bool IsEmpty() const { return Length() == 0; }
  int Capacity() const;
  uint8_t At(int index) const;  // no range check
  // Valid until an insertion or EnsureCapacity replaces the buffer.
  uint8_t* Data();              // null when the length is 0

  // Never shrinks the buffer or changes the length.
  void EnsureCapacity(int bytes);
  void Insert(const void* bytes, int count, int position);
  void Insert(uint8_t value, int position);
  void Insert(const ByteArray& bytes, int position);
  void Append(const void* bytes, int count) { Insert(bytes, count, Length()); }
  void Append(uint8_t value) { Insert(value, Length()); }
  void Append(const ByteArray& bytes) { Insert(bytes, Length()); }
  void Remove(int start, int count = -1);
  void Clear();
  ByteArray ToByteArray() const;

 private:
  struct Record;
  // Stays null until a constructor or an insertion needs a buffer.
  RefCounted<Record> m_record;
};

}  // namespace Ryx
