// The string operations that follow a locale's rules, over ICU: collation,
// number formatting and case mapping.

#include <unicode/ucol.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <memory>
#include <string>

#include "platform/core/Locale.h"
#include "platform/core/LocaleInternal.h"
#include "platform/core/String.h"

namespace Ryx {

namespace {

using CaseMapper = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

// Maps units into result (appended); false when ICU fails.
bool MapCase(CaseMapper mapper, const char16_t* units, int32_t count, const char* locale,
             std::u16string& result) {
  UErrorCode status = U_ZERO_ERROR;
  // A measuring call without a buffer. ICU returns the needed length and reports
  // U_BUFFER_OVERFLOW_ERROR, which is therefore expected here and not treated as a failure.
  const int32_t needed = mapper(nullptr, 0, units, count, locale, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
  const size_t start = result.size();
  result.resize(start + static_cast<size_t>(needed));
  // ICU functions do nothing when they are given a failing status, so the overflow from the
  // measuring call must be cleared first.
  status = U_ZERO_ERROR;
  // The capacity leaves no room for a terminator. ICU answers that with a warning, which U_FAILURE
  // does not count as an error.
  mapper(result.data() + start, needed, units, count, locale, &status);
  if (U_FAILURE(status)) {
    // Takes back the added units, so after a failure the caller finds its earlier text unchanged
    // and can append something else.
    result.resize(start);
    return false;
  }
  return true;
}

int32_t ToLowerMapper(UChar* dest, int32_t capacity, const UChar* src, int32_t length,
                      const char* locale, UErrorCode* status) {
  return u_strToLower(dest, capacity, src, length, locale, status);
}

int32_t ToUpperMapper(UChar* dest, int32_t capacity, const UChar* src, int32_t length,
                      const char* locale, UErrorCode* status) {
  return u_strToUpper(dest, capacity, src, length, locale, status);
}

// Maps the text in one call, so ICU sees the context of each letter and the length may change: "ß"
// becomes "SS" in upper case. A null locale or an ICU failure returns the input.
String MapWhole(const String& text, const Locale& locale, CaseMapper mapper) {
  if (text.IsEmpty() || locale.IsNull()) return text;
  std::u16string mapped;
  if (!MapCase(mapper, text.Units(), text.Length(), IcuLocaleName(locale), mapped)) return text;
  return String::FromUtf16(mapped.data(), static_cast<int>(mapped.size()));
}

// Lets unique_ptr close the collator on each way out of CompareLocalized.
struct CollatorCloser {
  void operator()(UCollator* collator) const { ucol_close(collator); }
};

struct NumberFormatCloser {
  void operator()(UNumberFormat* format) const { unum_close(format); }
};

}  // namespace

int String::CompareLocalized(const String& other, const Locale& locale, unsigned flags) const {
  if (locale.IsNull()) return 0;
  if (m_record == other.m_record) return 0;
  if (IsEmpty()) return -1;
  if (other.IsEmpty()) return 1;
  // The user's current locale gives the rules (ICU's root when it has none).
  const Locale current = Locale::Current();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCollator, CollatorCloser> collator(ucol_open(IcuLocaleName(current), &status));
  if (U_FAILURE(status) || !collator) {
    // Without a collator the order falls back to Compare, whose result is reduced to the same -1,
    // 0 or 1 that the collated path returns.
    const int ordinal = Compare(other);
    return ordinal < 0 ? -1 : (ordinal > 0 ? 1 : 0);
  }
  // Secondary strength drops case differences but keeps accents: "a" equals "A" and still differs
  // from "á".
  if (flags & CompareFlags::IgnoreCase) ucol_setStrength(collator.get(), UCOL_SECONDARY);
  switch (ucol_strcoll(collator.get(), Units(), Length(), other.Units(), other.Length())) {
    case UCOL_LESS:
      return -1;
    case UCOL_GREATER:
      return 1;
    default:
      return 0;
  }
}

String String::FormatNumber(int32_t value, const Locale& locale) {
  if (locale.IsNull()) return String();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UNumberFormat, NumberFormatCloser> format(
      unum_open(UNUM_DECIMAL, nullptr, 0, IcuLocaleName(locale), nullptr, &status));
  if (U_SUCCESS(status) && format) {
    UChar buffer[64];
    const int32_t length = unum_format(format.get(), value, buffer, 64, nullptr, &status);
    // A number that fills all 64 units only raises the not-terminated warning, so it is tested by
    // name and goes to the fallback as a failure would.
    if (U_SUCCESS(status) && status != U_STRING_NOT_TERMINATED_WARNING && length > 0)
      return FromUtf16(buffer, length);
  }
  return FromInt(value, 1);
}

String String::ToLower(const Locale& locale) const { return MapWhole(*this, locale, ToLowerMapper); }

String String::ToUpper(const Locale& locale) const { return MapWhole(*this, locale, ToUpperMapper); }

// Words are runs without white space. The first code point of each is mapped to upper case and the
// rest to lower: "heLLO wORLD" becomes "Hello World", and "o'neil" becomes "O'neil". Code points
// are mapped one at a time, so rules that look at neighbouring letters, such as the Greek final
// sigma, do not apply.
String String::ToTitleCase(const Locale& locale) const {
  if (IsEmpty() || locale.IsNull()) return *this;
  const char* name = IcuLocaleName(locale);
  const char16_t* units = Units();
  const int length = Length();
  std::u16string result;
  result.reserve(static_cast<size_t>(length));
  bool wordStart = true;
  for (int i = 0; i < length;) {
    if (IsWhiteSpace(units[i])) {
      result += units[i++];
      wordStart = true;
      continue;
    }
    // A surrogate pair must reach ICU whole, as its halves have no case of their own. An unpaired
    // surrogate is passed on as a single unit.
    const int count = IsHighSurrogate(units[i]) && i + 1 < length && IsLowSurrogate(units[i + 1]) ? 2 : 1;
    // MapCase has restored `result` when it fails, so the original units are appended without
    // leaving a partial mapping before them.
    if (!MapCase(wordStart ? ToUpperMapper : ToLowerMapper, units + i, count, name, result))
      result.append(units + i, static_cast<size_t>(count));
    wordStart = false;
    i += count;
  }
  return FromUtf16(result.data(), static_cast<int>(result.size()));
}

}  // namespace Ryx
