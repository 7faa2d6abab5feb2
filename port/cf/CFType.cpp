/*
 * Gives objects a kind number and builds equality and hashing on top of it. CFGetTypeID finds the
 * kind by trying dynamic casts; CFEqual and CFHash then switch on that number and cast again to
 * reach the value. The two must change together: whatever CFEqual calls equal has to get one hash,
 * so numbers are reduced to a common form and containers hash by count. CFEqual recurses into
 * containers and into the names of time zones.
 */
#include "port/cf/CFType.h"

#include <cmath>
#include <cstring>

#include "port/cf/CFArray.h"
#include "port/cf/CFBoolean.h"
#include "port/cf/CFData.h"
#include "port/cf/CFDate.h"
#include "port/cf/CFDictionary.h"
#include "port/cf/CFNumber.h"
#include "port/cf/CFPrivate.h"
#include "port/cf/CFString.h"
#include "port/cf/CFTimeZone.h"
#include "port/cf/CFUUID.h"

namespace cf {
namespace {

// Starts at 1 so that 0 stays free for null and for objects of no known kind.
enum : CFTypeID {
  kStringID = 1,
  kDataID,
  kUUIDID,
  kNumberID,
  kBooleanID,
  kDateID,
  kArrayID,
  kDictionaryID,
  kRunLoopID,
  kRunLoopTimerID,
  kRunLoopSourceID,
  kFileDescriptorID,
  kTimeZoneID,
};

// Null when the object is null or of another class. CFEqual and CFHash use the result unchecked,
// as the kind they switched on came from the same cast.
template <class T>
const T* As(CFTypeRef object) {
  return dynamic_cast<const T*>(object);
}

// FNV-1a: each byte is xored in before the multiplication. Empty input returns the starting value,
// so an empty string and empty data hash alike, which is an allowed collision.
CFHashCode Fnv(const void* bytes, size_t length, CFHashCode hash = 1469598103934665603ull) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < length; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
  return hash;
}

// 1 and 1.0 must hash alike, as they are equal.
CFHashCode HashNumber(bool isFloat, int64_t integer, double real) {
  if (isFloat) {
    // NaNs can differ in their bits, so all of them share one fixed hash.
    if (std::isnan(real)) return 0x7FF8;
    // Whole doubles inside the int64_t range take the integer path: 3.0 becomes 3 and hashes the
    // same 8 bytes as the integer 3, and -0.0 becomes 0. The upper bound is exclusive because 2^63
    // itself does not fit, and converting it would be undefined.
    if (std::trunc(real) == real && real >= -9223372036854775808.0 && real < 9223372036854775808.0)
      integer = static_cast<int64_t>(real);
    else
      return Fnv(&real, sizeof real);
  }
  return Fnv(&integer, sizeof integer);
}

}  // namespace

CFTypeID CFStringGetTypeID() { return kStringID; }
CFTypeID CFDataGetTypeID() { return kDataID; }
CFTypeID CFUUIDGetTypeID() { return kUUIDID; }
CFTypeID CFNumberGetTypeID() { return kNumberID; }
CFTypeID CFBooleanGetTypeID() { return kBooleanID; }
CFTypeID CFDateGetTypeID() { return kDateID; }
CFTypeID CFArrayGetTypeID() { return kArrayID; }
CFTypeID CFDictionaryGetTypeID() { return kDictionaryID; }
CFTypeID CFRunLoopGetTypeID() { return kRunLoopID; }
CFTypeID CFRunLoopTimerGetTypeID() { return kRunLoopTimerID; }
CFTypeID CFRunLoopSourceGetTypeID() { return kRunLoopSourceID; }
CFTypeID CFFileDescriptorGetTypeID() { return kFileDescriptorID; }
CFTypeID CFTimeZoneGetTypeID() { return kTimeZoneID; }

CFTypeID CFGetTypeID(CFTypeRef object) {
  if (object == nullptr) return 0;
  if (As<StringObject>(object)) return kStringID;
  if (As<DictionaryObject>(object)) return kDictionaryID;
  if (As<ArrayObject>(object)) return kArrayID;
  if (As<NumberObject>(object)) return kNumberID;
  if (As<BooleanObject>(object)) return kBooleanID;
  if (As<DataObject>(object)) return kDataID;
  if (As<DateObject>(object)) return kDateID;
  if (As<UUIDObject>(object)) return kUUIDID;
  if (As<TimeZoneObject>(object)) return kTimeZoneID;
  return detail::RunLoopKindOf(object);
}

bool CFEqual(CFTypeRef a, CFTypeRef b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  const CFTypeID type = CFGetTypeID(a);
  if (type != CFGetTypeID(b)) return false;
  switch (type) {
    case kStringID:
      return As<StringObject>(a)->Units() == As<StringObject>(b)->Units();
    case kDataID:
      return As<DataObject>(a)->Bytes() == As<DataObject>(b)->Bytes();
    case kUUIDID:
      return std::memcmp(&As<UUIDObject>(a)->Bytes(), &As<UUIDObject>(b)->Bytes(),
                         sizeof(CFUUIDBytes)) == 0;
    case kNumberID:
      return detail::CompareNumbers(As<NumberObject>(a), As<NumberObject>(b)) == 0;
    case kBooleanID:
      return As<BooleanObject>(a)->Value() == As<BooleanObject>(b)->Value();
    case kDateID:
      return As<DateObject>(a)->Time() == As<DateObject>(b)->Time();
    case kTimeZoneID:
      // CFEqual accepts null, so two zones whose names are both null compare equal.
      return CFEqual(As<TimeZoneObject>(a)->Name(), As<TimeZoneObject>(b)->Name());
    case kArrayID: {
      const auto& x = As<ArrayObject>(a)->Values();
      const auto& y = As<ArrayObject>(b)->Values();
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i)
        if (!CFEqual(x[i], y[i])) return false;
      return true;
    }
    case kDictionaryID: {
      auto* x = As<DictionaryObject>(a);
      auto* y = As<DictionaryObject>(b);
      if (x->Entries().size() != y->Entries().size()) return false;
      for (const auto& [key, value] : x->Entries()) {
        CFTypeRef other = nullptr;
        // With equal counts one direction is enough: if each key of x is in y, y has no room for a
        // further key.
        if (!CFDictionaryGetValueIfPresent(y, key, &other) || !CFEqual(value, other)) return false;
      }
      return true;
    }
    default:
      return false;  // run-loop objects are equal only to themselves
  }
}

CFHashCode CFHash(CFTypeRef object) {
  switch (CFGetTypeID(object)) {
    case 0:
      return 0;
    case kStringID: {
      const auto& units = As<StringObject>(object)->Units();
      return Fnv(units.data(), units.size() * sizeof(UniChar));
    }
    case kDataID: {
      const auto& bytes = As<DataObject>(object)->Bytes();
      return Fnv(bytes.data(), bytes.size());
    }
    case kUUIDID:
      return Fnv(&As<UUIDObject>(object)->Bytes(), sizeof(CFUUIDBytes));
    case kNumberID: {
      auto* n = As<NumberObject>(object);
      return HashNumber(n->IsFloat(), n->Integer(), n->Real());
    }
    case kBooleanID:
      return As<BooleanObject>(object)->Value() ? 1 : 2;
    case kDateID: {
      const double t = As<DateObject>(object)->Time();
      // Through HashNumber rather than the raw bytes, because 0.0 == -0.0 in CFEqual while their
      // bits differ.
      return HashNumber(true, 0, t);
    }
    case kTimeZoneID:
      return CFHash(As<TimeZoneObject>(object)->Name());
    // Containers hash by their count, which equal containers share.
    case kArrayID:
      return As<ArrayObject>(object)->Values().size();
    case kDictionaryID:
      return As<DictionaryObject>(object)->Entries().size();
    default:
      // The address serves as the hash, matching the pointer comparison that decides equality for
      // these kinds.
      return reinterpret_cast<CFHashCode>(object);
  }
}

}  // namespace cf
