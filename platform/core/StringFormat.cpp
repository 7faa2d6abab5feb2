// Numbered-placeholder formatting, joining, splitting and trimming.

#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/core/Array.h"
#include "platform/core/String.h"

namespace Ryx {

namespace {

// String::Allocate, handed in by the member functions that may call it.
using Allocator = String (*)(int, char16_t*&);

// The outcome of one ScanFormat pass. FormatArgs reads it after the measuring pass to choose
// between an empty result, the format itself and a second pass that writes.
struct FormatScan {
  // Units produced so far, which is also the write offset in `out`. It is 64-bit because a long
  // argument used by many placeholders can take the sum past INT_MAX; FormatArgs checks the range
  // before narrowing it.
  int64_t length = 0;
  bool sawPercent = false;
  bool malformed = false;
};

// One pass of the placeholder scanner: measures the result, and writes it too
// when `out` is given (sized by an earlier measuring pass).
FormatScan ScanFormat(const String& format, const String* arguments, int count, char16_t* out) {
  FormatScan scan;
  const char16_t* units = format.Units();
  const int length = format.Length();
  const auto emit = [&](const char16_t* from, int n) {
    // Without `out` only the length grows. Both passes take the same branches, so the writing pass
    // fills exactly the length that was measured.
    if (out) std::memcpy(out + scan.length, from, static_cast<size_t>(n) * sizeof(char16_t));
    scan.length += n;
  };
  for (int i = 0; i < length; ++i) {
    if (units[i] != '%') {
      emit(units + i, 1);
      continue;
    }
    scan.sawPercent = true;
    // Steps onto the unit after '%'. A '%' that ends the format has none, and the 0 used in its
    // place leads to the malformed branch.
    const char16_t next = i + 1 < length ? units[++i] : 0;
    if (next == '%') {
      emit(units + i, 1);
    } else if (next >= '1' && next <= '9') {
      // Only one digit is read, so "%12" is argument 1 followed by the text "2".
      const int n = next - '0';
      // A number above `count` writes nothing and is not an error: with one argument, "a%2b" gives
      // "ab".
      if (n <= count) emit(arguments[n - 1].Units(), arguments[n - 1].Length());
    } else {
      scan.malformed = true;
      break;
    }
  }
  return scan;
}

String JoinUnits(Allocator allocate, const char16_t* separator, int separatorLength,
                 const String* parts, int count) {
  if (!parts || count <= 0) return {};
  // There is one separator fewer than there are parts: three parts of 4 units with a separator of
  // 2 need 2 * 2 + 12 = 16 units.
  int64_t total = static_cast<int64_t>(separatorLength) * (count - 1);
  for (int i = 0; i < count; ++i) total += parts[i].Length();
  // Parts and separators that are all empty need no record, and a total above INT_MAX does not fit
  // the int that `allocate` takes; both give an empty string.
  if (total == 0 || total > INT_MAX) return {};
  char16_t* target;
  String result = allocate(static_cast<int>(total), target);
  const auto copy = [&target](const char16_t* from, int n) {
    std::memcpy(target, from, static_cast<size_t>(n) * sizeof(char16_t));
    target += n;
  };
  for (int i = 0; i < count; ++i) {
    if (i > 0) copy(separator, separatorLength);
    copy(parts[i].Units(), parts[i].Length());
  }
  return result;
}

void AddPart(Array<String>& parts, String part, unsigned flags) {
  // Trimming comes before the empty test, so with both flags a part made only of white space is
  // dropped too.
  if (flags & SplitFlags::TrimParts) part = part.Trim();
  if ((flags & SplitFlags::SkipEmpty) && part.IsEmpty()) return;
  parts.Append(part);
}

// The parts between separators; `next(position, separatorLength)` gives the next
// separator at or after the position, or -1. The text after the last one is a part.
template <class NextSeparator>
Array<String> SplitAt(const String& text, unsigned flags, NextSeparator next) {
  Array<String> parts;
  int position = 0;
  int separatorLength = 0;
  // `next` also sets separatorLength for the hit it returns, since a line break may be one or two
  // units long. That length must be positive for a hit, or the position would not move past it.
  for (int hit = next(0, separatorLength); hit >= 0; hit = next(position, separatorLength)) {
    AddPart(parts, text.Substring(position, hit - position), flags);
    position = hit + separatorLength;
  }
  // This runs even when nothing is left: "a,b," ends with an empty part, and an empty text gives
  // one empty part, unless SkipEmpty drops them.
  AddPart(parts, text.Substring(position), flags);
  return parts;
}

}  // namespace

// ---- Formatting

String String::FormatArgs(const String& format, const String* arguments, int count) {
  if (format.IsEmpty()) return {};
  if (count != 0 && !arguments) return format;
  // Comes after the null test, so a negative count without arguments returns the format as it is,
  // while one with arguments makes each placeholder empty.
  count = count < 0 ? 0 : count;
  const FormatScan measured = ScanFormat(format, arguments, count, nullptr);
  if (measured.malformed) return {};
  if (!measured.sawPercent) return format;
  // The length can be 0 although the format is not empty, for example "%1" with an empty argument.
  if (measured.length == 0 || measured.length > INT_MAX) return {};
  char16_t* target;
  String result = Allocate(static_cast<int>(measured.length), target);
  ScanFormat(format, arguments, count, target);
  return result;
}

// ---- Joining

String String::Join(char32_t separator, const String* parts, int count) {
  char16_t units[2] = {0, 0};
  int separatorLength = 0;
  // A separator of 0 joins the parts with nothing between them, while a nonzero one that has no
  // UTF-16 form gives an empty result.
  if (separator != 0) {
    separatorLength = Utf16Length(separator);
    if (separatorLength == 0) return {};
    if (separatorLength == 1)
      units[0] = static_cast<char16_t>(separator);
    else
      SplitSurrogates(separator, units[0], units[1]);
  }
  return JoinUnits(&String::Allocate, units, separatorLength, parts, count);
}

String String::Join(char32_t separator, const Array<String>& parts) {
  // One pass over all elements gives the same text as joining them pairwise.
  return Join(separator, parts.begin(), parts.Size());
}

String String::Join(const String& separator, const String* parts, int count) {
  return JoinUnits(&String::Allocate, separator.Units(), separator.Length(), parts, count);
}

String String::Join(const String& separator, const Array<String>& parts) {
  return Join(separator, parts.begin(), parts.Size());
}

// ---- Splitting

Array<String> String::Split(char32_t separator, unsigned flags) const {
  const int step = Utf16Length(separator);
  return SplitAt(*this, flags, [&](int position, int& length) {
    length = step;
    // A step of 0 would keep the split at the same place, so it counts as no hit and the whole
    // text becomes the single part.
    return step > 0 ? IndexOf(separator, position) : -1;
  });
}

Array<String> String::Split(const String& separator, unsigned flags) const {
  return SplitAt(*this, flags, [&](int position, int& length) {
    length = separator.Length();
    return IndexOf(separator, position);
  });
}

Array<String> String::SplitLines(unsigned flags) const {
  return SplitAt(*this, flags, [&](int position, int& length) {
    const int hit = IndexOfLineBreak(position);
    // Measured for each hit, so that CR LF is skipped as one break. After the last break `hit` is
    // -1, and SplitAt then ignores the length.
    length = LineBreakLength(hit);
    return hit;
  });
}

Array<String> String::SplitWhiteSpace(unsigned flags) const {
  // Parts are cut at white space and have none to trim, so only SkipEmpty matters here.
  flags &= SplitFlags::SkipEmpty;
  Array<String> parts;
  int position = 0;
  for (;;) {
    const int end = IndexOfWhiteSpace(position);
    if (end < 0) {
      AddPart(parts, Substring(position), flags);
      break;
    }
    AddPart(parts, Substring(position, end - position), flags);
    // Jumps over the whole run of white space, so a run separates only once: " a  b " gives "",
    // "a", "b" and "".
    position = IndexOfNonWhiteSpace(end);
    if (position < 0) {
      AddPart(parts, String(), flags);
      break;
    }
  }
  return parts;
}

// ---- Trimming

String String::Trim() const {
  const int first = IndexOfNonWhiteSpace();
  if (first < 0) return {};
  // The backward search must succeed because the forward one did. For "  ab " the ends are 2 and
  // 3, so 2 units are taken.
  return Substring(first, IndexOfNonWhiteSpace(-1, true) - first + 1);
}

String String::TrimStart() const {
  const int first = IndexOfNonWhiteSpace();
  return first < 0 ? String() : Substring(first);
}

String String::TrimEnd() const {
  const int last = IndexOfNonWhiteSpace(-1, true);
  return last < 0 ? String() : Substring(0, last + 1);
}

}  // namespace Ryx
