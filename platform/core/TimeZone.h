#pragma once
// Time zones: the system's local zone or a named one (a Core Foundation zone of
// port/cf, over ICU's zone data), or a fixed offset from UTC with optional daylight-saving rules of
// its own in the POSIX manner Mm.w.d/hh:mm. A handle shares one immutable record
// (atomic count), so handles may be copied and read from several threads.
//
// Zones without rules of their own (every named and local zone) answer
// OffsetMinutes at DateTime::Now (the zone's current offset, daylight saving
// included), not at the +infinity StandardTimeReference they have.

#include <cstdint>

#include "platform/core/Array.h"
#include "platform/core/DateTime.h"
#include "platform/core/String.h"
#include "port/cf/CFTimeZone.h"

namespace Ryx {

// A yearly instant, in UTC digits: the week-th `dayOfWeek` of `month` at
// hour:minute. All zero is invalid; build with designated initialisers, e.g.
// {.minute = 0, .hour = 1, .dayOfWeek = 7, .week = 5, .month = 3}.
struct DaylightRule {
  uint8_t minute = 0;     // 0..59
  uint8_t hour = 0;       // 0..23
  int32_t dayOfWeek = 0;  // 1 Monday .. 7 Sunday
  int32_t week = 0;       // 1..4, 5 (or more) for the last
  uint8_t month = 0;      // 1..12

  bool operator==(const DaylightRule&) const = default;
  // By InstantThisYear (invalid rules last).
  bool operator<(const DaylightRule& other) const;

  bool IsInvalid() const;
  // "M%d.%d.%d/%02d:%02d:00" with Sunday written as 0, e.g. M3.2.0/02:00:00;
  // empty for an invalid rule.
  String ToText() const;
  // Mm.w.d[/hh:mm[:ss]] (time 02:00 when absent); anything else gives all zero.
  static DaylightRule Parse(const String& text);
  // Invalid for an invalid rule (or year).
  DateTime InstantInYear(int64_t year) const;
  DateTime InstantThisYear() const;  // the current UTC year
};

class TimeZone {
 public:
  // Fixed offsets lie within -OffsetLimit..OffsetLimit minutes.
  static constexpr int OffsetLimit = 1080;

  TimeZone() = default;  // null
  TimeZone(const TimeZone& other);
  TimeZone(TimeZone&& other) noexcept : m_record(other.m_record) { other.m_record = nullptr; }
  TimeZone& operator=(const TimeZone& other);
  TimeZone& operator=(TimeZone&& other) noexcept;
  ~TimeZone();

  bool IsNull() const { return m_record == nullptr; }
  // The zone's base Core Foundation zone; the caller does not own it. Null for
  // a null zone.
  cf::CFTimeZoneRef ToCFTimeZone() const;

  // ---- Construction (a null zone on failure)
  // The system's default zone (see SetDefaultName).
  static TimeZone Local();
  // A tz database name such as "Europe/Berlin"; null for a name ICU does not know.
  static TimeZone FromName(const String& name);
  // An existing Core Foundation zone, retained, without rules of its own; null
  // for null.
  explicit TimeZone(cf::CFTimeZoneRef zone);
  // The non-empty names of every zone ICU knows.
  static Array<String> KnownNames();
  // Null when exactly one rule is valid, when both are valid and equal, or when the
  // offset lies outside -1080..1080. The rules and the bias are kept only when the
  // bias is not 0 and both rules are valid.
  static TimeZone FromOffset(int offsetMinutes, const DaylightRule& start = {},
                             const DaylightRule& end = {}, int16_t biasMinutes = 0);
  static TimeZone Utc();
  // "Z", or +h, +hh, +h:mm, +hh:mm (and the same with "-").
  static TimeZone FromOffsetText(const String& text, const DaylightRule& start = {},
                                 const DaylightRule& end = {}, int16_t biasMinutes = 0);
  // "UTC", or "UTC" and six characters of FromOffsetText (UTC+05:30).
  static TimeZone FromUtcText(const String& text, const DaylightRule& start = {},
                              const DaylightRule& end = {}, int16_t biasMinutes = 0);

  // ---- Queries (a null zone gives 0, false, invalid rules or the empty string)
  // The standard offset from UTC (see the note at the top).
  int16_t OffsetMinutes() const;
  // One day after the end (standard) or start (daylight) rule's instant in the
  // current UTC year; invalid for a zone without rules.
  DateTime StandardTimeReference() const;
  DateTime DaylightTimeReference() const;
  DaylightRule DaylightStartRule() const;
  DaylightRule DaylightEndRule() const;
  int16_t DaylightBias() const;

  bool IsDaylightSavingTimeUtc(const DateTime& utc) const;
  // For a wall-clock time: the hour skipped at the start is standard time, the
  // hour repeated at the end daylight time.
  bool IsDaylightSavingTime(const DateTime& wallClock) const;
  // OffsetMinutes, plus the bias when IsDaylightSavingTime holds.
  int16_t OffsetMinutesAt(const DateTime& wallClock) const;

  // Moves a wall-clock value from one zone's clock to another's.
  static DateTime Convert(const DateTime& dateTime, const TimeZone& from, const TimeZone& to);
  static DateTime NowIn(const TimeZone& zone);
  static DateTime LocalNow();

  // A null zone on the left equals only a null zone; on the right it reads as
  // offset 0, invalid rules and bias 0.
  bool operator==(const TimeZone& other) const;
  bool operator!=(const TimeZone& other) const { return !(*this == other); }

  // "Z" for a zero offset; else +hh, or +hh:mm when there are minutes or flag 8
  // (IsoFlags) is set; flag 16 adds the bias.
  String OffsetText(unsigned flags = 0) const;
  // "UTC" for a zero offset, else "UTC" and the offset text with minutes
  // (UTC+05:30, UTC-08:00).
  String ToText(bool withBias = false) const;

  // ---- The default zone (what the Mac's CFTimeZoneCopyDefault answers)
  // The default zone (and with it ICU's) is always set by us, never from the TZ
  // variable. On first
  // use it comes from the machine root's /etc/timezone, else the target of its
  // /etc/localtime link, else UTC. Test hook: a known name sets it and gives true;
  // the empty name reads the machine root again.
  static bool SetDefaultName(const String& name);

 private:
  struct Record;
  // Takes over a new record; a function, not a constructor, so that
  // TimeZone(nullptr) is the one taking a CF zone.
  static TimeZone Adopt(Record* record);

  Record* m_record = nullptr;
};

}  // namespace Ryx
