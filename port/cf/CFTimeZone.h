#pragma once
// Time-zone objects over ICU's zone data: a named zone of the tz database or
// a fixed offset from GMT. Immutable, so they may be shared between threads.

#include <memory>

#include "port/cf/CFArray.h"
#include "port/cf/CFDate.h"
#include "port/cf/CFString.h"

namespace cf {

class TimeZoneObject final : public Object {
 public:
  struct Zone;  // ICU's zone; known to CFTimeZone.cpp only
  TimeZoneObject(std::unique_ptr<Zone> zone, CFStringRef name);
  ~TimeZoneObject() override;
  const Zone& Get() const { return *m_zone; }
  CFStringRef Name() const { return m_name; }

 private:
  std::unique_ptr<Zone> m_zone;
  CFStringRef m_name;  // owned
};

using CFTimeZoneRef = const TimeZoneObject*;

// A tz database name ("Europe/Berlin", "UTC"); null for a name ICU does not
// know, as the Mac answers NULL. Abbreviations are not looked up (tryAbbrev
// is accepted and ignored).
CFTimeZoneRef CFTimeZoneCreateWithName(CFAllocatorRef allocator, CFStringRef name, bool tryAbbrev);
// A zone of a fixed offset, named like "GMT+0530" (whole minutes of the offset).
CFTimeZoneRef CFTimeZoneCreateWithTimeIntervalFromGMT(CFAllocatorRef allocator, CFTimeInterval interval);
// The name; the caller does not own it. Null for null.
CFStringRef CFTimeZoneGetName(CFTimeZoneRef zone);
// The offset in effect at the instant, daylight saving included; an instant
// ICU cannot place (not finite) gives the standard offset. 0 for null.
CFTimeInterval CFTimeZoneGetSecondsFromGMT(CFTimeZoneRef zone, CFAbsoluteTime at);
// False for null or an instant that is not finite.
bool CFTimeZoneIsDaylightSavingTime(CFTimeZoneRef zone, CFAbsoluteTime at);
// Every name ICU knows (the caller owns the array).
CFArrayRef CFTimeZoneCopyKnownNames();

// The default zone (the caller owns it): the one set last by
// CFTimeZoneSetDefault, GMT until then. The machine's zone is chosen by the
// layers above; ICU never guesses it from the environment.
CFTimeZoneRef CFTimeZoneCopyDefault();
// Null is ignored. ICU's own default follows, so its formatters use the zone.
void CFTimeZoneSetDefault(CFTimeZoneRef zone);

}  // namespace cf
