/*
 * Wraps a time in seconds as an object and compares such objects; the current time comes from the
 * host's clock.
 */
#include "port/cf/CFDate.h"

#include "port/clock/Clock.h"

namespace cf {

CFAbsoluteTime CFAbsoluteTimeGetCurrent() { return host::Now(); }

CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime time) { return new DateObject(time); }

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef date) { return date ? date->Time() : 0.0; }

// A null date counts as time 0, so it equals a date made with 0 and comes after one with a
// negative time.
CFComparisonResult CFDateCompare(CFDateRef a, CFDateRef b, void*) {
  const CFAbsoluteTime x = CFDateGetAbsoluteTime(a);
  const CFAbsoluteTime y = CFDateGetAbsoluteTime(b);
  return x < y ? kCFCompareLessThan : (x > y ? kCFCompareGreaterThan : kCFCompareEqualTo);
}

}  // namespace cf
