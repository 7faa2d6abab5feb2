/*
 * Boxes C numbers as immutable objects and converts them back on request. Creation maps the given
 * type to a Kind, reads a value of that width and widens it to int64 or double, so later
 * conversions start from just two stored forms. Reading picks the Kind of the target type, and the
 * store helpers write the converted number and report whether it came through unchanged.
 * Comparison works on the stored forms, so an 8-bit 5 equals a 64-bit 5.
 */
#include "port/cf/CFNumber.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "port/cf/CFPrivate.h"

namespace cf {
namespace {

// The distinct memory layouts behind the type names, several of which share one. None stands for a
// type value outside the enum.
enum class Kind { None, I8, I16, I32, I64, Long, F32, F64 };

Kind KindOf(CFNumberType type) {
  switch (type) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
      return Kind::I8;
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
      return Kind::I16;
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
      return Kind::I32;
    case kCFNumberSInt64Type:
    case kCFNumberLongLongType:
      return Kind::I64;
    // Kept apart from I64 because the width of long depends on the platform.
    case kCFNumberLongType:
    case kCFNumberCFIndexType:
      return Kind::Long;
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
      return Kind::F32;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
      return Kind::F64;
  }
  // Reached when a caller casts some other integer to CFNumberType. Creation then gives null, and
  // reading gives false with nothing stored.
  return Kind::None;
}

CFIndex SizeOf(Kind kind) {
  switch (kind) {
    case Kind::I8: return 1;
    case Kind::I16: return 2;
    case Kind::I32: return 4;
    case Kind::I64: return 8;
    case Kind::Long: return sizeof(long);
    case Kind::F32: return 4;
    case Kind::F64: return 8;
    case Kind::None: break;
  }
  return 0;
}

// Copies bytes instead of dereferencing a cast pointer, so the caller's buffer needs no particular
// alignment.
template <class T>
T Read(const void* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

template <class T>
void Write(void* p, T value) {
  std::memcpy(p, &value, sizeof value);
}

// An integer to a narrower integer: the low bits, lossless when in range.
template <class T>
bool StoreInteger(int64_t value, void* out) {
  // Judged on the full 64 bits, before narrowing. 300 stored as int8_t is out of range: its low
  // byte 0x2C is written, so the caller gets 44 and false.
  const bool exact = value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
  Write<T>(out, static_cast<T>(static_cast<uint64_t>(value)));
  return exact;
}

// A double to an integer type: saturated, fraction dropped, NaN as 0.
template <class T>
bool StoreReal(double value, void* out) {
  // NaN compares false with both bounds below, so it would fall through to the plain cast, which
  // is undefined for NaN.
  if (std::isnan(value)) {
    Write<T>(out, T{0});
    return false;
  }
  const long double low = static_cast<long double>(std::numeric_limits<T>::min());
  const long double high = static_cast<long double>(std::numeric_limits<T>::max());
  const long double v = value;
  T stored;
  // Clamping comes before the cast because converting an out-of-range double to an integer is
  // undefined. For int8_t, 200.0 stores 127 and -3.7 stores -3, both returning false; 5.0 stores 5
  // and returns true.
  if (v < low) stored = std::numeric_limits<T>::min();
  else if (v > high) stored = std::numeric_limits<T>::max();
  else stored = static_cast<T>(value);
  Write<T>(out, stored);
  return v >= low && v <= high && std::trunc(value) == value;
}

}  // namespace

// The object keeps the requested type next to the widened value, so an int8_t of -1 is held as the
// 64-bit -1 and still reports its own type. The caller owns the returned reference.
CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* valuePtr) {
  if (valuePtr == nullptr) return nullptr;
  switch (KindOf(type)) {
    case Kind::I8: return new NumberObject(type, static_cast<int64_t>(Read<int8_t>(valuePtr)));
    case Kind::I16: return new NumberObject(type, static_cast<int64_t>(Read<int16_t>(valuePtr)));
    case Kind::I32: return new NumberObject(type, static_cast<int64_t>(Read<int32_t>(valuePtr)));
    case Kind::I64: return new NumberObject(type, Read<int64_t>(valuePtr));
    case Kind::Long: return new NumberObject(type, static_cast<int64_t>(Read<long>(valuePtr)));
    case Kind::F32: return new NumberObject(type, static_cast<double>(Read<float>(valuePtr)));
    case Kind::F64: return new NumberObject(type, Read<double>(valuePtr));
    case Kind::None: break;
  }
  return nullptr;
}

// Null reports the 32-bit integer type, so this result alone does not tell a null number from a
// real one.
CFNumberType CFNumberGetType(CFNumberRef number) {
  return number ? number->Type() : kCFNumberSInt32Type;
}

bool CFNumberIsFloatType(CFNumberRef number) { return number && number->IsFloat(); }

// Goes by the type the number was made with, not by how it is held: one made from an int8_t gives
// 1 though it sits in 64 bits.
CFIndex CFNumberGetByteSize(CFNumberRef number) {
  return number ? SizeOf(KindOf(number->Type())) : 0;
}

bool CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr) {
  if (number == nullptr || valuePtr == nullptr) return false;
  const Kind kind = KindOf(type);
  if (!number->IsFloat()) {
    const int64_t v = number->Integer();
    switch (kind) {
      case Kind::I8: return StoreInteger<int8_t>(v, valuePtr);
      case Kind::I16: return StoreInteger<int16_t>(v, valuePtr);
      case Kind::I32: return StoreInteger<int32_t>(v, valuePtr);
      case Kind::I64: return StoreInteger<int64_t>(v, valuePtr);
      case Kind::Long: return StoreInteger<long>(v, valuePtr);
      case Kind::F32: {
        const float f = static_cast<float>(v);
        Write<float>(valuePtr, f);
        // Compared in the wider type to expose rounding: 16777217 becomes 16777216.0f and gives
        // false. Comparing as float would round v the same way and hide the loss.
        return static_cast<long double>(f) == static_cast<long double>(v);
      }
      case Kind::F64: {
        const double d = static_cast<double>(v);
        Write<double>(valuePtr, d);
        return static_cast<long double>(d) == static_cast<long double>(v);
      }
      case Kind::None: return false;
    }
    return false;
  }
  const double v = number->Real();
  switch (kind) {
    case Kind::I8: return StoreReal<int8_t>(v, valuePtr);
    case Kind::I16: return StoreReal<int16_t>(v, valuePtr);
    case Kind::I32: return StoreReal<int32_t>(v, valuePtr);
    case Kind::I64: return StoreReal<int64_t>(v, valuePtr);
    case Kind::Long: return StoreReal<long>(v, valuePtr);
    case Kind::F32: {
      float f;
      // A finite double beyond the float range is turned into infinity by hand, since the cast
      // itself would be undefined. 1e39 thus stores infinity and returns false, while a real
      // infinity passes through and returns true.
      if (std::isnan(v) || std::isinf(v)) f = static_cast<float>(v);
      else if (v > std::numeric_limits<float>::max()) f = std::numeric_limits<float>::infinity();
      else if (v < -std::numeric_limits<float>::max()) f = -std::numeric_limits<float>::infinity();
      else f = static_cast<float>(v);
      Write<float>(valuePtr, f);
      // NaN needs its own test because it never equals itself. An ordinary value such as 0.1
      // returns false, as its nearest float differs from the double.
      return std::isnan(v) || static_cast<double>(f) == v;
    }
    case Kind::F64: Write<double>(valuePtr, v); return true;
    case Kind::None: return false;
  }
  return false;
}

CFComparisonResult CFNumberCompare(CFNumberRef a, CFNumberRef b, void*) {
  return static_cast<CFComparisonResult>(detail::CompareNumbers(a, b));
}

namespace detail {

int CompareNumbers(CFNumberRef a, CFNumberRef b) {
  // Null sorts below any number and equals null.
  if (a == nullptr || b == nullptr) return a == b ? 0 : (a == nullptr ? -1 : 1);
  const bool aNan = a->IsFloat() && std::isnan(a->Real());
  const bool bNan = b->IsFloat() && std::isnan(b->Real());
  // Without this step NaN would be neither less nor greater than any number and so come out equal
  // to all of them, which breaks sorting.
  if (aNan || bNan) return aNan == bNan ? 0 : (aNan ? 1 : -1);
  if (!a->IsFloat() && !b->IsFloat())
    return a->Integer() < b->Integer() ? -1 : (a->Integer() > b->Integer() ? 1 : 0);
  // long double holds every int64 exactly, so mixed comparisons are exact.
  const long double x = a->IsFloat() ? a->Real() : static_cast<long double>(a->Integer());
  const long double y = b->IsFloat() ? b->Real() : static_cast<long double>(b->Integer());
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace detail
}  // namespace cf
