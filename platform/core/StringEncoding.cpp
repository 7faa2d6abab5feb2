/*
 * Turns strings into UTF-16 or UTF-32 bytes, reads marked bytes back into strings, and classifies,
 * escapes and matches text. Code that builds output first measures it in 64 bits, gives an empty
 * result if the size exceeds an int, then allocates once and fills exactly that much. The two
 * passes must therefore agree on every unit. The character tests work on single values, and the
 * whole-string tests apply them unit by unit, so a surrogate pair is seen there as two separate
 * values.
 */
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/core/ByteArray.h"
#include "platform/core/String.h"

namespace Ryx {

namespace {

// Both ends belong to the range, so a single character is written with the same value twice.
struct UnitRange {
  char32_t first;
  char32_t last;
};

template <size_t N>
bool InRanges(char32_t c, const UnitRange (&ranges)[N]) {
  for (const UnitRange& range : ranges)
    if (c >= range.first && c <= range.last) return true;
  return false;
}

// Besides the ASCII blanks this holds the no-break spaces and the line and paragraph separators,
// but not the zero-width space U+200B.
constexpr UnitRange kWhiteSpace[] = {
    {0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0},
    {0x1680, 0x1680}, {0x180E, 0x180E}, {0x2000, 0x200A}, {0x2028, 0x2028},
    {0x2029, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
};

constexpr UnitRange kUrlUnreserved[] = {
    {'-', '-'}, {'.', '.'}, {'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}, {'~', '~'},
};

constexpr char kUrlReserved[] = "!#$%&'()*+,/:;=?@[]";

// The digit zero of every range of Unicode decimal digits, ascending.
constexpr char32_t kDigitZeros[] = {
    0x0030, 0x0660, 0x06F0,  0x07C0,  0x0966,  0x09E6,  0x0A66,  0x0AE6,  0x0B66, 0x0BE6, 0x0C66,
    0x0CE6, 0x0D66, 0x0E50,  0x0ED0,  0x0F20,  0x1040,  0x1090,  0x17E0,  0x1810, 0x1946, 0x19D0,
    0x1A80, 0x1A90, 0x1B50,  0x1BB0,  0x1C40,  0x1C50,  0xA620,  0xA8D0,  0xA900, 0xA9D0, 0xAA50,
    0xABF0, 0xFF10, 0x104A0, 0x1D7CE, 0x1D7D8, 0x1D7E2, 0x1D7EC, 0x1D7F6,
};
static_assert(sizeof kDigitZeros / sizeof kDigitZeros[0] == 41);

// A digit one outside the ranges above.
constexpr char32_t kExtraDigitOne = 0x19DA;

constexpr char kHexDigits[] = "0123456789ABCDEF";

struct XmlEscape {
  char16_t unit;
  const char16_t* text;
};

constexpr XmlEscape kXmlEscapes[] = {
    {u'\n', u"&#10;"},  {u'\r', u"&#13;"}, {u'"', u"&quot;"}, {u'&', u"&amp;"},
    {u'\'', u"&apos;"}, {u'<', u"&lt;"},   {u'>', u"&gt;"},   {0x00A0, u"&#160;"},
};

// Null means that the unit stands for itself; callers use that both to measure and to copy.
const char16_t* XmlEscapeOf(char16_t unit) {
  for (const XmlEscape& escape : kXmlEscapes)
    if (escape.unit == unit) return escape.text;
  return nullptr;
}

struct PseudoVowel {
  char16_t unit;
  const char16_t* choices;  // picked by the unit's position
};

constexpr PseudoVowel kPseudoVowels[] = {
    {u'A', u"ÀÁÂÂÃÄÅ"}, {u'E', u"ÈÉÊË"}, {u'I', u"ÌÍÎÏ"}, {u'O', u"ÒÓÔÕÖØ"}, {u'U', u"ÙÚÛÜ"},
    {u'a', u"àáââãäå"}, {u'e', u"èéêë"}, {u'i', u"ìíîï"}, {u'o', u"òóôõöø"}, {u'u', u"ùúûü"},
};

// The two arrays run in parallel: the letter at an index is replaced by the marked one at the same
// index.
constexpr char16_t kPseudoPlain[] = u"CNcn";
constexpr char16_t kPseudoMarked[] = u"ÇÑçñ";

char16_t PseudoUnit(char16_t unit, int position) {
  for (const PseudoVowel& vowel : kPseudoVowels) {
    if (vowel.unit != unit) continue;
    const int count = String::Utf16StringLength(vowel.choices);
    // The remainder keeps the index inside the list: an 'e' at position 5 has four choices and
    // takes number 1, "é". The same text thus always gives the same result.
    return vowel.choices[position % count];
  }
  for (int i = 0; kPseudoPlain[i] != 0; ++i)
    if (kPseudoPlain[i] == unit) return kPseudoMarked[i];
  return unit;
}

// Writes `value` as `size` bytes in the chosen order.
void PutValue(uint8_t*& out, uint32_t value, int size, bool bigEndian) {
  for (int k = 0; k < size; ++k) {
    // For 0xFEFF in two bytes, big-endian shifts by 8 and then 0, giving FE FF; little-endian
    // shifts by 0 and then 8, giving FF FE.
    const int shift = 8 * (bigEndian ? size - 1 - k : k);
    *out++ = static_cast<uint8_t>(value >> shift);
  }
}

// Code units or code points in UTF-16 or UTF-32, with the optional mark and terminator.
ByteArray EncodeWide(const char16_t* units, int length, int size, bool bigEndian, unsigned flags) {
  // Reads one value and moves the index past it, by two units when a pair is joined for UTF-32. In
  // UTF-16 each half is written as its own unit, and an unpaired surrogate passes through
  // unchanged in both forms.
  auto valueAt = [&](int& i) -> uint32_t {
    const char32_t unit = units[i++];
    if (size == 4 && String::IsHighSurrogate(unit) && i < length &&
        String::IsLowSurrogate(units[i]))
      return String::CombineSurrogates(unit, units[i++]);
    return unit;
  };
  int64_t values = 0;
  if (size == 2) {
    values = length;
  } else {
    // Counting with the same reader that later writes keeps the size exact, since a pair is two
    // units but one UTF-32 value.
    for (int i = 0; i < length; ++values) valueAt(i);
  }
  if (flags & EncodingFlags::ByteOrderMark) ++values;
  if (!(flags & EncodingFlags::NoTerminator)) ++values;
  const int64_t total = values * size;
  // The terminator counts unless the flags drop it, so "A" in UTF-32 takes 8 bytes. An empty
  // string without mark and terminator has nothing to write.
  if (total == 0 || total > INT_MAX) return {};

  ByteArray result(static_cast<int>(total));
  uint8_t* out = result.Data();
  if (flags & EncodingFlags::ByteOrderMark) PutValue(out, 0xFEFF, size, bigEndian);
  for (int i = 0; i < length;) PutValue(out, valueAt(i), size, bigEndian);
  // The terminator, when wanted, is already zero.
  return result;
}

// The comparison is by unit, so a supplementary character in the set matches through either of its
// halves.
bool Contains(const String& set, char16_t unit) {
  const char16_t* units = set.Units();
  for (int i = 0; i < set.Length(); ++i)
    if (units[i] == unit) return true;
  return false;
}

// Borrows the units of both strings and refers to the excluded set, so it must not outlive them.
struct WildcardMatch {
  const char16_t* text;
  int textLength;
  const char16_t* pattern;
  int patternLength;
  char32_t one;
  char32_t run;
  const String& excluded;
  bool ignoreCase;

  // Matches the pattern from index i against the text from index t, and both must be used up. For
  // "a*c" on "abc", with '*' as the run wildcard, 'a' matches, the rest "c" fails at 'b' and then
  // succeeds at 'c'. When both wildcards are the same character, it acts as the single one.
  bool From(int i, int t) const {
    while (t < textLength) {
      if (i >= patternLength) return false;
      const char32_t p = pattern[i];
      const char16_t unit = text[t];
      if (p == one) {
        // The excluded set limits only the single wildcard; a run may cover these units.
        if (Contains(excluded, unit)) return false;
      } else if (p == run) {
        while (i < patternLength && pattern[i] == run) ++i;
        // A run at the end of the pattern takes whatever text is left, so no position needs
        // trying.
        if (i == patternLength) return true;
        // Starting at the current unit lets the run match nothing. The end of the text needs no
        // try, because the remaining pattern begins with something that must consume a unit.
        for (int from = t; from < textLength; ++from)
          if (From(i, from)) return true;
        return false;
      } else if (ignoreCase ? String::ToLowerAsciiChar(p) != String::ToLowerAsciiChar(unit)
                            : p != unit) {
        return false;
      }
      ++i;
      ++t;
    }
    while (i < patternLength && pattern[i] == run) ++i;
    // With the text used up, only run wildcards may remain: "ab" matches "ab**" but not "ab*c".
    return i == patternLength;
  }
};

}  // namespace

// ---- Encoding and decoding

ByteArray String::Encode(int encoding, unsigned flags) const {
  switch (encoding) {
    case TextEncoding::Ascii:
      return ToAscii(flags);
    case TextEncoding::Utf8:
      return ToUtf8(flags);
    case TextEncoding::Utf16LE:
      return ToUtf16LE(flags);
    case TextEncoding::Utf16BE:
      return ToUtf16BE(flags);
    case TextEncoding::Utf32LE:
      return ToUtf32LE(flags);
    case TextEncoding::Utf32BE:
      return ToUtf32BE(flags);
    // None and unknown codes give an empty array, without even the terminator.
    default:
      return {};
  }
}

ByteArray String::ToUtf16LE(unsigned flags) const {
  return EncodeWide(Units(), Length(), 2, false, flags);
}

ByteArray String::ToUtf16BE(unsigned flags) const {
  return EncodeWide(Units(), Length(), 2, true, flags);
}

ByteArray String::ToUtf32LE(unsigned flags) const {
  return EncodeWide(Units(), Length(), 4, false, flags);
}

ByteArray String::ToUtf32BE(unsigned flags) const {
  return EncodeWide(Units(), Length(), 4, true, flags);
}

String String::Decode(const void* bytes, int length, int& encoding) {
  encoding = TextEncoding::None;
  const auto* b = static_cast<const uint8_t*>(bytes);
  if (!b || length <= 0) return {};
  // A mark with nothing after it still reports its encoding, here and in the branches below,
  // although the text is empty.
  if (length >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    encoding = TextEncoding::Utf8;
    return FromUtf8(reinterpret_cast<const char*>(b + 3), length - 3);
  }
  if (length < 2) return {};

  // The units are copied out, so the bytes may lie at any address.
  auto utf16 = [&](bool bigEndian) -> String {
    const int count = (length - 2) / 2;
    // Allocate needs a count above zero, so a lone mark must leave here.
    if (count == 0) return {};
    char16_t* units;
    String result = Allocate(count, units);
    std::memcpy(units, b + 2, static_cast<size_t>(count) * 2);
    // The copied bytes are in little-endian order at this point: 00 41 has been read as 0x4100 and
    // is swapped to 0x0041. Repair has to follow the swap, since surrogates cannot be recognised
    // in the wrong byte order.
    if (bigEndian)
      for (int i = 0; i < count; ++i)
        units[i] = static_cast<char16_t>((units[i] >> 8) | (units[i] << 8));
    RepairUnits(units, count);
    return result;
  };
  auto utf32 = [&](bool bigEndian) -> String {
    const int count = (length - 4) / 4;
    if (count == 0) return {};
    const uint8_t* data = b + 4;
    std::unique_ptr<char32_t[]> aligned;
    // A char32_t must not be read from a misaligned address, so such data goes through a temporary
    // copy, which lives until the conversion has returned.
    if (reinterpret_cast<uintptr_t>(data) % alignof(char32_t) != 0) {
      aligned.reset(new char32_t[static_cast<size_t>(count)]);
      std::memcpy(aligned.get(), data, static_cast<size_t>(count) * 4);
      data = reinterpret_cast<const uint8_t*>(aligned.get());
    }
    const auto* values = reinterpret_cast<const char32_t*>(data);
    return bigEndian ? FromUtf32BE(values, count) : FromUtf32LE(values, count);
  };

  const bool even = length % 2 == 0;
  const bool whole32 = length % 4 == 0;
  // This test must precede the UTF-16 one, because FF FE also begins the UTF-32 mark. Six bytes FF
  // FE 00 00 41 00 are rejected for their length and not retried as UTF-16.
  if (length >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0x00 && b[3] == 0x00) {
    if (!whole32) return {};
    encoding = TextEncoding::Utf32LE;
    return utf32(false);
  }
  if (length >= 4 && b[0] == 0x00) {
    // A leading zero byte is never read as UTF-16.
    if (!(b[1] == 0x00 && b[2] == 0xFE && b[3] == 0xFF && whole32)) return {};
    encoding = TextEncoding::Utf32BE;
    return utf32(true);
  }
  if (b[0] == 0xFF) {
    if (!(b[1] == 0xFE && even)) return {};
    encoding = TextEncoding::Utf16LE;
    return utf16(false);
  }
  if (!(b[0] == 0xFE && b[1] == 0xFF && even)) return {};
  encoding = TextEncoding::Utf16BE;
  return utf16(true);
}

String String::Decode(const void* bytes, int length) {
  // No start value is needed: the other overload sets the code before it looks at the bytes.
  int encoding;
  return Decode(bytes, length, encoding);
}

// ---- Character classes

bool String::IsWhiteSpace(char32_t c) { return InRanges(c, kWhiteSpace); }

bool String::IsUrlUnreserved(char32_t c) { return InRanges(c, kUrlUnreserved); }

bool String::IsUrlReserved(char32_t c) {
  // The loop stops at the terminator, so the value 0 is not reserved.
  for (const char* p = kUrlReserved; *p; ++p)
    if (c == static_cast<char32_t>(*p)) return true;
  return false;
}

bool String::IsValidFileNameChar(char32_t c) { return IsValidCodePoint(c) && c != '/' && c != ':'; }

// ---- Digit values and characters

int String::DecimalDigitValue(char32_t c) {
  return c >= '0' && c <= '9' ? static_cast<int>(c - '0') : -1;
}

int String::UnicodeDigitValue(char32_t c) {
  // This digit lies just past the ten values that start at 0x19D0, so the loop below would miss
  // it.
  if (c == kExtraDigitOne) return 1;
  for (const char32_t zero : kDigitZeros) {
    // The ascending order allows the early stop. U+0665 is beyond 0x0039, then falls in the range
    // from 0x0660 and gives 5; 'A' meets 0x0660 as too large and gives -1.
    if (zero > c) break;
    if (c <= zero + 9) return static_cast<int>(c - zero);
  }
  return -1;
}

int String::HexDigitValue(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

int String::Base2DigitValue(char32_t c) {
  return c == '0' || c == '1' ? static_cast<int>(c - '0') : -1;
}

int String::HexPairValue(char32_t high, char32_t low) {
  const int h = HexDigitValue(high);
  const int l = HexDigitValue(low);
  // '4' and 'F' give 4 * 16 + 15 = 79. Valid pairs give 0 to 255, so -1 cannot be mistaken for
  // one.
  return h < 0 || l < 0 ? -1 : h * 16 + l;
}

char16_t String::DecimalDigitChar(int value) {
  // Zero marks a value out of range and differs from the character '0'; the two functions below do
  // the same.
  return value >= 0 && value <= 9 ? static_cast<char16_t>(u'0' + value) : 0;
}

char16_t String::HexDigitChar(int value) {
  return value >= 0 && value <= 15 ? static_cast<char16_t>(kHexDigits[value]) : 0;
}

char16_t String::Base2DigitChar(int value) {
  return value == 0 || value == 1 ? static_cast<char16_t>(u'0' + value) : 0;
}

void String::ByteToHex(uint8_t byte, char16_t& high, char16_t& low) {
  // The digits are upper case: 0xAF gives 'A' and 'F'.
  high = static_cast<char16_t>(kHexDigits[byte >> 4]);
  low = static_cast<char16_t>(kHexDigits[byte & 0xF]);
}

// ---- Whole-string tests

namespace {

// Stops at the first unit that fails; with no units nothing can fail, so the empty string passes.
template <class Test>
bool EveryUnit(const String& s, Test test) {
  const char16_t* units = s.Units();
  for (int i = 0; i < s.Length(); ++i)
    if (!test(units[i])) return false;
  return true;
}

}  // namespace

// A NUL unit fails, as the ASCII range used here starts at 1.
bool String::IsAscii() const { return EveryUnit(*this, IsAsciiChar); }

bool String::IsPrintableAscii() const { return EveryUnit(*this, IsPrintableAsciiChar); }

bool String::IsHex() const {
  return EveryUnit(*this, [](char32_t c) { return HexDigitValue(c) >= 0; });
}

bool String::IsDigits() const {
  return EveryUnit(*this, [](char32_t c) { return DecimalDigitValue(c) >= 0; });
}

bool String::IsBase2Digits() const {
  return EveryUnit(*this, [](char32_t c) { return Base2DigitValue(c) >= 0; });
}

// Digits beyond U+FFFF fail, because their surrogate halves are tested one at a time and neither
// is a digit.
bool String::IsUnicodeDigits() const {
  return EveryUnit(*this, [](char32_t c) { return UnicodeDigitValue(c) >= 0; });
}

bool String::IsLettersOrDigits() const {
  return EveryUnit(*this, [](char32_t c) { return IsAsciiLetter(c) || UnicodeDigitValue(c) >= 0; });
}

bool String::IsUpperAscii() const { return EveryUnit(*this, IsUpperAsciiChar); }

bool String::IsLowerAscii() const { return EveryUnit(*this, IsLowerAsciiChar); }

bool String::IsAsciiLetters() const { return EveryUnit(*this, IsAsciiLetter); }

bool String::IsValidUtf16(const char16_t* units, int count) {
  if (!units) return true;
  if (count < 0) count = Utf16StringLength(units);
  for (int i = 0; i < count; ++i) {
    const char32_t unit = units[i];
    if (IsHighSurrogate(unit)) {
      // The mask finds the last two code points of a plane, which are non-characters: D83F DFFE
      // joins to U+1FFFE, whose low 16 bits exceed 0xFFFD.
      if (i + 1 >= count || !IsLowSurrogate(units[i + 1]) ||
          (CombineSurrogates(unit, units[i + 1]) & 0xFFFF) > 0xFFFD)
        return false;
      // The low half was judged together with its high half and must not be tested alone.
      ++i;
    } else if (!IsValidCodePoint(unit)) {
      return false;
    }
  }
  return true;
}

bool String::IsValidFileName() const {
  const int length = Length();
  // The limit counts UTF-16 units, not characters or bytes. The lower bound is needed because
  // EveryUnit accepts the empty string.
  return length >= 1 && length <= 255 && EveryUnit(*this, IsValidFileNameChar);
}

// ---- Transforms

String String::EscapeXml() const {
  const char16_t* units = Units();
  const int length = Length();
  int64_t total = 0;
  for (int i = 0; i < length; ++i) {
    const char16_t* escape = XmlEscapeOf(units[i]);
    total += escape ? Utf16StringLength(escape) : 1;
  }
  // Every escape is longer than the unit it replaces, so equal totals mean nothing to escape and
  // the record is shared. This also covers the empty string, which Allocate could not take. "a<b"
  // gives 1 + 4 + 1 = 6.
  if (total == length) return *this;
  if (total > INT_MAX) return {};

  char16_t* out;
  String result = Allocate(static_cast<int>(total), out);
  for (int i = 0; i < length; ++i) {
    if (const char16_t* escape = XmlEscapeOf(units[i])) {
      while (*escape) *out++ = *escape++;
    } else {
      *out++ = units[i];
    }
  }
  return result;
}

String String::EscapeUrl() const {
  const char16_t* units = Units();
  const int length = Length();
  for (int i = 0; i < length; ++i) {
    if (!IsHighSurrogate(units[i])) continue;
    // A high surrogate without its low half makes the whole result empty.
    if (i + 1 >= length || !IsLowSurrogate(units[i + 1])) return {};
    ++i;
  }
  // Every unreserved character is ASCII, so it stands as one byte of the UTF-8 form.
  const ByteArray utf8 = ToUtf8(EncodingFlags::NoTerminator);
  const uint8_t* bytes = utf8.ConstData();
  const int byteCount = utf8.Length();
  int64_t total = 0;
  // Each escaped byte takes three units: "é" is C3 A9 in UTF-8 and becomes "%C3%A9". A percent
  // sign is escaped as well, so applying this twice turns "%20" into "%2520". A terminator in the
  // bytes would have come out as "%00".
  for (int k = 0; k < byteCount; ++k) total += IsUrlUnreserved(bytes[k]) ? 1 : 3;
  if (total == length) return *this;
  if (total == 0 || total > INT_MAX) return {};  // no UTF-8 form: too long

  char16_t* out;
  String result = Allocate(static_cast<int>(total), out);
  for (int k = 0; k < byteCount; ++k) {
    if (IsUrlUnreserved(bytes[k])) {
      *out++ = bytes[k];
      continue;
    }
    *out++ = u'%';
    ByteToHex(bytes[k], out[0], out[1]);
    out += 2;
  }
  return result;
}

bool String::MatchesWildcard(const String& text, const String& pattern, char32_t oneWildcard,
                             char32_t runWildcard, const String& excluded, bool ignoreCase) {
  if (pattern.IsEmpty()) return text.IsEmpty();
  const WildcardMatch match{text.Units(), text.Length(), pattern.Units(), pattern.Length(),
                            oneWildcard,  runWildcard,   excluded,        ignoreCase};
  // Both indexes start at 0 and the match must reach both ends, so finding a part inside the text
  // needs run wildcards around it.
  return match.From(0, 0);
}

String String::PseudoLocalize() const {
  const char16_t* units = Units();
  const int length = Length();
  if (length == 0) return {};
  int letters = 0;
  for (int i = 0; i < length; ++i)
    if (IsAsciiLetter(units[i])) ++letters;
  // The padding imitates longer translations: "Save" has 4 letters and gets 2 marks, 12 letters
  // get 4, and text without letters gets none.
  const int fill = letters == 0 ? 0 : (letters <= 8 ? 2 : letters / 3);
  const int64_t total = int64_t{length} + fill + 2;
  if (total > INT_MAX) return {};

  char16_t* out;
  String result = Allocate(static_cast<int>(total), out);
  *out++ = u'[';
  // The position is that in the source, before the bracket is added, so "Save" becomes "[Sávë##]".
  for (int i = 0; i < length; ++i) *out++ = PseudoUnit(units[i], i);
  for (int i = 0; i < fill; ++i) *out++ = u'#';
  *out = u']';
  return result;
}

}  // namespace Ryx
