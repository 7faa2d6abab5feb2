#pragma once
// Immutable, shared UTF-16 text: one pointer to a reference-counted record.
// The null handle is the empty string; a record always holds at least one unit.

#include <cstdint>
#include <string>
#include <type_traits>

#include "port/cf/CFString.h"

namespace Ryx {

class ByteArray;
class Locale;
template <class T>
class Array;

// Encoding codes of Encode and Decode.
namespace TextEncoding {
inline constexpr int None = 0;
inline constexpr int Ascii = 1;
inline constexpr int Utf8 = 2;
inline constexpr int Utf16LE = 3;
inline constexpr int Utf16BE = 4;
inline constexpr int Utf32LE = 5;
inline constexpr int Utf32BE = 6;
}  // namespace TextEncoding

// Flags of the encoders.
namespace EncodingFlags {
inline constexpr unsigned ByteOrderMark = 1;
inline constexpr unsigned NoTerminator = 2;
}  // namespace EncodingFlags

// Flags of CompareLocalized.
namespace CompareFlags {
inline constexpr unsigned IgnoreCase = 1;
}  // namespace CompareFlags

// Flags of the Split family.
namespace SplitFlags {
inline constexpr unsigned TrimParts = 1;
inline constexpr unsigned SkipEmpty = 2;
}  // namespace SplitFlags

class String {
 public:
  // ---- Lifetime and sharing
  String() = default;
  String(const String& other);
  String(String&& other) noexcept : m_record(other.m_record) { other.m_record = nullptr; }
  String& operator=(const String& other);
  String& operator=(String&& other) noexcept;
  ~String();

  // ---- Construction
  // One unit per byte, for ASCII literals: bytes 0 and 128..255 become U+FFFD.
  // A negative length means up to the first NUL.
  String(const char* text, int length = -1);  // NOLINT: literals convert implicitly
  static String FromUtf8(const char* text, int length = -1);
  static String FromUtf16(const char16_t* units, int count = -1);
  static String FromUtf16LE(const char16_t* units, int count = -1);
  static String FromUtf16BE(const char16_t* units, int count = -1);
  static String FromUtf32(const char32_t* values, int count = -1);
  static String FromUtf32LE(const char32_t* values, int count = -1);
  static String FromUtf32BE(const char32_t* values, int count = -1);
  static String FromCFString(cf::CFStringRef string);
  static String FromChar(char32_t codePoint);

  // ---- Bridge to the OS string; the caller does not own the result.
  cf::CFStringRef ToCFString() const;

  // ---- Conversion to bytes (EncodingFlags)
  ByteArray ToUtf8(unsigned flags = 0) const;
  // The UTF-8 bytes as a std::string (no terminator, no byte-order mark).
  std::string ToUtf8String() const;
  ByteArray ToAscii(unsigned flags = 0) const;
  ByteArray Encode(int encoding, unsigned flags = 0) const;
  ByteArray ToUtf16LE(unsigned flags = 0) const;
  ByteArray ToUtf16BE(unsigned flags = 0) const;
  ByteArray ToUtf32LE(unsigned flags = 0) const;
  ByteArray ToUtf32BE(unsigned flags = 0) const;
  // Bytes that start with a byte-order mark; anything else gives the empty string
  // and the code TextEncoding::None.
  static String Decode(const void* bytes, int length, int& encoding);
  static String Decode(const void* bytes, int length);

  // ---- Access (no range checks)
  int Length() const;
  bool IsEmpty() const { return m_record == nullptr; }
  int At(int index) const { return Units()[index]; }
  char32_t CodePointAt(int index) const;
  const char16_t* Units() const;
  static int CStringLength(const char* text);
  static int Utf16StringLength(const char16_t* units);
  static int Utf32StringLength(const char32_t* values);

  // ---- Equality and order (ordinal, by unsigned UTF-16 unit)
  bool operator==(const String& other) const;
  bool operator!=(const String& other) const { return !(*this == other); }
  bool operator<(const String& other) const { return Compare(other) < 0; }
  int Compare(const String& other) const;
  int CompareIgnoreCase(const String& other) const;
  // -1, 0 or 1 by the collation rules of the user's current locale (the
  // locale given only decides that the comparison happens: 0 when it is
  // null). The same record gives 0; an empty left side -1, an empty right 1.
  int CompareLocalized(const String& other, const Locale& locale, unsigned flags = 0) const;
  uint32_t Hash() const;

  // ---- Numbers
  bool ParseInt(int start, int maximum, int& value, int& consumed) const;
  bool ToInt(int& value) const;
  static String FromInt(int value, int minimumDigits = 1);
  static String FromIntHex(unsigned value, int minimumDigits = 1);
  static String FromIntBase2(unsigned value, int minimumDigits = 1);
  bool ToDouble(double& value) const;
  static String FromDouble(double value);
  // In the locale's decimal style with its grouping ("1,234,567", "1.234.567");
  // FromInt when the formatter fails; empty for a null locale.
  static String FormatNumber(int32_t value, const Locale& locale);

  // ---- Numbered placeholders %1..%9 and %%
  static String FormatArgs(const String& format, const String* arguments, int count);
  template <class... Args>
    requires(sizeof...(Args) >= 1 && sizeof...(Args) <= 9 &&
             (std::is_convertible_v<const Args&, String> && ...))
  static String Format(const String& format, const Args&... arguments) {
    const String list[] = {String(arguments)...};
    return FormatArgs(format, list, static_cast<int>(sizeof...(Args)));
  }

  // ---- Joining; a separator of 0 (or an empty separator text) means none.
  // The list overloads take one to nine parts: the first and up to eight more.
  static String Join(char32_t separator, const String* parts, int count);
  static String Join(char32_t separator, const Array<String>& parts);
  static String Join(const String& separator, const String* parts, int count);
  static String Join(const String& separator, const Array<String>& parts);
  template <class... Parts>
    requires(sizeof...(Parts) <= 8 && (std::is_convertible_v<const Parts&, String> && ...))
  static String Join(char32_t separator, const String& first, const Parts&... rest) {
    const String list[] = {first, String(rest)...};
    return Join(separator, list, static_cast<int>(1 + sizeof...(Parts)));
  }
  template <class... Parts>
    requires(sizeof...(Parts) <= 8 && (std::is_convertible_v<const Parts&, String> && ...))
  static String Join(const String& separator, const String& first, const Parts&... rest) {
    const String list[] = {first, String(rest)...};
    return Join(separator, list, static_cast<int>(1 + sizeof...(Parts)));
  }

  // ---- Splitting (SplitFlags) and trimming
  Array<String> Split(char32_t separator, unsigned flags = 0) const;
  Array<String> Split(const String& separator, unsigned flags = 0) const;
  Array<String> SplitLines(unsigned flags = 0) const;
  Array<String> SplitWhiteSpace(unsigned flags = 0) const;
  String Trim() const;
  String TrimStart() const;
  String TrimEnd() const;

  // ---- Code points and character classes
  static bool IsValidCodePoint(char32_t c);
  static bool IsNonCharacter(char32_t c);
  static bool IsSupplementary(char32_t c) { return c >= 0x10000 && c <= 0x10FFFF; }
  static bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
  static bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
  static bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
  static char32_t CombineSurrogates(char32_t high, char32_t low);
  static void SplitSurrogates(char32_t codePoint, char16_t& high, char16_t& low);
  static int Utf16Length(char32_t c);
  static int Utf8Length(char32_t c);
  static bool IsWhiteSpace(char32_t c);
  static bool IsAsciiChar(char32_t c) { return c >= 1 && c <= 127; }
  static bool IsPrintableAsciiChar(char32_t c) { return c >= 0x20 && c <= 0x7E; }
  static bool IsLowerAsciiChar(char32_t c) { return c >= 'a' && c <= 'z'; }
  static bool IsUpperAsciiChar(char32_t c) { return c >= 'A' && c <= 'Z'; }
  static bool IsAsciiLetter(char32_t c) { return IsLowerAsciiChar(c) || IsUpperAsciiChar(c); }
  static char32_t ToLowerAsciiChar(char32_t c) { return IsUpperAsciiChar(c) ? c + 32 : c; }
  static char32_t ToUpperAsciiChar(char32_t c) { return IsLowerAsciiChar(c) ? c - 32 : c; }
  static bool IsUrlUnreserved(char32_t c);
  static bool IsUrlReserved(char32_t c);
  static bool IsValidFileNameChar(char32_t c);
  static int DecimalDigitValue(char32_t c);
  static int UnicodeDigitValue(char32_t c);
  static int HexDigitValue(char32_t c);
  static int Base2DigitValue(char32_t c);
  static int HexPairValue(char32_t high, char32_t low);
  static char16_t DecimalDigitChar(int value);
  static char16_t HexDigitChar(int value);
  static char16_t Base2DigitChar(int value);
  static void ByteToHex(uint8_t byte, char16_t& high, char16_t& low);

  // ---- Whole-string tests (true for the empty string unless told otherwise)
  bool IsAscii() const;
  bool IsPrintableAscii() const;
  bool IsHex() const;
  bool IsDigits() const;
  bool IsBase2Digits() const;
  bool IsUnicodeDigits() const;
  bool IsLettersOrDigits() const;
  bool IsUpperAscii() const;
  bool IsLowerAscii() const;
  bool IsAsciiLetters() const;
  static bool IsValidUtf16(const char16_t* units, int count);
  bool IsValidFileName() const;  // false for the empty string

  // ---- Transforms
  String EscapeXml() const;
  String EscapeUrl() const;
  static bool MatchesWildcard(const String& text, const String& pattern, char32_t oneWildcard,
                              char32_t runWildcard, const String& excluded, bool ignoreCase);
  String PseudoLocalize() const;

  // ---- Searching: a negative start means the first unit forward, the last in reverse.
  int IndexOf(char32_t codePoint, int start = 0, bool reverse = false) const;
  int IndexOf(const String& text, int start = 0, bool reverse = false) const;
  int IndexOfAny(const String& set, int start = 0, bool reverse = false) const;
  int IndexOfNotAny(const String& set, int start = 0, bool reverse = false) const;
  int IndexOfLineBreak(int start = 0, bool reverse = false) const;
  int LineBreakLength(int index) const;
  int IndexOfWhiteSpace(int start = 0, bool reverse = false) const;
  int IndexOfNonWhiteSpace(int start = 0, bool reverse = false) const;
  bool IsWhiteSpaceOrEmpty() const;

  // ---- Prefixes, suffixes and counts
  bool StartsWith(const String& text) const;
  bool EndsWith(const String& text) const;
  bool StartsWith(char32_t codePoint) const;
  bool EndsWith(char32_t codePoint) const;
  int CountOf(const String& text) const;
  int CountOf(char32_t codePoint) const;

  // ---- Substrings, insertion, concatenation, replacement
  String Substring(int start, int count) const;
  String Substring(int start) const { return Substring(start, -1); }
  String DropRight(int count) const;
  String Insert(const String& text, int position) const;
  String Insert(char32_t codePoint, int position) const;
  String operator+(const String& text) const { return Insert(text, Length()); }
  String operator+(char32_t codePoint) const { return Insert(codePoint, Length()); }
  String Replace(const String& find, const String& replacement) const;
  String Replace(char32_t find, char32_t replacement) const;

  // ---- ASCII case mapping
  String ToLowerAscii() const;
  String ToUpperAscii() const;

  // ---- Case mapping by locale (full Unicode mapping, so "ß" upper-cases to
  // "SS" and Turkish "i" to "İ"). Shared for the empty string or a null locale.
  String ToLower(const Locale& locale) const;
  String ToUpper(const Locale& locale) const;
  // Each word's first character upper-cased and the rest lower-cased, one
  // character at a time; a word starts the text and follows every white-space
  // unit, which is copied as it is.
  String ToTitleCase(const Locale& locale) const;

 private:
  struct Record;
  explicit String(Record* record) : m_record(record) {}

  // A new record of `count` (> 0) units, to be filled by the caller before the
  // string is shared. The terminating zero unit is already in place.
  static String Allocate(int count, char16_t*& units);
  // Replaces what breaks the text invariant by U+FFFD, in place.
  static void RepairUnits(char16_t* units, int count);
  // A string of the units, repaired; the empty string for count <= 0.
  static String FromRepairedCopy(const char16_t* units, int count);
  // Code points to units: a valid one as one unit or a pair, any other as U+FFFD.
  static String FromCodePoints(const char32_t* values, int count, bool swapped);

  friend class StringBuilder;

  Record* m_record = nullptr;
};

}  // namespace Ryx
