/*
 * Keeps text as UTF-16 units in one reference-counted heap block and converts it to and from
 * UTF-8, UTF-16, UTF-32, ASCII, CFString and numbers. A conversion measures its result first,
 * takes a block of that size through Allocate and fills it before handing the string out, with
 * invalid input units replaced by U+FFFD. Copies share the block, which also caches the matching
 * CFString and is freed with its last handle. Empty text has no block: m_record is null and
 * Units() then points at a shared zero unit. Equality, order and hashing all work on the raw
 * units.
 */
#include "platform/core/String.h"

#include <locale.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/core/ByteArray.h"

namespace Ryx {

// One heap block: this header, the units, and a terminating zero unit. It counts
// its own references: RefCounted holds an object of fixed size, not one with a tail.
struct String::Record {
  // Filled by FromCFString or by the first ToCFString, then owned by the record until Release
  // drops it. It is atomic because handles in several threads may ask for it at once.
  std::atomic<cf::CFStringRef> osString{nullptr};
  // Starts at 1 for the handle that Allocate builds around the new record, so that handle adds no
  // share of its own.
  std::atomic<int32_t> references{1};
  // Counts the text without the terminator. Unsigned 32 bits are needed: INT_MAX units take
  // 4294967294 bytes, which a signed int could not hold.
  uint32_t byteLength = 0;

  char16_t* Units() { return reinterpret_cast<char16_t*>(this + 1); }
  int Length() const { return static_cast<int>(byteLength / 2); }

  static Record* Create(int count) {
    // The extra unit is the terminator: 3 units ask for the header plus 8 bytes. The text units
    // stay uninitialised here, so the caller must write each of them.
    void* block = ::operator new(sizeof(Record) + (static_cast<size_t>(count) + 1) * 2);
    Record* record = new (block) Record;
    record->byteLength = static_cast<uint32_t>(count) * 2;
    record->Units()[count] = 0;
    return record;
  }

  void Release() {
    // The release half publishes this thread's writes and the acquire half lets the last owner see
    // those of the others before it destroys the record.
    if (references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    cf::CFRelease(osString.load(std::memory_order_acquire));
    // The record was built by placement new in a raw block, so it is destroyed by hand and the
    // memory goes back through the matching operator delete.
    this->~Record();
    ::operator delete(this);
  }
};

namespace {

constexpr char16_t kReplacement = 0xFFFD;
// Lets Units() return readable, zero-terminated memory for an empty string instead of null.
constexpr char16_t kNoUnits[1] = {0};

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Strict UTF-8; one U+FFFD for each byte that starts no valid form.
// Counts the units, and writes them too when `out` is given.
int DecodeUtf8(const uint8_t* bytes, int count, char16_t* out) {
  // FromUtf8 calls this twice with the same bytes, first to size the block and then to fill it, so
  // both passes must take the same branches.
  int units = 0;
  auto emit = [&](uint32_t unit) {
    if (out) out[units] = static_cast<char16_t>(unit);
    ++units;
  };
  auto continues = [&](int at, int more) {
    // Checks the bound before reading, so a form cut off by the end of the input is rejected and
    // its bytes are replaced one at a time.
    for (int k = 1; k <= more; ++k)
      if (at + k >= count || !IsContinuation(bytes[at + k])) return false;
    return true;
  };
  int i = 0;
  while (i < count) {
    const uint8_t lead = bytes[i];
    // A zero byte fails this test and the later ones too, so it becomes U+FFFD and cannot end the
    // text early.
    if (lead >= 0x01 && lead <= 0x7F) {
      emit(lead);
      ++i;
      continue;
    }
    uint32_t value = 0;
    int formLength = 0;
    if (lead >= 0xC0 && lead <= 0xDF && continues(i, 1)) {
      value = (lead & 0x1Fu) << 6 | (bytes[i + 1] & 0x3Fu);
      // Refuses overlong forms. C0 80 decodes to 0, so formLength stays 0 and the two bytes give
      // two U+FFFD.
      if (value >= 0x80) formLength = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF && continues(i, 2)) {
      value = (lead & 0x0Fu) << 12 | (bytes[i + 1] & 0x3Fu) << 6 | (bytes[i + 2] & 0x3Fu);
      // Besides overlong forms this refuses encoded surrogates and noncharacters, the same values
      // that IsValidCodePoint refuses.
      if (value >= 0x800 && !String::IsSurrogate(value) && value <= 0xFFFD &&
          !(value >= 0xFDD0 && value <= 0xFDEF))
        formLength = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4 && continues(i, 3)) {
      value = (lead & 0x07u) << 18 | (bytes[i + 1] & 0x3Fu) << 12 | (bytes[i + 2] & 0x3Fu) << 6 |
              (bytes[i + 3] & 0x3Fu);
      if (value >= 0x10000 && value <= 0x10FFFF && (value & 0xFFFF) <= 0xFFFD) formLength = 4;
    }
    if (formLength == 0) {
      emit(kReplacement);
      // Steps one byte, not the length the lead byte announced, so a valid character right after a
      // broken lead is still decoded.
      ++i;
      continue;
    }
    if (value > 0xFFFF) {
      // 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000 offset in the same addition.
      // U+1F600 gives 0xD7C0 + 0x7D = 0xD83D, then 0xDC00 + 0x200 = 0xDE00.
      emit(0xD7C0 + (value >> 10));
      emit(0xDC00 + (value & 0x3FF));
    } else {
      emit(value);
    }
    i += formLength;
  }
  return units;
}

char16_t Swap16(char16_t unit) {
  return static_cast<char16_t>((unit >> 8) | ((unit & 0xFF) << 8));
}

char32_t Swap32(char32_t value) { return __builtin_bswap32(value); }

// The "C" locale of the double conversions, made once and kept.
locale_t CLocale() {
  // A function-local static is initialised once even when several threads arrive together. With
  // this locale the decimal point is '.' whatever the user's settings are.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

// ---- Lifetime and sharing

String::String(const String& other) : m_record(other.m_record) {
  if (m_record) m_record->references.fetch_add(1, std::memory_order_relaxed);
}

String& String::operator=(const String& other) {
  // Covers self-assignment and two handles of one record, where the count need not change.
  if (m_record == other.m_record) return *this;
  Record* old = m_record;
  m_record = other.m_record;
  if (m_record) m_record->references.fetch_add(1, std::memory_order_relaxed);
  // Dropped last, when this handle already points at its new record.
  if (old) old->Release();
  return *this;
}

String& String::operator=(String&& other) noexcept {
  if (this != &other) {
    if (m_record) m_record->Release();
    m_record = other.m_record;
    other.m_record = nullptr;
  }
  return *this;
}

String::~String() {
  if (m_record) m_record->Release();
}

// ---- Private helpers

String String::Allocate(int count, char16_t*& units) {
  // The returned handle takes over the record's first reference. `units` points into that record,
  // so it is valid only while some handle keeps the record alive.
  Record* record = Record::Create(count);
  units = record->Units();
  return String(record);
}

void String::RepairUnits(char16_t* units, int count) {
  // Works in place and swaps one unit for one unit, so the length fixed by Allocate stays right.
  // Zero units are replaced as well, which keeps the terminator the first zero in the block.
  int i = 0;
  while (i < count) {
    const char32_t unit = units[i];
    if (IsHighSurrogate(unit)) {
      // A pair may still spell a noncharacter: D83F DFFE combines to U+1FFFE. Then the high half
      // is replaced here and the low half, met alone on the next turn, is replaced too.
      if (i + 1 < count && IsLowSurrogate(units[i + 1]) &&
          (CombineSurrogates(unit, units[i + 1]) & 0xFFFF) <= 0xFFFD) {
        i += 2;
        continue;
      }
      units[i++] = kReplacement;
      continue;
    }
    if (!IsValidCodePoint(unit)) units[i] = kReplacement;
    ++i;
  }
}

String String::FromRepairedCopy(const char16_t* units, int count) {
  if (!units || count <= 0) return {};
  char16_t* target;
  String result = Allocate(count, target);
  std::memcpy(target, units, static_cast<size_t>(count) * 2);
  RepairUnits(target, count);
  return result;
}

// ---- Construction

String::String(const char* text, int length) {
  if (!text || length == 0) return;
  if (length < 0) length = CStringLength(text);
  if (length == 0) return;
  char16_t* units;
  *this = Allocate(length, units);
  for (int i = 0; i < length; ++i) {
    // Takes ASCII only. Each byte of a multi-byte UTF-8 character becomes its own U+FFFD, so such
    // text has to go through FromUtf8.
    const auto byte = static_cast<uint8_t>(text[i]);
    units[i] = byte >= 1 && byte <= 127 ? byte : kReplacement;
  }
}

String String::FromUtf8(const char* text, int length) {
  if (!text || length == 0) return {};
  if (length < 0) length = CStringLength(text);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  const int count = DecodeUtf8(bytes, length, nullptr);
  if (count == 0) return {};
  char16_t* units;
  String result = Allocate(count, units);
  DecodeUtf8(bytes, length, units);
  return result;
}

String String::FromUtf16(const char16_t* units, int count) {
  if (!units || count == 0) return {};
  // A negative count means zero-terminated input. If that turns out to be empty, FromRepairedCopy
  // returns the empty string.
  if (count < 0) count = Utf16StringLength(units);
  return FromRepairedCopy(units, count);
}

String String::FromUtf16LE(const char16_t* units, int count) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "host order is little-endian");
  return FromUtf16(units, count);
}

String String::FromUtf16BE(const char16_t* units, int count) {
  if (!units || count == 0) return {};
  // Counting before the swap works because a zero unit is zero in either byte order.
  if (count < 0) count = Utf16StringLength(units);
  if (count == 0) return {};
  char16_t* target;
  String result = Allocate(count, target);
  for (int i = 0; i < count; ++i) target[i] = Swap16(units[i]);
  // Must follow the swap, since the surrogate and noncharacter tests read units in host order.
  RepairUnits(target, count);
  return result;
}

String String::FromCodePoints(const char32_t* values, int count, bool swapped) {
  if (!values || count == 0) return {};
  if (count < 0) count = Utf32StringLength(values);
  auto valueAt = [&](int i) { return swapped ? Swap32(values[i]) : values[i]; };
  // 64 bits wide because each value may need two units, so the sum can pass INT_MAX even though
  // `count` cannot.
  int64_t total = 0;
  for (int i = 0; i < count; ++i) {
    const char32_t value = valueAt(i);
    // Utf16Length answers 0 for an invalid value, but the second loop writes one U+FFFD for it, so
    // it is counted as 1 to keep both loops in step.
    total += IsValidCodePoint(value) ? Utf16Length(value) : 1;
  }
  if (total == 0 || total > INT_MAX) return {};
  char16_t* units;
  String result = Allocate(static_cast<int>(total), units);
  for (int i = 0; i < count; ++i) {
    const char32_t value = valueAt(i);
    if (!IsValidCodePoint(value)) {
      *units++ = kReplacement;
    } else if (IsSupplementary(value)) {
      SplitSurrogates(value, units[0], units[1]);
      units += 2;
    } else {
      *units++ = static_cast<char16_t>(value);
    }
  }
  return result;
}

String String::FromUtf32(const char32_t* values, int count) {
  return FromCodePoints(values, count, false);
}

String String::FromUtf32LE(const char32_t* values, int count) {
  return FromCodePoints(values, count, false);
}

String String::FromUtf32BE(const char32_t* values, int count) {
  return FromCodePoints(values, count, true);
}

String String::FromCFString(cf::CFStringRef string) {
  const cf::CFIndex length = cf::CFStringGetLength(string);
  if (length <= 0) return {};
  // Longer strings are cut to INT_MAX units, since lengths here are ints.
  const int count = length > INT_MAX ? INT_MAX : static_cast<int>(length);
  char16_t* units;
  String result = Allocate(count, units);
  cf::CFStringGetCharacters(string, cf::CFRangeMake(0, count), units);
  RepairUnits(units, count);
  // Kept even when the repair changed a unit.
  result.m_record->osString.store(
      static_cast<cf::CFStringRef>(cf::CFRetain(string)), std::memory_order_release);
  return result;
}

String String::FromChar(char32_t codePoint) {
  // An invalid value gives the empty string here, unlike FromCodePoints, which would write U+FFFD.
  if (!IsValidCodePoint(codePoint)) return {};
  return FromCodePoints(&codePoint, 1, false);
}

// ---- Bridge to the OS string

cf::CFStringRef String::ToCFString() const {
  // The caller gets a borrowed reference in every case: this shared empty string is kept for good,
  // and a cached one lives as long as the record. A caller that needs it longer must retain it.
  if (!m_record) {
    static const cf::CFStringRef empty =
        cf::CFStringCreateWithCharacters(cf::kCFAllocatorDefault, kNoUnits, 0);
    return empty;
  }
  cf::CFStringRef cached = m_record->osString.load(std::memory_order_acquire);
  if (cached) return cached;
  cf::CFStringRef created =
      cf::CFStringCreateWithCharacters(cf::kCFAllocatorDefault, Units(), Length());
  // Two threads may race here: the loser drops its copy.
  if (m_record->osString.compare_exchange_strong(cached, created, std::memory_order_acq_rel))
    return created;
  // The failed exchange has loaded the winner's string into `cached`, so every caller gets the
  // same object.
  cf::CFRelease(created);
  return cached;
}

// ---- Conversion to bytes

std::string String::ToUtf8String() const {
  // The terminator is left out because std::string keeps its own, and an extra zero byte would
  // count as text.
  const ByteArray bytes = ToUtf8(EncodingFlags::NoTerminator);
  if (bytes.IsEmpty()) return std::string();
  return std::string(reinterpret_cast<const char*>(bytes.ConstData()), static_cast<size_t>(bytes.Length()));
}

ByteArray String::ToUtf8(unsigned flags) const {
  const char16_t* units = Units();
  const int length = Length();
  // A size_t, so that three bytes for each of up to INT_MAX units cannot wrap before the limit is
  // checked below.
  size_t total = (flags & EncodingFlags::ByteOrderMark) ? 3 : 0;
  for (int i = 0; i < length; ++i) {
    const char32_t unit = units[i];
    if (unit < 0x80) {
      total += 1;
    } else if (unit < 0x800) {
      // The sizes here must match the writing loop exactly. A pair counts as 4 bytes and skips its
      // second half, just as that loop advances `i` when it combines the two.
      total += 2;
    } else if (IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(units[i + 1])) {
      total += 4;
      ++i;
    } else {
      total += 3;
    }
  }
  if (!(flags & EncodingFlags::NoTerminator)) total += 1;
  // Empty text gives an empty array only without mark and terminator; with the terminator it gives
  // a single zero byte.
  if (total == 0 || total > INT_MAX) return {};

  ByteArray result(static_cast<int>(total));
  uint8_t* out = result.Data();
  if (flags & EncodingFlags::ByteOrderMark) {
    *out++ = 0xEF;
    *out++ = 0xBB;
    *out++ = 0xBF;
  }
  for (int i = 0; i < length; ++i) {
    char32_t c = units[i];
    if (IsHighSurrogate(c) && i + 1 < length && IsLowSurrogate(units[i + 1]))
      c = CombineSurrogates(c, units[++i]);
    // The code point is cut into 6-bit groups behind a lead byte that tells the length. U+20AC is
    // written as E2 82 AC.
    if (c < 0x80) {
      *out++ = static_cast<uint8_t>(c);
    } else if (c < 0x800) {
      *out++ = static_cast<uint8_t>(0xC0 | (c >> 6));
      *out++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *out++ = static_cast<uint8_t>(0xE0 | (c >> 12));
      *out++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else {
      *out++ = static_cast<uint8_t>(0xF0 | (c >> 18));
      *out++ = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
      *out++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
    }
  }
  // The terminator, when wanted, is the array's last byte, already zero.
  return result;
}

ByteArray String::ToAscii(unsigned flags) const {
  // Text is refused whole rather than converted with substitutes. With NoTerminator an empty
  // string gives the same empty array, so a caller who must tell them apart has to check first.
  if (!IsAscii()) return {};
  const int length = Length();
  const int total = length + ((flags & EncodingFlags::NoTerminator) ? 0 : 1);
  if (total == 0) return {};
  ByteArray result(total);
  uint8_t* out = result.Data();
  const char16_t* units = Units();
  for (int i = 0; i < length; ++i) out[i] = static_cast<uint8_t>(units[i]);
  return result;
}

// ---- Access

int String::Length() const { return m_record ? m_record->Length() : 0; }

const char16_t* String::Units() const { return m_record ? m_record->Units() : kNoUnits; }

char32_t String::CodePointAt(int index) const {
  // The index is not checked. Reading one unit past a high surrogate stays inside the block even
  // at the end of the text, because the terminator is there and is no low surrogate.
  const char16_t* units = Units();
  const char32_t unit = units[index];
  // The second half of a pair answers 0, so a loop over every index meets each supplementary
  // character once.
  if (IsLowSurrogate(unit)) return 0;
  if (IsHighSurrogate(unit) && IsLowSurrogate(units[index + 1]))
    return CombineSurrogates(unit, units[index + 1]);
  return unit;
}

int String::CStringLength(const char* text) {
  return text ? static_cast<int>(strnlen(text, INT_MAX)) : 0;
}

int String::Utf16StringLength(const char16_t* units) {
  if (!units) return 0;
  int count = 0;
  while (count < INT_MAX && units[count] != 0) ++count;
  return count;
}

int String::Utf32StringLength(const char32_t* values) {
  if (!values) return 0;
  int count = 0;
  while (count < INT_MAX && values[count] != 0) ++count;
  return count;
}

// ---- Equality and order

bool String::operator==(const String& other) const {
  if (m_record == other.m_record) return true;
  // Empty text has no record, so a null on one side alone means that the lengths differ.
  if (!m_record || !other.m_record) return false;
  return m_record->byteLength == other.m_record->byteLength &&
         std::memcmp(m_record->Units(), other.m_record->Units(), m_record->byteLength) == 0;
}

namespace {

template <class Fold>
int CompareUnits(const char16_t* a, int lengthA, const char16_t* b, int lengthB, Fold fold) {
  // Orders by unit, not by code point: U+1F600 starts with 0xD83D and so sorts before U+FF21. When
  // one text is a prefix of the other, the shorter comes first.
  const int common = lengthA < lengthB ? lengthA : lengthB;
  for (int i = 0; i < common; ++i) {
    const char32_t x = fold(a[i]);
    const char32_t y = fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (lengthA == lengthB) return 0;
  return lengthA < lengthB ? -1 : 1;
}

}  // namespace

int String::Compare(const String& other) const {
  if (m_record == other.m_record) return 0;
  return CompareUnits(Units(), Length(), other.Units(), other.Length(),
                      [](char32_t unit) { return unit; });
}

int String::CompareIgnoreCase(const String& other) const {
  // The fold maps unit to unit and changes no length. Strings that compare as 0 here may still
  // differ under operator== and have different hashes.
  if (m_record == other.m_record) return 0;
  return CompareUnits(Units(), Length(), other.Units(), other.Length(), ToLowerAsciiChar);
}

uint32_t String::Hash() const {
  const char16_t* units = Units();
  int remaining = Length();
  // Two running hashes take alternate pairs of units, with unsigned arithmetic that wraps. For
  // "abc", h1 mixes 'a' and 'b' as 0x00620061 and h2 mixes 'c' with the terminator.
  uint32_t h1 = 0x15051505;
  uint32_t h2 = h1;
  // Pairs of units; an odd length is completed by the terminating zero unit.
  auto word = [units](int at) { return units[at] + static_cast<uint32_t>(units[at + 1]) * 65536u; };
  int at = 0;
  while (remaining > 0) {
    h1 = (h1 * 33 + (h1 >> 27)) ^ word(at);
    // With one or two units left, the second word would reach beyond the terminator, so the loop
    // has to stop here.
    if (remaining <= 2) break;
    h2 = (h2 * 33 + (h2 >> 27)) ^ word(at + 2);
    at += 4;
    remaining -= 4;
  }
  return h1 + h2 * 0x5D588B65u;
}

// ---- Numbers

bool String::ParseInt(int start, int maximum, int& value, int& consumed) const {
  // Both outputs are set first, so every failure leaves them at 0. On success `consumed` counts
  // the units read from `start`, the minus sign included.
  value = 0;
  consumed = 0;
  if (start < 0) start = 0;
  const int length = Length();
  if (start >= length || maximum == 0) return false;
  int limit = length - start;
  // A negative `maximum` means no limit. The limit counts the minus sign, so "-5" with a maximum
  // of 1 fails.
  if (maximum > 0 && maximum < limit) limit = maximum;

  const char16_t* units = Units() + start;
  auto digitAt = [&](int at) { return units[at] >= '0' && units[at] <= '9' ? units[at] - '0' : -1; };
  int64_t v = 0;
  int n = 0;
  if (units[0] == '-') {
    n = 1;
    while (n < limit) {
      const int d = digitAt(n);
      if (d < 0) break;
      if (d == 0 && v == 0) return false;  // "-0" and "-05" are not canonical
      // Negative values are built downwards, which lets INT_MIN be reached without ever holding
      // its positive counterpart.
      if (v < -214748364 || v * 10 - d < INT_MIN) break;
      v = v * 10 - d;
      ++n;
    }
    if (n == 1) return false;
  } else {
    while (n < limit) {
      const int d = digitAt(n);
      if (d < 0) break;
      // A digit that would overflow ends the number instead of failing it. "2147483648" gives
      // 214748364 with 9 units consumed, which ToInt then rejects because the length is 10.
      if (v > 214748364 || v * 10 + d > INT_MAX) break;
      v = v * 10 + d;
      ++n;
      // So "007" gives 0 with one unit consumed, and ToInt refuses it.
      if (v == 0) break;  // a leading zero is a whole number on its own
    }
    if (n == 0) return false;
  }
  value = static_cast<int>(v);
  consumed = n;
  return true;
}

bool String::ToInt(int& value) const {
  int consumed = 0;
  // The whole text must be the number. For "12a" the parse succeeds with 2 of 3 units, so `value`
  // is set back to 0 below.
  if (ParseInt(0, -1, value, consumed) && consumed == Length()) return true;
  value = 0;
  return false;
}

namespace {

// Digits of `value` in `base`, zero-padded to `minimum`, after an optional '-'.
String FormatDigits(uint64_t value, unsigned base, int minimum, bool negative) {
  // Room for 64 binary digits and a sign; callers clamp `minimum` to 32 or less, so padding cannot
  // overrun it.
  char digits[72];
  int count = 0;
  // Digits come out lowest first and are reversed below. The do loop gives zero its one digit.
  do {
    digits[count++] = "0123456789ABCDEF"[value % base];
    value /= base;
  } while (value != 0);
  while (count < minimum) digits[count++] = '0';
  // Added after the padding, so the sign is not part of the minimum: -5 with 3 digits gives
  // "-005".
  if (negative) digits[count++] = '-';
  char text[72];
  for (int i = 0; i < count; ++i) text[i] = digits[count - 1 - i];
  return String(text, count);
}

int Clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

}  // namespace

String String::FromInt(int value, int minimumDigits) {
  // Widened before negation, because -INT_MIN does not fit in an int.
  const int64_t wide = value;
  return FormatDigits(static_cast<uint64_t>(wide < 0 ? -wide : wide), 10,
                      Clamp(minimumDigits, 1, 10), wide < 0);
}

String String::FromIntHex(unsigned value, int minimumDigits) {
  return FormatDigits(value, 16, Clamp(minimumDigits, 1, 8), false);
}

String String::FromIntBase2(unsigned value, int minimumDigits) {
  return FormatDigits(value, 2, Clamp(minimumDigits, 1, 32), false);
}

bool String::ToDouble(double& value) const {
  value = 0;
  const ByteArray ascii = ToAscii();
  if (ascii.IsEmpty()) return false;  // text outside ASCII is no number
  const auto* text = reinterpret_cast<const char*>(ascii.ConstData());
  const int length = Length();
  // These exact lower-case words are the ones FromDouble writes, so its special values can be read
  // back.
  const bool negative = length == 4 && text[0] == '-';
  if (length == 3 || negative) {
    const char* word = text + (negative ? 1 : 0);
    if (std::strcmp(word, "nan") == 0) {
      value = negative ? -std::nan("") : std::nan("");
      return true;
    }
    if (std::strcmp(word, "inf") == 0) {
      value = negative ? -HUGE_VAL : HUGE_VAL;
      return true;
    }
  }
  value = strtod_l(text, nullptr, CLocale());
  // Other spellings that strtod_l reads as NaN, such as "NAN", count as failure, while "nan"
  // succeeded above.
  return !std::isnan(value);
}

String String::FromDouble(double value) {
  // Taken from the sign bit because a comparison with 0 cannot tell the sign of a NaN.
  const bool negative = std::signbit(value);
  if (std::isnan(value)) return negative ? "-nan" : "nan";
  if (std::isinf(value)) return negative ? "-inf" : "inf";
  char text[64];
  // snprintf takes no locale argument, so the calling thread's locale is switched for this one
  // call and put back at once; other threads are not affected.
  const locale_t previous = uselocale(CLocale());
  // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 prints as "0.3". The text may
  // therefore not read back as exactly the same double.
  const int written = std::snprintf(text, sizeof text, "%.*g", 15, value);
  uselocale(previous);
  if (written < 0 || written >= static_cast<int>(sizeof text)) return negative ? "-nan" : "nan";
  return String(text, written);
}

// ---- Code points

bool String::IsValidCodePoint(char32_t c) {
  // Zero is excluded too, since a zero unit marks the end of the text. The upper bound stops at
  // 0x10FFFD because the two values above it are noncharacters.
  return c >= 1 && c <= 0x10FFFD && !IsSurrogate(c) && !(c >= 0xFDD0 && c <= 0xFDEF) &&
         (c & 0xFFFF) < 0xFFFE;
}

bool String::IsNonCharacter(char32_t c) {
  // The mask drops the lowest bit, so one test catches the last two values of every plane, such as
  // U+1FFFE and U+1FFFF.
  return (c >= 0xFDD0 && c <= 0xFDEF) || (c <= 0x10FFFF && (c & 0xFFFE) == 0xFFFE);
}

char32_t String::CombineSurrogates(char32_t high, char32_t low) {
  // Does no checking, so the caller must pass a real high and low half. D83D and DE00 give 0x3D *
  // 1024 + 0x200 + 0x10000 = 0x1F600.
  return (high - 0xD800) * 1024 + (low - 0xDC00) + 0x10000;
}

void String::SplitSurrogates(char32_t codePoint, char16_t& high, char16_t& low) {
  // Right only for code points from 0x10000 up, which FromCodePoints tests before calling; it
  // undoes CombineSurrogates.
  high = static_cast<char16_t>((codePoint >> 10) + 0xD7C0);
  low = static_cast<char16_t>((codePoint & 0x3FF) | 0xDC00);
}

int String::Utf16Length(char32_t c) {
  if (!IsValidCodePoint(c)) return 0;
  return IsSupplementary(c) ? 2 : 1;
}

int String::Utf8Length(char32_t c) {
  // Zero marks a value that cannot be encoded, so a caller adding up sizes must decide what to
  // write in its place.
  if (!IsValidCodePoint(c)) return 0;
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c <= 0xFFFF) return 3;
  return 4;
}

}  // namespace Ryx
