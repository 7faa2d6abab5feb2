/*
 * Keeps a growable buffer in a record that copies of a builder share, and edits it in place. The
 * record is made on first need; without one, Length and Capacity report 0. The other insertions go
 * through the pointer form of Insert, which reserves room, shifts the tail and then writes. Short
 * memory is not reported: Insert notices it by comparing Capacity and leaves the content alone.
 * Growth swaps the buffer inside the record, so copies stay joined while pointers from Data go
 * stale.
 */
#include "platform/core/ByteBuilder.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

namespace Ryx {

namespace {

constexpr int kMinimumCapacity = 64;

}  // namespace

struct ByteBuilder::Record {
  Record(int size, uint8_t* zeroed) : capacity(size), buffer(zeroed) {}
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  ~Record() { delete[] buffer; }

  // A record with a zero-filled buffer of `capacity` bytes, or null when memory is short.
  static RefCounted<Record> Create(int capacity) {
    auto* buffer = new (std::nothrow) uint8_t[static_cast<size_t>(capacity)]();
    if (!buffer) return {};
    RefCounted<Record> record = RefCounted<Record>::TryMake(capacity, buffer);
    // No record took over the buffer, so it has to be freed here.
    if (record.IsNull()) delete[] buffer;
    return record;
  }

  // False (and nothing changed) when memory is short.
  bool Grow(int need) {
    // Doubling keeps repeated appends cheap, and the test stops it from overflowing. From capacity
    // 64, a need of 65 gives 128 and a need of 300 gives 300.
    const int doubled = capacity > INT_MAX / 2 ? INT_MAX : capacity * 2;
    const int newCapacity = std::max({need, doubled, kMinimumCapacity});
    auto* grown = new (std::nothrow) uint8_t[static_cast<size_t>(newCapacity)];
    if (!grown) return false;
    std::memcpy(grown, buffer, static_cast<size_t>(length));
    std::memset(grown + length, 0, static_cast<size_t>(newCapacity - length));
    delete[] buffer;
    buffer = grown;
    capacity = newCapacity;
    return true;
  }

  int32_t capacity;
  int32_t length = 0;
  uint8_t* buffer;
};

// ---- Lifetime

ByteBuilder::ByteBuilder() = default;

ByteBuilder::ByteBuilder(int capacity) {
  if (capacity > 0) m_record = Record::Create(std::max(capacity, kMinimumCapacity));
}

ByteBuilder::ByteBuilder(const ByteArray& bytes) {
  const int length = bytes.Length();
  if (length == 0) return;
  m_record = Record::Create(std::max(length, kMinimumCapacity));
  if (m_record.IsNull()) return;
  std::memcpy(m_record->buffer, bytes.ConstData(), static_cast<size_t>(length));
  m_record->length = length;
}

// Copies share a record only if there is one to share: two builders copied while empty and without
// a record each make their own on first insertion. These members are defaulted here, where Record
// is complete.
ByteBuilder::ByteBuilder(const ByteBuilder& other) = default;
ByteBuilder::ByteBuilder(ByteBuilder&& other) noexcept = default;
ByteBuilder& ByteBuilder::operator=(const ByteBuilder& other) = default;
ByteBuilder& ByteBuilder::operator=(ByteBuilder&& other) noexcept = default;
ByteBuilder::~ByteBuilder() = default;

// ---- Access

int ByteBuilder::Length() const { return m_record.IsNull() ? 0 : m_record->length; }

int ByteBuilder::Capacity() const { return m_record.IsNull() ? 0 : m_record->capacity; }

// Needs an existing record as well as an index in range.
uint8_t ByteBuilder::At(int index) const { return m_record->buffer[index]; }

uint8_t* ByteBuilder::Data() { return Length() > 0 ? m_record->buffer : nullptr; }

// ---- Editing

void ByteBuilder::EnsureCapacity(int bytes) {
  if (bytes <= 0) return;
  if (m_record.IsNull()) {
    m_record = Record::Create(std::max(bytes, kMinimumCapacity));
    return;
  }
  // The result of Grow is dropped, so a caller that depends on the room must check Capacity
  // afterwards.
  if (bytes > m_record->capacity) m_record->Grow(bytes);
}

void ByteBuilder::Insert(const void* bytes, int count, int position) {
  if (!bytes || count <= 0) return;
  const int length = Length();
  if (count > INT_MAX - length) return;  // more than any buffer can hold
  // Out-of-range positions go to the nearest end: a negative one inserts at the front, one past
  // the length appends.
  position = std::clamp(position, 0, length);

  // Bytes taken from this builder's own buffer would move or be freed below.
  std::unique_ptr<uint8_t[]> copy;
  // std::less gives a total order even for pointers into unrelated blocks, where a plain < does
  // not. The range runs to the capacity, not just to the length.
  if (!m_record.IsNull() && !std::less<const void*>()(bytes, m_record->buffer) &&
      std::less<const void*>()(bytes, m_record->buffer + m_record->capacity)) {
    copy.reset(new (std::nothrow) uint8_t[static_cast<size_t>(count)]);
    if (!copy) return;
    std::memcpy(copy.get(), bytes, static_cast<size_t>(count));
    bytes = copy.get();
  }

  EnsureCapacity(length + count);
  if (Capacity() < length + count) return;  // out of memory: nothing written
  uint8_t* buffer = m_record->buffer;
  // memmove, because the ranges overlap when the tail is longer than the gap. Inserting 2 bytes at
  // position 2 of 5 moves 3 bytes from offset 2 to 4, fills offsets 2 and 3, and makes the length
  // 7.
  std::memmove(buffer + position + count, buffer + position,
               static_cast<size_t>(length - position));
  std::memcpy(buffer + position, bytes, static_cast<size_t>(count));
  m_record->length = length + count;
}

void ByteBuilder::Insert(uint8_t value, int position) { Insert(&value, 1, position); }

void ByteBuilder::Insert(const ByteArray& bytes, int position) {
  Insert(bytes.ConstData(), bytes.Length(), position);
}

void ByteBuilder::Remove(int start, int count) {
  const int length = Length();
  if (start < 0) start = 0;
  if (start >= length) return;
  // A negative count means up to the end. With 10 bytes, Remove(2, 3) moves the 5 bytes at offset
  // 5 down to 2 and leaves a length of 7.
  if (count < 0 || count > length - start) count = length - start;
  if (count == 0) return;
  if (start == 0 && count == length) {
    Clear();
    return;
  }
  uint8_t* buffer = m_record->buffer;
  std::memmove(buffer + start, buffer + start + count,
               static_cast<size_t>(length - start - count));
  m_record->length = length - count;
}

void ByteBuilder::Clear() {
  // Keeps the buffer and its old bytes for reuse, and empties every copy that shares the record.
  if (!m_record.IsNull()) m_record->length = 0;
}

ByteArray ByteBuilder::ToByteArray() const {
  return m_record.IsNull() ? ByteArray() : ByteArray(m_record->buffer, m_record->length);
}

}  // namespace Ryx
