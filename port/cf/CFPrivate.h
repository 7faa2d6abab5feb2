#pragma once
// Shared between the stand-in's own files; not for callers.

#include "port/cf/CFNumber.h"

namespace cf::detail {

// -1, 0 or 1 by value across integer and floating numbers; NaN sorts above
// every number and equals NaN.
int CompareNumbers(CFNumberRef a, CFNumberRef b);
// The run loop's kinds of object, 0 for anything else.
CFTypeID RunLoopKindOf(CFTypeRef object);

}  // namespace cf::detail
