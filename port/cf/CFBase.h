#pragma once
// Reference-counted object base of the Core Foundation stand-in.

#include <atomic>
#include <cstdint>

namespace cf {

using CFIndex = long;
using UniChar = char16_t;

struct CFRange {
  CFIndex location;
  CFIndex length;
};

inline CFRange CFRangeMake(CFIndex location, CFIndex length) { return {location, length}; }

// Allocators are accepted for the callers' sake and ignored: there is one heap.
using CFAllocatorRef = const void*;
inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

// Every object starts with one reference owned by its creator.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  void Retain() const { m_references.fetch_add(1, std::memory_order_relaxed); }
  void Release() const;
  CFIndex RetainCount() const { return m_references.load(std::memory_order_relaxed); }

 protected:
  virtual ~Object() = default;

 private:
  mutable std::atomic<int32_t> m_references{1};
};

using CFTypeRef = const Object*;

// Both accept null: retaining null gives null, releasing null does nothing.
CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFIndex CFGetRetainCount(CFTypeRef object);

}  // namespace cf
