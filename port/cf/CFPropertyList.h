#pragma once
// Reading XML property lists into the value objects: <dict>, <array>,
// <string>, <data>, <date>, <integer>, <real>, <true/> and <false/>, under a
// <plist> root or bare. Writing comes with the settings store.

#include "port/cf/CFArray.h"
#include "port/cf/CFBoolean.h"
#include "port/cf/CFData.h"
#include "port/cf/CFDate.h"
#include "port/cf/CFDictionary.h"
#include "port/cf/CFNumber.h"
#include "port/cf/CFString.h"

namespace cf {

using CFPropertyListRef = CFTypeRef;

// Containers are always made mutable; the option is accepted for the callers' sake.
enum CFPropertyListMutabilityOptions : CFOptionFlags {
  kCFPropertyListImmutable = 0,
  kCFPropertyListMutableContainers = 1,
  kCFPropertyListMutableContainersAndLeaves = 2,
};

// The value the XML holds (the caller owns it), or null when the bytes are not
// an XML property list; then *errorString (when errorString is not null)
// receives a new string with the reason, which the caller releases.
// <integer> gives a kCFNumberSInt64Type number, <real> kCFNumberFloat64Type.
CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef allocator, CFDataRef xmlData,
                                                  CFOptionFlags mutabilityOption,
                                                  CFStringRef* errorString);

// The same over raw bytes, for callers that hold no CFData.
CFPropertyListRef CFPropertyListCreateFromXMLBytes(const void* bytes, CFIndex length,
                                                   CFStringRef* errorString);

// A copy in which every array and dictionary is a new (mutable) container, so
// that changing the copy at any depth leaves the original alone; the other
// values are immutable and shared. Null for null, or when something in it is
// not a property-list value (strings, data, numbers, booleans, dates, arrays,
// dictionaries), or it nests deeper than 512 levels.
CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef allocator, CFPropertyListRef propertyList,
                                               CFOptionFlags mutabilityOption);

}  // namespace cf
