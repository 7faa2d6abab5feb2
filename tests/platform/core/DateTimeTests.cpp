// Date-times, their parts and texts, and time spans.

#include "platform/core/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/core/ByteArray.h"
#include "platform/core/Locale.h"
#include "platform/core/TimeSpan.h"
#include "platform/core/TimeZone.h"
#include "port/clock/Clock.h"
#include "tests/platform/core/DateTestSupport.h"

namespace {

using Ryx::DateTime;
using Ryx::DateTimeParts;
using Ryx::String;
using Ryx::TimeSpan;
using Ryx::TimeZone;
using test::dates::At;
using test::dates::Utf8;

// NaN makes ordered comparisons such as < and > false, so it slips past a range test built from
// them. The test that uses it pins down what each operation answers then.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Seconds since 2001-01-01 UTC of a few instants (computed outside this code).
constexpr double k20100304T050607 = 289371967.0;
// Adding 0.25 to this value stays exact in a double, so the clock test can compare with EXPECT_EQ
// instead of a tolerance.
constexpr double k20100701T123015 = 299680215.0;

// The checks are EXPECT, not ASSERT, so one wrong field does not hide the others: a date that is
// off by a day shows which of day, month and year moved.
void ExpectParts(const DateTimeParts& p, unsigned year, unsigned month, unsigned day,
                 unsigned hour, unsigned minute, unsigned second, unsigned millisecond) {
  EXPECT_EQ(p.year, year);
  EXPECT_EQ(p.month, month);
  EXPECT_EQ(p.day, day);
  EXPECT_EQ(p.hour, hour);
  EXPECT_EQ(p.minute, minute);
  EXPECT_EQ(p.second, second);
  EXPECT_EQ(p.millisecond, millisecond);
}

// ---- Range and comparison

TEST(DateTime, Bounds) {
  // A default-constructed value is the invalid one. The lower bound is 400 years before
  // 2001-01-01: 146097 days * 86400 = 12622780800 seconds. The upper bound is one millisecond
  // before 10000-01-01.
  EXPECT_TRUE(DateTime().IsInvalid());
  EXPECT_EQ(DateTime::MinValue().Seconds(), -12622780800.0);
  EXPECT_EQ(DateTime::MaxValue().Seconds(), 252423993599.999);

  const DateTime first(-12622780800.0);
  EXPECT_FALSE(first.IsInvalid());
  ExpectParts(first.ToParts(), 1601, 1, 1, 0, 0, 0, 0);
  // Both limits are tight: one millisecond below the first instant is already invalid, and so is
  // the full second after 23:59:59.999 on the last day.
  EXPECT_TRUE(DateTime(-12622780800.001).IsInvalid());
  EXPECT_TRUE(DateTime(252423993600.0).IsInvalid());  // 10000-01-01
  EXPECT_TRUE(DateTime(-std::numeric_limits<double>::infinity()).IsInvalid());
  ExpectParts(DateTime::MaxValue().ToParts(), 9999, 12, 31, 23, 59, 59, 999);
  EXPECT_EQ(At(9999, 12, 31, 23, 59, 59, 999).Seconds(), 252423993599.999);

  // Arithmetic and conversions go through the same test.
  EXPECT_TRUE(DateTime::MaxValue().AddMilliseconds(1).IsInvalid());
  EXPECT_TRUE(DateTime::MinValue().SubtractMilliseconds(1).IsInvalid());
  // An invalid value stays invalid under arithmetic. Subtracting a second must not bring it back
  // into the range.
  EXPECT_TRUE(DateTime().AddMilliseconds(-1000).IsInvalid());
  EXPECT_EQ(DateTime(10.0).AddMilliseconds(1500).Seconds(), 11.5);
  EXPECT_EQ(DateTime(10.0).SubtractMilliseconds(1500).Seconds(), 8.5);
  // INT64_MIN has no positive counterpart in int64_t, so subtraction cannot be done by negating
  // the argument first. The true result, about 9.2e15 seconds, lies far above the upper bound.
  EXPECT_TRUE(DateTime(0.0).SubtractMilliseconds(INT64_MIN).IsInvalid());
}

// IsInvalid() alone does not catch NaN, and Compare() calls it equal to whatever it meets here, so
// sorting or searching cannot rely on it. The conversions answer as they do for an invalid value:
// invalid parts, day 0, 0 milliseconds, empty text.
TEST(DateTime, NaNPassesTheRangeTestAndComparesEqual) {
  const DateTime nan(kNaN);
  EXPECT_FALSE(nan.IsInvalid());
  EXPECT_TRUE(std::isnan(nan.Seconds()));
  EXPECT_EQ(nan.Compare(DateTime(5.0)), 0);
  EXPECT_EQ(DateTime(5.0).Compare(nan), 0);
  EXPECT_TRUE(nan.ToParts().IsInvalid());
  EXPECT_EQ(nan.DayOfWeek(), 0);
  EXPECT_EQ(nan.ToMilliseconds(), 0u);
  EXPECT_EQ(nan.ToIsoTextUtc(), String());
}

// The result is exactly -1, 0 or 1. Invalid values sort after the valid ones and equal each other,
// which differs from NaN's usual behaviour in floating-point comparison.
TEST(DateTime, Compare) {
  EXPECT_EQ(DateTime(1.0).Compare(DateTime(2.0)), -1);
  EXPECT_EQ(DateTime(2.0).Compare(DateTime(1.0)), 1);
  EXPECT_EQ(DateTime(2.0).Compare(DateTime(2.0)), 0);
  EXPECT_EQ(DateTime(2.0).Compare(DateTime()), -1);  // invalid is +infinity
  EXPECT_TRUE(DateTime() == DateTime());
  EXPECT_TRUE(DateTime(1.0) < DateTime(1.5));
}

// ---- Calendar

TEST(DateTime, LeapYearsAndMonthLengths) {
  // The range 1601 to 9999 comes before the calendar rule: 1600 and 10000 are divisible by 400 yet
  // give false. Inside the range, 1900 fails as a century and 2000 passes.
  struct Case {
    int year;
    bool leap;
  } cases[] = {{2000, true}, {1900, false}, {2004, true}, {2010, false}, {1600, false},
               {1601, false}, {1604, true}, {9996, true}, {10000, false}, {0, false}};
  for (const Case& c : cases) EXPECT_EQ(DateTime::IsLeapYear(c.year), c.leap) << c.year;

  // A month outside 1 to 12 or a year outside the range yields 0 days, so a day number checked
  // against this length is refused too.
  struct Month {
    int year, month, days;
  } months[] = {{2010, 1, 31}, {2010, 2, 28}, {2012, 2, 29}, {2000, 2, 29}, {1900, 2, 28},
                {2010, 4, 30}, {2010, 6, 30}, {2010, 9, 30}, {2010, 11, 30}, {2010, 12, 31},
                {2010, 0, 0},  {2010, 13, 0}, {1600, 1, 0},  {10000, 1, 0}};
  for (const Month& m : months)
    EXPECT_EQ(DateTime::DaysInMonth(m.year, m.month), m.days) << m.year << "-" << m.month;
}

// Validation is all or nothing. One field out of range gives default parts, with no clamping and
// no carry: second 60 does not become the next minute, and 29 February 1900 does not become 1
// March.
TEST(DateTimeParts, MakeValidates) {
  EXPECT_FALSE(DateTimeParts::Make(2000, 2, 29, 0, 0, 0, 0).IsInvalid());
  struct Case {
    int year, month, day, hour, minute, second, millisecond;
  } bad[] = {{1900, 2, 29, 0, 0, 0, 0},  {1600, 1, 1, 0, 0, 0, 0},   {2010, 1, 1, 0, 0, 0, 1000},
             {10000, 1, 1, 0, 0, 0, 0},  {2010, 0, 1, 0, 0, 0, 0},   {2010, 13, 1, 0, 0, 0, 0},
             {2010, 4, 31, 0, 0, 0, 0},  {2010, 1, 0, 0, 0, 0, 0},   {2010, 1, 1, 24, 0, 0, 0},
             {2010, 1, 1, 0, 60, 0, 0},  {2010, 1, 1, 0, 0, 60, 0},  {2010, 1, 1, -1, 0, 0, 0}};
  for (const Case& c : bad) {
    const DateTimeParts p =
        DateTimeParts::Make(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond);
    // Comparing with default parts is stricter than IsInvalid(): it also shows that the good
    // fields of a bad input are not kept.
    EXPECT_TRUE(p == DateTimeParts()) << c.year << "-" << c.month << "-" << c.day;
  }
  // The plain constructor stores what it is given.
  const DateTimeParts raw(1234, 77, 0, 99, 0, 0, 5000);
  // Parts built this way can hold a month of 77, so code that needs checked fields has to go
  // through Make().
  EXPECT_EQ(raw.month, 77);
  EXPECT_EQ(raw.millisecond, 5000);
  EXPECT_TRUE(DateTime::FromParts(DateTimeParts()).IsInvalid());
}

// Days of the week run from Monday = 1 to Sunday = 7. Second 0 is a Monday, and one second earlier
// is Sunday, 31 December 2000. The rows around 29 February 2000 and 1 March 1900 catch errors in
// the leap rule, and the negative ones catch division that rounds towards zero instead of down.
TEST(DateTime, KnownInstants) {
  struct Case {
    double seconds;
    unsigned year, month, day, hour, minute, second, millisecond;
    int dayOfWeek;
  } cases[] = {
      {0.0, 2001, 1, 1, 0, 0, 0, 0, 1},
      {-978307200.0, 1970, 1, 1, 0, 0, 0, 0, 4},
      {-26524800.0, 2000, 2, 29, 0, 0, 0, 0, 2},
      {-26438400.0, 2000, 3, 1, 0, 0, 0, 0, 3},
      {-1.0, 2000, 12, 31, 23, 59, 59, 0, 7},
      {-3182198400.0, 1900, 3, 1, 0, 0, 0, 0, 4},
      {12596256000.0, 2400, 2, 29, 0, 0, 0, 0, 2},
      {k20100304T050607 + 0.089, 2010, 3, 4, 5, 6, 7, 89, 4},
      {-12622780800.0, 1601, 1, 1, 0, 0, 0, 0, 1},
  };
  // Each row is checked in both directions. The way back needs a tolerance because a fraction such
  // as 0.089 has no exact binary form.
  for (const Case& c : cases) {
    const DateTime value(c.seconds);
    ExpectParts(value.ToParts(), c.year, c.month, c.day, c.hour, c.minute, c.second,
                c.millisecond);
    EXPECT_EQ(value.DayOfWeek(), c.dayOfWeek) << c.seconds;
    EXPECT_NEAR(At(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond).Seconds(),
                c.seconds, 1e-6);
  }
  // Day 0 lies outside 1 to 7, so it cannot be mistaken for a real weekday.
  EXPECT_EQ(DateTime().DayOfWeek(), 0);
}

// Every day from 1601 to 9999, counted by a plain walk through the months.
TEST(DateTime, EveryDayOfTheRange) {
  double seconds = -12622780800.0;
  for (int year = 1601; year <= 9999; ++year) {
    for (int month = 1; month <= 12; ++month) {
      // The walk takes its month lengths from DaysInMonth(), so an error there shifts the running
      // seconds against the calendar and shows up on a following day or in the final sum.
      const int days = DateTime::DaysInMonth(year, month);
      for (int day = 1; day <= days; ++day) {
        // Noon is far from both midnights, so a small error in the time of day cannot pass as an
        // error in the date. Whole seconds of this size are exact in a double, which permits the
        // != below.
        const DateTime value(seconds + 43200.0);  // noon
        const DateTimeParts p = value.ToParts();
        if (p.year != unsigned(year) || p.month != month || p.day != day || p.hour != 12 ||
            At(year, month, day, 12).Seconds() != seconds + 43200.0) {
          // One wrong day tends to make the following ones wrong too. Stopping at the first keeps
          // the report short; the loop covers about three million days.
          ADD_FAILURE() << year << "-" << month << "-" << day;
          return;
        }
        seconds += 86400.0;
      }
    }
  }
  // The sum ends at 10000-01-01, the first instant past the range: 3067671 days of 86400 seconds
  // after the start.
  EXPECT_EQ(seconds, 252423993600.0);
}

// Parts round to the nearest millisecond, and the carry may reach the second but not the minute.
// 12.9999 becomes 13.000, while 59.9996 would round to 60.000 and is held at 59.999. The value
// 7.0625 is exact in binary, so it tests a true half: 62.5 milliseconds become 63.
TEST(DateTime, PartsRounding) {
  struct Case {
    double secondsInMinute;
    unsigned second, millisecond;
  } cases[] = {{59.9996, 59, 999}, {59.9994, 59, 999}, {0.0006, 0, 1},
               {0.0004, 0, 0},     {7.0625, 7, 63},    {12.9999, 13, 0}};
  for (const Case& c : cases) {
    // 600 seconds is ten minutes past midnight, so a carry out of the second would show as minute
    // 11.
    const DateTimeParts p = DateTime(600.0 + c.secondsInMinute).ToParts();
    EXPECT_EQ(p.minute, 10) << c.secondsInMinute;
    EXPECT_EQ(p.second, c.second) << c.secondsInMinute;
    EXPECT_EQ(p.millisecond, c.millisecond) << c.secondsInMinute;
  }
  // The clamp keeps the minute: 23:59:59.9996 stays on its day.
  ExpectParts(DateTime(86400.0 - 0.0004).ToParts(), 2001, 1, 1, 23, 59, 59, 999);
  // A tiny negative value belongs to the last second of 2000.
  ExpectParts(DateTime(-1e-9).ToParts(), 2000, 12, 31, 23, 59, 59, 999);
}

// In this record the seconds and milliseconds share one floating-point field: 7 seconds and 89
// milliseconds become 7.089. Going back to parts has to recover 89, although 7.089 is not exact in
// binary.
TEST(DateTime, GregorianRecord) {
  const DateTimeParts parts = DateTimeParts::Make(2010, 3, 4, 5, 6, 7, 89);
  const Ryx::GregorianDate date = parts.ToGregorianDate();
  EXPECT_EQ(date.year, 2010);
  EXPECT_EQ(date.minute, 6);
  EXPECT_DOUBLE_EQ(date.second, 7.089);
  EXPECT_TRUE(DateTimeParts::FromGregorianDate(date) == parts);
  const Ryx::GregorianDate fromValue = DateTime(k20100304T050607 + 0.089).ToGregorianDate();
  EXPECT_EQ(fromValue.day, 4);
  EXPECT_EQ(fromValue.hour, 5);
  // A double near 289 million seconds has steps of about 6e-8, so the fraction taken from the full
  // value is slightly off and needs the tolerance.
  EXPECT_NEAR(fromValue.second, 7.089, 1e-6);
  EXPECT_TRUE(DateTime::FromGregorianDate(date) == At(2010, 3, 4, 5, 6, 7, 89));
  Ryx::GregorianDate other = date;
  // The difference is a tenth of a millisecond. Equality compares the seconds as stored and does
  // not round them to milliseconds first.
  other.second = 7.0891;
  EXPECT_FALSE(other == date);
  EXPECT_TRUE(DateTime().ToGregorianDate() == Ryx::GregorianDate());
}

// An end is the last millisecond of its period, not the start of the next one, so a range built
// from a start and an end is inclusive. The leap year makes EndOfMonth() find the 29th.
TEST(DateTime, Boundaries) {
  const DateTime value = At(2012, 2, 15, 12, 34, 56, 789);
  struct Case {
    DateTime actual, expected;
  } cases[] = {
      {value.StartOfYear(), At(2012, 1, 1)},
      {value.EndOfYear(), At(2012, 12, 31, 23, 59, 59, 999)},
      {value.StartOfMonth(), At(2012, 2, 1)},
      {value.EndOfMonth(), At(2012, 2, 29, 23, 59, 59, 999)},
      {value.StartOfDay(), At(2012, 2, 15)},
      {value.EndOfDay(), At(2012, 2, 15, 23, 59, 59, 999)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual.Seconds(), c.expected.Seconds());
  EXPECT_TRUE(DateTime().StartOfYear().IsInvalid());
  EXPECT_TRUE(DateTime().EndOfDay().IsInvalid());
  // The last day of the range still has a start, although the midnight that follows it is not a
  // valid value.
  EXPECT_EQ(DateTime::MaxValue().StartOfDay().Seconds(), At(9999, 12, 31).Seconds());
}

// Milliseconds are cut off here, whereas ToParts() rounds them. A time before 2001 comes back as a
// negative count in unsigned form: -1.5 seconds gives 2^64 - 1500, so callers must cast to int64_t
// to get the sign. An invalid value gives 0, which cannot be told from 2001-01-01 by the number
// alone.
TEST(DateTime, Milliseconds) {
  EXPECT_EQ(DateTime(1.5).ToMilliseconds(), 1500u);
  EXPECT_EQ(DateTime(1.0009).ToMilliseconds(), 1000u);  // truncated
  EXPECT_EQ(DateTime(-1.5).ToMilliseconds(), static_cast<uint64_t>(int64_t{-1500}));
  EXPECT_EQ(DateTime().ToMilliseconds(), 0u);
}

// The clock is declared before the scope that installs it, so it is destroyed after that scope has
// ended.
TEST(DateTime, NowReadsTheInstalledClock) {
  host::VirtualClock clock(k20100701T123015 + 0.25);
  host::ScopedClock scoped(clock);
  EXPECT_EQ(DateTime::Now().Seconds(), k20100701T123015 + 0.25);
  EXPECT_EQ(DateTime::NowMilliseconds(), uint64_t{299680215250});
  // The sleep moves the virtual clock by 90 minutes: 12:30:15.250 becomes 14:00:15.250.
  host::SleepMilliseconds(90 * 60 * 1000);
  ExpectParts(DateTime::Now().ToParts(), 2010, 7, 1, 14, 0, 15, 250);
  // A clock reading gets the same range test as other values, so Now() can return an invalid
  // date-time and callers have to expect that.
  clock.SetNow(252423993600.0);  // beyond the range
  EXPECT_TRUE(DateTime::Now().IsInvalid());
}

// The week counts blocks of seven days from the first of the month, (day - 1) / 7 + 1: the 7th is
// in week 1, the 8th in week 2, the 28th in week 4 and the 29th in week 5. The 28th is the last
// Sunday of March 2010 and still gives 4, so the result does not say whether a weekday is the last
// of its month.
TEST(DateTime, RuleParts) {
  const Ryx::DaylightRule rule = At(2010, 3, 28, 1, 30).ToRuleParts();
  EXPECT_EQ(rule.minute, 30);
  EXPECT_EQ(rule.hour, 1);
  EXPECT_EQ(rule.dayOfWeek, 7);
  EXPECT_EQ(rule.week, 4);
  EXPECT_EQ(rule.month, 3);
  EXPECT_EQ(At(2010, 3, 29).ToRuleParts().week, 5);
  EXPECT_EQ(At(2010, 3, 7).ToRuleParts().week, 1);
  EXPECT_EQ(At(2010, 3, 8).ToRuleParts().week, 2);
  EXPECT_TRUE(DateTime().ToRuleParts() == Ryx::DaylightRule());
}

// ---- ISO 8601 date-time texts

TEST(DateTimeIso, Writing) {
  const DateTime value(k20100304T050607 + 0.089);
  const TimeZone plus0530 = TimeZone::FromOffset(330);
  const TimeZone plus1 = TimeZone::FromOffset(60);
  const TimeZone minus8 = TimeZone::FromOffset(-480);
  // The offset and the bias are both 60 minutes, so the rows below can tell whether the bias was
  // added: +01 without it and +02 with it.
  const TimeZone withBias =
      TimeZone::FromOffset(60, Ryx::DaylightRule::Parse("M3.5.0/01:00"),
                           Ryx::DaylightRule::Parse("M10.5.0/01:00"), 60);
  // Flags combine by bits, and the rows show each effect: 1 drops the date, 2 drops the time along
  // with its zone, 4 the milliseconds, 32 the zone. 64 puts a space for the "T", 8 writes zone
  // minutes even when they are zero, and 16 adds the bias. With 3 nothing is left, so the text is
  // empty. The bias follows the flag and not the date: 4 March lies before the rule's start in
  // late March.
  struct Case {
    DateTime value;
    unsigned flags;
    TimeZone zone;
    const char* text;
  } cases[] = {
      {DateTime(0.0), 0, TimeZone::Utc(), "2001-01-01T00:00:00.000Z"},
      {DateTime(0.0), 32, TimeZone::Utc(), "2001-01-01T00:00:00.000"},
      {DateTime(0.0), 3, TimeZone::Utc(), ""},
      {value, 32, TimeZone::Utc(), "2010-03-04T05:06:07.089"},
      {value, 96, TimeZone::Utc(), "2010-03-04 05:06:07.089"},
      {value, 1, TimeZone::Utc(), "05:06:07.089Z"},
      {value, 2, TimeZone::Utc(), "2010-03-04"},
      {value, 4, TimeZone::Utc(), "2010-03-04T05:06:07Z"},
      {value, 2 | 64, plus0530, "2010-03-04"},
      {value, 0, plus0530, "2010-03-04T05:06:07.089+05:30"},
      {value, 4, plus1, "2010-03-04T05:06:07+01"},
      {value, 4 | 8, plus1, "2010-03-04T05:06:07+01:00"},
      {value, 4 | 8, minus8, "2010-03-04T05:06:07-08:00"},
      {value, 4 | 8, TimeZone::Utc(), "2010-03-04T05:06:07Z"},
      {value, 4, withBias, "2010-03-04T05:06:07+01"},
      {value, 4 | 16, withBias, "2010-03-04T05:06:07+02"},
      {value, 0, TimeZone(), ""},
      {DateTime(), 0, TimeZone::Utc(), ""},
      {DateTime::MinValue(), 0, TimeZone::Utc(), "1601-01-01T00:00:00.000Z"},
      {DateTime::MaxValue(), 0, TimeZone::Utc(), "9999-12-31T23:59:59.999Z"},
  };
  // The zone adds a suffix and does not move the clock time: 05:06:07 is written the same for
  // +05:30 and -08:00. Callers who want local time must shift the value beforehand. A null zone or
  // an invalid value gives an empty text.
  for (const Case& c : cases)
    EXPECT_EQ(Utf8(c.value.ToIsoText(c.flags, c.zone)), c.text) << c.flags << " " << c.text;
  EXPECT_EQ(Utf8(DateTime(0.0).ToIsoTextUtc()), "2001-01-01T00:00:00.000Z");
  EXPECT_EQ(Utf8(value.ToIsoTextUtc(32)), "2010-03-04T05:06:07.089");
}

TEST(DateTimeIso, Reading) {
  // Left-out parts take their first value, so "2010" is 1 January at midnight, and a missing zone
  // counts as offset 0. The offset is returned beside the value and not subtracted from it:
  // 12:30:15 at +05:30 stays 12:30:15. The fraction is rounded once as a whole: .12349999 gives
  // .123, where rounding digit by digit would give .124. Unlike in ToParts(), rounding may carry
  // on: 23:59:59.9995 becomes the next day.
  struct Case {
    const char* text;
    double seconds;
    int zoneMinutes;
  } cases[] = {
      {"2010", At(2010, 1, 1).Seconds(), 0},
      {"2010-07", At(2010, 7, 1).Seconds(), 0},
      {"2010-07-01", At(2010, 7, 1).Seconds(), 0},
      {"2010-07-01T12:30", At(2010, 7, 1, 12, 30).Seconds(), 0},
      {"2010-07-01T12:30Z", At(2010, 7, 1, 12, 30).Seconds(), 0},
      {"2010-07-01T12:30:15", k20100701T123015, 0},
      {"2010-07-01T12:30:15Z", k20100701T123015, 0},
      {"2010-07-01T12:30:15.1235Z", k20100701T123015 + 0.124, 0},
      {"2010-07-01T12:30:15.1234Z", k20100701T123015 + 0.123, 0},
      {"2010-07-01T12:30:15.12349999Z", k20100701T123015 + 0.123, 0},
      {"2010-07-01T12:30:15.5", k20100701T123015 + 0.5, 0},
      {"2010-07-01T12:30:15,25", k20100701T123015 + 0.25, 0},
      {"2010-07-01T12:30:15.089+05:30", k20100701T123015 + 0.089, 330},
      {"2010-07-01T12:30:15-8", k20100701T123015, -480},
      {"2010-07-01T12:30+01", At(2010, 7, 1, 12, 30).Seconds(), 60},
      {"2010-07-01T23:59:59.9995", At(2010, 7, 2).Seconds(), 0},
      {"2000-02-29", At(2000, 2, 29).Seconds(), 0},
      {"1601-01-01T00:00:00.000Z", -12622780800.0, 0},
      {"9999-12-31T23:59:59.999Z", 252423993599.999, 0},
  };
  for (const Case& c : cases) {
    TimeZone zone;
    const DateTime value = DateTime::FromIsoText(c.text, zone);
    EXPECT_NEAR(value.Seconds(), c.seconds, 1e-6) << c.text;
    // This check is fatal because the next line asks the zone for its offset, which has meaning
    // only when a zone was set.
    ASSERT_FALSE(zone.IsNull()) << c.text;
    EXPECT_EQ(zone.OffsetMinutes(), c.zoneMinutes) << c.text;
  }

  // Date and time fields have fixed widths, hours need minutes with them, and the whole text must
  // be used up, so a trailing space fails. The zone is looser in its hour, where "-8" is accepted
  // above, but its minutes need the colon. Reading is not the full inverse of writing: texts
  // written with a space between date and time are refused.
  const char* invalid[] = {
      "",
      "201",
      "2010-02-30",
      "1600-12-31",
      "2010-13-01",
      "2010-00-01",
      "2010-7-01",
      "2010-07-1",
      "2010/07/01",
      "20a0-07-01",
      "2010-0x-01",
      "2010-07-0y",
      "2010-07-01T",
      "2010-07-01 12:30",      // only "T" separates on reading
      "2010-07-01T24:00",
      "2010-07-01T12:60",
      "2010-07-01T12:30:60",
      "2010-07-01Tab:cd",      // malformed groups are invalid, not 0
      "2010-07-01T1a:30",
      "2010-07-01T12:3b",
      "2010-07-01T12:30:1c",
      "2010-07-01T12:30:15.",  // the fraction needs a digit
      "2010-07-01T12:30:15.Z",
      "2010-07-01T12:30:1",
      "2010-07-01T12:30:15+0530",
      "2010-07-01T12:30:15+19:00",
      "2010-07-01T12:30:15 ",
      "2010-07-01T12:30:15ZZ",
      "9999-12-31T23:59:59.9995",  // rounds beyond the range
  };
  for (const char* text : invalid) {
    // Starting from UTC rather than a null zone shows that a failed read clears the caller's zone
    // and does not leave the old one in place.
    TimeZone zone = TimeZone::Utc();
    EXPECT_TRUE(DateTime::FromIsoText(text, zone).IsInvalid()) << text;
    EXPECT_TRUE(zone.IsNull()) << text;
    EXPECT_TRUE(DateTime::FromIsoTextUtc(text).IsInvalid()) << text;
  }
}

TEST(DateTimeIso, RoundTrip) {
  // The step is about 31 years plus an odd fraction, so some 270 values fall on varied dates,
  // times and milliseconds across the whole range.
  for (double seconds = -12622780800.0; seconds < 252423993599.0; seconds += 987654321.123) {
    const DateTime value(seconds);
    const String text = value.ToIsoTextUtc();
    const DateTime back = DateTime::FromIsoTextUtc(text);
    // Writing to milliseconds can lose half of one, 0.0005 seconds; the rest of the tolerance
    // covers floating-point error. The second text must match exactly, so the loss happens once
    // and does not build up.
    EXPECT_NEAR(back.Seconds(), seconds, 0.00051) << Utf8(text);
    EXPECT_EQ(Utf8(back.ToIsoTextUtc()), Utf8(text));
  }
}

// ---- Time spans

TEST(TimeSpan, Between) {
  // The span is the second argument minus the first. With one invalid side the result is a fixed
  // extreme: INT64_MIN for an invalid end and INT64_MAX for an invalid start. That is the reverse
  // of what subtracting with +infinity would give, so the signs must not be derived from it. Two
  // invalid values are 0 apart, and fractions of a millisecond are dropped.
  EXPECT_EQ(TimeSpan::Between(DateTime(10.0), DateTime(11.5)).Milliseconds(), 1500);
  EXPECT_EQ(TimeSpan::Between(DateTime(11.5), DateTime(10.0)).Milliseconds(), -1500);
  EXPECT_EQ(TimeSpan::Between(DateTime(10.0), DateTime()).Milliseconds(), INT64_MIN);
  EXPECT_EQ(TimeSpan::Between(DateTime(), DateTime(10.0)).Milliseconds(), INT64_MAX);
  EXPECT_EQ(TimeSpan::Between(DateTime(), DateTime()).Milliseconds(), 0);
  EXPECT_EQ(TimeSpan::Between(DateTime(0.0), DateTime(0.0009)).Milliseconds(), 0);
  EXPECT_EQ(TimeSpan::Between(DateTime::MinValue(), DateTime::MaxValue()).Milliseconds(),
            int64_t{265046774399999});
}

constexpr int64_t kSecond = 1000, kMinute = 60000, kHour = 3600000, kDay = 86400000;
// The longest span the texts can show: 2147483647 days and 23:59:59.999, which is 2^31 * 86400000
// - 1 milliseconds.
constexpr int64_t L = 185542587187199999;

// Seconds are always written; minutes, hours and days appear once the span reaches them, and then
// the smaller fields are kept even when zero, so an hour is "01:00:00". Milliseconds show only
// when they are not zero. Longer spans are cut to the limit, which also covers INT64_MIN, whose
// magnitude does not fit in int64_t.
TEST(TimeSpan, CompactText) {
  struct Case {
    int64_t milliseconds;
    const char* text;
  } cases[] = {
      {kDay + 2 * kHour + 3 * kMinute + 4 * kSecond + 5, "1.02:03:04.005"},
      {3 * kMinute + 4 * kSecond, "03:04"},
      {0, "00"},
      {-1500, "-01.500"},
      {1, "00.001"},
      {59 * kSecond, "59"},
      {kHour, "01:00:00"},
      {kDay, "1.00:00:00"},
      {-kDay, "-1.00:00:00"},
      {23 * kHour + 59 * kMinute + 59 * kSecond + 999, "23:59:59.999"},
      {L, "2147483647.23:59:59.999"},
      {INT64_MAX, "2147483647.23:59:59.999"},
      {INT64_MIN, "-2147483647.23:59:59.999"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8(TimeSpan(c.milliseconds).ToText()), c.text);
}

// INT64_MIN means both failure and a negative span at or past the limit, so callers cannot tell
// these apart by the result. The limit itself already reads as INT64_MAX. Days take one to ten
// digits with no leading zero, other fields exactly two and a fraction exactly three. "5.07" is 5
// days and 7 seconds, not 5.07 seconds, and "1.000" fails because three digits cannot be a seconds
// field.
TEST(TimeSpan, CompactParse) {
  struct Case {
    const char* text;
    int64_t milliseconds;
  } cases[] = {
      {"1.02:03:04.005", kDay + 2 * kHour + 3 * kMinute + 4 * kSecond + 5},
      {"03:04", 3 * kMinute + 4 * kSecond},
      {"00", 0},
      {"-00", 0},
      {"-01.500", -1500},
      {"-1.00:00:00.000", -kDay},
      {"23:59:59", 23 * kHour + 59 * kMinute + 59 * kSecond},
      {"5.07", 5 * kDay + 7 * kSecond},  // days may stand right before the seconds
      {"12.00:00", 12 * kDay},
      {"9999999999.00:00:00", INT64_MAX},
      {"2147483647.23:59:59.998", L - 1},
      {"2147483647.23:59:59.999", INT64_MAX},
      {"-2147483647.23:59:59.999", INT64_MIN},
      {"-2147483647.23:59:59.998", -(L - 1)},
      // failures
      {"", INT64_MIN},
      {"0", INT64_MIN},
      {"-", INT64_MIN},
      {"-5", INT64_MIN},
      {"00:60", INT64_MIN},
      {"60", INT64_MIN},
      {"60:00", INT64_MIN},
      {"24:00:00", INT64_MIN},
      {"0.00:00:00", INT64_MIN},
      {"01.00:00:00", INT64_MIN},
      {"12345678901.00:00:00", INT64_MIN},
      {"1:00", INT64_MIN},
      {"00.5", INT64_MIN},
      {"00.5000", INT64_MIN},
      {"1.000", INT64_MIN},
      {"a00", INT64_MIN},
      {"00:00:00:00", INT64_MIN},
      {"1.1.00:00:00", INT64_MIN},
      {" 00", INT64_MIN},
      {"0a", INT64_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(TimeSpan::Parse(c.text), c.milliseconds) << c.text;
}

// From the largest unit of the time part downwards, zeros are written too: two hours are
// "PT2H0M0S". A span of whole days has no time part, and zero still needs one unit, hence "PT0S".
// The sign stands before the "P".
TEST(TimeSpan, IsoText) {
  struct Case {
    int64_t milliseconds;
    const char* text;
  } cases[] = {
      {0, "PT0S"},
      {kDay, "P1D"},
      {kDay + kSecond, "P1DT0H0M1S"},
      {90 * kSecond, "PT1M30S"},
      {1500, "PT1.500S"},
      {-1500, "-PT1.500S"},
      {2 * kHour, "PT2H0M0S"},
      {kHour + 5, "PT1H0M0.005S"},
      {3 * kDay + 4 * kHour + 5 * kMinute + 6 * kSecond + 70, "P3DT4H5M6.070S"},
      {INT64_MAX, "P2147483647DT23H59M59.999S"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8(TimeSpan(c.milliseconds).ToIsoText()), c.text);
}

// Hours must stay below 24, minutes and seconds below 60, and units must come in order without
// leading zeros. Too many days saturate instead of failing. Example: "P3DT4H5M6.070S" is 259200000
// + 14400000 + 300000 + 6070 = 273906070 milliseconds. As in the compact form, INT64_MIN stands
// for failure and for the negative limit.
TEST(TimeSpan, IsoParse) {
  struct Case {
    const char* text;
    int64_t milliseconds;
  } cases[] = {
      {"PT0S", 0},
      {"P1D", kDay},
      {"P1DT0H0M1S", kDay + kSecond},
      {"PT1M30S", 90 * kSecond},
      {"PT1.500S", 1500},
      {"PT1.500", 1500},
      {"PT1.", kSecond},
      {"PT1S500", 1500},  // "S" may stand where the "." does
      {"-PT1.500S", -1500},
      {"PT0.050S", 50},
      {"P3DT4H5M6.070S", 3 * kDay + 4 * kHour + 5 * kMinute + 6 * kSecond + 70},
      {"PT23H", 23 * kHour},
      {"PT59M", 59 * kMinute},
      {"PT5H10S", 5 * kHour + 10 * kSecond},
      {"P0D", 0},
      // a designator without a number adds nothing
      {"-PT", 0},
      {"P5DT", 5 * kDay},
      {"PT5HS", 5 * kHour},
      {"PTHMS", 0},
      {"P2147483647DT23H59M59.998S", L - 1},
      {"P2147483647DT23H59M59.999S", INT64_MAX},
      {"-P2147483647DT23H59M59.999S", INT64_MIN},
      {"P99999999999999999999D", INT64_MAX},
      // failures
      {"PT", INT64_MIN},
      {"P", INT64_MIN},
      {"-P", INT64_MIN},
      {"P01D", INT64_MIN},
      {"PT01S", INT64_MIN},
      {"PT24H", INT64_MIN},
      {"PT60M", INT64_MIN},
      {"PT60S", INT64_MIN},
      {"P5", INT64_MIN},
      {"PT5", INT64_MIN},
      {"P5H", INT64_MIN},
      {"PT5M3H", INT64_MIN},
      {"PT5S3M", INT64_MIN},
      {"PT1.50S", INT64_MIN},
      {"PT1.5000S", INT64_MIN},
      {"PT1.500SS", INT64_MIN},
      {"PT1SS", INT64_MIN},
      {"PT1.S", INT64_MIN},
      {"1DT", INT64_MIN},
      {"P1DX", INT64_MIN},
      {"P1DT1D", INT64_MIN},
      {" PT1S", INT64_MIN},
      {"PT1S ", INT64_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(TimeSpan::ParseIso(c.text), c.milliseconds) << c.text;
}

TEST(TimeSpan, TextsRoundTrip) {
  // The values sit on both sides of unit borders, where a field appears or disappears. L - 1 is
  // the largest that can return unchanged, since the text for L is read as INT64_MAX.
  const int64_t values[] = {0,    1,        999,         1000,         59999,      60000,
                            kHour, kDay - 1, kDay,        kDay + 1,     -kDay - 1, 123456789012,
                            -98765432109, L - 1, -(L - 1)};
  for (int64_t value : values) {
    EXPECT_EQ(TimeSpan::Parse(TimeSpan(value).ToText()), value) << value;
    EXPECT_EQ(TimeSpan::ParseIso(TimeSpan(value).ToIsoText()), value) << value;
  }
}

}  // namespace

// ---- Localized text (the words come from ICU's data; the style choice is ours)

namespace {

// The default zone is shared by the whole process and decides the hour that gets written, so each
// test fixes it first. TearDown() sets it again afterwards, so that neither UTC nor the zone a
// test chose carries over. If SetUp() fails, its fatal check keeps the test body from running.
class LocalizedText : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Ryx::TimeZone::SetDefaultName("UTC")); }
  void TearDown() override { Ryx::TimeZone::SetDefaultName(""); }

  static std::string Text(const Ryx::Locale& locale, unsigned dateFlags, unsigned timeFlags) {
    const Ryx::ByteArray bytes = test::dates::At(2010, 3, 4, 5, 6, 7)
                                     .ToLocalizedText(locale, dateFlags, timeFlags)
                                     .ToUtf8(Ryx::EncodingFlags::NoTerminator);
    // The bytes were requested without a terminator, so the length must be passed; building the
    // string from the pointer alone could read past the end.
    return std::string(reinterpret_cast<const char*>(bytes.ConstData()), static_cast<size_t>(bytes.Length()));
  }
  // Tests look for fragments because the full wording, order and punctuation come from ICU's data
  // and can differ between its versions.
  static bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
};

constexpr unsigned kShort = Ryx::LocalizedTextFlags::Short;
constexpr unsigned kOmit = Ryx::LocalizedTextFlags::Omit;
// Long is the absence of flags, so a caller who passes 0 for a part gets its long form and must
// ask explicitly to leave it out.
constexpr unsigned kLong = 0;

TEST_F(LocalizedText, EachPartInTheStyleItsFlagsAskFor) {
  const Ryx::Locale english = Ryx::Locale::EnUS();
  const std::string shortDate = Text(english, kShort, kOmit);
  // The missing parts matter as much as the present ones: no month name proves the short style,
  // and no colon proves that the time was left out. "10" matches a year of two or four digits.
  EXPECT_TRUE(Has(shortDate, "10") && !Has(shortDate, "March") && !Has(shortDate, ":")) << shortDate;
  const std::string longDate = Text(english, kLong, kOmit);
  EXPECT_TRUE(Has(longDate, "March") && Has(longDate, "2010") && !Has(longDate, ":")) << longDate;
  const std::string shortTime = Text(english, kOmit, kShort);
  EXPECT_TRUE(Has(shortTime, "5:06") && !Has(shortTime, ":07") && !Has(shortTime, "10")) << shortTime;
  const std::string longTime = Text(english, kOmit, kLong);
  EXPECT_TRUE(Has(longTime, "5:06:07") && !Has(longTime, "2010")) << longTime;
  const std::string both = Text(english, kShort, kShort);
  EXPECT_TRUE(Has(both, "10") && Has(both, "5:06") && !Has(both, ":07")) << both;
  // When both flags are set for one part, leaving it out takes precedence, so the text equals the
  // one with the time alone.
  const std::string omitWins = Text(english, kShort | kOmit, kShort);
  EXPECT_EQ(omitWins, shortTime);
  // The two escapes are the UTF-8 bytes of the a-umlaut. The following "r" is not a hex digit, so
  // it ends the second escape.
  EXPECT_TRUE(Has(Text(Ryx::Locale::DeDE(), kLong, kOmit), "M\xC3\xA4rz"));
}

TEST_F(LocalizedText, EmptyWithoutAnythingToWrite) {
  EXPECT_EQ(Text(Ryx::Locale::EnUS(), kOmit, kOmit), "");
  EXPECT_EQ(Text(Ryx::Locale::EnUS(), kOmit | kShort, kOmit | kShort), "");
  EXPECT_EQ(Text(Ryx::Locale(), kShort, kShort), "");
  // Text() uses a fixed valid date, so the invalid value has to be formatted directly here.
  EXPECT_TRUE(Ryx::DateTime().ToLocalizedText(Ryx::Locale::EnUS(), kShort, kShort).IsEmpty());
}

TEST_F(LocalizedText, WrittenInTheDefaultZone) {
  ASSERT_TRUE(Ryx::TimeZone::SetDefaultName("Asia/Tokyo"));  // 14:06 there
  const std::string time = Text(Ryx::Locale::EnUS(), kOmit, kShort);
  // The hour and "PM" are searched separately because the kind of space between them depends on
  // ICU's data. Finding 2:06 instead of 5:06 shows that the zone is read when the text is written.
  EXPECT_TRUE(Has(time, "2:06") && Has(time, "PM")) << time;
}

}  // namespace
