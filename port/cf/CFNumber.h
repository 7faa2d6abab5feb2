#pragma once
// Immutable number object: a signed 64-bit integer or a double, remembering
// the type it was made with.

#include <cstdint>

#include "port/cf/CFType.h"

namespace cf {

enum CFNumberType : CFIndex {
  kCFNumberSInt8Type = 1,
  kCFNumberSInt16Type,
  kCFNumberSInt32Type,
  kCFNumberSInt64Type,
  kCFNumberFloat32Type,
  kCFNumberFloat64Type,
  kCFNumberCharType,
  kCFNumberShortType,
  kCFNumberIntType,
  kCFNumberLongType,
  kCFNumberLongLongType,
  kCFNumberFloatType,
  kCFNumberDoubleType,
  kCFNumberCFIndexType,
};

class NumberObject final : public Object {
 public:
  NumberObject(CFNumberType type, int64_t value) : m_type(type), m_integer(value) {}
  NumberObject(CFNumberType type, double value) : m_type(type), m_isFloat(true), m_real(value) {}

  CFNumberType Type() const { return m_type; }
  bool IsFloat() const { return m_isFloat; }
  // Only the one that matches IsFloat is meaningful.
  int64_t Integer() const { return m_integer; }
  double Real() const { return m_real; }

 private:
  CFNumberType m_type;
  bool m_isFloat = false;
  int64_t m_integer = 0;
  double m_real = 0;
};

using CFNumberRef = const NumberObject*;

// The value is read as the given type. Null for a null pointer or an unknown type.
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, const void* valuePtr);
// The type it was made with (what a writer tells <integer> and <real> apart by).
CFNumberType CFNumberGetType(CFNumberRef number);
bool CFNumberIsFloatType(CFNumberRef number);
// Size in bytes of a value of the type; 0 for an unknown type.
CFIndex CFNumberGetByteSize(CFNumberRef number);
// Stores the value converted to the type. False when the conversion loses
// something (out of range, a fraction dropped, NaN to an integer); the
// converted value is stored all the same. False and nothing stored for null.
bool CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr);
CFComparisonResult CFNumberCompare(CFNumberRef a, CFNumberRef b, void* context);

}  // namespace cf
