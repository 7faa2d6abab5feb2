/*
 * Keeps UTF-16 text in a record that is created on the first write, so an untouched builder owns
 * no buffer and reads as empty. Both forms of Insert, and Append through them, ask OpenGap for
 * space, which grows the record if needed, shifts the tail and hands back the place to fill.
 * Remove closes a gap in the same buffer without shrinking it. The buffer may hold broken
 * surrogate pairs in between, because only ToString repairs the text, in a copy.
 */
#include "platform/core/StringBuilder.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace Ryx {

namespace {

constexpr int kMinimumCapacity = 32;

size_t Bytes(int units) { return static_cast<size_t>(units) * sizeof(char16_t); }

}  // namespace

struct StringBuilder::Record {
  explicit Record(int size) : capacity(size), buffer(new char16_t[static_cast<size_t>(size)]()) {}
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  ~Record() { delete[] buffer; }

  // Room for `need` units; the units past the written ones are zero after growth.
  void Grow(int need) {
    if (need <= capacity) return;
    // Doubling keeps repeated appends cheap, and the test keeps it from overflowing an int. With
    // capacity 32, a need of 33 gives 64, while a need of 100 gives exactly 100.
    const int doubled = capacity > INT_MAX / 2 ? INT_MAX : capacity * 2;
    const int size = std::max({need, doubled, kMinimumCapacity});
    char16_t* grown = new char16_t[static_cast<size_t>(size)]();
    std::memcpy(grown, buffer, Bytes(length));
    delete[] buffer;
    buffer = grown;
    capacity = size;
  }

  int capacity;
  int length = 0;
  char16_t* buffer;
};

StringBuilder::StringBuilder() = default;

StringBuilder::StringBuilder(int capacity) {
  if (capacity > 0) m_record = RefCounted<Record>::Make(std::max(capacity, kMinimumCapacity));
}

StringBuilder::StringBuilder(const String& text) {
  if (text.IsEmpty()) return;
  m_record = RefCounted<Record>::Make(std::max(text.Length(), kMinimumCapacity));
  std::memcpy(m_record->buffer, text.Units(), Bytes(text.Length()));
  m_record->length = text.Length();
}

// Copying a builder that has no record yet links nothing: each of the two then makes its own
// record on its first write.
StringBuilder::StringBuilder(const StringBuilder& other) = default;
StringBuilder::StringBuilder(StringBuilder&& other) noexcept = default;
StringBuilder& StringBuilder::operator=(const StringBuilder& other) = default;
StringBuilder& StringBuilder::operator=(StringBuilder&& other) noexcept = default;
StringBuilder::~StringBuilder() = default;

int StringBuilder::Length() const { return m_record.IsNull() ? 0 : m_record->length; }

int StringBuilder::Capacity() const { return m_record.IsNull() ? 0 : m_record->capacity; }

int StringBuilder::At(int index) const { return m_record.IsNull() ? 0 : m_record->buffer[index]; }

char32_t StringBuilder::CodePointAt(int index) const {
  const char32_t unit = static_cast<char32_t>(At(index));
  // The second half of a pair gives 0, so a caller walking by units meets each pair once, at its
  // high half. A high surrogate without a partner comes back as itself.
  if (String::IsLowSurrogate(unit)) return 0;
  // The unit after the written ones may be stale or past the buffer: never read it.
  if (String::IsHighSurrogate(unit) && index + 1 < Length()) {
    const char32_t low = static_cast<char32_t>(At(index + 1));
    if (String::IsLowSurrogate(low)) return String::CombineSurrogates(unit, low);
  }
  return unit;
}

void StringBuilder::EnsureCapacity(int units) {
  if (m_record.IsNull()) {
    m_record = RefCounted<Record>::Make(std::max(units, kMinimumCapacity));
    return;
  }
  m_record->Grow(units);
}

char16_t* StringBuilder::OpenGap(int position, int extra) {
  const int length = Length();
  if (extra > INT_MAX - length) return nullptr;  // no buffer can hold the result
  // Growth may replace the buffer, so the gap pointer is taken only after this call, and it holds
  // only until the next growth.
  EnsureCapacity(length + extra);
  if (position <= 0)
    position = 0;
  else if (position >= length)
    position = length;
  else if (String::IsLowSurrogate(static_cast<char32_t>(m_record->buffer[position])))
    ++position;  // never between the halves of a pair
  char16_t* gap = m_record->buffer + position;
  // Source and target overlap when the tail is longer than the gap, hence memmove. The gap still
  // holds old units, already counted in the length, so the caller must fill all of it.
  std::memmove(gap + extra, gap, Bytes(length - position));
  m_record->length = length + extra;
  return gap;
}

void StringBuilder::Insert(char32_t codePoint, int position) {
  const int count = String::Utf16Length(codePoint);
  if (count == 0) return;
  char16_t* gap = OpenGap(position, count);
  if (!gap) return;
  if (count == 1)
    gap[0] = static_cast<char16_t>(codePoint);
  else
    String::SplitSurrogates(codePoint, gap[0], gap[1]);
}

void StringBuilder::Insert(const String& text, int position) {
  if (text.IsEmpty()) return;
  char16_t* gap = OpenGap(position, text.Length());
  if (gap) std::memcpy(gap, text.Units(), Bytes(text.Length()));
}

void StringBuilder::Remove(int start, int count) {
  const int length = Length();
  if (length == 0) return;
  const int given = start;
  start = std::max(start, 0);
  // A negative start has become 0 without shortening the count. A start past the end makes the
  // count negative here, and the later check returns.
  if (count < 0 || count > length - start) count = length - start;
  if (count == length && given <= 0) {
    Clear();
    return;
  }
  if (start >= length || count <= 0) return;
  const char16_t* units = m_record->buffer;
  // Halves at the edges stay: in A, D83D, DE00, B, removing two units from index 2 deletes only B.
  if (String::IsLowSurrogate(units[start])) {
    if (count < 2) return;
    ++start;
    --count;
  }
  if (String::IsHighSurrogate(units[start + count - 1])) {
    if (count < 2) return;
    --count;
  }
  char16_t* gap = m_record->buffer + start;
  std::memmove(gap, gap + count, Bytes(length - start - count));
  m_record->length = length - count;
}

void StringBuilder::Clear() {
  if (m_record.IsNull()) return;
  // The whole capacity is zeroed and kept for reuse; other builders sharing the record become
  // empty too.
  std::memset(m_record->buffer, 0, Bytes(m_record->capacity));
  m_record->length = 0;
}

String StringBuilder::ToString() const {
  if (m_record.IsNull()) return {};
  return String::FromRepairedCopy(m_record->buffer, m_record->length);
}

}  // namespace Ryx
