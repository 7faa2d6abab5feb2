/*
 * Wraps ICU time zones as reference-counted objects and answers offset questions about them. Both
 * ways of creating a zone end in Wrap, which takes over the ICU zone and names the object by its
 * ICU ID; offset queries go through Offsets. The default zone exists twice, as g_default and as
 * ICU's own default, and g_defaultMutex covers the changes made here to both. ICU adopts what it
 * is given, so it gets a clone each time.
 */
#include "port/cf/CFTimeZone.h"

#include <unicode/simpletz.h>
#include <unicode/strenum.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

namespace cf {

struct TimeZoneObject::Zone {
  std::unique_ptr<icu::TimeZone> icu;
};

// Takes over the caller's reference to name without retaining it; the destructor releases it.
TimeZoneObject::TimeZoneObject(std::unique_ptr<Zone> zone, CFStringRef name)
    : m_zone(std::move(zone)), m_name(name) {}

TimeZoneObject::~TimeZoneObject() { CFRelease(m_name); }

namespace {

icu::UnicodeString IcuText(CFStringRef text) {
  const std::u16string& units = text->Units();
  return icu::UnicodeString(units.data(), static_cast<int32_t>(units.size()));
}

CFStringRef CFText(const icu::UnicodeString& text) {
  return CFStringCreateWithCharacters(nullptr, text.getBuffer(), text.length());
}

// Owns icuZone from here on, so callers must not delete it.
CFTimeZoneRef Wrap(icu::TimeZone* icuZone) {
  if (icuZone == nullptr) return nullptr;
  auto zone = std::make_unique<TimeZoneObject::Zone>();
  zone->icu.reset(icuZone);
  icu::UnicodeString id;
  zone->icu->getID(id);
  return new TimeZoneObject(std::move(zone), CFText(id));
}

// ICU's time: milliseconds since 1970.
UDate IcuTime(CFAbsoluteTime at) { return (at + kCFAbsoluteTimeIntervalSince1970) * 1000.0; }

// Gives the standard offset and the daylight saving in milliseconds. The false argument says the
// instant is UTC, not local time. Both outputs are zeroed first, so an early failure leaves no
// stale values.
bool Offsets(CFTimeZoneRef zone, CFAbsoluteTime at, int32_t& raw, int32_t& dst) {
  raw = dst = 0;
  if (zone == nullptr || !std::isfinite(at)) return false;
  UErrorCode status = U_ZERO_ERROR;
  zone->Get().icu->getOffset(IcuTime(at), false, raw, dst, status);
  return U_SUCCESS(status);
}

std::mutex g_defaultMutex;
CFTimeZoneRef g_default = nullptr;  // owned; made on first use

}  // namespace

CFTimeZoneRef CFTimeZoneCreateWithName(CFAllocatorRef, CFStringRef name, bool) {
  if (name == nullptr || name->Units().empty()) return nullptr;
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(IcuText(name)));
  icu::UnicodeString id;
  // ICU answers a name it does not know with "Etc/Unknown".
  if (!zone || zone->getID(id) == icu::UnicodeString(u"Etc/Unknown")) return nullptr;
  return Wrap(zone.release());
}

CFTimeZoneRef CFTimeZoneCreateWithTimeIntervalFromGMT(CFAllocatorRef, CFTimeInterval interval) {
  if (!std::isfinite(interval)) return nullptr;
  // The name rounds to whole minutes while the zone keeps milliseconds: 19800 s is 330 minutes,
  // "GMT+0530", but 90 s is named "GMT+0002" with an offset of 90000 ms. The sign is split off so
  // that -210 minutes prints as "GMT-0330".
  const long minutes = std::lround(interval / 60.0);
  const long magnitude = minutes < 0 ? -minutes : minutes;
  char name[32];
  std::snprintf(name, sizeof name, "GMT%c%02ld%02ld", minutes < 0 ? '-' : '+', magnitude / 60,
                magnitude % 60);
  return Wrap(new icu::SimpleTimeZone(static_cast<int32_t>(std::lround(interval * 1000.0)),
                                      icu::UnicodeString(name, -1, US_INV)));
}

CFStringRef CFTimeZoneGetName(CFTimeZoneRef zone) { return zone ? zone->Name() : nullptr; }

CFTimeInterval CFTimeZoneGetSecondsFromGMT(CFTimeZoneRef zone, CFAbsoluteTime at) {
  if (zone == nullptr) return 0;
  int32_t raw, dst;
  if (!Offsets(zone, at, raw, dst)) return zone->Get().icu->getRawOffset() / 1000.0;
  // Berlin in summer: (3600000 + 3600000) / 1000 = 7200 s.
  return (raw + dst) / 1000.0;
}

bool CFTimeZoneIsDaylightSavingTime(CFTimeZoneRef zone, CFAbsoluteTime at) {
  int32_t raw, dst;
  return Offsets(zone, at, raw, dst) && dst != 0;
}

CFArrayRef CFTimeZoneCopyKnownNames() {
  CFMutableArrayRef names = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::StringEnumeration> all(icu::TimeZone::createEnumeration(status));
  // An ICU failure is not reported: the caller gets an empty array, or the names gathered so far.
  if (!all || U_FAILURE(status)) return names;
  while (const icu::UnicodeString* name = all->snext(status)) {
    if (U_FAILURE(status)) break;
    CFStringRef text = CFText(*name);
    CFArrayAppendValue(names, text);
    // The array holds its own reference through kCFTypeArrayCallBacks.
    CFRelease(text);
  }
  return names;
}

CFTimeZoneRef CFTimeZoneCopyDefault() {
  std::lock_guard<std::mutex> lock(g_defaultMutex);
  if (g_default == nullptr) {
    g_default = Wrap(icu::TimeZone::getGMT()->clone());
    icu::TimeZone::adoptDefault(g_default->Get().icu->clone());
  }
  // Retained under the lock, so a CFTimeZoneSetDefault on another thread cannot release the zone
  // first.
  return static_cast<CFTimeZoneRef>(CFRetain(g_default));
}

void CFTimeZoneSetDefault(CFTimeZoneRef zone) {
  if (zone == nullptr) return;
  std::lock_guard<std::mutex> lock(g_defaultMutex);
  // Retain before release: zone may already be the default, and releasing first could destroy it.
  CFRetain(zone);
  CFRelease(g_default);
  g_default = zone;
  icu::TimeZone::adoptDefault(zone->Get().icu->clone());
}

}  // namespace cf
