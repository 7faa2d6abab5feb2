// Searching, prefix tests, substrings, insertion, replacement and ASCII case
// mapping. Every result that equals the input shares the input's record.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/core/String.h"

namespace Ryx {

namespace {

// CR and LF give three line breaks: either unit alone, or CR LF counted as one.
constexpr char16_t kCR = 0x0D;
constexpr char16_t kLF = 0x0A;

// String::Allocate, handed in by the member functions that may call it.
using Allocator = String (*)(int, char16_t*&);

// The first position a search looks at, or -1 when there is nothing to search.
int SearchStart(int start, int length, bool reverse) {
  // A start at or past the end finds nothing in both directions; a backward search does not pull
  // it back to the last unit.
  if (length <= 0 || start >= length) return -1;
  // A negative start means the natural beginning of the search: the last unit backwards, the first
  // one forwards.
  if (start < 0) return reverse ? length - 1 : 0;
  return start;
}

// The first position, in search order from `from`, that satisfies `matches`.
template <class Matches>
int Scan(int from, bool reverse, int length, Matches matches) {
  if (reverse) {
    for (int i = from; i >= 0; --i)
      if (matches(i)) return i;
  } else {
    for (int i = from; i < length; ++i)
      if (matches(i)) return i;
  }
  return -1;
}

// Occurrence of `needle` among the candidate positions of a search from `from`:
// forward from..length-n, reverse min(from, length-n)..0.
int FindUnits(const char16_t* units, int length, int from, bool reverse, const char16_t* needle,
              int count) {
  // The last position where the needle still fits. Keeping candidates at or below it keeps memcmp
  // inside the text.
  const int last = length - count;
  if (last < 0) return -1;
  const size_t bytes = static_cast<size_t>(count) * sizeof(char16_t);
  const auto matches = [&](int i) {
    // Comparing the first unit avoids a memcmp at positions that cannot match. It needs a needle
    // of at least one unit, so the callers turn empty ones away first.
    return units[i] == needle[0] && std::memcmp(units + i, needle, bytes) == 0;
  };
  // `from` limits where a match starts, not where it ends. With 10 units, a needle of 3 and `from`
  // 9, the first candidate is 7, and that match covers the last unit.
  if (reverse) return Scan(std::min(from, last), true, length, matches);
  return Scan(from, false, last + 1, matches);
}

// A code point as its units; 0 units when it is not valid.
int UnitsOf(char32_t codePoint, char16_t (&units)[2]) {
  if (!String::IsValidCodePoint(codePoint)) return 0;
  if (!String::IsSupplementary(codePoint)) {
    units[0] = static_cast<char16_t>(codePoint);
    return 1;
  }
  String::SplitSurrogates(codePoint, units[0], units[1]);
  return 2;
}

// An insertion position clamped to the text and moved off the low half of a pair.
int InsertionPoint(const char16_t* units, int length, int position) {
  if (position <= 0) return 0;
  // Must come before the surrogate test, which reads the unit at `position`.
  if (position >= length) return length;
  return String::IsLowSurrogate(units[position]) ? position + 1 : position;
}

// Whether the code point at `index` occurs in `set`; the low half of a pair never does.
bool InSet(const String& text, int index, const String& set) {
  // CodePointAt is used so that a pair is looked up as one code point, and a set holding another
  // pair with the same high half does not match.
  return !String::IsLowSurrogate(text.At(index)) && set.IndexOf(text.CodePointAt(index)) >= 0;
}

// Returns the input itself when no unit changes. Otherwise it copies the part before the first
// change and maps the rest; `map` must turn one unit into one unit, because the result has the
// input's length.
String MapAscii(const String& text, Allocator allocate, bool (*changes)(char32_t),
                char32_t (*map)(char32_t)) {
  const int length = text.Length();
  const char16_t* units = text.Units();
  const int first = Scan(0, false, length, [&](int i) { return changes(units[i]); });
  if (first < 0) return text;
  char16_t* target;
  String result = allocate(length, target);
  std::memcpy(target, units, static_cast<size_t>(first) * sizeof(char16_t));
  for (int i = first; i < length; ++i) target[i] = static_cast<char16_t>(map(units[i]));
  return result;
}

}  // namespace

// ---- Searching

int String::IndexOf(char32_t codePoint, int start, bool reverse) const {
  char16_t needle[2];
  const int count = UnitsOf(codePoint, needle);
  const int from = SearchStart(start, Length(), reverse);
  // An invalid code point has no units to look for and is reported as not found.
  if (count == 0 || from < 0) return -1;
  return FindUnits(Units(), Length(), from, reverse, needle, count);
}

int String::IndexOf(const String& text, int start, bool reverse) const {
  const int from = SearchStart(start, Length(), reverse);
  // An empty text is not found at any position, although StartsWith and EndsWith accept it.
  if (text.IsEmpty() || from < 0) return -1;
  return FindUnits(Units(), Length(), from, reverse, text.Units(), text.Length());
}

int String::IndexOfAny(const String& set, int start, bool reverse) const {
  const int from = SearchStart(start, Length(), reverse);
  if (set.IsEmpty() || from < 0) return -1;
  return Scan(from, reverse, Length(), [&](int i) { return InSet(*this, i, set); });
}

int String::IndexOfNotAny(const String& set, int start, bool reverse) const {
  const int from = SearchStart(start, Length(), reverse);
  // An empty set excludes nothing, so the start of the search is itself the answer, or -1 when
  // there is nothing to search.
  if (set.IsEmpty() || from < 0) return from;
  // The low half of a pair belongs to the code point before it; never report it alone.
  return Scan(from, reverse, Length(),
              [&](int i) { return !IsLowSurrogate(At(i)) && !InSet(*this, i, set); });
}

int String::IndexOfLineBreak(int start, bool reverse) const {
  const int from = SearchStart(start, Length(), reverse);
  if (from < 0) return -1;
  const char16_t* units = Units();
  // Forwards, a CR LF is met at its CR, but a search that starts on the LF reports that LF as a
  // break of its own.
  const int found =
      Scan(from, reverse, Length(), [&](int i) { return units[i] == kCR || units[i] == kLF; });
  // Backwards, a CR LF pair is reported at its CR.
  if (reverse && found > 0 && units[found] == kLF && units[found - 1] == kCR) return found - 1;
  return found;
}

int String::LineBreakLength(int index) const {
  const int length = Length();
  // A negative index is measured as position 0, so a -1 from IndexOfLineBreak should be tested
  // before this length is used.
  index = std::max(index, 0);
  if (index >= length) return 0;
  const char16_t* units = Units();
  if (units[index] == kLF) return 1;
  if (units[index] != kCR) return 0;
  // A CR as the last unit has no LF after it and counts as a break of length 1.
  return index + 1 < length && units[index + 1] == kLF ? 2 : 1;
}

int String::IndexOfWhiteSpace(int start, bool reverse) const {
  const int from = SearchStart(start, Length(), reverse);
  if (from < 0) return -1;
  const char16_t* units = Units();
  return Scan(from, reverse, Length(), [&](int i) { return IsWhiteSpace(units[i]); });
}

int String::IndexOfNonWhiteSpace(int start, bool reverse) const {
  const int from = SearchStart(start, Length(), reverse);
  if (from < 0) return -1;
  const char16_t* units = Units();
  return Scan(from, reverse, Length(), [&](int i) { return !IsWhiteSpace(units[i]); });
}

bool String::IsWhiteSpaceOrEmpty() const { return IndexOfNonWhiteSpace() < 0; }

// ---- Prefixes, suffixes and counts

bool String::StartsWith(const String& text) const {
  const int count = text.Length();
  // The length test comes first, so memcmp stays within both texts. With an empty text it compares
  // 0 units and the answer is true.
  return count <= Length() &&
         std::memcmp(Units(), text.Units(), static_cast<size_t>(count) * sizeof(char16_t)) == 0;
}

bool String::EndsWith(const String& text) const {
  const int count = text.Length();
  return count <= Length() && std::memcmp(Units() + Length() - count, text.Units(),
                                          static_cast<size_t>(count) * sizeof(char16_t)) == 0;
}

bool String::StartsWith(char32_t codePoint) const {
  char16_t units[2];
  const int count = UnitsOf(codePoint, units);
  // A code point that is not valid has 0 units and matches nothing, unlike an empty string.
  return count > 0 && count <= Length() &&
         std::memcmp(Units(), units, static_cast<size_t>(count) * sizeof(char16_t)) == 0;
}

bool String::EndsWith(char32_t codePoint) const {
  char16_t units[2];
  const int count = UnitsOf(codePoint, units);
  return count > 0 && count <= Length() &&
         std::memcmp(Units() + Length() - count, units,
                     static_cast<size_t>(count) * sizeof(char16_t)) == 0;
}

int String::CountOf(const String& text) const {
  if (text.IsEmpty()) return 0;
  int count = 0;
  // Continues after the whole hit, so overlapping occurrences are not counted: "aaaa" holds "aa"
  // twice, at 0 and 2, and the search from 4 ends the loop.
  for (int hit = IndexOf(text); hit >= 0; hit = IndexOf(text, hit + text.Length())) ++count;
  return count;
}

int String::CountOf(char32_t codePoint) const {
  const int step = Utf16Length(codePoint);
  if (step == 0) return 0;
  int count = 0;
  for (int hit = IndexOf(codePoint); hit >= 0; hit = IndexOf(codePoint, hit + step)) ++count;
  return count;
}

// ---- Substrings, insertion, concatenation, replacement

String String::Substring(int start, int count) const {
  const int length = Length();
  // Only the start is moved into range; the count is not shortened for it, so a start of -2 with a
  // count of 3 takes units 0 to 2.
  start = std::clamp(start, 0, length);
  // A negative count means up to the end. Comparing with `length - start` avoids the overflow that
  // `start + count` could have.
  if (count < 0 || count > length - start) count = length - start;
  const char16_t* units = Units();
  // Never cut a surrogate pair at either end.
  if (count > 0 && IsLowSurrogate(units[start])) {
    // The half is left out and the range is not widened. With "a", a pair and "b", taking 2 units
    // from position 2 skips the low half and gives "b".
    ++start;
    --count;
  }
  // The count is tested again because the step above may have used up the last unit. In the same
  // text, the first 2 units give only "a".
  if (count > 0 && IsHighSurrogate(units[start + count - 1])) --count;
  if (count <= 0) return {};
  if (count == length) return *this;
  return FromRepairedCopy(units + start, count);
}

String String::DropRight(int count) const {
  // A negative count drops nothing. A count above the length gives an empty string, and a cut
  // through a pair removes its high half as well.
  if (count < 0) return *this;
  return Substring(0, std::max(Length() - count, 0));
}

String String::Insert(const String& text, int position) const {
  if (text.IsEmpty()) return *this;
  if (IsEmpty()) return text;
  const int length = Length();
  const int added = text.Length();
  // Subtracting keeps the test itself from overflowing, which adding the two lengths could do.
  if (added > INT_MAX - length) return {};  // no record can hold the result
  // Placed before the copies because they share this position: the text before it, the insertion
  // and the text after it add up to the allocated length. Inserting "XY" into "abcd" at 1 copies
  // 1, 2 and 3 units.
  position = InsertionPoint(Units(), length, position);
  char16_t* target;
  String result = Allocate(length + added, target);
  std::memcpy(target, Units(), static_cast<size_t>(position) * sizeof(char16_t));
  std::memcpy(target + position, text.Units(), static_cast<size_t>(added) * sizeof(char16_t));
  std::memcpy(target + position + added, Units() + position,
              static_cast<size_t>(length - position) * sizeof(char16_t));
  return result;
}

String String::Insert(char32_t codePoint, int position) const {
  if (!IsValidCodePoint(codePoint)) return *this;
  return Insert(FromChar(codePoint), position);
}

String String::Replace(const String& find, const String& replacement) const {
  // Replacing a text by itself would only rebuild the same string, so the shared one is returned.
  if (IsEmpty() || find.IsEmpty() || find == replacement) return *this;
  const int findLength = find.Length();
  const int replacementLength = replacement.Length();

  int64_t total = 0;
  int position = 0;
  int hits = 0;
  // The first pass only measures, so the result can be allocated once at its final size.
  for (int hit = IndexOf(find); hit >= 0; hit = IndexOf(find, position)) {
    // Adds the kept text before the hit and the replacement. For "a-b-c" with "-" replaced by
    // "--", the hits add 3 and 3, and the tail of 1 makes 7.
    total += hit - position + replacementLength;
    position = hit + findLength;
    ++hits;
  }
  if (hits == 0) return *this;
  total += Length() - position;
  // The total is 0 when the hits cover the whole text and the replacement is empty.
  if (total == 0 || total > INT_MAX) return {};

  char16_t* target;
  String result = Allocate(static_cast<int>(total), target);
  const auto copy = [&target](const char16_t* from, int count) {
    std::memcpy(target, from, static_cast<size_t>(count) * sizeof(char16_t));
    target += count;
  };
  position = 0;
  // Repeats the searches of the first pass on the unchanged source, so the copies add up to
  // `total`. Replacements are not searched again, so replacing "a" by "aa" ends normally.
  for (int hit = IndexOf(find); hit >= 0; hit = IndexOf(find, position)) {
    copy(Units() + position, hit - position);
    copy(replacement.Units(), replacementLength);
    position = hit + findLength;
  }
  // Copies what follows the last hit, which is 0 units when that hit ends the text.
  copy(Units() + position, Length() - position);
  return result;
}

String String::Replace(char32_t find, char32_t replacement) const {
  // Zero is let through as a replacement, but the code point to find must be valid; otherwise the
  // text is returned unchanged.
  if (!IsValidCodePoint(find) || (replacement != 0 && !IsValidCodePoint(replacement)))
    return *this;
  return Replace(FromChar(find), FromChar(replacement));
}

// ---- ASCII case mapping

String String::ToLowerAscii() const {
  // The test and the mapping must belong together: IsUpperAsciiChar finds the first unit that
  // ToLowerAsciiChar has to change, and without one the text is returned as it is.
  return MapAscii(*this, &String::Allocate, IsUpperAsciiChar, ToLowerAsciiChar);
}

String String::ToUpperAscii() const {
  return MapAscii(*this, &String::Allocate, IsLowerAsciiChar, ToUpperAsciiChar);
}

}  // namespace Ryx
