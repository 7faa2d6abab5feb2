/*
 * Stores an instant as a double of seconds from 2001-01-01 and converts it to calendar fields, ISO
 * text and localized text. Positive infinity marks an invalid value, and the constructor taking
 * seconds turns anything out of range into it, so arithmetic needs no range test of its own.
 * Calendar work goes through ToParts, which rounds to milliseconds, and back through FromParts.
 * Parts are built by DateTimeParts::Make, which rejects impossible dates. NaN is a separate case:
 * it is not invalid, yet conversions that need a finite number refuse it.
 */
#include "platform/core/DateTime.h"

#include <unicode/udat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/core/Locale.h"
#include "platform/core/LocaleInternal.h"
#include "platform/core/TimeZone.h"
#include "port/clock/CivilDate.h"
#include "port/clock/Clock.h"

namespace Ryx {

namespace {

constexpr double kSecondsPerDay = 86400.0;
// Days from 1970-01-01 to 2001-01-01.
constexpr int64_t kReferenceDateUnixDays = 11323;

bool IsValidYear(int64_t year) { return year >= 1601 && year <= 9999; }

// Days from 2001-01-01, and back.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  return host::DaysFromCivil(year, month, day) - kReferenceDateUnixDays;
}

void CivilFromDays(int64_t days, int64_t& year, int64_t& month, int64_t& day) {
  host::CivilFromDays(days + kReferenceDateUnixDays, year, month, day);
}

// The range test every construction from a number goes through.
double Checked(double seconds) {
  // Both ends map to positive infinity, negative infinity included, so IsInvalid can test for one
  // value.
  if (seconds < DateTime::MinSeconds || seconds > DateTime::MaxSeconds)
    return std::numeric_limits<double>::infinity();
  return seconds;  // NaN passes
}

// Stricter than !IsInvalid(), as it also turns away NaN.
bool IsUsable(double seconds) { return std::isfinite(seconds); }

// A fixed-width group of decimal digits; false when any unit is not a digit.
bool ReadDigits(const String& text, int start, int count, int& value) {
  // The caller must have checked that start + count lies within the text. On failure, value may
  // hold the digits read so far.
  value = 0;
  for (int i = start; i < start + count; ++i) {
    const int unit = text.At(i);
    if (unit < '0' || unit > '9') return false;
    value = value * 10 + (unit - '0');
  }
  return true;
}

}  // namespace

// ---- GregorianDate

bool GregorianDate::operator==(const GregorianDate& other) const {
  // Four bytes of year, four one-byte fields and an eight-byte double make 16. Padding would bring
  // stray bytes into memcmp. Comparing bits means that 0.0 and -0.0 seconds differ.
  static_assert(sizeof(GregorianDate) == 16, "the record is 16 bytes without padding");
  return std::memcmp(this, &other, sizeof(GregorianDate)) == 0;
}

// ---- DateTimeParts

DateTimeParts::DateTimeParts(uint32_t year_, uint8_t month_, uint8_t day_, uint8_t hour_,
                             uint8_t minute_, uint8_t second_, uint16_t millisecond_)
    : year(year_),
      month(month_),
      day(day_),
      hour(hour_),
      minute(minute_),
      second(second_),
      millisecond(millisecond_) {}

DateTimeParts DateTimeParts::Make(int64_t year, int64_t month, int64_t day, int64_t hour,
                                  int64_t minute, int64_t second, int64_t millisecond) {
  // The ranges are tested on the wide integers, before the casts: a month of 257 cast first would
  // become 1. DaysInMonth is reached only with a valid year and month.
  if (!IsValidYear(year) || month < 1 || month > 12 || day < 1 ||
      day > DateTime::DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 59 || millisecond < 0 || millisecond > 999)
    return DateTimeParts();
  return DateTimeParts(static_cast<uint32_t>(year), static_cast<uint8_t>(month),
                       static_cast<uint8_t>(day), static_cast<uint8_t>(hour),
                       static_cast<uint8_t>(minute), static_cast<uint8_t>(second),
                       static_cast<uint16_t>(millisecond));
}

GregorianDate DateTimeParts::ToGregorianDate() const {
  GregorianDate date;
  date.year = static_cast<int32_t>(year);
  date.month = static_cast<int8_t>(month);
  date.day = static_cast<int8_t>(day);
  date.hour = static_cast<int8_t>(hour);
  date.minute = static_cast<int8_t>(minute);
  date.second = second + millisecond / 1000.0;
  return date;
}

DateTimeParts DateTimeParts::FromGregorianDate(const GregorianDate& date) {
  // Rounds to the nearest millisecond: 12.3456 seconds give 12346.1, so 12 s and 346 ms. The upper
  // cap comes before the cast because converting a double that does not fit the integer is
  // undefined.
  const double scaled = date.second * 1000.0 + 0.5;
  uint64_t milliseconds = 0;
  if (scaled >= 4294967295.0)
    milliseconds = 4294967295u;
  else if (scaled > 0.0)  // NaN and negatives give 0
    milliseconds = static_cast<uint64_t>(scaled);
  // Holds the time within its minute without a carry: 59.9996 seconds would round to 60000 and
  // become 59.999.
  if (milliseconds > 59999) milliseconds = 59999;
  return Make(date.year, date.month, date.day, date.hour, date.minute,
              static_cast<int64_t>(milliseconds / 1000), static_cast<int64_t>(milliseconds % 1000));
}

// ---- DateTime

DateTime::DateTime(double seconds) : m_value(Checked(seconds)) {}

bool DateTime::IsInvalid() const { return m_value == std::numeric_limits<double>::infinity(); }

int DateTime::Compare(const DateTime& other) const {
  // An invalid value sorts after all finite ones and equals another invalid one. NaN fails both
  // tests and so compares as 0 with everything.
  if (m_value < other.m_value) return -1;
  if (m_value > other.m_value) return 1;
  return 0;
}

DateTime DateTime::Now() { return DateTime(host::Now()); }

uint64_t DateTime::NowMilliseconds() { return Now().ToMilliseconds(); }

uint64_t DateTime::ToMilliseconds() const {
  // Unusable values give 0, which is also the result for the reference instant itself.
  if (!IsUsable(m_value)) return 0;
  // Goes through int64_t because a negative double has no defined conversion to an unsigned type.
  // Instants before 2001 wrap: -1 second becomes 2^64 - 1000.
  return static_cast<uint64_t>(static_cast<int64_t>(m_value * 1000.0));
}

DateTime DateTime::AddMilliseconds(int64_t count) const {
  if (IsInvalid()) return *this;
  // The constructor repeats the range test, so stepping past either end gives an invalid DateTime.
  return DateTime(m_value + static_cast<double>(count) / 1000.0);
}

DateTime DateTime::SubtractMilliseconds(int64_t count) const {
  // INT64_MIN has no negation; one millisecond is nothing against the range.
  return AddMilliseconds(count == INT64_MIN ? INT64_MAX : -count);
}

int DateTime::DayOfWeek() const {
  if (!IsUsable(m_value)) return 0;
  // floor puts times before 2001 on the right day where truncation would not. For -1 second, days
  // is -1, (-1 % 7 + 7) % 7 is 6, and the result is 7, a Sunday; 0 is kept for unusable values.
  const int64_t days = static_cast<int64_t>(std::floor(m_value / kSecondsPerDay));
  return static_cast<int>(((days % 7) + 7) % 7) + 1;  // 2001-01-01 was a Monday
}

GregorianDate DateTime::ToGregorianDate() const {
  GregorianDate date;
  if (!IsUsable(m_value)) return date;
  // Splits into whole days and a non-negative rest: -1 second gives day -1 and rest 86399, which
  // is 23:59:59 on 2000-12-31.
  int64_t days = static_cast<int64_t>(std::floor(m_value / kSecondsPerDay));
  double rest = m_value - static_cast<double>(days) * kSecondsPerDay;
  if (rest >= kSecondsPerDay) {  // a tiny negative value rounds up to a whole day
    days += 1;
    rest -= kSecondsPerDay;
  }
  if (rest < 0.0) rest = 0.0;
  int64_t year = 0, month = 0, day = 0;
  CivilFromDays(days, year, month, day);
  int hour = static_cast<int>(rest / 3600.0);
  // The cap keeps the hour in range even if the division rounds up; the minute below has the same
  // guard.
  if (hour > 23) hour = 23;
  rest -= hour * 3600.0;
  int minute = static_cast<int>(rest / 60.0);
  if (minute > 59) minute = 59;
  rest -= minute * 60.0;
  date.year = static_cast<int32_t>(year);
  date.month = static_cast<int8_t>(month);
  date.day = static_cast<int8_t>(day);
  date.hour = static_cast<int8_t>(hour);
  date.minute = static_cast<int8_t>(minute);
  date.second = rest;
  return date;
}

DateTime DateTime::FromGregorianDate(const GregorianDate& date) {
  // The fields are not checked one by one but summed, so hour 24 lands on the next day's midnight.
  // Only the total meets the range test.
  const int64_t days = DaysFromCivil(date.year, date.month, date.day);
  const int64_t seconds = days * 86400 + date.hour * 3600 + date.minute * 60;
  return DateTime(static_cast<double>(seconds) + date.second);
}

DateTimeParts DateTime::ToParts() const {
  if (!IsUsable(m_value)) return DateTimeParts();
  return DateTimeParts::FromGregorianDate(ToGregorianDate());
}

DateTime DateTime::FromParts(const DateTimeParts& parts) {
  if (parts.IsInvalid()) return DateTime();
  const int64_t days = DaysFromCivil(parts.year, parts.month, parts.day);
  // Whole seconds are summed as integers, so the fraction is the only inexact part.
  const int64_t seconds = days * 86400 + parts.hour * 3600 + parts.minute * 60 + parts.second;
  return DateTime(static_cast<double>(seconds) + parts.millisecond / 1000.0);
}

DateTime DateTime::StartOfYear() const {
  const DateTimeParts p = ToParts();
  if (p.IsInvalid()) return DateTime();
  // Make and FromParts rebuild the value from chosen fields; the other start and end methods
  // follow the same pattern.
  return FromParts(DateTimeParts::Make(p.year, 1, 1, 0, 0, 0, 0));
}

DateTime DateTime::EndOfYear() const {
  const DateTimeParts p = ToParts();
  if (p.IsInvalid()) return DateTime();
  // The end is the last whole millisecond, so an instant in the final fraction of the year after
  // .999 is later than this.
  return FromParts(DateTimeParts::Make(p.year, 12, 31, 23, 59, 59, 999));
}

DateTime DateTime::StartOfMonth() const {
  const DateTimeParts p = ToParts();
  if (p.IsInvalid()) return DateTime();
  return FromParts(DateTimeParts::Make(p.year, p.month, 1, 0, 0, 0, 0));
}

DateTime DateTime::EndOfMonth() const {
  const DateTimeParts p = ToParts();
  if (p.IsInvalid()) return DateTime();
  // The last day depends on the year: any instant in February 2024 gives the 29th at 23:59:59.999.
  return FromParts(
      DateTimeParts::Make(p.year, p.month, DaysInMonth(p.year, p.month), 23, 59, 59, 999));
}

DateTime DateTime::StartOfDay() const {
  const DateTimeParts p = ToParts();
  if (p.IsInvalid()) return DateTime();
  return FromParts(DateTimeParts::Make(p.year, p.month, p.day, 0, 0, 0, 0));
}

DateTime DateTime::EndOfDay() const {
  const DateTimeParts p = ToParts();
  if (p.IsInvalid()) return DateTime();
  return FromParts(DateTimeParts::Make(p.year, p.month, p.day, 23, 59, 59, 999));
}

String DateTime::ToIsoText(unsigned flags, const TimeZone& zone) const {
  const bool withDate = (flags & IsoFlags::OmitDate) == 0;
  const bool withTime = (flags & IsoFlags::OmitTime) == 0;
  // A null zone gives empty text even when the flags leave the offset out.
  if (IsInvalid() || (!withDate && !withTime) || zone.IsNull()) return String();
  // The fields are printed as the value stands: zone supplies only the offset text at the end and
  // does not shift them.
  const DateTimeParts p = ToParts();
  // Year 0 only comes from NaN, which has no digits to print.
  if (p.IsInvalid() || p.year > 9999 || p.month > 12 || p.day > 31 || p.hour > 23 ||
      p.minute > 59 || p.second > 59 || p.millisecond > 999)
    return String();
  char buffer[48];
  std::string text;
  if (withDate) {
    std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u", unsigned{p.year}, unsigned{p.month},
                  unsigned{p.day});
    text += buffer;
  }
  if (withDate && withTime) text += (flags & IsoFlags::BlankSeparator) ? ' ' : 'T';
  if (withTime) {
    std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u", unsigned{p.hour}, unsigned{p.minute},
                  unsigned{p.second});
    text += buffer;
    if ((flags & IsoFlags::OmitMilliseconds) == 0) {
      std::snprintf(buffer, sizeof buffer, ".%03u", unsigned{p.millisecond});
      text += buffer;
    }
  }
  String result(text.c_str(), static_cast<int>(text.size()));
  // The offset follows a time only; a date alone carries none.
  if (withTime && (flags & IsoFlags::OmitZone) == 0) result = result + zone.OffsetText(flags);
  return result;
}

String DateTime::ToIsoTextUtc(unsigned flags) const { return ToIsoText(flags, TimeZone::Utc()); }

DateTime DateTime::FromIsoText(const String& text, TimeZone& zone) {
  // Reset first and set again only at the very end, so on failure the caller gets a null zone.
  zone = TimeZone();
  const int length = text.Length();
  if (length < 4) return DateTime();
  // Text may stop after the year, month, day, minute, second or fraction; these defaults fill the
  // rest, so "2024-03" means the first of March at midnight.
  int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
  bool roundUp = false;
  int designator = -1;  // where the zone designator starts, when one may follow

  if (!ReadDigits(text, 0, 4, year) || !IsValidYear(year)) return DateTime();
  if (length > 4) {
    if (length < 7 || text.At(4) != '-' || !ReadDigits(text, 5, 2, month) || month < 1 ||
        month > 12)
      return DateTime();
    if (length > 7) {
      if (length < 10 || text.At(7) != '-' || !ReadDigits(text, 8, 2, day) || day < 1 ||
          day > 31)
        return DateTime();
      if (length > 10) {
        if (length < 16 || text.At(10) != 'T' || text.At(13) != ':' ||
            !ReadDigits(text, 11, 2, hour) || hour > 23 || !ReadDigits(text, 14, 2, minute) ||
            minute > 59)
          return DateTime();
        designator = 16;
        // After the minutes a colon must introduce seconds; anything else is left for the zone
        // designator.
        if (length > 16 && text.At(16) == ':') {
          if (length < 19 || !ReadDigits(text, 17, 2, second) || second > 59) return DateTime();
          designator = 19;
          if (length > 19 && (text.At(19) == '.' || text.At(19) == ',')) {
            int index = 20;
            int digits = 0;
            // Three digits are kept, the fourth decides the rounding and later ones are only
            // skipped. ".1235" gives 123 with roundUp set, and ".5" gives 5, which the padding
            // loop makes 500.
            while (index < length && text.At(index) >= '0' && text.At(index) <= '9') {
              const int digit = text.At(index) - '0';
              if (digits < 3)
                millisecond = millisecond * 10 + digit;
              else if (digits == 3)
                roundUp = digit >= 5;
              ++digits;
              ++index;
            }
            if (digits == 0) return DateTime();
            for (int missing = digits; missing < 3; ++missing) millisecond *= 10;
            designator = index;
          }
        }
      }
    }
  }

  // Text without a designator counts as UTC. A designator is handed back through zone and does not
  // shift the returned value.
  TimeZone found = TimeZone::Utc();
  if (designator >= 0 && designator < length) {
    found = TimeZone::FromOffsetText(text.Substring(designator));
    if (found.IsNull()) return DateTime();
  }
  // The parser let any day up to 31 through; Make applies the real month length, so 2023-02-30
  // fails here.
  DateTime result =
      FromParts(DateTimeParts::Make(year, month, day, hour, minute, second, millisecond));
  // Added to the finished instant so that it carries: 23:59:59.9996 becomes midnight of the next
  // day.
  if (roundUp) result = result.AddMilliseconds(1);
  if (result.IsInvalid()) return result;
  zone = found;
  return result;
}

DateTime DateTime::FromIsoTextUtc(const String& text) {
  TimeZone zone;
  return FromIsoText(text, zone);
}

DaylightRule DateTime::ToRuleParts() const {
  const DateTimeParts p = ToParts();
  if (IsInvalid() || p.IsInvalid()) return DaylightRule();
  DaylightRule rule;
  rule.minute = p.minute;
  rule.hour = p.hour;
  rule.dayOfWeek = DayOfWeek();
  // Counts blocks of seven days from the first of the month: days 1 to 7 give 1, day 15 gives 3,
  // day 31 gives 5.
  rule.week = (p.day - 1) / 7 + 1;
  rule.month = p.month;
  return rule;
}

bool DateTime::IsLeapYear(int64_t year) {
  // Years outside 1601 to 9999 are reported as not leap whatever the rule says. Within it, 1900 is
  // not leap and 2000 is.
  if (!IsValidYear(year)) return false;
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::DaysInMonth(int64_t year, int64_t month) {
  // 0 marks a bad year or month, and keeps kDays from being read out of bounds.
  if (!IsValidYear(year) || month < 1 || month > 12) return 0;
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[month - 1];
}

// ---- Localized text

namespace {

struct DateFormatCloser {
  void operator()(UDateFormat* format) const { udat_close(format); }
};

UDateFormatStyle StyleOf(unsigned flags) {
  // Omit wins over Short when both are set; neither means the long style.
  if (flags & LocalizedTextFlags::Omit) return UDAT_NONE;
  return (flags & LocalizedTextFlags::Short) ? UDAT_SHORT : UDAT_LONG;
}

}  // namespace

String DateTime::ToLocalizedText(const Locale& locale, unsigned dateFlags, unsigned timeFlags) const {
  if (IsInvalid() || locale.IsNull()) return String();
  const UDateFormatStyle dateStyle = StyleOf(dateFlags);
  const UDateFormatStyle timeStyle = StyleOf(timeFlags);
  if (dateStyle == UDAT_NONE && timeStyle == UDAT_NONE) return String();

  // The default zone by name, so ICU's own idea of it never matters.
  const TimeZone local = TimeZone::Local();
  const String zone = String::FromCFString(cf::CFTimeZoneGetName(local.ToCFTimeZone()));
  UErrorCode status = U_ZERO_ERROR;
  // udat_open takes the time style before the date style. The closer frees the formatter on every
  // return path.
  std::unique_ptr<UDateFormat, DateFormatCloser> format(
      udat_open(timeStyle, dateStyle, IcuLocaleName(locale), zone.IsEmpty() ? nullptr : zone.Units(),
                zone.Length(), nullptr, -1, &status));
  if (U_FAILURE(status) || !format) return String();
  // UDate counts milliseconds from 1970, hence the shift and the factor. ICU then applies the
  // zone, so the value is read as a UTC instant, unlike in ToIsoText.
  const UDate when = (m_value + host::kReferenceDateUnixSeconds) * 1000.0;
  UChar buffer[256];
  const int32_t length = udat_format(format.get(), when, buffer, 256, nullptr, &status);
  // Text longer than 256 units is an ICU error, and text of exactly 256 raises the warning; both
  // give an empty String and not a cut one.
  if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || length <= 0) return String();
  return String::FromUtf16(buffer, length);
}

}  // namespace Ryx
