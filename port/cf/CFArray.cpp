/*
 * Implements arrays as a vector of retained object pointers. Mutable and immutable arrays are the
 * same class and differ only in the constness of the reference type. Changes go through
 * ValuesOf(), while plain reads use Values(). Each stored pointer owns one reference, so additions
 * retain, and removals release once the vector is consistent again. Allocators, capacities and
 * callbacks are ignored.
 */
#include "port/cf/CFArray.h"

namespace cf {

const CFArrayCallBacks kCFTypeArrayCallBacks = {0};

// The one friend of ArrayObject. It casts const away so that a freshly made array can be filled
// through either reference type.
struct ArrayAccess {
  static std::vector<CFTypeRef>& Values(CFArrayRef array) {
    return const_cast<ArrayObject*>(array)->m_values;
  }
};

namespace {

std::vector<CFTypeRef>& ValuesOf(CFArrayRef array) { return ArrayAccess::Values(array); }

// With endAllowed the index just past the last value counts too: in an array of 3, index 3 is good
// for inserting or setting but not for reading or removing.
bool InRange(CFArrayRef array, CFIndex index, bool endAllowed) {
  const auto count = static_cast<CFIndex>(array->Values().size());
  return index >= 0 && (index < count || (endAllowed && index == count));
}

// The array must not be null. The caller owns the one reference the new object starts with.
CFMutableArrayRef CopyOf(CFArrayRef array) {
  auto* copy = new ArrayObject();
  for (CFTypeRef value : array->Values()) ValuesOf(copy).push_back(CFRetain(value));
  return copy;
}

}  // namespace

ArrayObject::~ArrayObject() {
  for (CFTypeRef value : m_values) CFRelease(value);
}

CFArrayRef CFArrayCreate(CFAllocatorRef, const CFTypeRef* values, CFIndex count,
                         const CFArrayCallBacks*) {
  if (count < 0 || (values == nullptr && count > 0)) return nullptr;
  // All values are checked before anything is made or retained, so a failure leaves nothing to
  // undo.
  for (CFIndex i = 0; i < count; ++i)
    if (values[i] == nullptr) return nullptr;
  auto* array = new ArrayObject();
  ValuesOf(array).reserve(static_cast<size_t>(count));
  for (CFIndex i = 0; i < count; ++i) ValuesOf(array).push_back(CFRetain(values[i]));
  return array;
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex, const CFArrayCallBacks*) {
  return new ArrayObject();
}

CFArrayRef CFArrayCreateCopy(CFAllocatorRef, CFArrayRef array) {
  return array ? CopyOf(array) : nullptr;
}

CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef, CFIndex, CFArrayRef array) {
  return array ? CopyOf(array) : nullptr;
}

CFIndex CFArrayGetCount(CFArrayRef array) {
  return array ? static_cast<CFIndex>(array->Values().size()) : 0;
}

CFTypeRef CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index) {
  if (array == nullptr || !InRange(array, index, false)) return nullptr;
  return array->Values()[static_cast<size_t>(index)];
}

// The range is clipped to the array, and a negative length means up to the end. With 5 values,
// {-2, 4} searches indexes 0 and 1, {3, 10} searches 3 and 4, and {1, -1} searches 1 to 4. A start
// past the end gives an empty loop and -1.
CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef array, CFRange range, CFTypeRef value) {
  if (array == nullptr || value == nullptr) return -1;
  const CFIndex count = CFArrayGetCount(array);
  const CFIndex begin = range.location < 0 ? 0 : range.location;
  const CFIndex end = range.length < 0 || range.location + range.length > count
                          ? count
                          : range.location + range.length;
  for (CFIndex i = begin; i < end; ++i)
    if (CFEqual(array->Values()[static_cast<size_t>(i)], value)) return i;
  return -1;
}

bool CFArrayContainsValue(CFArrayRef array, CFRange range, CFTypeRef value) {
  return CFArrayGetFirstIndexOfValue(array, range, value) >= 0;
}

void CFArrayAppendValue(CFMutableArrayRef array, CFTypeRef value) {
  if (array == nullptr || value == nullptr) return;
  ValuesOf(array).push_back(CFRetain(value));
}

void CFArrayInsertValueAtIndex(CFMutableArrayRef array, CFIndex index, CFTypeRef value) {
  if (array == nullptr || value == nullptr || !InRange(array, index, true)) return;
  auto& values = ValuesOf(array);
  values.insert(values.begin() + index, CFRetain(value));
}

void CFArraySetValueAtIndex(CFMutableArrayRef array, CFIndex index, CFTypeRef value) {
  if (array == nullptr || value == nullptr || !InRange(array, index, true)) return;
  auto& values = ValuesOf(array);
  // Setting at the index equal to the count appends.
  if (index == static_cast<CFIndex>(values.size())) {
    values.push_back(CFRetain(value));
    return;
  }
  // Retain first: the new value may be the one it replaces.
  CFTypeRef old = values[static_cast<size_t>(index)];
  values[static_cast<size_t>(index)] = CFRetain(value);
  CFRelease(old);
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef array, CFIndex index) {
  if (array == nullptr || !InRange(array, index, false)) return;
  auto& values = ValuesOf(array);
  CFTypeRef old = values[static_cast<size_t>(index)];
  // Erased before the release, which may destroy the value and run its destructor; by then the
  // array no longer lists it.
  values.erase(values.begin() + index);
  CFRelease(old);
}

void CFArrayRemoveAllValues(CFMutableArrayRef array) {
  if (array == nullptr) return;
  std::vector<CFTypeRef> old;
  // The array is already empty when the first release runs.
  old.swap(ValuesOf(array));
  for (CFTypeRef value : old) CFRelease(value);
}

}  // namespace cf
