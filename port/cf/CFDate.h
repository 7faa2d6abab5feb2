#pragma once
// Immutable date object: seconds since 2001-01-01 00:00:00 UTC.

#include "port/cf/CFType.h"

namespace cf {

using CFTimeInterval = double;
using CFAbsoluteTime = CFTimeInterval;

// Seconds between 1970-01-01 and 2001-01-01.
inline constexpr CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;

// Wall-clock time through the replaceable host clock.
CFAbsoluteTime CFAbsoluteTimeGetCurrent();

class DateObject final : public Object {
 public:
  explicit DateObject(CFAbsoluteTime time) : m_time(time) {}
  CFAbsoluteTime Time() const { return m_time; }

 private:
  CFAbsoluteTime m_time;
};

using CFDateRef = const DateObject*;

CFDateRef CFDateCreate(CFAllocatorRef allocator, CFAbsoluteTime time);
// 0 for null.
CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef date);
CFComparisonResult CFDateCompare(CFDateRef a, CFDateRef b, void* context);

}  // namespace cf
