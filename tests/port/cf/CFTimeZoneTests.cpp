// Time-zone objects over ICU: named and fixed zones, offsets and daylight
// saving at fixed instants, the known names, and the default zone.

#include "port/cf/CFTimeZone.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/port/cf/CFTestSupport.h"

namespace {

using test::Owned;
using test::Str;

// Absolute times (seconds since 2001-01-01 UTC) of two noons in 2010.
constexpr cf::CFAbsoluteTime kJanuary15 = 285206400.0 + 12 * 3600;  // 2010-01-15 12:00 UTC
// 300844800 is 3482 whole days of 86400 seconds, and 12 * 3600 moves it to noon. With the January
// instant it gives one time in winter and one in summer for a northern zone, so a single zone
// shows both its offsets.
constexpr cf::CFAbsoluteTime kJuly15 = 300844800.0 + 12 * 3600;     // 2010-07-15 12:00 UTC

// Copies the name into a std::string so that the tests compare text, not pointers. The zone must
// not be null, as CFTimeZoneGetName then gives null. The name is only borrowed, so nothing is
// released here.
std::string NameOf(cf::CFTimeZoneRef zone) { return cf::CFStringGetUTF8String(cf::CFTimeZoneGetName(zone)); }

TEST(CFTimeZone, NamedZones) {
  Owned<cf::CFStringRef> name(Str(u"Europe/Berlin"));
  Owned<cf::CFTimeZoneRef> berlin(cf::CFTimeZoneCreateWithName(nullptr, name.get, false));
  // Stops the test here, because the getters also accept a null zone and would only report
  // misleading zeros.
  ASSERT_NE(berlin.get, nullptr);
  EXPECT_EQ(cf::CFGetTypeID(berlin.get), cf::CFTimeZoneGetTypeID());
  EXPECT_EQ(NameOf(berlin.get), "Europe/Berlin");
  // Berlin is one hour ahead of UTC in winter and two in summer, and the daylight flag has to
  // agree with the offset at each instant.
  EXPECT_EQ(cf::CFTimeZoneGetSecondsFromGMT(berlin.get, kJanuary15), 3600.0);
  EXPECT_EQ(cf::CFTimeZoneGetSecondsFromGMT(berlin.get, kJuly15), 7200.0);
  EXPECT_FALSE(cf::CFTimeZoneIsDaylightSavingTime(berlin.get, kJanuary15));
  EXPECT_TRUE(cf::CFTimeZoneIsDaylightSavingTime(berlin.get, kJuly15));
  // An instant that cannot be placed gives the standard offset.
  EXPECT_EQ(cf::CFTimeZoneGetSecondsFromGMT(berlin.get, 1.0 / 0.0), 3600.0);
  // 1.0 / 0.0 is positive infinity; the flag stays false to match the standard offset.
  EXPECT_FALSE(cf::CFTimeZoneIsDaylightSavingTime(berlin.get, 1.0 / 0.0));

  // A second object for the same name, made with the abbreviation flag on, must be equal by value.
  // Equal objects also need equal hashes, or they would fail as dictionary keys.
  Owned<cf::CFTimeZoneRef> again(cf::CFTimeZoneCreateWithName(nullptr, name.get, true));
  EXPECT_TRUE(cf::CFEqual(berlin.get, again.get));
  EXPECT_EQ(cf::CFHash(berlin.get), cf::CFHash(again.get));
}

TEST(CFTimeZone, UnknownNamesGiveNull) {
  // ICU uses Etc/Unknown for a zone it cannot identify, so that name must be refused just like an
  // empty or invented one.
  for (const std::u16string& text : {std::u16string(u""), std::u16string(u"Not/AZone"), std::u16string(u"Etc/Unknown")}) {
    Owned<cf::CFStringRef> name(Str(text));
    EXPECT_EQ(cf::CFTimeZoneCreateWithName(nullptr, name.get, false), nullptr);
  }
  EXPECT_EQ(cf::CFTimeZoneCreateWithName(nullptr, nullptr, false), nullptr);
  EXPECT_EQ(cf::CFTimeZoneGetName(nullptr), nullptr);
  // A null zone behaves as GMT without daylight saving.
  EXPECT_EQ(cf::CFTimeZoneGetSecondsFromGMT(nullptr, kJuly15), 0.0);
  EXPECT_FALSE(cf::CFTimeZoneIsDaylightSavingTime(nullptr, kJuly15));
}

TEST(CFTimeZone, FixedOffsets) {
  struct Case {
    double seconds;
    const char* name;
  } cases[] = {{19800, "GMT+0530"}, {-28800, "GMT-0800"}, {0, "GMT+0000"}, {64800, "GMT+1800"}};
  // The name is GMT, a sign, then hours and minutes: 19800 seconds is 5 * 3600 + 30 * 60, hence
  // +0530. The offset must be the same in January and July, since a fixed zone has no daylight
  // saving.
  for (const Case& c : cases) {
    Owned<cf::CFTimeZoneRef> zone(cf::CFTimeZoneCreateWithTimeIntervalFromGMT(nullptr, c.seconds));
    ASSERT_NE(zone.get, nullptr);
    EXPECT_EQ(NameOf(zone.get), c.name);
    EXPECT_EQ(cf::CFTimeZoneGetSecondsFromGMT(zone.get, kJanuary15), c.seconds);
    EXPECT_EQ(cf::CFTimeZoneGetSecondsFromGMT(zone.get, kJuly15), c.seconds);
    EXPECT_FALSE(cf::CFTimeZoneIsDaylightSavingTime(zone.get, kJuly15));
  }
  // 0.0 / 0.0 is NaN, an offset that no zone can have.
  EXPECT_EQ(cf::CFTimeZoneCreateWithTimeIntervalFromGMT(nullptr, 0.0 / 0.0), nullptr);
}

TEST(CFTimeZone, KnownNames) {
  Owned<cf::CFArrayRef> names(cf::CFTimeZoneCopyKnownNames());
  // A lower bound rather than an exact count, since the number of names varies with the time-zone
  // data.
  EXPECT_GT(cf::CFArrayGetCount(names.get), 300);
  Owned<cf::CFStringRef> berlin(Str(u"Europe/Berlin"));
  Owned<cf::CFStringRef> utc(Str(u"UTC"));
  const cf::CFRange all = cf::CFRangeMake(0, cf::CFArrayGetCount(names.get));
  // The strings searched for are new objects, so this search works by value.
  EXPECT_TRUE(cf::CFArrayContainsValue(names.get, all, berlin.get));
  EXPECT_TRUE(cf::CFArrayContainsValue(names.get, all, utc.get));
}

// The only test that touches the default, so its first look is the first.
TEST(CFTimeZone, TheDefaultIsGmtUntilSetThenFollowsTheSetting) {
  Owned<cf::CFTimeZoneRef> first(cf::CFTimeZoneCopyDefault());
  EXPECT_EQ(NameOf(first.get), "GMT");

  Owned<cf::CFStringRef> name(Str(u"Asia/Tokyo"));
  Owned<cf::CFTimeZoneRef> tokyo(cf::CFTimeZoneCreateWithName(nullptr, name.get, false));
  // Nothing restores the old default afterwards, so Tokyo stays in force for the rest of the
  // process.
  cf::CFTimeZoneSetDefault(tokyo.get);
  cf::CFTimeZoneSetDefault(nullptr);  // ignored
  Owned<cf::CFTimeZoneRef> now(cf::CFTimeZoneCopyDefault());
  // Compares pointers: the default is the very object that was set, and the null call in between
  // did not clear it.
  EXPECT_EQ(now.get, tokyo.get);
  EXPECT_EQ(cf::CFTimeZoneGetSecondsFromGMT(now.get, kJuly15), 9 * 3600.0);
  EXPECT_EQ(NameOf(first.get), "GMT");  // a copy taken earlier stays what it was
}

}  // namespace
