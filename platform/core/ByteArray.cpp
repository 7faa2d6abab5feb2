/*
 * Implements byte arrays of fixed length as counted handles on a heap record, with conversions to
 * and from hexadecimal and Base64 text. New records come from Record::Make, which returns a handle
 * plus a pointer that the caller fills before the array is handed on. A null record is the one
 * form of the empty array, so no record has length 0. Short memory, rejected text or a size above
 * INT_MAX also gives an empty array or empty text, so a caller cannot tell failure from empty
 * input by the result alone.
 */
#include "platform/core/ByteArray.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "platform/core/String.h"

namespace Ryx {

// Header and bytes in one heap block; the bytes follow the header. It counts its
// own references: RefCounted holds an object of fixed size, not one with a tail.
struct ByteArray::Record {
  // Starts at 1 for the handle that Make returns, which is why Make stores the pointer without
  // calling Share.
  std::atomic<int32_t> references{1};
  // Shared by every handle; atomic because a copy on another thread may ask.
  std::atomic<bool> readOnly{false};
  int32_t length = 0;

  uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this + 1); }

  // A handle of a new, unshared record of `length` (> 0) uninitialised bytes;
  // the empty array (and `bytes` null) when the length is <= 0 or memory is short.
  static ByteArray Make(int length, uint8_t*& bytes) {
    ByteArray result;
    bytes = nullptr;
    if (length <= 0) return result;
    // With nothrow, short memory shows up as the null tested next and not as an exception.
    void* block = ::operator new(sizeof(Record) + static_cast<size_t>(length), std::nothrow);
    if (!block) return result;
    Record* record = new (block) Record;
    record->length = length;
    result.m_record = record;
    bytes = record->Bytes();
    return result;
  }

  // Relaxed order is enough: the caller copies from a handle that already holds a reference, so
  // the record cannot go away meanwhile.
  void Share() { references.fetch_add(1, std::memory_order_relaxed); }

  void Release() {
    // fetch_sub returns the old count, so 1 means the last handle has gone. The acquire-release
    // order makes writes done through other handles visible before the block is freed. Destructor
    // and operator delete are called apart because Make built the header with placement new in a
    // raw block.
    if (references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      this->~Record();
      ::operator delete(this);
    }
  }
};

// ---- Lifetime

ByteArray::ByteArray(int length) {
  uint8_t* bytes;
  *this = Record::Make(length, bytes);
  // Make leaves the bytes uninitialised, and gives null for a length of 0 or less.
  if (bytes) std::memset(bytes, 0, static_cast<size_t>(length));
}

ByteArray::ByteArray(const void* bytes, int length) {
  if (!bytes) return;
  uint8_t* target;
  *this = Record::Make(length, target);
  if (target) std::memcpy(target, bytes, static_cast<size_t>(length));
}

ByteArray ByteArray::FromCFData(cf::CFDataRef data) {
  if (!data) return {};
  const cf::CFIndex length = cf::CFDataGetLength(data);
  // CFIndex can be wider than int, so the test has to come before the cast that would cut the
  // length.
  if (length > INT_MAX) return {};
  return ByteArray(cf::CFDataGetBytePtr(data), static_cast<int>(length));
}

ByteArray::ByteArray(const ByteArray& other) : m_record(other.m_record) {
  if (m_record) m_record->Share();
}

ByteArray& ByteArray::operator=(const ByteArray& other) {
  // Handles of the same record are left alone: on self-assignment, releasing first could free the
  // record that is about to be shared.
  if (m_record != other.m_record) {
    if (m_record) m_record->Release();
    m_record = other.m_record;
    if (m_record) m_record->Share();
  }
  return *this;
}

ByteArray& ByteArray::operator=(ByteArray&& other) noexcept {
  // Only a move onto itself is skipped. When two handles share a record, Release takes the count
  // from 2 to 1 and the pointer taken from other carries the remaining reference.
  if (this != &other) {
    if (m_record) m_record->Release();
    m_record = other.m_record;
    other.m_record = nullptr;
  }
  return *this;
}

ByteArray::~ByteArray() {
  if (m_record) m_record->Release();
  m_record = nullptr;
}

// ---- Access

int ByteArray::Length() const { return m_record ? m_record->length : 0; }

const uint8_t* ByteArray::ConstData() const { return m_record ? m_record->Bytes() : nullptr; }

uint8_t* ByteArray::Data() { return IsReadOnly() ? nullptr : m_record->Bytes(); }

bool ByteArray::IsReadOnly() const {
  // A missing record counts as read-only, which keeps Data from dereferencing null. The relaxed
  // load concerns the flag alone and puts no order on byte writes made by another thread.
  return !m_record || m_record->readOnly.load(std::memory_order_relaxed);
}

void ByteArray::SetReadOnly() {
  // Holds for every handle of the record, and nothing here clears it. A pointer obtained from Data
  // earlier can still write.
  if (m_record) m_record->readOnly.store(true, std::memory_order_relaxed);
}

bool ByteArray::operator==(const ByteArray& other) const {
  if (m_record == other.m_record) return true;
  // A null record means length 0 and any other record has at least one byte, so a single null
  // settles the answer.
  if (!m_record || !other.m_record) return false;
  return m_record->length == other.m_record->length &&
         std::memcmp(m_record->Bytes(), other.m_record->Bytes(),
                     static_cast<size_t>(m_record->length)) == 0;
}

bool ByteArray::IsFilledWith(uint8_t value) const {
  const uint8_t* bytes = ConstData();
  // The empty array passes for any value, as the loop never runs.
  for (int i = 0; i < Length(); ++i)
    if (bytes[i] != value) return false;
  return true;
}

// ---- New arrays from this one

ByteArray ByteArray::Mid(int start, int length) const {
  // A negative start becomes 0 without shortening length: of 10 bytes, Mid(-2, 5) gives bytes 0 to
  // 4. A negative or too large length means up to the end, so Mid(7, 5) gives 3 bytes. Comparing
  // with size - start avoids the overflow that start + length could have.
  if (start < 0) start = 0;
  const int size = Length();
  if (start >= size) return {};
  if (length < 0 || length > size - start) length = size - start;
  return ByteArray(ConstData() + start, length);
}

// The new record has its own flag, so the clone of a read-only array is writable.
ByteArray ByteArray::Clone() const { return ByteArray(ConstData(), Length()); }

ByteArray ByteArray::Append(const void* bytes, int count) const {
  if (count <= 0) return Clone();
  // A null source with a positive count gives the empty array and not a clone.
  if (!bytes) return {};
  const int size = Length();
  if (size == 0) return ByteArray(bytes, count);
  if (count > INT_MAX - size) return {};  // no record can hold that many
  uint8_t* target;
  ByteArray result = Record::Make(size + count, target);
  if (!target) return {};
  // This array's record stays as it was, so `bytes` may point into it.
  std::memcpy(target, ConstData(), static_cast<size_t>(size));
  std::memcpy(target + size, bytes, static_cast<size_t>(count));
  return result;
}

ByteArray ByteArray::Reversed() const {
  const int size = Length();
  uint8_t* target;
  ByteArray result = Record::Make(size, target);
  if (!target) return {};
  const uint8_t* source = ConstData();
  for (int i = 0; i < size; ++i) target[i] = source[size - 1 - i];
  return result;
}

// ---- Hexadecimal text

String ByteArray::ToHex() const { return ToHex(0, 0); }

String ByteArray::ToHex(char32_t separator) const { return ToHex(separator, 1); }

String ByteArray::ToHex(char32_t separator, int groupSize) const {
  const int size = Length();
  if (size == 0) return {};
  if (separator != 0 && !String::IsValidCodePoint(separator)) return {};
  // Besides dropping the separator, this keeps separatorLength at 0, so the divisions by groupSize
  // below are not reached with a zero.
  if (groupSize <= 0) separator = 0;

  char16_t separatorUnits[2] = {};
  int separatorLength = 0;
  if (separator > 0xFFFF) {
    String::SplitSurrogates(separator, separatorUnits[0], separatorUnits[1]);
    separatorLength = 2;
  } else if (separator != 0) {
    separatorUnits[0] = static_cast<char16_t>(separator);
    separatorLength = 1;
  }

  // Rounds up to count the groups; separators stand only between them. Five bytes in groups of 2
  // with a one-unit separator give (5 + 1) / 2 = 3 groups and 5 * 2 + 2 * 1 = 12 units. The sums
  // are 64-bit so that the INT_MAX test sees the true total.
  const int64_t groups = separatorLength ? (int64_t{size} + groupSize - 1) / groupSize : 1;
  const int64_t total = int64_t{size} * 2 + (groups - 1) * separatorLength;
  if (total > INT_MAX) return {};

  std::u16string units;
  units.reserve(static_cast<size_t>(total));
  const uint8_t* bytes = ConstData();
  for (int i = 0; i < size; ++i) {
    if (separatorLength && i > 0 && i % groupSize == 0) units.append(separatorUnits, separatorLength);
    char16_t high, low;
    String::ByteToHex(bytes[i], high, low);
    units.push_back(high);
    units.push_back(low);
  }
  return String::FromUtf16(units.data(), static_cast<int>(units.size()));
}

ByteArray ByteArray::FromHex(const String& text) {
  if (text.IsEmpty() || !text.IsHex()) return {};
  const int digits = text.Length();
  const char16_t* units = text.Units();
  uint8_t* target;
  // Rounds up without digits + 1, which would overflow at INT_MAX. Pairs are taken from the left,
  // so three digits give two bytes, the second holding the value of the lone last digit.
  ByteArray result = Record::Make(digits / 2 + digits % 2, target);
  if (!target) return {};
  int i = 0;
  for (; i + 1 < digits; i += 2)
    *target++ = static_cast<uint8_t>(String::HexPairValue(units[i], units[i + 1]));
  if (i < digits) *target = static_cast<uint8_t>(String::HexDigitValue(units[i]));
  return result;
}

// ---- Base64

namespace {

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of an alphabet character, or -1.
int Base64Value(char16_t unit) {
  if (unit >= 'A' && unit <= 'Z') return unit - 'A';
  if (unit >= 'a' && unit <= 'z') return unit - 'a' + 26;
  if (unit >= '0' && unit <= '9') return unit - '0' + 52;
  if (unit == '+') return 62;
  if (unit == '/') return 63;
  return -1;
}

// Characters that strict decoding passes over.
bool IsBase64Skipped(char16_t unit) { return unit == '=' || unit == '\r' || unit == '\n'; }

}  // namespace

String ByteArray::ToBase64(int lineMode) const {
  const int64_t size = Length();
  // Every started group of three bytes costs four characters. For 50 bytes in line mode 1, total
  // is 52 / 3 * 4 = 68, lines is (68 + 63) / 64 = 2, and reserved is 68 + 2 = 70, since one CR LF
  // joins two lines.
  const int64_t total = (size + 2) / 3 * 4;
  const int64_t width = lineMode == 1 ? 64 : 76;
  const int64_t lines = lineMode == 0 ? 1 : (total + width - 1) / width;
  if (lines == 0 || total == 0) return {};
  const int64_t reserved = total + 2 * lines - 2;
  if (reserved > INT_MAX) return {};

  // Groups of three bytes, each written as four characters; a line holds width / 4.
  const int64_t perLine = lineMode == 0 ? total / 4 : width / 4;
  std::u16string units;
  units.reserve(static_cast<size_t>(reserved));
  const uint8_t* bytes = ConstData();
  int64_t group = 0;
  for (int64_t i = 0; i < size; i += 3, ++group) {
    // The break goes in front of a group, so the text never ends with one.
    if (group > 0 && group % perLine == 0) units.append(u"\r\n");
    const int64_t left = size - i;
    const uint32_t triple = (uint32_t{bytes[i]} << 16) |
                            (left > 1 ? uint32_t{bytes[i + 1]} << 8 : 0) |
                            (left > 2 ? uint32_t{bytes[i + 2]} : 0);
    // Takes six bits at a time from the top, with absent bytes counted as zero. A single byte 0xFF
    // makes triple 0xFF0000, whose first two indexes are 63 and 48, and the text is "/w==".
    units.push_back(static_cast<char16_t>(kBase64Alphabet[(triple >> 18) & 63]));
    units.push_back(static_cast<char16_t>(kBase64Alphabet[(triple >> 12) & 63]));
    units.push_back(left > 1 ? static_cast<char16_t>(kBase64Alphabet[(triple >> 6) & 63]) : u'=');
    units.push_back(left > 2 ? static_cast<char16_t>(kBase64Alphabet[triple & 63]) : u'=');
  }
  return String::FromUtf16(units.data(), static_cast<int>(units.size()));
}

ByteArray ByteArray::FromBase64(const String& text, bool lenient) {
  const int length = text.Length();
  const char16_t* units = text.Units();

  // First pass: validate and count, so that the result is allocated once.
  int64_t significant = 0;
  for (int i = 0; i < length; ++i) {
    if (Base64Value(units[i]) >= 0)
      ++significant;
    else if (!lenient && !IsBase64Skipped(units[i]))
      return {};
  }
  // Each leftover character brings six bits, and only whole bytes count: 6 characters give 3 + 12
  // / 8 = 4 bytes, 7 give 3 + 18 / 8 = 5. A single leftover gives 6 / 8 = 0 and is dropped. The
  // second pass must write exactly this many bytes.
  const int64_t produced = significant / 4 * 3 + significant % 4 * 6 / 8;
  uint8_t* target;
  ByteArray result = Record::Make(static_cast<int>(produced), target);
  if (!target) return {};

  // Gathers six bits per character and writes three bytes at each fourth. Three characters left at
  // the end hold 18 bits, of which the lowest 2 are discarded; two hold 12, of which the lowest 4
  // are.
  uint32_t bits = 0;
  int collected = 0;
  for (int i = 0; i < length; ++i) {
    const int value = Base64Value(units[i]);
    if (value < 0) continue;
    bits = (bits << 6) | static_cast<uint32_t>(value);
    if (++collected == 4) {
      *target++ = static_cast<uint8_t>(bits >> 16);
      *target++ = static_cast<uint8_t>(bits >> 8);
      *target++ = static_cast<uint8_t>(bits);
      bits = 0;
      collected = 0;
    }
  }
  // A short last group: its bytes come from the top of its 6k bits.
  if (collected == 3) {
    *target++ = static_cast<uint8_t>(bits >> 10);
    *target = static_cast<uint8_t>(bits >> 2);
  } else if (collected == 2) {
    *target = static_cast<uint8_t>(bits >> 4);
  }
  return result;
}

}  // namespace Ryx
