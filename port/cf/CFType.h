#pragma once
// Type identities, equality and hashing over every value of the stand-in.

#include "port/cf/CFBase.h"

namespace cf {

using CFTypeID = unsigned long;
using CFOptionFlags = unsigned long;
using CFHashCode = unsigned long;

enum CFComparisonResult : CFIndex {
  kCFCompareLessThan = -1,
  kCFCompareEqualTo = 0,
  kCFCompareGreaterThan = 1,
};

// 0 for null or an object of no known kind.
CFTypeID CFGetTypeID(CFTypeRef object);

// One identity per kind; never 0.
CFTypeID CFStringGetTypeID();
CFTypeID CFDataGetTypeID();
CFTypeID CFUUIDGetTypeID();
CFTypeID CFNumberGetTypeID();
CFTypeID CFBooleanGetTypeID();
CFTypeID CFDateGetTypeID();
CFTypeID CFArrayGetTypeID();
CFTypeID CFDictionaryGetTypeID();
CFTypeID CFRunLoopGetTypeID();
CFTypeID CFRunLoopTimerGetTypeID();
CFTypeID CFRunLoopSourceGetTypeID();
CFTypeID CFFileDescriptorGetTypeID();
CFTypeID CFTimeZoneGetTypeID();

// Same kind and same value; containers compare their elements in depth, time
// zones their names.
// Numbers compare by value across integer and floating types (1 == 1.0).
// Two nulls are equal; null and an object are not.
bool CFEqual(CFTypeRef a, CFTypeRef b);
// Equal values hash alike; 0 for null.
CFHashCode CFHash(CFTypeRef object);

}  // namespace cf
