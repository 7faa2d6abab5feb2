#pragma once
// A point in time: seconds since 2001-01-01 00:00:00 UTC in one double, restricted
// to the years 1601 to 9999 (proleptic Gregorian); +infinity is the invalid value.
// A date-time that belongs to a time zone holds that zone's wall-clock time as if
// it were UTC; Ryx::TimeZone::Convert moves values between zones.
// Ryx::DateTime::Now reads the process-wide clock of port/clock/Clock.h.

#include <cstdint>
#include <limits>

#include "platform/core/String.h"

namespace Ryx {

class Locale;
class TimeZone;
struct DaylightRule;

// Flags of DateTime::ToIsoText and TimeZone::OffsetText.
namespace IsoFlags {
inline constexpr unsigned OmitDate = 1;
inline constexpr unsigned OmitTime = 2;
inline constexpr unsigned OmitMilliseconds = 4;
inline constexpr unsigned AlwaysOffsetMinutes = 8;
inline constexpr unsigned AddDaylightBias = 16;
inline constexpr unsigned OmitZone = 32;
inline constexpr unsigned BlankSeparator = 64;
}  // namespace IsoFlags

// The date and the time flags of DateTime::ToLocalizedText: neither flag is
// the long style; Omit wins over Short.
namespace LocalizedTextFlags {
inline constexpr unsigned Short = 1;
inline constexpr unsigned Omit = 2;
}  // namespace LocalizedTextFlags

// The Core Foundation Gregorian date record (16 bytes, compared byte-wise).
struct GregorianDate {
  int32_t year = 0;
  int8_t month = 0;
  int8_t day = 0;
  int8_t hour = 0;
  int8_t minute = 0;
  double second = 0.0;

  bool operator==(const GregorianDate& other) const;
};

// Broken-down UTC (or wall-clock) digits; year 0 marks invalid parts.
struct DateTimeParts {
  uint32_t year = 0;        // 1601..9999
  uint8_t month = 0;        // 1..12
  uint8_t day = 0;          // 1..days in the month
  uint8_t hour = 0;         // 0..23
  uint8_t minute = 0;       // 0..59
  uint8_t second = 0;       // 0..59
  uint16_t millisecond = 0; // 0..999

  DateTimeParts() = default;
  // Stores the seven values unchanged.
  DateTimeParts(uint32_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                uint8_t second, uint16_t millisecond);
  // All fields 0 when any field is out of range (the day checked against the month).
  static DateTimeParts Make(int64_t year, int64_t month, int64_t day, int64_t hour,
                            int64_t minute, int64_t second, int64_t millisecond);

  bool IsInvalid() const { return year == 0; }
  bool operator==(const DateTimeParts&) const = default;

  GregorianDate ToGregorianDate() const;
  // Milliseconds = seconds x 1000 + 0.5, truncated, clamped to 0..59999, then
  // through Make.
  static DateTimeParts FromGregorianDate(const GregorianDate& date);
};

class DateTime {
 public:
  // -12622780800.0 is 1601-01-01 00:00:00.000; 252423993599.999 is
  // 9999-12-31 23:59:59.999.
  static constexpr double MinSeconds = -12622780800.0;
  static constexpr double MaxSeconds = 252423993599.999;

  DateTime() = default;  // invalid
  // Outside MinSeconds..MaxSeconds gives the invalid value; NaN stays.
  explicit DateTime(double seconds);

  double Seconds() const { return m_value; }
  bool IsInvalid() const;
  // -1 less, 1 greater, else 0 (NaN compares equal).
  int Compare(const DateTime& other) const;
  bool operator==(const DateTime& other) const { return Compare(other) == 0; }
  bool operator!=(const DateTime& other) const { return Compare(other) != 0; }
  bool operator<(const DateTime& other) const { return Compare(other) < 0; }
  bool operator>(const DateTime& other) const { return Compare(other) > 0; }
  bool operator<=(const DateTime& other) const { return Compare(other) <= 0; }
  bool operator>=(const DateTime& other) const { return Compare(other) >= 0; }

  static DateTime MinValue() { return DateTime(MinSeconds); }
  static DateTime MaxValue() { return DateTime(MaxSeconds); }

  // The current clock (host::Now) through the range check.
  static DateTime Now();
  // Seconds x 1000 truncated toward zero (wrapping below zero); 0 for an invalid
  // value or NaN.
  static uint64_t NowMilliseconds();
  uint64_t ToMilliseconds() const;

  // value + count / 1000 through the range check; invalid stays invalid.
  DateTime AddMilliseconds(int64_t count) const;
  DateTime SubtractMilliseconds(int64_t count) const;

  // 1 Monday .. 7 Sunday in UTC; 0 for an invalid value (or NaN).
  int DayOfWeek() const;

  // All-zero parts for an invalid value (or NaN).
  DateTimeParts ToParts() const;
  // Invalid for year-0 parts; otherwise through the range check.
  static DateTime FromParts(const DateTimeParts& parts);
  GregorianDate ToGregorianDate() const;  // all zero for an invalid value
  static DateTime FromGregorianDate(const GregorianDate& date);

  DateTime StartOfYear() const;   // January 1, 00:00:00.000
  DateTime EndOfYear() const;     // December 31, 23:59:59.999
  DateTime StartOfMonth() const;  // day 1, 00:00:00.000
  DateTime EndOfMonth() const;    // last day, 23:59:59.999
  DateTime StartOfDay() const;    // 00:00:00.000
  DateTime EndOfDay() const;      // 23:59:59.999

  // ISO 8601 (IsoFlags); the digits are the value's own, the zone only gives the
  // suffix. Empty for an invalid value, flags 1 and 2 together, or a null zone.
  String ToIsoText(unsigned flags, const TimeZone& zone) const;
  String ToIsoTextUtc(unsigned flags = 0) const;
  // The reverse; `zone` is cleared first and, on success, holds the designator's
  // zone (UTC when there is none). Every digit group must hold digits only.
  static DateTime FromIsoText(const String& text, TimeZone& zone);
  static DateTime FromIsoTextUtc(const String& text);

  // The value as the locale writes dates and times, in the default zone
  // (TimeZone::Local), each part in the style its flags ask for
  // (LocalizedTextFlags). Empty for an invalid value, a null locale, both
  // parts omitted, or a formatter that fails.
  String ToLocalizedText(const Locale& locale, unsigned dateFlags, unsigned timeFlags) const;

  // The value as a daylight-saving rule: minute, hour, DayOfWeek, week of the
  // month (day - 1) / 7 + 1, month; all zero for an invalid value.
  DaylightRule ToRuleParts() const;

  // False outside 1601..9999.
  static bool IsLeapYear(int64_t year);
  // 0 for a year outside 1601..9999 or a month outside 1..12.
  static int DaysInMonth(int64_t year, int64_t month);

 private:
  double m_value = std::numeric_limits<double>::infinity();
};

}  // namespace Ryx
