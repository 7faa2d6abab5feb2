#pragma once
// Ordered array object. It retains what it holds and releases it when the
// value is removed or the array goes. Mutable arrays are not thread-safe,
// as on the Mac: one owner at a time.

#include <vector>

#include "port/cf/CFType.h"

namespace cf {

// Accepted for the callers' sake: values are always retained and released.
struct CFArrayCallBacks {
  CFIndex version;
};
extern const CFArrayCallBacks kCFTypeArrayCallBacks;

class ArrayObject final : public Object {
 public:
  ArrayObject() = default;
  ~ArrayObject() override;
  // Read access for writers and walkers; holds no extra references.
  const std::vector<CFTypeRef>& Values() const { return m_values; }

 private:
  friend struct ArrayAccess;
  std::vector<CFTypeRef> m_values;  // each holds one reference; never null
};

using CFArrayRef = const ArrayObject*;
using CFMutableArrayRef = ArrayObject*;

// Null when values is null with a positive count or a value is null.
CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const CFTypeRef* values, CFIndex count,
                         const CFArrayCallBacks* callBacks);
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                       const CFArrayCallBacks* callBacks);
// A shallow copy: the same values, retained again. Null for null.
CFArrayRef CFArrayCreateCopy(CFAllocatorRef allocator, CFArrayRef array);
CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity,
                                           CFArrayRef array);

// 0 for null.
CFIndex CFArrayGetCount(CFArrayRef array);
// Null for null or an index out of range (the caller keeps no reference).
CFTypeRef CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);
// -1 when absent; compares with CFEqual.
CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef array, CFRange range, CFTypeRef value);
bool CFArrayContainsValue(CFArrayRef array, CFRange range, CFTypeRef value);

// Null arrays, null values and indexes out of range are ignored.
void CFArrayAppendValue(CFMutableArrayRef array, CFTypeRef value);
void CFArrayInsertValueAtIndex(CFMutableArrayRef array, CFIndex index, CFTypeRef value);
void CFArraySetValueAtIndex(CFMutableArrayRef array, CFIndex index, CFTypeRef value);
void CFArrayRemoveValueAtIndex(CFMutableArrayRef array, CFIndex index);
void CFArrayRemoveAllValues(CFMutableArrayRef array);

}  // namespace cf
