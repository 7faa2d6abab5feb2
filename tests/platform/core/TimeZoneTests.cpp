// Time zones, daylight-saving rules, zone texts, and the default zone
// taken from the machine root (ICU data for the named zones).

#include "platform/core/TimeZone.h"

#include <gtest/gtest.h>
#include <unicode/timezone.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "port/clock/Clock.h"
#include "port/host/Folders.h"
#include "tests/platform/core/DateTestSupport.h"

namespace {

using Ryx::DateTime;
using Ryx::DateTimeParts;
using Ryx::DaylightRule;
using Ryx::String;
using Ryx::TimeZone;
using test::dates::At;
using test::dates::Utf8;

// Weekday 7 stands for Sunday and week 5 for the last one in the month. The narrowing casts keep
// small out-of-range values such as month 13 or minute 60 as they are, which the validity tests
// depend on.
DaylightRule Rule(int month, int week, int dayOfWeek, int hour, int minute = 0) {
  return DaylightRule{.minute = static_cast<uint8_t>(minute),
                      .hour = static_cast<uint8_t>(hour),
                      .dayOfWeek = dayOfWeek,
                      .week = week,
                      .month = static_cast<uint8_t>(month)};
}

// Runs a test at a fixed "now", since rule instants "this year" and the offsets
// of named zones depend on it.
class FixedNow {
 public:
  explicit FixedNow(const DateTime& now) : m_clock(now.Seconds()), m_scope(m_clock) {}

 private:
  // The order of these two members matters. The scope is built from the clock, so the clock has to
  // be constructed before it and destroyed after it, and C++ does both by order of declaration.
  host::VirtualClock m_clock;
  host::ScopedClock m_scope;
};

// ---- Offset texts

TEST(TimeZoneText, FromOffsetText) {
  // The hour takes one or two digits, and minutes, if given, need a colon and exactly two digits.
  // The sign covers the minutes even when the hour is zero, so "-0:45" is -45. The limit is 18
  // hours inclusive: "+18:00" gives 18 * 60 = 1080, while "+18:01" is refused.
  struct Case {
    const char* text;
    bool valid;
    int minutes;
  } cases[] = {
      {"Z", true, 0},          {"+5", true, 300},       {"+05", true, 300},
      {"+5:30", true, 330},    {"-08:00", true, -480},  {"+18:00", true, 1080},
      {"-18", true, -1080},    {"+00", true, 0},        {"-0:45", true, -45},
      {"+0530", false, 0},     {"+05:3", false, 0},     {"+19:00", false, 0},
      {"05:00", false, 0},     {"", false, 0},          {"z", false, 0},
      {"ZZ", false, 0},        {"+", false, 0},         {"+05:60", false, 0},
      {"+18:01", false, 0},    {"+123", false, 0},      {"+05:30:00", false, 0},
      {"+5:", false, 0},       {"+a", false, 0},        {"-", false, 0},
  };
  for (const Case& c : cases) {
    const TimeZone zone = TimeZone::FromOffsetText(c.text);
    EXPECT_EQ(!zone.IsNull(), c.valid) << c.text;
    // Refused texts have 0 in the table, so this also checks that a null zone reports offset 0 and
    // that nothing of a half-read text stays behind.
    EXPECT_EQ(zone.OffsetMinutes(), c.minutes) << c.text;
  }
}

TEST(TimeZoneText, FromUtcText) {
  EXPECT_EQ(TimeZone::FromUtcText("UTC").OffsetMinutes(), 0);
  EXPECT_FALSE(TimeZone::FromUtcText("UTC").IsNull());
  EXPECT_EQ(TimeZone::FromUtcText("UTC+05:30").OffsetMinutes(), 330);
  EXPECT_EQ(TimeZone::FromUtcText("UTC-08:00").OffsetMinutes(), -480);
  // This form is stricter than FromOffsetText: after "UTC" come either nothing or a sign, two hour
  // digits, a colon and two minute digits. "+5" and "+05" are good offset texts, yet "UTC+5" and
  // "UTC+05" are refused, as are lower case and trailing characters.
  for (const char* bad : {"UTC+5", "UTC+05", "UTC+5:30", "UTC+05:30 ", "utc", "GMT+05:30", "",
                          "UTC+0530X", "UTCZ"})
    EXPECT_TRUE(TimeZone::FromUtcText(bad).IsNull()) << bad;
}

TEST(TimeZoneText, OffsetTextAndZoneText) {
  const TimeZone withBias =
      TimeZone::FromOffset(60, Rule(3, 5, 7, 1), Rule(10, 5, 7, 1), 60);
  // Flag 8 writes the minutes even when they are zero, and flag 16 adds the daylight bias to the
  // offset first. With both set (24), 60 + 60 = 120 becomes "+02:00". "Z" depends on the sum and
  // not on the standard offset: -60 with a bias of 60 under flag 16 is 0 and so gives "Z".
  struct Case {
    TimeZone zone;
    unsigned flags;
    const char* text;
  } cases[] = {
      {TimeZone::Utc(), 0, "Z"},
      {TimeZone::Utc(), 8, "Z"},
      {TimeZone::FromOffset(330), 0, "+05:30"},
      {TimeZone::FromOffset(60), 0, "+01"},
      {TimeZone::FromOffset(60), 8, "+01:00"},
      {TimeZone::FromOffset(-480), 0, "-08"},
      {TimeZone::FromOffset(-45), 0, "-00:45"},
      {TimeZone::FromOffset(-1080), 8, "-18:00"},
      {withBias, 0, "+01"},
      {withBias, 16, "+02"},
      {withBias, 24, "+02:00"},
      {TimeZone::FromOffset(-60, Rule(3, 5, 7, 1), Rule(10, 5, 7, 1), 60), 16, "Z"},
      {TimeZone(), 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8(c.zone.OffsetText(c.flags)), c.text) << c.text;

  EXPECT_EQ(Utf8(TimeZone::Utc().ToText()), "UTC");
  EXPECT_EQ(Utf8(TimeZone::FromOffset(330).ToText()), "UTC+05:30");
  EXPECT_EQ(Utf8(TimeZone::FromOffset(-480).ToText()), "UTC-08:00");
  // Unlike OffsetText without flags, this text has the minutes even when they are zero, which
  // FromUtcText needs to read it back. The argument true adds the bias of 60, turning +01:00 into
  // +02:00.
  EXPECT_EQ(Utf8(withBias.ToText()), "UTC+01:00");
  EXPECT_EQ(Utf8(withBias.ToText(true)), "UTC+02:00");
  EXPECT_EQ(Utf8(TimeZone().ToText()), "");
  // Written texts read back.
  EXPECT_EQ(TimeZone::FromUtcText(TimeZone::FromOffset(-570).ToText()).OffsetMinutes(), -570);
}

// ---- Fixed zones and their records

TEST(TimeZoneFixed, FromOffset) {
  const DaylightRule start = Rule(3, 5, 7, 1);
  const DaylightRule end = Rule(10, 5, 7, 1);
  // With a bias other than zero the two rules have to come as a pair and differ. One rule without
  // the other, or the same rule twice, gives a null zone instead of one without daylight time.
  EXPECT_TRUE(TimeZone::FromOffset(60, start, DaylightRule(), 60).IsNull());
  EXPECT_TRUE(TimeZone::FromOffset(60, DaylightRule(), end, 60).IsNull());
  EXPECT_TRUE(TimeZone::FromOffset(60, start, start, 60).IsNull());
  // The bound is 18 * 60 = 1080 minutes in both directions, the same as for offset texts. 1080
  // itself is accepted and 1081 is not.
  EXPECT_TRUE(TimeZone::FromOffset(1081).IsNull());
  EXPECT_TRUE(TimeZone::FromOffset(-1081).IsNull());
  EXPECT_FALSE(TimeZone::FromOffset(1080).IsNull());

  // Bias 0 with two valid rules: a plain fixed zone.
  const TimeZone plain = TimeZone::FromOffset(60, start, end, 0);
  ASSERT_FALSE(plain.IsNull());
  // The rules passed in were valid, but a bias of 0 drops them, so the zone reads back as if it
  // had been made from the offset alone.
  EXPECT_TRUE(plain.DaylightStartRule().IsInvalid());
  EXPECT_TRUE(plain.DaylightEndRule().IsInvalid());
  EXPECT_EQ(plain.DaylightBias(), 0);
  EXPECT_TRUE(plain.StandardTimeReference().IsInvalid());
  EXPECT_FALSE(plain.IsDaylightSavingTime(At(2010, 7, 1)));

  const TimeZone eu = TimeZone::FromOffset(60, start, end, 60);
  EXPECT_TRUE(eu.DaylightStartRule() == start);
  EXPECT_TRUE(eu.DaylightEndRule() == end);
  EXPECT_EQ(eu.DaylightBias(), 60);
  EXPECT_EQ(eu.OffsetMinutes(), 60);

  // Rules with a zero bias: the bias wins, nothing is kept.
  EXPECT_TRUE(TimeZone::FromOffset(0, start, end, 0) == TimeZone::Utc());
}

TEST(TimeZoneFixed, References) {
  FixedNow now(At(2010, 6, 1));
  const TimeZone eu = TimeZone::FromOffset(60, Rule(3, 5, 7, 1), Rule(10, 5, 7, 1), 60);
  // Each reference lies one day after the change it belongs to, at the rule's own time. The end
  // rule gives 31 October 2010 01:00, so the standard reference is 1 November 01:00. The start
  // rule gives 28 March, so the daylight reference is 29 March. The year comes from the pinned
  // clock.
  EXPECT_EQ(eu.StandardTimeReference().Seconds(), At(2010, 11, 1, 1).Seconds());
  EXPECT_EQ(eu.DaylightTimeReference().Seconds(), At(2010, 3, 29, 1).Seconds());
  EXPECT_TRUE(TimeZone::Utc().DaylightTimeReference().IsInvalid());
  EXPECT_TRUE(TimeZone().StandardTimeReference().IsInvalid());
}

TEST(TimeZoneFixed, Equality) {
  const TimeZone eu = TimeZone::FromOffset(60, Rule(3, 5, 7, 1), Rule(10, 5, 7, 1), 60);
  EXPECT_TRUE(TimeZone::Utc() == TimeZone::FromOffset(0));
  EXPECT_TRUE(TimeZone::Utc() == TimeZone::FromOffsetText("Z"));
  EXPECT_TRUE(TimeZone() == TimeZone());
  EXPECT_FALSE(TimeZone() == TimeZone::Utc());  // null on the left equals only null
  EXPECT_TRUE(TimeZone::Utc() == TimeZone());   // null on the right reads as UTC
  EXPECT_FALSE(TimeZone::FromOffset(60) == TimeZone::FromOffset(120));
  EXPECT_FALSE(eu == TimeZone::FromOffset(60));
  EXPECT_TRUE(eu == TimeZone::FromOffset(60, Rule(3, 5, 7, 1), Rule(10, 5, 7, 1), 60));
  // The bias takes part in the comparison: the same offset and the same rules with 30 instead of
  // 60 make a different zone.
  EXPECT_FALSE(eu == TimeZone::FromOffset(60, Rule(3, 5, 7, 1), Rule(10, 5, 7, 1), 30));
  // Rules are compared field by field and not by the day they fall on, so week 4 and week 5
  // differ.
  EXPECT_FALSE(eu == TimeZone::FromOffset(60, Rule(3, 4, 7, 1), Rule(10, 5, 7, 1), 60));
  EXPECT_TRUE(TimeZone::FromOffset(330) != TimeZone::FromOffset(-330));
}

TEST(TimeZoneFixed, CopiesShareTheRecord) {
  TimeZone a = TimeZone::FromOffset(90);
  TimeZone b = a;
  TimeZone c;
  c = b;
  // Self-assignment has to leave the handle holding its record. The 90 read through d after the
  // move from c shows that it did.
  c = c;
  // Clearing one handle must not disturb the others on the same record, so a and c keep their
  // zone.
  b = TimeZone();
  EXPECT_TRUE(b.IsNull());
  TimeZone d(std::move(c));
  EXPECT_TRUE(c.IsNull());  // NOLINT: moved-from handles are null
  EXPECT_EQ(d.OffsetMinutes(), 90);
  a = std::move(d);
  EXPECT_EQ(a.OffsetMinutes(), 90);
}

// ---- Daylight-saving rules

TEST(DaylightRule, TextBothWays) {
  // The text counts weekdays from 0 for Sunday, so 7 is written as 0 while 1 stays 1. A rule has
  // no seconds field, and the text ends in ":00".
  EXPECT_EQ(Utf8(Rule(3, 2, 7, 2).ToText()), "M3.2.0/02:00:00");
  EXPECT_EQ(Utf8(Rule(10, 5, 7, 1).ToText()), "M10.5.0/01:00:00");
  EXPECT_EQ(Utf8(Rule(12, 1, 1, 23, 59).ToText()), "M12.1.1/23:59:00");
  // An unset rule and one with a field out of range both write the empty text, which Parse in turn
  // reads as an unset rule.
  EXPECT_EQ(Utf8(DaylightRule().ToText()), "");
  EXPECT_EQ(Utf8(Rule(13, 1, 1, 0).ToText()), "");

  // Without a time part the rule gets 02:00, so "M10.1.0" has hour 2. Seconds are checked but not
  // kept: "00:00:59" gives hour 0, minute 0. Weekday 0 in the text becomes 7 in the rule, and 6
  // stays 6.
  struct Case {
    const char* text;
    DaylightRule rule;
  } cases[] = {
      {"M3.5.0/01:00", Rule(3, 5, 7, 1)},
      {"M10.1.0", Rule(10, 1, 7, 2)},
      {"M3.2.0/02:00:00", Rule(3, 2, 7, 2)},
      {"M01.1.6/23:59", Rule(1, 1, 6, 23, 59)},
      {"M12.4.1/00:00:59", Rule(12, 4, 1, 0)},
      {"M0.1.0", Rule(0, 1, 7, 2)},  // month 0: parsed, and invalid
  };
  for (const Case& c : cases) EXPECT_TRUE(DaylightRule::Parse(c.text) == c.rule) << c.text;
  EXPECT_TRUE(DaylightRule::Parse("M0.1.0").IsInvalid());

  // A refused text yields a default rule, with no fields left from the part that was read. The
  // time needs two digits in each place, although the month may have one. "M00.1.0" is refused
  // here, while "M0.1.0" above parses into a rule that is merely invalid.
  const char* bad[] = {"",          "M",          "3.5.0",         "M13.1.0",      "M00.1.0",
                       "M3.6.0",    "M3.0.0",     "M3.1.7",        "M3.1",         "M3.1.",
                       "M3.1.0/",   "M3.1.0/1:00", "M3.1.0/24:00", "M3.1.0/01:60", "M3.1.0/0100",
                       "M3.1.0/01:00:0", "M3.1.0/01:00:000", "M3.1.0/01:00:a0", "M3.1.0x",
                       "m3.1.0",    "M3.1.0 ",    "M123.1.0"};
  for (const char* text : bad)
    EXPECT_TRUE(DaylightRule::Parse(text) == DaylightRule()) << text;

  // Writing and reading are inverse for valid rules. The samples cover a Sunday, a time with
  // minutes and a weekday that is the same number in both forms.
  for (const DaylightRule& rule : {Rule(3, 5, 7, 1), Rule(11, 1, 7, 2, 30), Rule(4, 3, 5, 0)})
    EXPECT_TRUE(DaylightRule::Parse(rule.ToText()) == rule);
}

// The edges are tried one step outside the range: month 0 and 13, week 0, weekday 0, hour 24,
// minute 60. Weeks are looser here than in texts, since Parse refuses week 6 but a rule built in
// code may hold 9.
TEST(DaylightRule, Validity) {
  EXPECT_TRUE(DaylightRule().IsInvalid());
  EXPECT_FALSE(Rule(3, 5, 7, 1).IsInvalid());
  EXPECT_TRUE(Rule(0, 5, 7, 1).IsInvalid());
  EXPECT_TRUE(Rule(13, 5, 7, 1).IsInvalid());
  EXPECT_TRUE(Rule(3, 0, 7, 1).IsInvalid());
  EXPECT_TRUE(Rule(3, 5, 0, 1).IsInvalid());
  EXPECT_TRUE(Rule(3, 5, 7, 24).IsInvalid());
  EXPECT_TRUE(Rule(3, 5, 7, 1, 60).IsInvalid());
  EXPECT_FALSE(Rule(3, 9, 7, 1).IsInvalid());  // any week above 4 means the last
}

TEST(DaylightRule, InstantInYear) {
  // August 2010 begins on a Sunday, so its fourth Sunday is 1 + 21 = 22, and its second Monday is
  // 2 + 7 = 9. Week 5 means the last such weekday even if the month has four: the Wednesdays of
  // February 2011 are 2, 9, 16 and 23, so the 23rd is taken.
  struct Case {
    DaylightRule rule;
    int year;
    DateTime expected;
  } cases[] = {
      {Rule(3, 5, 7, 1), 2010, At(2010, 3, 28, 1)},    // last Sunday of March
      {Rule(10, 1, 7, 2), 2010, At(2010, 10, 3, 2)},   // first Sunday of October
      {Rule(10, 5, 7, 1), 2010, At(2010, 10, 31, 1)},  // the month ends on a Sunday
      {Rule(3, 2, 7, 2), 2010, At(2010, 3, 14, 2)},    // US start
      {Rule(11, 1, 7, 2), 2010, At(2010, 11, 7, 2)},   // US end
      {Rule(1, 5, 7, 0), 2010, At(2010, 1, 31)},       // last day is the weekday
      {Rule(8, 1, 7, 0), 2010, At(2010, 8, 1)},        // first day is the weekday
      {Rule(8, 4, 7, 0), 2010, At(2010, 8, 22)},
      {Rule(8, 2, 1, 0), 2010, At(2010, 8, 9)},        // weekday after the first day's
      {Rule(2, 5, 3, 12, 30), 2012, At(2012, 2, 29, 12, 30)},
      {Rule(2, 5, 3, 0), 2011, At(2011, 2, 23)},
      {Rule(2, 9, 3, 0), 2011, At(2011, 2, 23)},       // week 9 is the last too
      {Rule(3, 5, 7, 1), 1601, At(1601, 3, 25, 1)},
      {Rule(12, 5, 5, 23, 59), 9999, At(9999, 12, 31, 23, 59)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.rule.InstantInYear(c.year).Seconds(), c.expected.Seconds())
        << Utf8(c.rule.ToText()) << " " << c.year;
  EXPECT_TRUE(DaylightRule().InstantInYear(2010).IsInvalid());
  // Years run from 1601 to 9999, both of which appear in the table above. One year outside on
  // either side gives an invalid date, as an unset rule does for a good year.
  EXPECT_TRUE(Rule(3, 5, 7, 1).InstantInYear(1600).IsInvalid());
  EXPECT_TRUE(Rule(3, 5, 7, 1).InstantInYear(10000).IsInvalid());
}

TEST(DaylightRule, ThisYearAndOrder) {
  FixedNow now(At(2010, 6, 1));
  EXPECT_EQ(Rule(3, 5, 7, 1).InstantThisYear().Seconds(), At(2010, 3, 28, 1).Seconds());
  EXPECT_TRUE(Rule(3, 5, 7, 1) < Rule(10, 5, 7, 1));
  EXPECT_FALSE(Rule(10, 5, 7, 1) < Rule(3, 5, 7, 1));
  // An unset rule sorts after a set one, even one in December, and is not less than itself, as a
  // strict ordering requires.
  EXPECT_TRUE(Rule(12, 5, 7, 1) < DaylightRule());
  EXPECT_FALSE(DaylightRule() < DaylightRule());
}

// ---- Daylight saving with rules of our own: the skipped and the repeated hour

TEST(TimeZoneRules, WallClockAroundTheChanges) {
  // Central European: +60, bias 60, from the last Sunday of March to the last
  // Sunday of October, both at 01:00 UTC.
  const TimeZone cet = TimeZone::FromOffset(60, Rule(3, 5, 7, 1), Rule(10, 5, 7, 1), 60);
  // The start, 01:00 UTC, is 02:00 on the standard clock, which jumps to 03:00. The end, 01:00
  // UTC, is 03:00 on the daylight clock, which returns to 02:00. So 02:00 to 03:00 is missing in
  // March and occurs twice in October. The end instant itself, 03:00:00.000, still counts as
  // daylight time, and one millisecond later does not.
  struct Case {
    DateTime wallClock;
    bool daylight;
  } cases[] = {
      {At(2010, 1, 15, 12), false},
      {At(2010, 3, 28, 1, 59, 59), false},
      {At(2010, 3, 28, 2), false},       // the skipped hour is standard time
      {At(2010, 3, 28, 2, 30), false},
      {At(2010, 3, 28, 2, 59, 59, 999), false},
      {At(2010, 3, 28, 3), true},
      {At(2010, 7, 1, 12), true},
      {At(2010, 10, 31, 1, 59), true},
      {At(2010, 10, 31, 2), true},
      {At(2010, 10, 31, 2, 30), true},   // the repeated hour is daylight time
      {At(2010, 10, 31, 3), true},
      {At(2010, 10, 31, 3, 0, 0, 1), false},
      {At(2010, 12, 31, 23, 59), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cet.IsDaylightSavingTime(c.wallClock), c.daylight)
        << Utf8(c.wallClock.ToIsoTextUtc(32));
    EXPECT_EQ(cet.OffsetMinutesAt(c.wallClock), c.daylight ? 120 : 60)
        << Utf8(c.wallClock.ToIsoTextUtc(32));
  }
  // An invalid date and a null zone answer with standard time and offset 0 instead of failing, so
  // a caller who needs to tell these cases apart must test for them first.
  EXPECT_FALSE(cet.IsDaylightSavingTime(DateTime()));
  EXPECT_FALSE(TimeZone().IsDaylightSavingTime(At(2010, 7, 1)));
  EXPECT_EQ(TimeZone().OffsetMinutesAt(At(2010, 7, 1)), 0);
}

TEST(TimeZoneRules, UtcAroundTheChanges) {
  const TimeZone cet = TimeZone::FromOffset(60, Rule(3, 5, 7, 1), Rule(10, 5, 7, 1), 60);
  // In UTC, daylight time is the interval after the start up to and including the end. Exactly
  // 01:00 on 28 March is still standard time, and exactly 01:00 on 31 October is still daylight
  // time. The extra millisecond in two cases pins down which side each bound is on.
  struct Case {
    DateTime utc;
    bool daylight;
  } cases[] = {
      {At(2010, 3, 28, 0, 59, 59), false}, {At(2010, 3, 28, 1), false},
      {At(2010, 3, 28, 1, 0, 0, 1), true}, {At(2010, 10, 31, 1), true},
      {At(2010, 10, 31, 1, 0, 0, 1), false}, {At(2010, 2, 1), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cet.IsDaylightSavingTimeUtc(c.utc), c.daylight) << Utf8(c.utc.ToIsoTextUtc());
  EXPECT_FALSE(TimeZone().IsDaylightSavingTimeUtc(At(2010, 7, 1)));
}

TEST(TimeZoneRules, DaylightTimeAcrossTheNewYear) {
  // Southern hemisphere: -180, daylight from the third Sunday of October to the
  // third Sunday of February.
  const TimeZone south =
      TimeZone::FromOffset(-180, Rule(10, 3, 7, 3), Rule(2, 3, 7, 2), 60);
  // The start falls later in the year than the end, so daylight time is what lies outside the span
  // between them: up to 21 February, and again after 17 October. Testing for "after start and
  // before end" within one year would find no daylight time at all.
  EXPECT_TRUE(south.IsDaylightSavingTimeUtc(At(2010, 1, 15)));
  EXPECT_FALSE(south.IsDaylightSavingTimeUtc(At(2010, 7, 1)));
  EXPECT_TRUE(south.IsDaylightSavingTimeUtc(At(2010, 12, 1)));
  EXPECT_TRUE(south.IsDaylightSavingTimeUtc(At(2010, 2, 21, 2)));       // the end, included
  EXPECT_FALSE(south.IsDaylightSavingTimeUtc(At(2010, 2, 21, 2, 0, 1)));
  EXPECT_FALSE(south.IsDaylightSavingTimeUtc(At(2010, 10, 17, 3)));     // the start, excluded
  EXPECT_TRUE(south.IsDaylightSavingTimeUtc(At(2010, 10, 17, 3, 0, 1)));
  // In January the bias counts, -180 + 60 = -120, and in July the standard offset stands alone.
  EXPECT_EQ(south.OffsetMinutesAt(At(2010, 1, 15)), -120);
  EXPECT_EQ(south.OffsetMinutesAt(At(2010, 7, 1)), -180);
}

TEST(TimeZoneRules, NegativeBias) {
  // +60 standard, bias -60 in winter: "daylight" time runs from the last Sunday of
  // October to the last Sunday of March (01:00 UTC).
  const TimeZone zone = TimeZone::FromOffset(60, Rule(10, 5, 7, 1), Rule(3, 5, 7, 1), -60);
  // The "daylight" offset is 60 - 60 = 0, so the clock goes forward at the end and back at the
  // start. In March it jumps from 01:00 to 02:00, in October it falls from 02:00 to 01:00. As with
  // a positive bias, the skipped hour reads as standard time and the repeated one as daylight
  // time.
  struct Case {
    DateTime wallClock;
    bool daylight;
  } cases[] = {
      {At(2010, 1, 15), true},
      {At(2010, 7, 1), false},
      {At(2010, 3, 28, 0, 59), true},
      {At(2010, 3, 28, 1), false},  // [end + O + B, end + O): skipped
      {At(2010, 3, 28, 1, 30), false},
      {At(2010, 3, 28, 2, 0, 0, 1), false},
      {At(2010, 10, 31, 1), false},
      {At(2010, 10, 31, 1, 30), true},  // (start + O + B, start + O]: repeated
      {At(2010, 10, 31, 2), true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zone.IsDaylightSavingTime(c.wallClock), c.daylight)
        << Utf8(c.wallClock.ToIsoTextUtc(32));
}

TEST(TimeZoneRules, Convert) {
  const TimeZone cet = TimeZone::FromOffset(60, Rule(3, 5, 7, 1), Rule(10, 5, 7, 1), 60);
  const TimeZone utc = TimeZone::Utc();
  // The time is a wall clock in the first zone, is taken to UTC, and then gets the second zone's
  // offset for that moment: 120 minutes in July, 60 in January.
  EXPECT_EQ(TimeZone::Convert(At(2010, 7, 1, 12), utc, cet).Seconds(), At(2010, 7, 1, 14).Seconds());
  EXPECT_EQ(TimeZone::Convert(At(2010, 1, 1, 12), utc, cet).Seconds(), At(2010, 1, 1, 13).Seconds());
  EXPECT_EQ(TimeZone::Convert(At(2010, 7, 1, 14), cet, utc).Seconds(), At(2010, 7, 1, 12).Seconds());
  // Noon at +05:30 is 06:30 UTC, and eight hours earlier is 22:30 on the day before, so the result
  // crosses a month boundary.
  EXPECT_EQ(TimeZone::Convert(At(2010, 7, 1, 12), TimeZone::FromOffset(330),
                              TimeZone::FromOffset(-480)).Seconds(),
            At(2010, 6, 30, 22, 30).Seconds());
  EXPECT_TRUE(TimeZone::Convert(DateTime(), utc, cet).IsInvalid());
  EXPECT_TRUE(TimeZone::Convert(At(2010, 7, 1), TimeZone(), cet).IsInvalid());
  EXPECT_TRUE(TimeZone::Convert(At(2010, 7, 1), utc, TimeZone()).IsInvalid());
  // The largest date plus an hour does not fit, and the result is an invalid date, neither wrapped
  // nor clamped.
  EXPECT_TRUE(TimeZone::Convert(DateTime::MaxValue(), utc, cet).IsInvalid());
}

TEST(TimeZoneRules, NowIn) {
  FixedNow now(At(2010, 7, 1, 12));
  EXPECT_EQ(TimeZone::NowIn(TimeZone::FromOffset(330)).Seconds(), At(2010, 7, 1, 17, 30).Seconds());
  EXPECT_EQ(TimeZone::NowIn(TimeZone::Utc()).Seconds(), At(2010, 7, 1, 12).Seconds());
  // A null zone is not read as UTC here, unlike on the right side of a comparison.
  EXPECT_TRUE(TimeZone::NowIn(TimeZone()).IsInvalid());
}

// ---- Named zones (ICU data) at fixed instants

TEST(TimeZoneNamed, UnknownNamesAreNull) {
  // Names have to match exactly, so a trailing space is enough to miss. "Etc/Unknown" is the
  // identifier ICU gives its own placeholder for names it cannot find, so accepting it would let
  // unknown names through.
  for (const char* name : {"", "Not/AZone", "Etc/Unknown", "Europe/Berlin "})
    EXPECT_TRUE(TimeZone::FromName(name).IsNull()) << name;
  EXPECT_FALSE(TimeZone::FromName("Europe/Berlin").IsNull());
}

TEST(TimeZoneNamed, OffsetsAtFixedInstants) {
  struct Case {
    const char* name;
    DateTime now;
    int offset;
    bool daylight;
  } cases[] = {
      {"Europe/Berlin", At(2010, 7, 1, 12), 120, true},
      {"Europe/Berlin", At(2010, 1, 15, 12), 60, false},
      {"America/New_York", At(2010, 7, 1, 12), -240, true},
      {"America/New_York", At(2010, 1, 15, 12), -300, false},
      {"Asia/Kolkata", At(2010, 7, 1, 12), 330, false},
      {"Asia/Kathmandu", At(2010, 1, 15, 12), 345, false},
      {"Australia/Adelaide", At(2010, 1, 15, 12), 630, true},
      {"Australia/Adelaide", At(2010, 7, 1, 12), 570, false},
      {"America/Sao_Paulo", At(2010, 1, 15, 12), -120, true},
      {"America/Sao_Paulo", At(2020, 1, 15, 12), -180, false},  // no daylight since 2019
      {"Europe/Moscow", At(2010, 7, 1, 12), 240, true},
      {"Europe/Moscow", At(2015, 7, 1, 12), 180, false},
      {"UTC", At(2010, 7, 1, 12), 0, false},
  };
  for (const Case& c : cases) {
    // The clock must be pinned before the zone is asked, because OffsetMinutes of a named zone
    // includes daylight time at the current moment: Berlin gives 120 in July and 60 in January.
    // The scope ends with each pass, so the next case starts with its own moment.
    FixedNow now(c.now);
    const TimeZone zone = TimeZone::FromName(c.name);
    ASSERT_FALSE(zone.IsNull()) << c.name;
    // Decision: a zone without rules answers at the current moment.
    EXPECT_EQ(zone.OffsetMinutes(), c.offset) << c.name << " " << Utf8(c.now.ToIsoTextUtc());
    // The same value serves as wall clock here and as UTC in the next check. The cases lie months
    // away from a change, so both readings fall on the same side.
    EXPECT_EQ(zone.IsDaylightSavingTime(c.now), c.daylight) << c.name;
    EXPECT_EQ(zone.IsDaylightSavingTimeUtc(c.now), c.daylight) << c.name;
    EXPECT_EQ(zone.OffsetMinutesAt(c.now), c.offset) << c.name;  // no bias of its own
    // A named zone can observe daylight time and still have no rules to show, so an invalid rule
    // must not be taken to mean that the zone has no daylight time.
    EXPECT_TRUE(zone.DaylightStartRule().IsInvalid());
    EXPECT_TRUE(zone.StandardTimeReference().IsInvalid());
  }
}

TEST(TimeZoneNamed, TextsAndConversion) {
  FixedNow now(At(2010, 7, 1, 12));
  const TimeZone berlin = TimeZone::FromName("Europe/Berlin");
  const TimeZone newYork = TimeZone::FromName("America/New_York");
  EXPECT_EQ(Utf8(berlin.ToText()), "UTC+02:00");
  EXPECT_EQ(Utf8(newYork.OffsetText()), "-04");
  EXPECT_EQ(Utf8(TimeZone::FromName("Asia/Kolkata").ToText()), "UTC+05:30");
  // The zone adds its offset to the text but does not shift the time: 14:00 stays 14:00.
  EXPECT_EQ(Utf8(At(2010, 7, 1, 14).ToIsoText(0, berlin)), "2010-07-01T14:00:00.000+02");
  // Noon in Berlin is 10:00 UTC in July, which is 06:00 in New York at -240 minutes.
  EXPECT_EQ(TimeZone::Convert(At(2010, 7, 1, 12), berlin, newYork).Seconds(),
            At(2010, 7, 1, 6).Seconds());
  EXPECT_EQ(TimeZone::NowIn(newYork).Seconds(), At(2010, 7, 1, 8).Seconds());
  // Berlin has no rules of its own and stands at 120 at the pinned moment, so it equals a fixed
  // zone that never changes. Equality therefore does not prove that two zones agree on other
  // dates.
  EXPECT_TRUE(berlin == TimeZone::FromOffset(120));  // equality compares offsets and rules
}

TEST(TimeZoneNamed, KnownNames) {
  const Ryx::Array<String> names = TimeZone::KnownNames();
  // A lower bound instead of an exact count, because the number of names varies with the ICU data
  // installed.
  EXPECT_GT(names.Size(), 300);
  bool berlin = false, newYork = false;
  for (const String& name : names) {
    EXPECT_FALSE(name.IsEmpty());
    berlin = berlin || name == String("Europe/Berlin");
    newYork = newYork || name == String("America/New_York");
  }
  EXPECT_TRUE(berlin);
  EXPECT_TRUE(newYork);
}

TEST(TimeZoneNamed, SharedAcrossThreads) {
  const TimeZone zone = TimeZone::FromName("Europe/Berlin");
  std::vector<std::thread> threads;
  // Each thread captures its own handle to one shared record and copies it 200 times, so the
  // sharing is exercised by several threads at once, together with the UTC zone. The date is
  // passed in, so the result does not depend on the clock.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([zone] {
      for (int i = 0; i < 200; ++i) {
        TimeZone copy = zone;
        EXPECT_TRUE(copy.IsDaylightSavingTime(At(2010, 7, 1)));
        EXPECT_EQ(TimeZone::Utc().OffsetMinutes(), 0);
      }
    });
  for (std::thread& thread : threads) thread.join();
}

TEST(TimeZoneNamed, FromACoreFoundationZone) {
  FixedNow now(At(2010, 7, 1, 12));
  // The create call leaves the test with one reference of its own. The handle adds a second and
  // gives it back at the end of the inner block, so the count returns to 1 before the test
  // releases its own.
  const cf::CFTimeZoneRef tokyo = cf::CFTimeZoneCreateWithTimeIntervalFromGMT(nullptr, 9 * 3600.0);
  {
    const TimeZone zone(tokyo);
    EXPECT_EQ(cf::CFGetRetainCount(tokyo), 2);  // the handle holds it
    EXPECT_EQ(zone.OffsetMinutes(), 540);
    EXPECT_FALSE(zone.IsDaylightSavingTime(At(2010, 7, 1)));
    EXPECT_TRUE(zone.DaylightStartRule().IsInvalid());
    // The reference handed out is borrowed: it is not released here, and the count still falls
    // back to 1 after the block.
    EXPECT_EQ(zone.ToCFTimeZone(), tokyo);
    EXPECT_TRUE(zone == TimeZone::FromOffset(540));
  }
  EXPECT_EQ(cf::CFGetRetainCount(tokyo), 1);
  cf::CFRelease(tokyo);

  EXPECT_TRUE(TimeZone(nullptr).IsNull());
  EXPECT_EQ(TimeZone().ToCFTimeZone(), nullptr);
  const TimeZone berlin = TimeZone::FromName("Europe/Berlin");
  // A zone made from an ICU name also has a CoreFoundation form, and that form keeps the name.
  EXPECT_EQ(Utf8(String::FromCFString(cf::CFTimeZoneGetName(berlin.ToCFTimeZone()))), "Europe/Berlin");
  EXPECT_EQ(TimeZone(berlin.ToCFTimeZone()).OffsetMinutes(), 120);
}

// ---- The default zone from the machine root

class DefaultZone : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/ryx-tz-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    m_root = folder;
    // The folder starts without a timezone file or a localtime link. Each test adds what it needs,
    // and NothingGivesUtc relies on their absence.
    std::filesystem::create_directories(m_root + "/etc");
    host::SetMachineRoot(m_root);
  }
  // The default zone is shared by the whole process, so it has to be set again for the tests that
  // follow. The root is switched away before that, and the folder is removed last, when nothing
  // refers to it any more.
  void TearDown() override {
    host::SetMachineRoot("");
    TimeZone::SetDefaultName("");
    std::filesystem::remove_all(m_root);
  }
  // The stream is a temporary, so the file is flushed and closed by the end of the statement,
  // before SetDefaultName reads it.
  void WriteTimezoneFile(const std::string& text) {
    std::ofstream(m_root + "/etc/timezone") << text;
  }
  // A link may point at a path that does not exist, and the tests use this: what counts is the
  // zone name in the target, not the data behind it.
  void LinkLocaltime(const std::string& target) {
    ASSERT_EQ(symlink(target.c_str(), (m_root + "/etc/localtime").c_str()), 0);
  }
  // Asks ICU itself, to show that SetDefaultName also moves ICU's default and not just the zone
  // that Local returns. createDefault passes ownership to the caller, hence the unique_ptr.
  static std::string IcuDefaultId() {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    std::string id;
    icu::UnicodeString name;
    zone->getID(name).toUTF8String(id);
    return id;
  }

  std::string m_root;
  // January keeps the northern zones on standard time, so the tests can expect -300 for New York
  // and 60 for Berlin. It is a member so that the clock stays pinned through SetUp and TearDown as
  // well.
  FixedNow m_now{At(2010, 1, 15, 12)};
};

TEST_F(DefaultZone, FromTheTimezoneFile) {
  WriteTimezoneFile("America/New_York\n");
  LinkLocaltime("/usr/share/zoneinfo/Asia/Tokyo");
  setenv("TZ", "Asia/Kolkata", 1);  // never consulted
  ASSERT_TRUE(TimeZone::SetDefaultName(""));
  unsetenv("TZ");
  // The three sources name three zones, so the offset tells which one won: -300 is the file, 540
  // would be the link and 330 the TZ variable. The line break at the end of the file is not part
  // of the name.
  EXPECT_EQ(TimeZone::Local().OffsetMinutes(), -300);
  EXPECT_EQ(IcuDefaultId(), "America/New_York");
}

TEST_F(DefaultZone, FromTheLocaltimeLink) {
  // A relative target works like an absolute one. It would lead into the test's folder, where no
  // zoneinfo exists, so the name must come from the path after "zoneinfo/".
  LinkLocaltime("../usr/share/zoneinfo/Asia/Tokyo");
  ASSERT_TRUE(TimeZone::SetDefaultName(""));
  EXPECT_EQ(TimeZone::Local().OffsetMinutes(), 540);
  EXPECT_EQ(IcuDefaultId(), "Asia/Tokyo");
}

TEST_F(DefaultZone, AnUnknownFileNameFallsBackToTheLink) {
  WriteTimezoneFile("Nowhere/Special\n");
  // The "posix/" in front of the zone name is skipped too, leaving "Europe/Berlin". The unknown
  // name in the file does not make the call fail as long as a later source gives a zone.
  LinkLocaltime("/usr/share/zoneinfo/posix/Europe/Berlin");
  ASSERT_TRUE(TimeZone::SetDefaultName(""));
  EXPECT_EQ(TimeZone::Local().OffsetMinutes(), 60);
}

TEST_F(DefaultZone, NothingGivesUtc) {
  ASSERT_TRUE(TimeZone::SetDefaultName(""));
  EXPECT_EQ(TimeZone::Local().OffsetMinutes(), 0);
  // Offset 0 alone would not be proof, because a null zone also reports 0. Local has to be a real
  // UTC zone.
  EXPECT_FALSE(TimeZone::Local().IsNull());
  EXPECT_EQ(IcuDefaultId(), "UTC");
}

TEST_F(DefaultZone, SetByName) {
  EXPECT_TRUE(TimeZone::SetDefaultName("Asia/Kolkata"));
  EXPECT_EQ(TimeZone::Local().OffsetMinutes(), 330);
  EXPECT_EQ(TimeZone::LocalNow().Seconds(), At(2010, 1, 15, 17, 30).Seconds());
  // An unknown name is refused before anything changes, so both the local zone and ICU's default
  // remain at the last good name.
  EXPECT_FALSE(TimeZone::SetDefaultName("Not/AZone"));
  EXPECT_EQ(TimeZone::Local().OffsetMinutes(), 330);  // unchanged
  EXPECT_EQ(IcuDefaultId(), "Asia/Kolkata");
}

}  // namespace
