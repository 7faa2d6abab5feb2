#pragma once
// Writing property lists as XML in the form the Mac writes: the XML header,
// the plist DOCTYPE, <plist version="1.0">, one tab per level, dictionary keys
// in sorted order, <data> as base64 in lines of 76 columns (a tab counts 8).
// Stored files are compared with the Mac's, so every byte of the form matters.

#include "port/cf/CFPropertyList.h"

namespace cf {

// The XML of the value and everything in it (the caller owns the result), or
// null when something in it cannot be written: a kind other than string,
// data, number, boolean, date, array and dictionary, a key that is not a
// string, or nesting deeper than 512 levels.
CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef allocator, CFPropertyListRef propertyList);

}  // namespace cf
